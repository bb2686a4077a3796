// Comparisons.
#include "rtl/base/compiler.h"
#include "rtl/base/uint128.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {
namespace {

enum class Order { kLess, kEqual, kGreater, kUnordered };

// The order of A and B. A NaN or unsupported operand is unordered and raises invalid when it is
// unsupported, when it is signaling, or for any NaN when the comparison is signaling. Otherwise
// a denormal operand raises the denormal flag.
Order Compare(Extended a, Extended b, bool signaling) {
  if (IsNaN(a) || IsNaN(b) || IsUnsupported(a) || IsUnsupported(b)) {
    if (signaling || IsUnsupported(a) || IsUnsupported(b) || IsSignalingNaN(a) ||
        IsSignalingNaN(b)) {
      RaiseFlags(kFloatInvalid);
    }
    return Order::kUnordered;
  }
  if (IsDenormal(a) || IsDenormal(b)) RaiseFlags(kFloatDenormal);
  if (IsZero(a) && IsZero(b)) return Order::kEqual;
  // The magnitudes order as (exp, sig) once a pseudo-denormal is given exponent 1, its value.
  const auto magnitude = [](Extended x) {
    const uint64_t exp = x.exp() == 0 && (x.sig() & kIntegerBit) != 0 ? 1 : x.exp();
    return Join128(exp, x.sig());
  };
  const uint128 magA = magnitude(a);
  const uint128 magB = magnitude(b);
  if (a.sign() != b.sign()) return a.sign() ? Order::kLess : Order::kGreater;
  if (magA == magB) return Order::kEqual;
  return (magA < magB) != a.sign() ? Order::kLess : Order::kGreater;
}

}  // namespace

bool UncheckedEqual(Extended a, Extended b) {
  return Compare(a, b, false) == Order::kEqual;
}
bool UncheckedLess(Extended a, Extended b) {
  return Compare(a, b, true) == Order::kLess;
}
bool UncheckedLessEqual(Extended a, Extended b) {
  const Order order = Compare(a, b, true);
  return order == Order::kLess || order == Order::kEqual;
}

}  // namespace ext

RTL_NOINLINE bool operator==(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedEqual>(a, b);
}

RTL_NOINLINE bool operator!=(Extended a, Extended b) {
  return !ext::Checked<ext::UncheckedEqual>(a, b);
}

RTL_NOINLINE bool operator<(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedLess>(a, b);
}

RTL_NOINLINE bool operator<=(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedLessEqual>(a, b);
}

RTL_NOINLINE bool operator>(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedLess>(b, a);
}

RTL_NOINLINE bool operator>=(Extended a, Extended b) {
  return ext::Checked<ext::UncheckedLessEqual>(b, a);
}

}  // namespace rtl
