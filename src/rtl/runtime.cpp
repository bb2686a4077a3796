#include "rtl/runtime.h"

#include <new>

#include "rtl/call_site.h"
#include "rtl/error_report.h"
#include "rtl/errors.h"
#include "rtl/extended.h"
#include "rtl/stream.h"

namespace rtl {

namespace {

// The finalization of the standard streams: the last held output goes out, checked like a
// statement, so that a failure here is not reported as success.
RTL_NOINLINE void CloseStandardStreams() {
  Output().Flush();
  CheckInOut(RTL_CALL_SITE());
}

// An exception of a kind the run-time does not raise itself.
class EUnknown final : public Exception {
 public:
  EUnknown() noexcept : Exception(nullptr) {}
  const char* ClassName() const noexcept override { return "Exception"; }
  const char* Message() const noexcept override { return "Unknown exception"; }
};

}  // namespace

void RunProgram(void (*main_block)(), const os::Os& os) {
  os::InitProcess();
  ResetStandardStreams(os);
  SetFloatMask(kFloatDefaultMask);
  ClearFloatStatus();
  try {
    main_block();
    CloseStandardStreams();
  } catch (const Exception& e) {
    ReportErrorAndExit(e);
  } catch (const std::bad_alloc&) {
    ReportErrorAndExit(EOutOfMemory(nullptr));
  } catch (...) {
    ReportErrorAndExit(EUnknown());
  }
  os::ExitProcess(CurrentOs(), 0);
}

}  // namespace rtl
