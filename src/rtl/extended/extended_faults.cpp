// Status flags, fault masks and the raising of unmasked faults.
#include "rtl/base/errors.h"
#include "rtl/extended/extended.h"
#include "rtl/extended/extended_internal.h"

namespace rtl {
namespace ext {

constinit FloatState g_float_state = {
    .status = 0,
    .mask = kFloatDefaultMask,
    .unmasked = kRaisableFaults & ~kFloatDefaultMask,
    .pending = 0,
};

void ThrowPendingFault(const void* site) {
  const unsigned pending = g_float_state.pending;
  g_float_state.pending = 0;
  if (pending & kFloatInvalid) throw EInvalidOp(site);
  if (pending & kFloatZeroDivide) throw EZeroDivide(site);
  throw EOverflow(site);
}

}  // namespace ext

unsigned GetFloatStatus() {
  return ext::g_float_state.status;
}
void ClearFloatStatus() {
  ext::g_float_state.status = 0;
}
unsigned GetFloatMask() {
  return ext::g_float_state.mask;
}
void CheckFloatFaults(const void* site) {
  ext::CheckFaults(site);
}
void SetFloatMask(unsigned mask) {
  ext::g_float_state.mask = mask & kFloatAllFaults;
  ext::g_float_state.unmasked = ext::kRaisableFaults & ~mask;
}

}  // namespace rtl
