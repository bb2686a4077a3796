// The run-time's exception classes. Their names and messages are those of messages.h.
//
// Every failure of the programs is one of these exceptions, raised by the run-time and left
// unhandled, so that the error report (error_report.h) ends the run. An exception carries its
// class name and message as static or inline text, and the address of the statement that failed,
// so that reporting it allocates nothing.
#pragma once

#include <cstddef>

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

// A console read or write whose I/O result was not 0.
class EInOutError final : public Exception {
 public:
  EInOutError(int code, const void* site) noexcept;
  const char* ClassName() const noexcept override { return messages::kInOutError.class_name; }
  const char* Message() const noexcept override { return message_; }
  int code() const noexcept { return code_; }

 private:
  int code_;
  char message_[24];  // "I/O error -2147483648" fits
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

// The message of an I/O result code: "Read beyond end of file" for 100, "I/O error 42" for an
// unlisted 42. Writes at most `capacity` bytes including the terminating NUL; returns `out`.
char* InOutErrorMessage(int code, char* out, std::size_t capacity) noexcept;

}  // namespace rtl
