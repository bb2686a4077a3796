#include "rtl/io/stream.h"

#include <cstring>
#include <new>

#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"
#include "rtl/base/messages.h"
#include "rtl/convert/real_read.h"
#include "rtl/convert/real_text.h"
#include "rtl/extended/extended.h"

namespace rtl {

namespace {

using messages::kInOutInputNotOpen;
using messages::kInOutInvalidNumber;
using messages::kInOutOutputNotOpen;

// The first failure since the last check; later failures do not overwrite it.
messages::InOutResult g_in_out_result;

void SetInOutResult(messages::InOutResult result) noexcept {
  if (g_in_out_result.code == 0) g_in_out_result = result;
}

// Whether a failure waits for the next check.
bool Failed() noexcept {
  return g_in_out_result.code != 0;
}

constexpr uint8_t kEndOfFileByte = 26;  // Ctrl+Z: the end of input wherever it stands

}  // namespace

void CheckInOut(const void* site) {
  const messages::InOutResult result = g_in_out_result;
  if (result.code == 0) return;
  g_in_out_result = {};
  throw EInOutError(result, site);
}

// ---- Output ------------------------------------------------------------------------------------

bool TextOut::Open() noexcept {
  if (open_) return true;
  handle_ = os_->std_handle(which_);
  if (handle_ == os::kNoHandle) {
    SetInOutResult(kInOutOutputNotOpen);
    return false;
  }
  kind_ = os_->handle_kind(handle_);
  if (kind_ == os::HandleKind::kUnknown) {
    SetInOutResult(kInOutOutputNotOpen);
    return false;
  }
  open_ = true;
  return true;
}

void TextOut::WriteBuffer() noexcept {
  const std::size_t length = used_;
  used_ = 0;  // held bytes are gone whether or not the write succeeds
  if (length == 0) return;
  const os::Error error = os_->write(handle_, buffer_, length);
  if (error.code != 0) SetInOutResult(error);
}

void TextOut::Put(const uint8_t* bytes, std::size_t length) noexcept {
  // Most calls: the stream is open, no failure is pending and the bytes fit without filling the
  // buffer, so nothing is written out.
  if (open_ && !Failed() && length < kStreamBufferSize - used_) {
    std::memcpy(buffer_ + used_, bytes, length);
    used_ += length;
    return;
  }
  if (Failed() || !Open()) return;
  while (length > 0) {
    std::size_t room = kStreamBufferSize - used_;
    std::size_t part = length < room ? length : room;
    std::memcpy(buffer_ + used_, bytes, part);
    used_ += part;
    bytes += part;
    length -= part;
    if (used_ == kStreamBufferSize) {
      WriteBuffer();
      if (Failed()) return;
    }
  }
}

void TextOut::PutLineEnd() noexcept {
  Put(reinterpret_cast<const uint8_t*>(messages::kLineEnd), sizeof messages::kLineEnd - 1);
}

void TextOut::PutReal(double value, int width, int decimals) noexcept {
  char text[kRealTextCapacity];
  const std::size_t length = FormatReal(value, decimals, text);
  static constexpr uint8_t kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length
                             ? static_cast<std::size_t>(width) - length
                             : 0;
       pad > 0;) {
    const std::size_t part = pad < sizeof kSpaces ? pad : sizeof kSpaces;
    Put(kSpaces, part);
    pad -= part;
  }
  Put(reinterpret_cast<const uint8_t*>(text), length);
}

void TextOut::EndStatement() noexcept {
  if (!Failed() && open_ && kind_ == os::HandleKind::kCharDevice) WriteBuffer();
}

void TextOut::Flush() noexcept {
  if (open_) WriteBuffer();
}

// ---- Input -------------------------------------------------------------------------------------

int TextIn::Peek() noexcept {
  if (pos_ < end_) return buffer_[pos_] == kEndOfFileByte ? (at_end_ = true, -1) : buffer_[pos_];
  if (at_end_) return -1;
  if (!open_) {
    handle_ = os_->std_handle(which_);
    if (handle_ == os::kNoHandle) {
      SetInOutResult(kInOutInputNotOpen);
      return -1;
    }
    open_ = true;
  }
  const os::ReadResult result = os_->read(handle_, buffer_, kStreamBufferSize);
  pos_ = 0;
  end_ = result.count;
  if (result.error.code != 0) {
    // A failed read ends the input too, so that nothing after it waits.
    SetInOutResult(result.error);
    at_end_ = true;
    end_ = 0;
    return -1;
  }
  if (end_ == 0) {
    at_end_ = true;
    return -1;
  }
  return buffer_[0] == kEndOfFileByte ? (at_end_ = true, -1) : buffer_[0];
}

void TextIn::ReadReal(double* value) noexcept {
  if (Failed()) return;
  int byte = Peek();
  while (byte >= 0 && byte <= ' ') {
    Skip();
    byte = Peek();
  }
  if (byte < 0) {
    if (!Failed()) *value = 0.0;
    return;
  }
  uint8_t token[kMaxTokenLength];
  std::size_t length = 0;
  // The token ends before the first byte from 0 to 32 or at the end of input. A run that goes on
  // past its 64th byte is no number: one look at the byte after the 64th tells, and the rest of
  // the run stays unread, so a run of any length costs the token's bytes only.
  bool too_long = false;
  while (true) {
    token[length++] = static_cast<uint8_t>(byte);
    Skip();
    byte = Peek();
    if (byte <= ' ') break;
    if (length == kMaxTokenLength) {
      too_long = true;
      break;
    }
  }
  if (Failed()) return;
  if (too_long || ReadNumber(token, length, value) != TokenError::kNone) {
    SetInOutResult(kInOutInvalidNumber);
  }
}

void TextIn::ReadLine() noexcept {
  if (Failed()) return;
  for (int byte = Peek(); byte >= 0; byte = Peek()) {
    // Whole windows are scanned at once: a line of megabytes costs one pass over its bytes.
    const uint8_t* start = buffer_ + pos_;
    const std::size_t window = end_ - pos_;
    const void* stop = std::memchr(start, '\n', window);
    const void* eof = std::memchr(start, kEndOfFileByte, window);
    if (eof != nullptr && (stop == nullptr || eof < stop)) {
      pos_ += static_cast<std::size_t>(static_cast<const uint8_t*>(eof) - start);
      at_end_ = true;
      return;
    }
    if (stop != nullptr) {
      pos_ += static_cast<std::size_t>(static_cast<const uint8_t*>(stop) - start) + 1;
      return;
    }
    pos_ = end_;
  }
}

// ---- The standard streams ----------------------------------------------------------------------

namespace {

alignas(TextOut) unsigned char g_output_storage[sizeof(TextOut)];
alignas(TextIn) unsigned char g_input_storage[sizeof(TextIn)];
TextOut* g_output = nullptr;
TextIn* g_input = nullptr;

}  // namespace

void InitStandardStreams(const os::Os& os) {
  g_output = new (g_output_storage) TextOut(os, os::StdStream::kOutput);
  g_input = new (g_input_storage) TextIn(os, os::StdStream::kInput);
  g_in_out_result = {};
}

TextOut& Output() {
  return *g_output;
}

TextIn& Input() {
  return *g_input;
}

// ---- Statements --------------------------------------------------------------------------------

namespace detail {

void EndWrite(TextOut& out, const void* site) {
  out.EndStatement();
  CheckInOut(site);
}

void EndWriteln(TextOut& out, const void* site) {
  out.PutLineEnd();
  out.EndStatement();
  CheckInOut(site);
}

}  // namespace detail

RTL_NOINLINE void Read(double& value) {
  const void* site = RTL_CALL_SITE();
  Input().ReadReal(&value);
  CheckFloatFaults(site);
  CheckInOut(site);
}

RTL_NOINLINE void Readln() {
  Input().ReadLine();
  CheckInOut(RTL_CALL_SITE());
}

}  // namespace rtl
