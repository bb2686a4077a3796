// The address a run-time routine was called from, for the error report's offset.
//
// RTL_CALL_SITE() is only meaningful in a function that is not inlined into its caller: there it
// names the instruction after the call, and one byte back lies inside the call instruction itself,
// so that `addr2line` on the reported offset names the caller's line.
#pragma once

#define RTL_CALL_SITE() \
  (static_cast<const void*>(static_cast<const char*>(__builtin_return_address(0)) - 1))

#define RTL_NOINLINE __attribute__((noinline))
