// The error report as the run-time's texts (messages.h) make it, for the tests on the fake seam:
// a changed text there changes what these tests expect with it.
#pragma once

#include <cstddef>
#include <string>

#include "rtl/base/messages.h"

namespace rtl_test {

// The text of a meaning, as messages.h has it; empty for kOther or a meaning without a text.
inline std::string ListedInOutMessage(rtl::messages::InOutMeaning meaning) {
  if (meaning == rtl::messages::InOutMeaning::kOther) return "";
  for (const rtl::messages::MeaningMessage& entry : rtl::messages::kInOutMessages) {
    if (entry.meaning == meaning) return entry.message;
  }
  return "";
}

// The message of any I/O result: its meaning's text, or the generic form ("I/O error 32").
inline std::string InOutMessage(rtl::messages::InOutResult result) {
  const std::string listed = ListedInOutMessage(result.meaning);
  return listed.empty() ? rtl::messages::kInOutOtherPrefix + std::to_string(result.code) : listed;
}

// The report's first line up to its offset.
inline std::string ReportHead(const std::string& class_name, const std::string& module) {
  namespace m = rtl::messages;
  return m::kReportException + class_name + m::kReportInModule + module + m::kReportAt;
}

// The report's text after its offset, for a message without a final dot.
inline std::string ReportTail(const std::string& message) {
  namespace m = rtl::messages;
  return std::string(m::kReportDot) + m::kLineEnd + message + m::kReportDot + m::kLineEnd;
}

// The whole report with the offset given in digits.
inline std::string Report(const std::string& class_name, const std::string& module,
                          const std::string& offset, const std::string& message) {
  return ReportHead(class_name, module) + offset + ReportTail(message);
}

// Whether `actual` is that report at an offset of at least 8 upper-case hexadecimal digits.
inline bool IsReport(const std::string& actual, const std::string& class_name,
                     const std::string& module, const std::string& message) {
  const std::string head = ReportHead(class_name, module), tail = ReportTail(message);
  if (actual.size() < head.size() + rtl::messages::kReportOffsetDigits + tail.size()) return false;
  if (actual.compare(0, head.size(), head) != 0) return false;
  if (actual.compare(actual.size() - tail.size(), tail.size(), tail) != 0) return false;
  for (std::size_t i = head.size(); i < actual.size() - tail.size(); ++i) {
    const char c = actual[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

}  // namespace rtl_test
