// The public operations of extended.h: each runs its unchecked form (extended_internal.h), which
// only records the faults it meets, and then raises the pending fault with the site of the
// statement that called it.
#include "rtl/base/primitives.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace {

// `unchecked` on the arguments, then the check of what it left pending, as one statement of the
// caller at `site`. Inlined into each operation below, which is itself never inlined, so that
// RTL_CALL_SITE there names the program's own statement.
template <auto unchecked, class... Args>
RTL_ALWAYS_INLINE auto Checked(const void* site, Args... args) {
  const auto z = unchecked(args...);
  ext::CheckFaults(site);
  return z;
}

}  // namespace

RTL_NOINLINE Extended operator+(Extended a, Extended b) {
  return Checked<ext::UncheckedAdd>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE Extended operator-(Extended a, Extended b) {
  return Checked<ext::UncheckedSub>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE Extended operator*(Extended a, Extended b) {
  return Checked<ext::UncheckedMul>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE Extended operator/(Extended a, Extended b) {
  return Checked<ext::UncheckedDiv>(RTL_CALL_SITE(), a, b);
}

RTL_NOINLINE bool operator==(Extended a, Extended b) {
  return Checked<ext::UncheckedEqual>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE bool operator!=(Extended a, Extended b) {
  return !Checked<ext::UncheckedEqual>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE bool operator<(Extended a, Extended b) {
  return Checked<ext::UncheckedLess>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE bool operator<=(Extended a, Extended b) {
  return Checked<ext::UncheckedLessEqual>(RTL_CALL_SITE(), a, b);
}
RTL_NOINLINE bool operator>(Extended a, Extended b) {
  return Checked<ext::UncheckedLess>(RTL_CALL_SITE(), b, a);
}
RTL_NOINLINE bool operator>=(Extended a, Extended b) {
  return Checked<ext::UncheckedLessEqual>(RTL_CALL_SITE(), b, a);
}

// Of the unmasked faults only invalid, for a signaling NaN, can arise here.
RTL_NOINLINE Extended Extended::FromDouble(double value) {
  return Checked<ext::UncheckedFromDouble>(RTL_CALL_SITE(), value);
}
RTL_NOINLINE double ToDouble(Extended a) {
  return Checked<ext::UncheckedToDouble>(RTL_CALL_SITE(), a);
}
RTL_NOINLINE Extended Cos(Extended a) {
  return Checked<ext::UncheckedCos>(RTL_CALL_SITE(), a);
}

}  // namespace rtl
