// A base header that reaches up to the streams.
#pragma once

#include "rtl/io/stream.h"
