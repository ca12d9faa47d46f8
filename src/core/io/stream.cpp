#include "core/io/stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vorlane {

namespace {
std::size_t CopyOut(std::span<const std::uint8_t> bytes, std::uint64_t& position, void* buffer,
                    std::size_t size) {
  if (position >= bytes.size()) return 0;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - position));
  std::memcpy(buffer, bytes.data() + position, count);
  position += count;
  return count;
}
}  // namespace

std::size_t MemoryStream::Read(void* buffer, std::size_t size) { return CopyOut(bytes_, position_, buffer, size); }

void MemoryStream::Reserve(std::uint64_t coming) {
  const std::uint64_t end = position_ + coming;
  if (end <= bytes_.capacity() || end > bytes_.max_size()) return;
  try {
    bytes_.reserve(static_cast<std::size_t>(end));
  } catch (const std::bad_alloc&) {
    // Not enough memory in one piece now: the writes will say so if it matters.
  }
}

void MemoryStream::Write(const void* data, std::size_t size) {
  if (size == 0) return;
  const std::uint64_t end = position_ + size;
  if (end > bytes_.max_size()) throw std::length_error("Stream write error");
  if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end));
  std::memcpy(bytes_.data() + position_, data, size);
  position_ = end;
}

std::size_t SpanSource::Read(void* buffer, std::size_t size) { return CopyOut(bytes_, position_, buffer, size); }

}  // namespace vorlane
