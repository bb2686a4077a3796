// Every compiler- or machine-specific spelling of the run-time layer, each beside its standard
// C++ fallback: attributes, builtins, the compiler's 128-bit integer and inline assembly. No
// other file of the layer spells one (the test `layers` checks it).
//
// Each extension is used where the compiler has it and replaced by standard C++20 where it does
// not. Defining RTL_PORTABLE (the CMake option of that name) takes the standard form of every one
// on any compiler, so that the fallback can be tested on a host that has them all.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// ---- Which spelling -------------------------------------------------------------------------

// RTL_GNU_EXTENSIONS: 1 where GCC's or Clang's attributes and builtins are used.
#if !defined(RTL_PORTABLE) && (defined(__GNUC__) || defined(__clang__))
#define RTL_GNU_EXTENSIONS 1
#else
#define RTL_GNU_EXTENSIONS 0
#endif

// ---- Compiler features ---------------------------------------------------------------------

#if RTL_GNU_EXTENSIONS
// A function that is never inlined: its return address is then its caller's.
#define RTL_NOINLINE __attribute__((noinline))
// A function inlined into every caller, so that the caller's return address is the one seen.
#define RTL_ALWAYS_INLINE __attribute__((always_inline)) inline
#define RTL_UNREACHABLE() __builtin_unreachable()
// A condition as likely true as false, which no predictor learns: the compiler then prefers a
// conditional move to a branch on it.
#define RTL_UNPREDICTABLE(cond) __builtin_expect_with_probability((cond), 1, 0.5)
#else
#define RTL_NOINLINE
#define RTL_ALWAYS_INLINE inline
#define RTL_UNREACHABLE() ::rtl::Unreachable()
#define RTL_UNPREDICTABLE(cond) (cond)
#endif

// RTL_CALL_SITE(): the address a run-time routine was called from, for the error report's offset,
// meaningful only in a function that is not inlined (RTL_NOINLINE). The address it returns to is
// the instruction after the call; one byte back lies inside the call instruction itself, so that
// `addr2line` on the reported offset names the caller's line. nullptr where the compiler cannot
// tell (kHaveCallSite false).
//
// WebAssembly code has no address: there Clang's return address asks the JavaScript engine for a
// stack trace, at every checked operation, and so the call site is taken as unknown.
#if RTL_GNU_EXTENSIONS && !defined(__wasm__)
#define RTL_HAVE_CALL_SITE 1
#define RTL_CALL_SITE() \
  (static_cast<const void*>(static_cast<const char*>(__builtin_return_address(0)) - 1))
#else
#define RTL_HAVE_CALL_SITE 0
// No standard way exists: the error report's offset is then 0.
#define RTL_CALL_SITE() static_cast<const void*>(nullptr)
#endif

// On the declaration of a run-time routine that reports its call site: no two calls of it are
// merged into one, so that every caller's line keeps a call of its own, whose return address
// names that line (Clang's nomerge; GCC merges calls only in its tail-merging passes, which the
// programs are built without).
#if defined(__clang__)
#define RTL_NO_MERGE [[clang::nomerge]]
#else
#define RTL_NO_MERGE
#endif

namespace rtl {

// Whether RTL_CALL_SITE() gives an address; false in the standard form and in WebAssembly, where
// the error report's offset is 0.
inline constexpr bool kHaveCallSite = RTL_HAVE_CALL_SITE != 0;

// Reached only through a broken precondition: where the compiler has no hint to drop the path,
// the program stops.
[[noreturn]] inline void Unreachable() {
  std::abort();
}

// The bits of one trivially copyable value as another type of the same size: std::bit_cast where
// the C++ library has it (libc++ before version 14 and Emscripten 3.1's lack it), else the
// compiler's own form of it, or a copy of the bytes.
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#elif RTL_GNU_EXTENSIONS
  return __builtin_bit_cast(To, from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

// ---- 128-bit arithmetic --------------------------------------------------------------------
//
// The standard forms are the two-word class rtl::portable::Uint128 and its long division, in
// uint128.h, which takes these where they exist and those elsewhere.

// RTL_NATIVE_INT128: 1 where rtl::uint128 is the compiler's own 128-bit integer, NativeUint128;
// 0 where it is the class rtl::portable::Uint128.
#if RTL_GNU_EXTENSIONS && defined(__SIZEOF_INT128__)
#define RTL_NATIVE_INT128 1
// __extension__ keeps -Wpedantic quiet about the compiler's 128-bit integer.
__extension__ typedef unsigned __int128 NativeUint128;
#else
#define RTL_NATIVE_INT128 0
#endif

// RTL_HAVE_DIVQ: 1 where (hi * 2^64 + lo) / d is one instruction, DivideByInstruction; else
// uint128.h divides with the compiler's 128-bit integer or by its standard long division.
#if RTL_GNU_EXTENSIONS && defined(__x86_64__)
#define RTL_HAVE_DIVQ 1
// (hi * 2^64 + lo) / d into *quotient and its remainder into *remainder, for hi < d: one divq,
// whose precondition is exactly what the instruction needs not to trap.
inline void DivideByInstruction(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* quotient,
                                uint64_t* remainder) {
  uint64_t q;
  uint64_t r;
  __asm__("divq %[d]" : "=a"(q), "=d"(r) : [d] "r"(d), "a"(lo), "d"(hi) : "cc");
  *quotient = q;
  *remainder = r;
}
#else
#define RTL_HAVE_DIVQ 0
#endif

}  // namespace rtl
