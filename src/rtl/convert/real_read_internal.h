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

// Whether the 64 bits below the kept 64 of a product by a truncated power of ten decide the
// rounding to extended: the exact bits lie in [extra, extra + 3) units (the product is short of
// the exact one by less than 2^65 of its lowest units), so they must hold neither a tie, nor a
// whole number, nor a carry out of the top. Decides for extra in [1, 2^63 - 3] (below the tie)
// and [2^63 + 1, 2^64 - 3] (above it); 0, 2^63 - 2 .. 2^63 and 2^64 - 2 .. 2^64 - 1 do not.
constexpr bool TruncatedExtraDecides(uint64_t extra) {
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  constexpr uint64_t kMargin = 3;
  const bool below_half = extra - 1 <= kHalf - 1 - kMargin;
  const bool above_half = extra - (kHalf + 1) <= kHalf - 1 - kMargin;
  return below_half || above_half;
}

// DecimalToDouble, telling which way it went.
double DecimalToDoubleTraced(const NumberToken& token, ReadPath* path);

}  // namespace rtl
