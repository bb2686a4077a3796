#include "rtl/program/runtime.h"

#include <new>
#include <optional>

#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"
#include "rtl/extended/extended.h"
#include "rtl/io/stream.h"
#include "rtl/program/error_report.h"

namespace rtl {

namespace {

// The finalization of the standard streams: the last held output goes out, checked like a
// statement, so that a failure here is not reported as success. Its site is the program's call of
// RunProgram, the program's end.
void CloseStandardStreams(const void* site) {
  Output().Flush();
  CheckInOut(site);
}

// What the report needs of an exception, kept beyond its handler. The report then runs after the
// handler has ended and released the exception object, so that the process ends with nothing of
// its own left allocated. The class name and a fixed message are static texts; an I/O error's
// message may be held in the object, and is copied.
class Failure final : public Exception {
 public:
  explicit Failure(const Exception& e) noexcept
      : Exception(e.site()), class_name_(e.ClassName()), message_(e.Message()) {}
  explicit Failure(const EInOutError& e) noexcept
      : Exception(e.site()), class_name_(e.ClassName()), in_out_message_(e.message()) {}
  const char* ClassName() const noexcept override { return class_name_; }
  const char* Message() const noexcept override {
    return in_out_message_ ? in_out_message_->Text() : message_;
  }

 private:
  const char* class_name_;
  const char* message_ = nullptr;
  std::optional<InOutMessage> in_out_message_;
};

}  // namespace

RTL_NOINLINE void RunProgram(void (*main_block)(), const os::Os& os) {
  const void* end_site = RTL_CALL_SITE();
  os.init_process();
  InitStandardStreams(os);
  SetFloatMask(kFloatDefaultMask);
  ClearFloatStatus();
  std::optional<Failure> failure;
  try {
    main_block();
    CloseStandardStreams(end_site);
  } catch (const EInOutError& e) {
    failure.emplace(e);
  } catch (const Exception& e) {
    failure.emplace(e);
  } catch (const std::bad_alloc&) {
    failure.emplace(EOutOfMemory(nullptr));
  } catch (...) {
    failure.emplace(EUnknown(nullptr));
  }
  if (failure) ReportErrorAndExit(*failure, os);
  os::ExitProcess(os, 0);
}

}  // namespace rtl
