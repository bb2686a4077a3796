// How the tests, the tools, the fuzz targets and the benchmarks spell and carry extended values:
// the hex forms of the golden tables and of every message, and a result with its flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "rtl/extended/extended.h"

namespace rtl::test {

// sign_exp:sig, lowercase, as the golden tables write an extended value.
inline std::string Hex(Extended a) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", a.sign_exp(),
                static_cast<unsigned long long>(a.sig()));
  return text;
}

inline std::string Hex64(uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

inline std::string FlagsHex(unsigned flags) {
  char text[8];
  std::snprintf(text, sizeof text, "%02x", flags);
  return text;
}

// A result of a reference (the x87 unit, MPFR) with the flags it raised.
struct Result {
  Extended z;
  unsigned flags;  // in FloatFlag positions
};

// The operations compared, each with the pairs of operands that stress it
// (OperandGenerator::Pair).
enum class Op { kAdd, kSub, kMul, kDiv, kCompare };

}  // namespace rtl::test
