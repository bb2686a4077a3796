// Internals of text → real, for the unit test and the benchmarks: which way the scaling found a
// token's value. Nothing else includes this header.
#pragma once

#include <cstdint>

#include "rtl/convert/real_read.h"

namespace rtl {

// The ways DecimalToDouble takes, fastest first. The last two are the exact fallback: the
// rounding to extended could not be decided from a truncated product.
enum class ReadPath : uint8_t {
  kKnown,           // no product: a zero, or an exponent beyond which the double is certain
  kExactProduct,    // the integer times 5^k (k <= 27) or 10^0: one exact product
  kTruncated,       // decided from a product by a truncated 128-bit power or reciprocal
  kExactQuotient,   // near a whole number: 5^-k divides the integer, the quotient is exact
  kExactArithmetic  // near a tie or a whole number: a long division or a multiword product
};

// DecimalToDouble, telling which way it went.
double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path);

}  // namespace rtl
