// Internals of text → real: the token and its scaling, inline, for the reader's own entry
// (real_read.cpp), its unit test and its benchmarks; and which way the scaling found a token's
// value. Nothing of another layer includes this header.
#pragma once

#include <cstdint>

#include "rtl/convert/real_read.h"
#include "rtl/convert/real_read_scale.h"
#include "rtl/convert/real_read_token.h"

namespace rtl {

// DecimalToDouble, telling which way it went.
double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path);

}  // namespace rtl
