// Program start and end.
#pragma once

#include "rtl/io/os.h"

namespace rtl {

// Runs a program's main block between the run-time's start and end, and ends the process:
// - start: the process set-up of the OS seam, fresh standard streams on `os`, the
//   floating-point fault masks of the run-time (invalid, zero-divide and overflow unmasked);
// - a normal end: held output is written out and the exit code is 0; if that write-out fails,
//   the failure is reported like any other, at the site of the call of RunProgram, and the exit
//   code is 1;
// - an exception that reaches the top: the error report (error_report.h), exit code 1.
// Tests pass a fake seam in place of the system's.
[[noreturn]] void RunProgram(void (*main_block)(), const os::Os& os = os::SystemOs());

}  // namespace rtl
