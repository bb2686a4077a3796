// The number reader on arbitrary bytes against the slow exact reader of the tests.
//
// The input's first 64 bytes are the token (the stream never hands over more). Both readers must
// give the same verdict and, for a number, the same double bits and the same overflow and inexact
// flags, with every fault masked so that the flags can be read; and the public entry, which reads
// a short token straight to its double, must agree with the parts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "real_read_reference.h"
#include "rtl/base/compiler.h"
#include "rtl/convert/real_read.h"
#include "rtl/convert/real_read_internal.h"
#include "rtl/extended/extended.h"

namespace {

const char* ErrorName(rtl::TokenError error) {
  switch (error) {
    case rtl::TokenError::kNone:
      return "none";
    case rtl::TokenError::kBadByte:
      return "bad-byte";
    case rtl::TokenError::kLoneSign:
      return "lone-sign";
    case rtl::TokenError::kEmptyExponent:
      return "empty-exponent";
  }
  return "?";
}

[[noreturn]] void Differ(const uint8_t* token, std::size_t length, const char* what) {
  std::fprintf(stderr, "reader and reference differ (%s) on the token", what);
  for (std::size_t i = 0; i < length; ++i)
    std::fprintf(stderr, " %02X", token[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::size_t length = size < rtl::kMaxTokenLength ? size : rtl::kMaxTokenLength;
  if (length == 0) return 0;
  rtl::SetFloatMask(rtl::kFloatAllFaults);

  rtl::NumberToken parsed;
  const rtl::TokenError error = rtl::ParseNumberToken(data, length, &parsed);
  const real_read_ref::Result want =
      real_read_ref::Read(std::string_view(reinterpret_cast<const char*>(data), length));
  if (error != want.error) {
    std::fprintf(stderr, "reader %s, reference %s\n", ErrorName(error), ErrorName(want.error));
    Differ(data, length, "verdict");
  }
  // The public entry reads a short token straight to its double: it must agree with the parts.
  rtl::ClearFloatStatus();
  double whole = 0;
  const rtl::TokenError whole_error = rtl::ReadNumber(data, length, &whole);
  const unsigned whole_flags = rtl::GetFloatStatus();
  if (whole_error != error) Differ(data, length, "verdict of ReadNumber");
  if (error != rtl::TokenError::kNone) return 0;

  rtl::ClearFloatStatus();
  const uint64_t bits = rtl::BitCast<uint64_t>(rtl::DecimalToDouble(parsed));
  const unsigned flags = rtl::GetFloatStatus();
  if (rtl::BitCast<uint64_t>(whole) != bits || whole_flags != flags) {
    Differ(data, length, "ReadNumber against the token's parts");
  }
  const bool overflow = (flags & rtl::kFloatOverflow) != 0;
  const bool inexact = (flags & rtl::kFloatInexact) != 0;
  if (bits != want.bits || overflow != want.overflow || inexact != want.inexact) {
    std::fprintf(
        stderr, "reader %016llX overflow %d inexact %d, reference %016llX overflow %d inexact %d\n",
        static_cast<unsigned long long>(bits), overflow, inexact,
        static_cast<unsigned long long>(want.bits), want.overflow, want.inexact);
    Differ(data, length, "value");
  }
  return 0;
}
