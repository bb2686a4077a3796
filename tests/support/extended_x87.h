// The host's x87 unit as the reference of the extended type: each operation runs as one x87
// instruction with the status word cleared before and read after it. Only for x86 hosts.
//
// The unit must run with every fault masked, a 64-bit significand and rounding to nearest
// (X87State::kReference); the operations leave the register stack as they found it.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define RTL_HAVE_X87 1

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "extended_values.h"
#include "rtl/base/compiler.h"
#include "rtl/extended/extended.h"

namespace rtl::test::x87 {

// The result and the six exception flags of the status word, in FloatFlag positions.
using Result = test::Result;

struct CompareResult {
  bool less, equal, unordered;
  unsigned flags;
};

inline long double ToLong(Extended a) {
  unsigned char bytes[sizeof(long double)] = {};
  const uint64_t sig = a.sig();
  const uint16_t sign_exp = a.sign_exp();
  std::memcpy(bytes, &sig, 8);
  std::memcpy(bytes + 8, &sign_exp, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline Extended FromLong(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  uint64_t sig;
  uint16_t sign_exp;
  std::memcpy(&sig, bytes, 8);
  std::memcpy(&sign_exp, bytes + 8, 2);
  return Extended::FromBits(sign_exp, sig);
}

// The x87 reference of a row of the table of operations (extended_operations.h), written in the
// row as RTL_X87_BINARY("fadd") or RTL_X87_UNARY("fsqrt"): a function of (a, b), b ignored by a
// unary one, that runs the instruction and returns the result with the flags it raised.
//
// Z = A op B with A in ST(0) and B in ST(1), as `fld b; fld a; fop st(1), st` computes it.
#define RTL_X87_BINARY(insn)                                                       \
  [](::rtl::Extended a, ::rtl::Extended b) -> ::rtl::test::Result {                \
    const long double la = ::rtl::test::x87::ToLong(a);                            \
    const long double lb = ::rtl::test::x87::ToLong(b);                            \
    long double z;                                                                 \
    uint16_t status;                                                               \
    __asm__ volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\t" insn                   \
                     " %%st(1), %%st\n\tfstpt %[z]\n\tfstp %%st(0)\n\tfnstsw %[s]" \
                     : [z] "=m"(z), [s] "=m"(status)                               \
                     : [a] "m"(la), [b] "m"(lb)                                    \
                     : "st", "st(1)");                                             \
    return {::rtl::test::x87::FromLong(z), status & 0x3Fu};                        \
  }
// Z = op A with A in ST(0), as `fld a; fop` computes it.
#define RTL_X87_UNARY(insn)                                        \
  [](::rtl::Extended a, ::rtl::Extended) -> ::rtl::test::Result {  \
    RTL_X87_ONE(::rtl::test::x87::ToLong(a), "fldt %[v]\n\t" insn) \
  }

// The body of a function that brings one value into ST(0) by `code` from the operand %[v], then
// stores it, and returns it with the flags that raised.
#define RTL_X87_ONE(value, code)                                     \
  const auto v = value;                                              \
  long double z;                                                     \
  uint16_t status;                                                   \
  __asm__ volatile("fnclex\n\t" code "\n\tfstpt %[z]\n\tfnstsw %[s]" \
                   : [z] "=m"(z), [s] "=m"(status)                   \
                   : [v] "m"(v)                                      \
                   : "st");                                          \
  return ::rtl::test::Result{::rtl::test::x87::FromLong(z), status & 0x3Fu};

// Loading the double with these bits (FLD m64). The bits never pass through a double variable,
// which x87 code could copy through a register and so quiet a signaling NaN.
inline Result FromDouble(uint64_t bits) {
  RTL_X87_ONE(bits, "fldl %[v]")
}
// Loading an int32 (FILD m32).
inline Result FromInt32(int32_t i) {
  RTL_X87_ONE(i, "fildl %[v]")
}

// A compared with B, quietly (FUCOM) or signaling (FCOM).
inline CompareResult Compare(Extended a, Extended b, bool signaling) {
  const long double la = ToLong(a);
  const long double lb = ToLong(b);
  uint16_t status;
  if (signaling) {
    __asm__ volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfcompp\n\tfnstsw %[s]"
                     : [s] "=m"(status)
                     : [a] "m"(la), [b] "m"(lb)
                     : "st", "st(1)");
  } else {
    __asm__ volatile("fnclex\n\tfldt %[b]\n\tfldt %[a]\n\tfucompp\n\tfnstsw %[s]"
                     : [s] "=m"(status)
                     : [a] "m"(la), [b] "m"(lb)
                     : "st", "st(1)");
  }
  const bool c0 = (status & 0x0100) != 0;
  const bool c2 = (status & 0x0400) != 0;
  const bool c3 = (status & 0x4000) != 0;
  return {c0 && !c2, c3 && !c2, c2, status & 0x3Fu};
}

// Storing A into a double (FSTP m64).
inline uint64_t ToDouble(Extended a, unsigned* flags) {
  const long double la = ToLong(a);
  double d;
  uint16_t status;
  __asm__ volatile("fnclex\n\tfldt %[a]\n\tfstpl %[d]\n\tfnstsw %[s]"
                   : [d] "=m"(d), [s] "=m"(status)
                   : [a] "m"(la)
                   : "st");
  *flags = status & 0x3Fu;
  return rtl::BitCast<uint64_t>(d);
}

// FXAM's answer for A in ST(0): the condition bits C3, C2 and C0 as 0b(C3)(C2)(C0), and C1, the
// sign.
struct Examined {
  unsigned kind;  // 0 unsupported, 1 NaN, 2 normal, 3 infinity, 4 zero, 6 denormal
  bool sign;
};
inline Examined Examine(Extended a) {
  const long double la = ToLong(a);
  uint16_t status;
  __asm__ volatile("fldt %[a]\n\tfxam\n\tfnstsw %[s]\n\tfstp %%st(0)"
                   : [s] "=m"(status)
                   : [a] "m"(la)
                   : "st");
  const unsigned c0 = (status >> 8) & 1;
  const unsigned c1 = (status >> 9) & 1;
  const unsigned c2 = (status >> 10) & 1;
  const unsigned c3 = (status >> 14) & 1;
  return {(c3 << 2) | (c2 << 1) | c0, c1 != 0};
}

// The control word with every fault masked, a 64-bit significand and rounding to nearest.
inline constexpr uint16_t kReferenceControl = 0x037F;

inline uint16_t ControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
inline void SetControlWord(uint16_t cw) {
  __asm__ volatile("fldcw %0" : : "m"(cw));
}

// Holds the control word at kReferenceControl while it lives.
class ReferenceState {
 public:
  ReferenceState() : saved_(ControlWord()) { SetControlWord(kReferenceControl); }
  ~ReferenceState() {
    __asm__ volatile("fnclex");
    SetControlWord(saved_);
  }
  ReferenceState(const ReferenceState&) = delete;
  ReferenceState& operator=(const ReferenceState&) = delete;

 private:
  uint16_t saved_;
};

// The flags that our operation f raises, from a cleared status: what the x87's status word is
// compared with.
template <class F>
unsigned FlagsOf(F&& f) {
  ClearFloatStatus();
  f();
  return GetFloatStatus();
}

// Our six comparison operators on A and B, each with the flags it raises, against FUCOM (== and
// !=) and FCOM (<, <=, and with the operands swapped >, >=). Empty when all agree; otherwise what
// each side gave.
inline std::string CompareDifference(Extended a, Extended b) {
  bool eq = false, ne = false, lt = false, le = false, gt = false, ge = false;
  const unsigned eq_flags = FlagsOf([&] { eq = a == b; });
  const unsigned ne_flags = FlagsOf([&] { ne = a != b; });
  const unsigned lt_flags = FlagsOf([&] { lt = a < b; });
  const unsigned le_flags = FlagsOf([&] { le = a <= b; });
  const unsigned gt_flags = FlagsOf([&] { gt = a > b; });
  const unsigned ge_flags = FlagsOf([&] { ge = a >= b; });
  const CompareResult quiet = Compare(a, b, false);
  const CompareResult loud = Compare(a, b, true);
  const CompareResult swapped = Compare(b, a, true);
  const bool same = eq == quiet.equal && eq_flags == quiet.flags && ne == !quiet.equal &&
                    ne_flags == quiet.flags && lt == loud.less && lt_flags == loud.flags &&
                    le == (loud.less || loud.equal) && le_flags == loud.flags &&
                    gt == swapped.less && gt_flags == swapped.flags &&
                    ge == (swapped.less || swapped.equal) && ge_flags == swapped.flags;
  if (same) return {};
  char detail[192];
  std::snprintf(detail, sizeof detail,
                "got == %d != %d < %d <= %d > %d >= %d flags %02X/%02X/%02X/%02X/%02X/%02X; x87 "
                "equal %d less %d unordered %d, swapped less %d, flags %02X/%02X/%02X",
                eq, ne, lt, le, gt, ge, eq_flags, ne_flags, lt_flags, le_flags, gt_flags, ge_flags,
                quiet.equal, loud.less, loud.unordered, swapped.less, quiet.flags, loud.flags,
                swapped.flags);
  return detail;
}

}  // namespace rtl::test::x87

#endif
