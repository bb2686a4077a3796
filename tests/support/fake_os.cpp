#include "fake_os.h"

#include <cstring>

#include "rtl/base/errors.h"
#include "rtl/io/code_pages.h"
#include "rtl/io/stream.h"

namespace rtl_test {

namespace {

FakeSystem* g_system = nullptr;

constexpr rtl::os::Handle kIn = 10, kOut = 11, kErr = 12;

rtl::os::Handle StdHandle(rtl::os::StdStream which) {
  switch (which) {
    case rtl::os::StdStream::kInput:
      return g_system->input_open ? kIn : rtl::os::kNoHandle;
    case rtl::os::StdStream::kOutput:
      return g_system->output_open ? kOut : rtl::os::kNoHandle;
    case rtl::os::StdStream::kError:
      return kErr;
  }
  return rtl::os::kNoHandle;
}

rtl::os::HandleKind HandleKind(rtl::os::Handle handle) {
  if (handle == kIn) return g_system->input_kind;
  if (handle == kOut) return g_system->output_kind;
  return rtl::os::HandleKind::kPipe;
}

rtl::os::ReadResult Read(rtl::os::Handle, uint8_t* buffer, std::size_t capacity) {
  ++g_system->reads;
  if (g_system->next_chunk >= g_system->input_chunks.size()) {
    return {0, g_system->read_error};
  }
  std::string& chunk = g_system->input_chunks[g_system->next_chunk];
  const std::size_t count = chunk.size() < capacity ? chunk.size() : capacity;
  std::memcpy(buffer, chunk.data(), count);
  chunk.erase(0, count);
  if (chunk.empty()) ++g_system->next_chunk;
  return {count, {}};
}

void InitProcess() {
  ++g_system->init_process_calls;
}

rtl::os::Error WriteAsHeld(rtl::os::Handle handle, const char* text, std::size_t length) {
  std::string data(text, length);
  if (handle == kErr) {
    g_system->error_writes.push_back(data);
    return {};
  }
  if (++g_system->output_write_calls == g_system->fail_write_number) return g_system->write_error;
  g_system->output_writes.push_back(data);
  return {};
}

rtl::os::Error Write(rtl::os::Handle handle, const uint8_t* bytes, std::size_t length) {
  if (!g_system->utf8_terminal || handle == kIn) {
    return WriteAsHeld(handle, reinterpret_cast<const char*>(bytes), length);
  }
  std::string utf8(rtl::code_pages::kMaxUtf8PerByte * length, '\0');
  const rtl::code_pages::Encoded all = rtl::code_pages::EncodeUtf8(
      bytes, length, reinterpret_cast<uint8_t*>(utf8.data()), utf8.size());
  return WriteAsHeld(handle, utf8.data(), all.made);
}

std::size_t ModuleName(char* out, std::size_t capacity) {
  const std::string& name = g_system->module_name;
  std::size_t n = name.size() < capacity ? name.size() : capacity - 1;
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
  return n;
}

uintptr_t ModuleBase() {
  return g_system->base;
}

void AnsiToOem(char*, std::size_t) {}

[[noreturn]] void ExitProcess(int code) {
  g_system->exit_code = code;
  throw ExitCalled{code};
}

constexpr rtl::os::Os kFakeOs = {
    .init_process = InitProcess,
    .std_handle = StdHandle,
    .handle_kind = HandleKind,
    .read = Read,
    .write = Write,
    .write_as_held = WriteAsHeld,
    .module_name = ModuleName,
    .module_base = ModuleBase,
    .ansi_to_oem = AnsiToOem,
    .exit_process = ExitProcess,
};

}  // namespace

const rtl::os::Os& FakeOs(FakeSystem* system) {
  g_system = system;
  return kFakeOs;
}

int TakeInOutResult() {
  return TakeInOutError().code;
}

rtl::messages::InOutResult TakeInOutError() {
  try {
    rtl::CheckInOut(nullptr);
  } catch (const rtl::EInOutError& e) {
    return e.result();
  }
  return {};
}

}  // namespace rtl_test
