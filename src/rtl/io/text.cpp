/*
 * Manages the counted blocks behind texts: copying adds a reference, moving hands one over, and
 * the last release frees the block.
 */
#include "rtl/io/text.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "rtl/base/compiler.h"
#include "rtl/base/errors.h"

namespace rtl {

struct Text::Block {
  std::size_t references;
  uint8_t* bytes() noexcept { return reinterpret_cast<uint8_t*>(this + 1); }
};

// A fresh block of `length` bytes with one reference, or EOutOfMemory.
RTL_NOINLINE Text::Block* Text::NewBlock(std::size_t length) {
  void* memory = std::malloc(sizeof(Block) + length);
  if (memory == nullptr) throw EOutOfMemory(RTL_CALL_SITE());
  return new (memory) Block{1};
}

Text::Text(const uint8_t* bytes, std::size_t length) : length_(length) {
  // An empty text gets no block, so its pointers stay null.
  if (length == 0) return;
  block_ = NewBlock(length);
  std::memcpy(block_->bytes(), bytes, length);
  bytes_ = block_->bytes();
}

Text::Text(const Text& other) noexcept
    : block_(other.block_), bytes_(other.bytes_), length_(other.length_) {
  if (block_ != nullptr) ++block_->references;
}

Text::Text(Text&& other) noexcept
    : block_(other.block_), bytes_(other.bytes_), length_(other.length_) {
  other.block_ = nullptr;
  other.bytes_ = nullptr;
  other.length_ = 0;
}

// The by-value parameter already holds its own reference, so self-assignment cannot free the block
// in Release.
Text& Text::operator=(Text other) noexcept {
  Release();
  block_ = other.block_;
  bytes_ = other.bytes_;
  length_ = other.length_;
  // Otherwise the destructor of the parameter would drop the reference just taken over.
  other.block_ = nullptr;
  return *this;
}

Text::~Text() {
  Release();
}

void Text::Release() noexcept {
  if (block_ != nullptr && --block_->references == 0) std::free(block_);
  block_ = nullptr;
}

uint8_t* Text::UniqueBytes() {
  if (length_ == 0) return nullptr;
  if (block_ == nullptr || block_->references > 1) {
    // Allocating before any member changes leaves the text intact if this throws.
    Block* copy = NewBlock(length_);
    std::memcpy(copy->bytes(), bytes_, length_);
    // Must follow the copy, since bytes_ may point into the block being released; with two
    // holders, the count falls to 1.
    Release();
    block_ = copy;
    bytes_ = copy->bytes();
  }
  return block_->bytes();
}

}  // namespace rtl
