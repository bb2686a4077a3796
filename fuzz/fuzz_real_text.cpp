// The formatter on arbitrary doubles, decimals and widths against the exact model of the tests.
//
// Input: 8 bytes of the double's bits, then the count of decimals and the field width as 16-bit
// integers (little-endian; missing bytes are 0), so that negative counts and counts past the
// largest one are tried too. FormatReal must write exactly the model's text and nothing past its
// capacity; an output stream on the fake seam must write that text padded on the left with spaces
// to the width, and nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_os.h"
#include "real_text_reference.h"
#include "rtl/convert/real_text.h"
#include "rtl/io/stream.h"

namespace {

[[noreturn]] void Differ(uint64_t bits, int decimals, int width, const std::string& got,
                         const std::string& want) {
  std::fprintf(stderr, "bits %016llX decimals %d width %d:\n  got  \"%s\"\n  want \"%s\"\n",
               static_cast<unsigned long long>(bits), decimals, width, got.c_str(), want.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint8_t fields[12] = {};
  std::memcpy(fields, data, size < sizeof fields ? size : sizeof fields);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i)
    bits = bits << 8 | fields[i];
  const int decimals = static_cast<int16_t>(fields[8] | fields[9] << 8);
  const int width = static_cast<int16_t>(fields[10] | fields[11] << 8);
  double value;
  std::memcpy(&value, &bits, sizeof value);

  const std::string want = rtl_test::ReferenceFormatReal(bits, decimals);

  // The text alone, into a buffer of exactly its capacity followed by a guard zone.
  constexpr std::size_t kGuard = 32;
  char buffer[rtl::kRealTextCapacity + kGuard];
  std::memset(buffer, '#', sizeof buffer);
  const std::size_t length = rtl::FormatReal(value, decimals, buffer);
  for (std::size_t i = rtl::kRealTextCapacity; i < sizeof buffer; ++i) {
    if (buffer[i] != '#') Differ(bits, decimals, width, "(wrote past the capacity)", want);
  }
  const std::string got(buffer, length < rtl::kRealTextCapacity ? length : rtl::kRealTextCapacity);
  if (length > rtl::kRealTextCapacity || got != want) Differ(bits, decimals, width, got, want);

  // The field, through the stream's 128-byte buffer.
  rtl_test::FakeSystem system;
  rtl::TextOut out(rtl_test::FakeOs(&system), rtl::os::StdStream::kOutput);
  out.PutReal(value, width, decimals);
  out.Flush();
  const std::size_t pad =
      width > 0 && static_cast<std::size_t>(width) > want.size() ? width - want.size() : 0;
  const std::string field = std::string(pad, ' ') + want;
  if (rtl_test::TakeInOutResult() != 0 || system.Output() != field) {
    Differ(bits, decimals, width, system.Output(), field);
  }
  return 0;
}
