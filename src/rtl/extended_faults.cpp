// Status flags, fault masks and the raising of unmasked faults.
#include "rtl/errors.h"
#include "rtl/extended.h"
#include "rtl/extended_internal.h"

namespace rtl {
namespace {

// The faults that can be unmasked: the others only ever set their flags.
constexpr unsigned kRaisableFaults = kFloatInvalid | kFloatZeroDivide | kFloatOverflow;

unsigned g_status = 0;
unsigned g_mask = kFloatDefaultMask;
// Unmasked faults met since the last CheckFaults; subset of kRaisableFaults.
unsigned g_pending = 0;

}  // namespace

unsigned GetFloatStatus() {
  return g_status;
}
void ClearFloatStatus() {
  g_status = 0;
}
unsigned GetFloatMask() {
  return g_mask;
}
void SetFloatMask(unsigned mask) {
  g_mask = mask & kFloatAllFaults;
}

namespace ext {

void RaiseFlags(unsigned flags) {
  g_status |= flags;
  g_pending |= flags & ~g_mask & kRaisableFaults;
}

void CheckFaults(const void* site) {
  if (g_pending == 0) return;
  const unsigned pending = g_pending;
  g_pending = 0;
  if (pending & kFloatInvalid) throw EInvalidOp(site);
  if (pending & kFloatZeroDivide) throw EZeroDivide(site);
  throw EOverflow(site);
}

}  // namespace ext
}  // namespace rtl
