// Every text and code of the run-time's own: the I/O result codes it sets, the exception classes'
// names and messages, the messages of the I/O codes, and the pieces of the error report. The
// exception classes (errors.h), the streams and the error report read them from here.
#pragma once

namespace rtl::messages {

// ---- I/O results ---------------------------------------------------------------------------
// An I/O result is a code and what it means. The code is the run-time's own (below) or the
// system's, errno or GetLastError(), as the system gives it; the OS seam names which of its
// system's codes mean what one of the texts below states (os.h), so that a number is read as its
// own system reads it: errno 5 (EIO) is no access denied, and errno 28 (ENOSPC) is a full disk.

enum class InOutMeaning : unsigned char {
  kOther,  // no text states it: the report gives the code ("I/O error 32")
  kFileNotFound,
  kInvalidFilename,
  kTooManyOpenFiles,
  kFileAccessDenied,
  kDiskFull,
  kInvalidNumericInput,
};

struct InOutResult {
  int code = 0;  // 0: success
  InOutMeaning meaning = InOutMeaning::kOther;
};

// The run-time's own codes.
inline constexpr InOutResult kInOutInputNotOpen = {104};   // standard input cannot be opened
inline constexpr InOutResult kInOutOutputNotOpen = {105};  // standard output cannot be opened or
                                                           // is of no known kind
inline constexpr InOutResult kInOutInvalidNumber = {
    106, InOutMeaning::kInvalidNumericInput};  // a number read from text that is no number

// ---- The messages of I/O results -------------------------------------------------------------

struct MeaningMessage {
  InOutMeaning meaning;
  const char* message;
};
inline constexpr MeaningMessage kInOutMessages[] = {
    {InOutMeaning::kFileNotFound, "File not found"},
    {InOutMeaning::kInvalidFilename, "Invalid filename"},
    {InOutMeaning::kTooManyOpenFiles, "Too many open files"},
    {InOutMeaning::kFileAccessDenied, "File access denied"},
    {InOutMeaning::kDiskFull, "Disk full"},
    {InOutMeaning::kInvalidNumericInput, "Invalid numeric input"},
};
// Any other result: this, then the code in decimal ("I/O error 32").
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
