// The extended type against the host's x87 unit on arbitrary encodings, every fault masked: the
// result's bits (NaN payloads included) and all six status flags must be the x87's.
//
// Input: one byte choosing the operation (a row of tests/support/extended_operations.h, the
// comparisons, ToDouble or FromDouble, in that order), then operand A and operand B as 10 bytes
// each (the 64-bit significand, then sign and exponent, little-endian as the x87 stores them);
// missing bytes are 0. A's first 8 bytes are also the double that FromDouble loads.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "extended_operations.h"
#include "extended_values.h"
#include "extended_x87.h"
#include "rtl/base/compiler.h"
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

using rtl::test::Hex;
using rtl::test::Hex64;

[[noreturn]] void Differ(const char* op, Extended a, Extended b, const std::string& detail) {
  std::fprintf(stderr, "%s A=%s B=%s: %s\n", op, Hex(a).c_str(), Hex(b).c_str(), detail.c_str());
  std::abort();
}

void CheckResult(const char* op, Extended a, Extended b, Extended z, unsigned flags,
                 x87::Result want) {
  if (SameBits(z, want.z) && flags == want.flags) return;
  Differ(op, a, b,
         "got " + Hex(z) + " flags " + rtl::test::FlagsHex(flags) + ", x87 " + Hex(want.z) +
             " flags " + rtl::test::FlagsHex(want.flags));
}

void CheckToDouble(Extended a) {
  double ours = 0;
  const unsigned flags = x87::FlagsOf([&] { ours = rtl::ToDouble(a); });
  unsigned want_flags;
  const uint64_t want = x87::ToDouble(a, &want_flags);
  if (rtl::BitCast<uint64_t>(ours) == want && flags == want_flags) return;
  Differ("todouble", a, Extended(),
         "got " + Hex64(rtl::BitCast<uint64_t>(ours)) + " flags " + rtl::test::FlagsHex(flags) +
             ", x87 " + Hex64(want) + " flags " + rtl::test::FlagsHex(want_flags));
}

// Z = A op B, then Z stored into a double as the programs store every result: the second
// rounding, on the x87's Z.
void CheckOperation(const rtl::test::Operation& op, Extended a, Extended b) {
  Extended z;
  const unsigned flags = x87::FlagsOf([&] { z = op.ours(a, b); });
  const x87::Result want = op.x87(a, b);
  CheckResult(op.name, a, b, z, flags, want);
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
  // The operations of the table that have an x87 instruction, then the comparisons and the two
  // conversions.
  constexpr unsigned kOperationCount = std::size(rtl::test::kOperations);
  const unsigned choice = fields[0] % (kOperationCount + 3);
  if (choice < kOperationCount) {
    const rtl::test::Operation& op = rtl::test::kOperations[choice];
    if (op.x87 != nullptr) CheckOperation(op, a, b);
    return 0;
  }
  switch (choice - kOperationCount) {
    case 0:
      CheckCompare(a, b);
      break;
    case 1:
      CheckToDouble(a);
      break;
    default: {
      uint64_t bits;
      std::memcpy(&bits, fields + 1, 8);
      const double d = rtl::BitCast<double>(bits);
      Extended z;
      const unsigned flags = x87::FlagsOf([&] { z = Extended::FromDouble(d); });
      CheckResult("fromdouble", a, b, z, flags, x87::FromDouble(bits));
      break;
    }
  }
  return 0;
}
