// The extended type against the host's x87 unit on arbitrary encodings, every fault masked: the
// result's bits (NaN payloads included) and all six status flags must be the x87's.
//
// Input: one byte choosing the operation, then operand A and operand B as 10 bytes each (the
// 64-bit significand, then sign and exponent, little-endian as the x87 stores them); missing
// bytes are 0. A's first 8 bytes are also the double that FromDouble loads.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extended_x87.h"
#include "rtl/extended/extended.h"

#if !defined(RTL_HAVE_X87)
#error "fuzz_extended needs the x87 unit of an x86 host as its reference"
#endif

namespace {

using rtl::Extended;
namespace x87 = rtl::test::x87;

Extended Operand(const uint8_t* bytes) {
  uint64_t sig;
  uint16_t sign_exp;
  std::memcpy(&sig, bytes, 8);
  std::memcpy(&sign_exp, bytes + 8, 2);
  return Extended::FromBits(sign_exp, sig);
}

[[noreturn]] void Differ(const char* op, Extended a, Extended b, const char* detail) {
  std::fprintf(stderr, "%s A=%04X:%016llX B=%04X:%016llX: %s\n", op, a.sign_exp(),
               static_cast<unsigned long long>(a.sig()), b.sign_exp(),
               static_cast<unsigned long long>(b.sig()), detail);
  std::abort();
}

void CheckResult(const char* op, Extended a, Extended b, Extended z, unsigned flags,
                 x87::Result want) {
  if (SameBits(z, want.z) && flags == want.flags) return;
  char detail[128];
  std::snprintf(detail, sizeof detail, "got %04X:%016llX flags %02X, x87 %04X:%016llX flags %02X",
                z.sign_exp(), static_cast<unsigned long long>(z.sig()), flags, want.z.sign_exp(),
                static_cast<unsigned long long>(want.z.sig()), want.flags);
  Differ(op, a, b, detail);
}

void CheckToDouble(Extended a) {
  double ours = 0;
  const unsigned flags = x87::FlagsOf([&] { ours = rtl::ToDouble(a); });
  unsigned want_flags;
  const uint64_t want = x87::ToDouble(a, &want_flags);
  if (std::bit_cast<uint64_t>(ours) == want && flags == want_flags) return;
  char detail[128];
  std::snprintf(detail, sizeof detail, "got %016llX flags %02X, x87 %016llX flags %02X",
                static_cast<unsigned long long>(std::bit_cast<uint64_t>(ours)), flags,
                static_cast<unsigned long long>(want), want_flags);
  Differ("todouble", a, Extended(), detail);
}

// Z = A op B, then Z stored into a double as the programs store every result: the second
// rounding, on the x87's Z.
template <class Op>
void CheckBinary(const char* name, Extended a, Extended b, Op op,
                 x87::Result (*x87_op)(Extended, Extended)) {
  Extended z;
  const unsigned flags = x87::FlagsOf([&] { z = op(a, b); });
  const x87::Result want = x87_op(a, b);
  CheckResult(name, a, b, z, flags, want);
  CheckToDouble(want.z);
}

void CheckCompare(Extended a, Extended b) {
  const std::string detail = x87::CompareDifference(a, b);
  if (!detail.empty()) Differ("compare", a, b, detail.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint8_t fields[21] = {};
  std::memcpy(fields, data, size < sizeof fields ? size : sizeof fields);
  const Extended a = Operand(fields + 1);
  const Extended b = Operand(fields + 11);

  rtl::SetFloatMask(rtl::kFloatAllFaults);
  x87::ReferenceState state;
  switch (fields[0] % 7) {
    case 0:
      CheckBinary(
          "add", a, b, [](Extended p, Extended q) { return p + q; }, x87::Add);
      break;
    case 1:
      CheckBinary(
          "sub", a, b, [](Extended p, Extended q) { return p - q; }, x87::Sub);
      break;
    case 2:
      CheckBinary(
          "mul", a, b, [](Extended p, Extended q) { return p * q; }, x87::Mul);
      break;
    case 3:
      CheckBinary(
          "div", a, b, [](Extended p, Extended q) { return p / q; }, x87::Div);
      break;
    case 4:
      CheckCompare(a, b);
      break;
    case 5:
      CheckToDouble(a);
      break;
    case 6: {
      uint64_t bits;
      std::memcpy(&bits, fields + 1, 8);
      const double d = std::bit_cast<double>(bits);
      Extended z;
      const unsigned flags = x87::FlagsOf([&] { z = Extended::FromDouble(d); });
      CheckResult("fromdouble", a, b, z, flags, x87::FromDouble(bits));
      break;
    }
  }
  return 0;
}
