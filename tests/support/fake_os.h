// A fake OS seam for the stream tests: scripted reads, recorded writes, and failures on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/io/os.h"

namespace rtl_test {

struct FakeSystem {
  // Standard input: each read delivers the next chunk (cut to the caller's capacity); after the
  // last chunk every read delivers nothing (end of input), or fails with read_error.
  std::vector<std::string> input_chunks;
  std::size_t next_chunk = 0;
  rtl::os::Error read_error;  // with a code, the read after the chunks fails with this error
  int reads = 0;

  bool input_open = true;
  bool output_open = true;
  rtl::os::HandleKind output_kind = rtl::os::HandleKind::kPipe;
  rtl::os::HandleKind input_kind = rtl::os::HandleKind::kPipe;

  // Every write call's bytes, per stream.
  std::vector<std::string> output_writes;
  std::vector<std::string> error_writes;
  int fail_write_number = 0;  // the Nth write to standard output (from 1) fails with write_error
  rtl::os::Error write_error = {32};
  int output_write_calls = 0;

  // Whether standard output and standard error are terminals with a UTF-8 locale: writes of
  // console text then arrive as the UTF-8 of their CP866 bytes, as on the real system; writes as
  // held arrive as they are.
  bool utf8_terminal = false;

  // The program file's name, as the seam gives it (without its directory).
  std::string module_name = "pwcalc";
  uintptr_t base = 0x1000;
  int exit_code = -1;
  int init_process_calls = 0;

  std::string Output() const {
    std::string all;
    for (const std::string& w : output_writes)
      all += w;
    return all;
  }
};

// The seam bound to `system`; one fake is in use at a time.
const rtl::os::Os& FakeOs(FakeSystem* system);

// Thrown by the fake's exit_process, so that a test sees the exit instead of the process ending.
struct ExitCalled {
  int code;
};

// Takes the I/O result through the streams' own check: 0, or the code of the EInOutError that
// the check raised (the result is then reset, as after any check).
int TakeInOutResult();
// The same, with what the code means.
rtl::messages::InOutResult TakeInOutError();

}  // namespace rtl_test
