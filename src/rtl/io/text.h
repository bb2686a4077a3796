// Text: a counted byte string in which every byte value may occur, with value semantics.
//
// Copies share one reference-counted block; a text is copied before it is changed (copy on
// write), so a change is never seen through another copy. A text made from a string constant
// refers to the constant's bytes and copies them only when it is first changed. The programs run
// on one thread, so the count is a plain integer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rtl {

class Text {
 public:
  Text() noexcept = default;
  // Refers to a string constant without copying it; the terminating NUL is not part of the text.
  template <std::size_t N>
  Text(const char (&constant)[N]) noexcept  // NOLINT(google-explicit-constructor)
      : bytes_(reinterpret_cast<const uint8_t*>(constant)), length_(N - 1) {}
  // A new text holding a copy of `length` bytes.
  Text(const uint8_t* bytes, std::size_t length);

  Text(const Text& other) noexcept;
  Text(Text&& other) noexcept;
  Text& operator=(Text other) noexcept;
  ~Text();

  std::size_t length() const noexcept { return length_; }
  const uint8_t* bytes() const noexcept { return bytes_; }
  uint8_t operator[](std::size_t i) const noexcept { return bytes_[i]; }

  // The bytes for writing: first makes this text's block its own (a copy when it is shared or a
  // constant). Throws EOutOfMemory when the copy cannot be had.
  uint8_t* UniqueBytes();

 private:
  struct Block;  // the count, followed by the bytes
  static Block* NewBlock(std::size_t length);
  void Release() noexcept;

  Block* block_ = nullptr;  // nullptr for the empty text and for constants
  const uint8_t* bytes_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace rtl
