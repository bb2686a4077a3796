// The status flags and fault masks of the extended type, and the one state of the process behind
// them. The state is published here, as SoftFloat's header publishes its exception flags, so that
// the common cases of the operations, inline in their callers (extended_inline.h), read and set
// the flags there; only the extended type's own code touches it.
#pragma once

#include "rtl/base/select.h"

namespace rtl {

// Status flags and fault masks, with the bit positions of the x87 status and control words.
enum FloatFlag : unsigned {
  kFloatInvalid = 0x01,
  kFloatDenormal = 0x02,  // an operand was denormal
  kFloatZeroDivide = 0x04,
  kFloatOverflow = 0x08,
  kFloatUnderflow = 0x10,  // a tiny result was inexact
  kFloatInexact = 0x20,
};
inline constexpr unsigned kFloatAllFaults = 0x3F;
// The mask the run-time loads at start: only denormal, underflow and inexact are masked.
inline constexpr unsigned kFloatDefaultMask = kFloatDenormal | kFloatUnderflow | kFloatInexact;

// The flags and the mask are one state of the process, shared by every thread, where an x87's
// status and control words belong to each thread: a program that computes on several threads
// must keep the flags it reads on one of them. (Per-thread state costs a cycle or so in every
// operation, a call in some builds; the programs run one thread.)
//
// Sticky status flags: every operation ORs in what it met; only ClearFloatStatus clears them.
unsigned GetFloatStatus();
void ClearFloatStatus();
// The masked faults (a set bit masks that fault). Faults met while masked never raise later.
unsigned GetFloatMask();
void SetFloatMask(unsigned mask);

// Raises the unmasked fault that routines computing through unchecked steps (the number reader)
// have left pending, as its exception with this site; does nothing when none is pending. Invalid
// goes before zero-divide before overflow, and every pending fault is cleared.
void CheckFloatFaults(const void* site);

}  // namespace rtl

namespace rtl::ext {

// The state behind the flags (extended_faults.cpp), read on every operation. Only the extended
// type's files and the routines below touch it.
struct FloatState {
  unsigned status;    // sticky flags
  unsigned mask;      // as GetFloatMask returns it
  unsigned unmasked;  // the raisable faults that are not masked
  unsigned pending;   // unmasked faults met since the last CheckFaults
};
extern FloatState g_float_state;
// The faults that can be unmasked: the others only ever set their flags.
inline constexpr unsigned kRaisableFaults = kFloatInvalid | kFloatZeroDivide | kFloatOverflow;

// ORs flags into the sticky status. Invalid, zero-divide and overflow that are not masked become
// pending, to be raised by the next CheckFaults. The status is stored only when it changes: a
// store on every operation would chain each operation to the one before through memory. Only
// raisable faults can be unmasked, so for flags that hold none (inexact, underflow, denormal)
// the compiler drops the update of the pending faults.
inline void RaiseFlags(unsigned flags) {
  const unsigned status = g_float_state.status;
  if ((status | flags) != status) g_float_state.status = status | flags;
  const unsigned raisable = flags & kRaisableFaults;
  if (raisable != 0) g_float_state.pending |= raisable & g_float_state.unmasked;
}
// RaiseFlags(kFlags) where cond holds, for flags that are never unmasked (inexact, underflow,
// denormal). cond is not a branch: whether a result is exact follows the data, which no
// predictor learns. The one branch, on the sticky status, is taken only while a flag is still
// clear, so that the caller's common case runs straight on: a jump around the rare store costs a
// host that fetches past one taken branch a cycle as much as the store itself would.
template <unsigned kFlags>
inline void RaiseFlagsIf(bool cond) {
  static_assert((kFlags & kRaisableFaults) == 0, "a fault that can be unmasked needs RaiseFlags");
  const unsigned status = g_float_state.status;
  if ((status & kFlags) != kFlags) [[unlikely]]
    g_float_state.status = status | (kFlags & MaskFromBit<unsigned>(cond));
}
// Throws the pending fault as its exception with this site: invalid before zero-divide before
// overflow. Clears every pending fault, since they all belong to the failed statement. The one
// routine through which every fault is thrown.
[[noreturn]] void ThrowPendingFault(const void* site);
// Raises the pending fault, if any (see ThrowPendingFault).
inline void CheckFaults(const void* site) {
  if (g_float_state.pending != 0) ThrowPendingFault(site);
}

}  // namespace rtl::ext
