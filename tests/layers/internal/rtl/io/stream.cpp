// A stream that reaches the extended type's internals through a converter's header.
#include "rtl/convert/real_read.h"
