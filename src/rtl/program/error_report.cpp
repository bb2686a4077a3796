#include "rtl/program/error_report.h"

#include <algorithm>
#include <string_view>

#include "rtl/base/messages.h"
#include "rtl/io/stream.h"

namespace rtl {

namespace {

// Appends to a fixed buffer, cutting what does not fit.
struct ReportBuffer {
  char* out;
  std::size_t capacity;
  std::size_t length = 0;

  void Append(const char* text) noexcept {
    while (*text != '\0' && length < capacity)
      out[length++] = *text++;
  }
  void AppendHex(uintptr_t value, int min_digits) noexcept {
    char digits[2 * sizeof value];
    int count = 0;
    do {
      digits[count++] = "0123456789ABCDEF"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    while (count < min_digits)
      digits[count++] = '0';
    while (count > 0 && length < capacity)
      out[length++] = digits[--count];
  }
};

constexpr std::size_t Length(const char* text) {
  return std::char_traits<char>::length(text);
}

// The longest class name and the longest message of messages.h (an unlisted I/O code's message
// is its prefix and an int), which the report holds whole.
constexpr std::size_t LongestClassName() {
  std::size_t longest = 0;
  for (const messages::ExceptionText* text : messages::kExceptionTexts)
    longest = std::max(longest, Length(text->class_name));
  return longest;
}
constexpr std::size_t LongestMessage() {
  std::size_t longest = Length(messages::kInOutOtherPrefix) + kIntDecimalMax;
  for (const messages::ExceptionText* text : messages::kExceptionTexts) {
    if (text->message != nullptr) longest = std::max(longest, Length(text->message));
  }
  for (const messages::MeaningMessage& entry : messages::kInOutMessages)
    longest = std::max(longest, Length(entry.message));
  return longest;
}

// The room of the module's name and of the whole report.
constexpr std::size_t kModuleNameRoom = 512;
constexpr std::size_t kReportRoom = 1024;
static_assert(sizeof messages::kReportException + LongestClassName() +
                      sizeof messages::kReportInModule + kModuleNameRoom +
                      sizeof messages::kReportAt + 2 * sizeof(uintptr_t) +
                      2 * (sizeof messages::kReportDot + sizeof messages::kLineEnd) +
                      LongestMessage() <=
                  kReportRoom,
              "a report of any text of messages.h fits its buffer");

}  // namespace

// `out` is written through `report`, which the check does not follow.
std::size_t FormatErrorReport(const Exception& e, const char* module_name, uintptr_t module_base,
                              char* out,  // NOLINT(readability-non-const-parameter)
                              std::size_t capacity) noexcept {
  ReportBuffer report{out, capacity};
  const uintptr_t site = reinterpret_cast<uintptr_t>(e.site());
  report.Append(messages::kReportException);
  report.Append(e.ClassName());
  report.Append(messages::kReportInModule);
  report.Append(module_name);
  report.Append(messages::kReportAt);
  report.AppendHex(site == 0 ? 0 : site - module_base, messages::kReportOffsetDigits);
  report.Append(messages::kReportDot);
  report.Append(messages::kLineEnd);
  const char* message = e.Message();
  report.Append(message);
  const std::size_t message_length = Length(message);
  if (message_length > 0 && message[message_length - 1] != '.') report.Append(messages::kReportDot);
  report.Append(messages::kLineEnd);
  return report.length;
}

void ReportErrorAndExit(const Exception& e, const os::Os& os) {
  // The program's own output comes before the report. If it cannot be written, it is dropped:
  // the report of the first failure is what matters.
  Output().Flush();
  char module_name[kModuleNameRoom];
  os.module_name(module_name, sizeof module_name);
  char text[kReportRoom];
  const std::size_t length = FormatErrorReport(e, module_name, os.module_base(), text, sizeof text);
  os.ansi_to_oem(text, length);
  // The report's own text is ASCII, which a terminal's translation would leave as it is; the
  // module's name is in the system's own encoding and must reach the terminal as the system gave
  // it. So the report goes out as held.
  const os::Handle error = os.std_handle(os::StdStream::kError);
  if (error != os::kNoHandle) {
    os.write_as_held(error, text, length);
    os.write_as_held(error, messages::kLineEnd, sizeof messages::kLineEnd - 1);
  }
  os::ExitProcess(os, 1);
}

}  // namespace rtl
