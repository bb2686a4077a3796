// Internals of text → real, for the unit test and the benchmarks: which way the scaling found a
// token's value. Nothing else includes this header.
#pragma once

#include <cstdint>

#include "rtl/convert/real_read.h"

namespace rtl {

// DecimalToDouble, telling which way it went.
double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path);

}  // namespace rtl
