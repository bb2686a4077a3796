// Every text and code of the run-time's own: the I/O result codes it sets, the exception classes'
// names and messages, the messages of the I/O codes, and the pieces of the error report. The
// exception classes (errors.h), the streams and the error report read them from here.
#pragma once

namespace rtl::messages {

// ---- I/O result codes of the run-time itself -------------------------------------------------
// (The system's own codes, errno or GetLastError(), are passed through as they are.)

inline constexpr int kInOutInputNotOpen = 104;   // standard input cannot be opened
inline constexpr int kInOutOutputNotOpen = 105;  // standard output cannot be opened or is of
                                                 // no known kind
inline constexpr int kInOutInvalidNumber = 106;  // a number read from text that is no number

// ---- The messages of I/O result codes --------------------------------------------------------

struct CodeMessage {
  int code;
  const char* message;
};
inline constexpr CodeMessage kInOutMessages[] = {
    {2, "File not found"},
    {3, "Invalid filename"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {100, "Read beyond end of file"},
    {101, "Disk full"},
    {kInOutInvalidNumber, "Invalid numeric input"},
};
// Any other code: this, then the code in decimal ("I/O error 32").
inline constexpr const char kInOutOtherPrefix[] = "I/O error ";

// ---- Exception classes -----------------------------------------------------------------------

struct ExceptionText {
  const char* class_name;
  const char* message;  // without a final "." (the report adds one); nullptr: by the I/O code
};
inline constexpr ExceptionText kInOutError = {"EInOutError", nullptr};
inline constexpr ExceptionText kInvalidOp = {"EInvalidOp", "Invalid floating point operation"};
inline constexpr ExceptionText kZeroDivide = {"EZeroDivide", "Floating point division by zero"};
inline constexpr ExceptionText kOverflow = {"EOverflow", "Floating point overflow"};
inline constexpr ExceptionText kOutOfMemory = {"EOutOfMemory", "Out of memory"};
// An exception of a kind the run-time does not raise itself.
inline constexpr ExceptionText kUnknown = {"Exception", "Unknown exception"};
// All of them.
inline constexpr const ExceptionText* kExceptionTexts[] = {
    &kInOutError, &kInvalidOp, &kZeroDivide, &kOverflow, &kOutOfMemory, &kUnknown,
};

// ---- The error report ------------------------------------------------------------------------
// "Exception <class> in module <module> at <offset>." CR LF "<message><dot>" CR LF, then a
// second write of CR LF.

inline constexpr const char kReportException[] = "Exception ";
inline constexpr const char kReportInModule[] = " in module ";
inline constexpr const char kReportAt[] = " at ";
inline constexpr int kReportOffsetDigits = 8;  // at least, upper-case hexadecimal
inline constexpr const char kReportDot[] = ".";
// The line end of every line the run-time writes, to standard output and to standard error.
inline constexpr const char kLineEnd[] = "\r\n";

}  // namespace rtl::messages
