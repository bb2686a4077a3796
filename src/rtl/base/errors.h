// The run-time's exception classes. Their names and messages are those of messages.h.
//
// Every failure of the programs is one of these exceptions, raised by the run-time and left
// unhandled, so that the error report (error_report.h) ends the run. An exception carries its
// class name and message as pointers to the texts of messages.h (only an unlisted I/O code's
// message is formed, in the object itself), and the address of the statement that failed, so
// that reporting it allocates nothing and cuts no text.
#pragma once

#include <cstddef>
#include <limits>

#include "rtl/base/messages.h"

namespace rtl {

class Exception {
 public:
  virtual ~Exception() = default;

  // The class name as the report writes it, such as "EInOutError".
  virtual const char* ClassName() const noexcept = 0;
  // The message without a final "." (the report adds one where it is missing).
  virtual const char* Message() const noexcept = 0;

  // Address of the failing statement (inside its call instruction), or nullptr when unknown.
  const void* site() const noexcept { return site_; }

 protected:
  explicit Exception(const void* site) noexcept : site_(site) {}

 private:
  const void* site_;
};

// The bytes of "-2147483648", the longest decimal form of an int.
inline constexpr std::size_t kIntDecimalMax = 1 + std::numeric_limits<int>::digits10 + 1;

// The message of an I/O result: the text of its meaning in messages.h ("Disk full"), or for a
// result of no listed meaning the generic form with its code, held in the value ("I/O error 42").
// A copy holds its own.
class InOutMessage {
 public:
  explicit InOutMessage(messages::InOutResult result) noexcept;
  const char* Text() const noexcept { return listed_ != nullptr ? listed_ : generic_; }

 private:
  // The prefix, any int and the NUL.
  static constexpr std::size_t kGenericSize = sizeof messages::kInOutOtherPrefix + kIntDecimalMax;

  const char* listed_;  // the text of messages.h, or nullptr for the generic form
  char generic_[kGenericSize];
};

// A console read or write whose I/O result was not 0.
class EInOutError final : public Exception {
 public:
  EInOutError(messages::InOutResult result, const void* site) noexcept
      : Exception(site), result_(result), message_(result) {}
  const char* ClassName() const noexcept override { return messages::kInOutError.class_name; }
  const char* Message() const noexcept override { return message_.Text(); }
  int code() const noexcept { return result_.code; }
  messages::InOutResult result() const noexcept { return result_; }
  const InOutMessage& message() const noexcept { return message_; }

 private:
  messages::InOutResult result_;
  InOutMessage message_;
};

// An exception whose class name and message are fixed texts of messages.h.
template <const messages::ExceptionText& kText>
class FixedTextException final : public Exception {
 public:
  explicit FixedTextException(const void* site) noexcept : Exception(site) {}
  const char* ClassName() const noexcept override { return kText.class_name; }
  const char* Message() const noexcept override { return kText.message; }
};

// Floating-point faults that the run-time does not mask.
using EInvalidOp = FixedTextException<messages::kInvalidOp>;
using EZeroDivide = FixedTextException<messages::kZeroDivide>;
using EOverflow = FixedTextException<messages::kOverflow>;
// Memory for a text could not be had.
using EOutOfMemory = FixedTextException<messages::kOutOfMemory>;
// An exception of a kind the run-time does not raise itself, reported in its place.
using EUnknown = FixedTextException<messages::kUnknown>;

}  // namespace rtl
