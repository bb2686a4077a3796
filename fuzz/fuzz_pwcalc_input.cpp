// pwcalc's whole input path on arbitrary byte streams delivered in arbitrary chunks through the
// fake seam: the number read, then two line reads, then line reads to the end of the input.
//
// Input: a first byte whose low three bits give the count (1 to 8) of chunk-size bytes that
// follow, and whose bit 3 makes the input end in a failed read (error 21) instead of the end of
// input; then the chunk sizes (each byte + 1, used in turn); then the stream itself.
//
// What must hold, for every input:
// - the outcome is the one a plain model of the rules gives: the number read (the token cut out
//   of the bytes, valued by the exact reference reader) or the failure it raises (the I/O result
//   of messages.h for no number, the read's error, the overflow fault), and the lines left after
//   the two line reads;
// - no read is made after the input has ended, and none that the bytes do not need;
// - memory does not grow with the input: the path allocates nothing but an exception object.
//   AddressSanitizer's allocator hooks count it; a replay in a build without that sanitizer
//   (fuzz/replay_main.cpp) checks the rest.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RTL_FUZZ_COUNT_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RTL_FUZZ_COUNT_ALLOCATIONS 1
#endif
#endif
#ifndef RTL_FUZZ_COUNT_ALLOCATIONS
#define RTL_FUZZ_COUNT_ALLOCATIONS 0
#endif
#if RTL_FUZZ_COUNT_ALLOCATIONS && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#elif RTL_FUZZ_COUNT_ALLOCATIONS
// GCC's AddressSanitizer has the hook but installs no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

#include "fake_os.h"
#include "real_read_reference.h"
#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"
#include "rtl/base/messages.h"
#include "rtl/convert/real_read.h"
#include "rtl/extended/extended.h"
#include "rtl/io/stream.h"

namespace {

constexpr int kReadError = 21;
constexpr uint8_t kEndOfFileByte = 26;
// Room for one exception object and its header; anything that grew with the input would exceed it
// for the longer inputs.
constexpr std::size_t kAllowedBytes = 1024;

thread_local bool g_counting = false;
thread_local std::size_t g_allocated = 0;

#if RTL_FUZZ_COUNT_ALLOCATIONS
void CountMalloc(const volatile void*, std::size_t size) {
  if (g_counting) g_allocated += size;
}
void IgnoreFree(const volatile void*) {}
#endif

enum class Kind { kValue, kInOutError, kOverflow };

struct Outcome {
  Kind kind = Kind::kValue;
  uint64_t bits = 0;    // kValue: the double read
  int code = 0;         // kInOutError: the I/O result
  int lines_left = 0;   // kValue: line reads that return before the end is met, the last included
  int final_error = 0;  // kValue: the I/O result of the line read that meets the end
};

bool operator==(const Outcome& a, const Outcome& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::kValue:
      return a.bits == b.bits && a.lines_left == b.lines_left && a.final_error == b.final_error;
    case Kind::kInOutError:
      return a.code == b.code;
    case Kind::kOverflow:
      return true;
  }
  return false;
}

// The rules, applied to the whole stream at once.
Outcome Model(std::string_view bytes, int end_error) {
  Outcome outcome;
  const std::size_t ctrl_z = bytes.find(static_cast<char>(kEndOfFileByte));
  const std::size_t limit = ctrl_z == std::string_view::npos ? bytes.size() : ctrl_z;
  // A Ctrl+Z is met before any failed read.
  if (ctrl_z != std::string_view::npos) end_error = 0;
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };

  std::size_t p = 0;
  bool ended = false;
  while (p < limit && byte(p) <= ' ')
    ++p;
  if (p == limit) {
    ended = true;
    if (end_error != 0) return {Kind::kInOutError, 0, end_error};
    outcome.bits = 0;
  } else {
    const std::size_t start = p;
    while (p < limit && byte(p) > ' ')
      ++p;
    // A run past its 64th byte is refused after a look at its 65th byte, before the input's end.
    if (p - start > rtl::kMaxTokenLength)
      return {Kind::kInOutError, 0, rtl::messages::kInOutInvalidNumber.code};
    ended = p == limit;
    if (ended && end_error != 0) return {Kind::kInOutError, 0, end_error};
    const real_read_ref::Result value = real_read_ref::Read(bytes.substr(start, p - start));
    if (value.error != rtl::TokenError::kNone)
      return {Kind::kInOutError, 0, rtl::messages::kInOutInvalidNumber.code};
    if (value.overflow) return {Kind::kOverflow};
    outcome.bits = value.bits;
  }

  for (int line = 0; line < 2 && !ended; ++line) {
    const std::size_t lf = bytes.substr(0, limit).find('\n', p);
    if (lf != std::string_view::npos) {
      p = lf + 1;
      continue;
    }
    ended = true;
    if (end_error != 0) return {Kind::kInOutError, 0, end_error};
  }
  if (!ended) {
    int line_ends = 0;
    for (std::size_t i = p; i < limit; ++i)
      line_ends += byte(i) == '\n';
    outcome.lines_left = line_ends + 1;
    outcome.final_error = end_error;
  }
  return outcome;
}

std::string Describe(const Outcome& o) {
  char text[96];
  switch (o.kind) {
    case Kind::kValue:
      std::snprintf(text, sizeof text, "value %016llX, %d lines left, then I/O result %d",
                    static_cast<unsigned long long>(o.bits), o.lines_left, o.final_error);
      break;
    case Kind::kInOutError:
      std::snprintf(text, sizeof text, "EInOutError %d", o.code);
      break;
    case Kind::kOverflow:
      std::snprintf(text, sizeof text, "EOverflow");
      break;
  }
  return text;
}

[[noreturn]] void Fail(const uint8_t* data, std::size_t size, const std::string& why) {
  std::fprintf(stderr, "%s\ninput:", why.c_str());
  for (std::size_t i = 0; i < size; ++i)
    std::fprintf(stderr, " %02X", data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#if RTL_FUZZ_COUNT_ALLOCATIONS
  __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
#endif
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t size_count = (data[0] & 7u) + 1;
  const int end_error = (data[0] & 8u) != 0 ? kReadError : 0;
  if (size < 1 + size_count) return 0;
  const uint8_t* sizes = data + 1;
  const std::string_view stream(reinterpret_cast<const char*>(data + 1 + size_count),
                                size - 1 - size_count);

  rtl_test::FakeSystem system;
  system.read_error = {end_error};
  int deliveries = 0;
  for (std::size_t at = 0, k = 0; at < stream.size(); ++k) {
    const std::size_t length = static_cast<std::size_t>(sizes[k % size_count]) + 1;
    system.input_chunks.emplace_back(stream.substr(at, length));
    deliveries += static_cast<int>(
        (system.input_chunks.back().size() + rtl::kStreamBufferSize - 1) / rtl::kStreamBufferSize);
    at += length;
  }

  const Outcome want = Model(stream, end_error);

  rtl::InitStandardStreams(rtl_test::FakeOs(&system));
  rtl::SetFloatMask(rtl::kFloatDefaultMask);
  rtl::ClearFloatStatus();
  Outcome got;
  double x = 0;
  g_allocated = 0;
  g_counting = true;
  try {
    rtl::Read(x);
    rtl::Readln();
    rtl::Readln();
    got.bits = rtl::BitCast<uint64_t>(x);
    rtl::TextIn& in = rtl::Input();
    // A line read at the end returns at once, so this loop ends once the end is met.
    while (!in.at_end() && got.lines_left <= static_cast<int>(stream.size())) {
      in.ReadLine();
      ++got.lines_left;
    }
    got.final_error = rtl_test::TakeInOutResult();
  } catch (const rtl::EInOutError& e) {
    got.kind = Kind::kInOutError;
    got.code = e.code();
  } catch (const rtl::EOverflow&) {
    got.kind = Kind::kOverflow;
  } catch (const rtl::Exception& e) {
    g_counting = false;
    Fail(data, size, std::string("unexpected ") + e.ClassName());
  }
  g_counting = false;

  if (!(got == want)) {
    Fail(data, size, "stream: " + Describe(got) + "\nmodel:  " + Describe(want));
  }
  if (system.reads > deliveries + 1) {
    Fail(data, size,
         std::to_string(system.reads) + " reads for " + std::to_string(deliveries) + " deliveries");
  }
  if (g_allocated > kAllowedBytes) {
    Fail(data, size, std::to_string(g_allocated) + " bytes allocated while reading");
  }
  return 0;
}
