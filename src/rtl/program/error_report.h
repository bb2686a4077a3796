// The report of an exception that reached the top of the program.
#pragma once

#include <cstddef>

#include "rtl/base/errors.h"
#include "rtl/io/os.h"

namespace rtl {

// Formats the report of `e` into `out` (capacity bytes; the text is cut to fit): the line
//   "Exception <class> in module <module> at <offset>." CR LF
// where <module> is `module_name` (the file name without its directory) and <offset> is the
// failing site minus `module_base` in at least 8 upper-case hexadecimal digits (0 when the site
// is unknown), then
//   "<message><dot>" CR LF
// where <dot> is "." when the message is not empty and does not already end in ".".
// Returns the length. Allocates nothing and throws nothing.
std::size_t FormatErrorReport(const Exception& e, const char* module_name, uintptr_t module_base,
                              char* out, std::size_t capacity) noexcept;

// Ends the program for `e`: writes out held standard output (dropping it if that fails), writes
// the report to standard error in one write, recoded to the OEM code page and otherwise as held
// (never translated for a terminal), then a second write of CR LF, and exits with code 1, all
// through the seam `os`. Allocates nothing and throws nothing itself.
[[noreturn]] void ReportErrorAndExit(const Exception& e, const os::Os& os);

}  // namespace rtl
