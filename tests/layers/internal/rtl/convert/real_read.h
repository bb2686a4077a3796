// A converter's public header that brings the extended type's internals along.
#pragma once

#include "rtl/extended/extended_internal.h"
