#include "core/io/stream.h"

#include <algorithm>
#include <cstdlib>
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

ChunkedMemoryStream::ChunkedMemoryStream(std::span<const std::uint8_t> bytes) {
  Write(bytes.data(), bytes.size());
  position_ = 0;
}

void ChunkedMemoryStream::FreeChunk::operator()(std::uint8_t* chunk) const noexcept { std::free(chunk); }

// The chunk holding `position`, made when missing. Zeroed memory from the
// system, so the part of a chunk not yet written costs no resident pages.
std::uint8_t* ChunkedMemoryStream::WritableChunkAt(std::uint64_t position) {
  if (position < released_) throw std::out_of_range("Stream released");
  const std::uint64_t index = position / kChunkSize;
  if (index >= chunks_.size()) {
    if (index >= chunks_.max_size()) throw std::length_error("Stream write error");
    chunks_.resize(static_cast<std::size_t>(index) + 1);
  }
  Chunk& chunk = chunks_[static_cast<std::size_t>(index)];
  if (!chunk) {
    chunk.reset(static_cast<std::uint8_t*>(std::calloc(kChunkSize, 1)));
    if (!chunk) throw std::bad_alloc();
  }
  return chunk.get();
}

void ChunkedMemoryStream::CopyRange(std::uint64_t from, std::uint8_t* out, std::size_t size) const {
  if (from < released_) throw std::out_of_range("Stream released");
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t index = from / kChunkSize;
    const std::size_t offset = static_cast<std::size_t>(from % kChunkSize);
    const std::size_t count = std::min(size - done, kChunkSize - offset);
    const std::uint8_t* chunk = index < chunks_.size() ? chunks_[static_cast<std::size_t>(index)].get() : nullptr;
    if (chunk) {
      std::memcpy(out + done, chunk + offset, count);
    } else {
      std::memset(out + done, 0, count);
    }
    done += count;
    from += count;
  }
}

std::size_t ChunkedMemoryStream::Read(void* buffer, std::size_t size) {
  if (position_ >= size_) return 0;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
  CopyRange(position_, static_cast<std::uint8_t*>(buffer), count);
  position_ += count;
  return count;
}

void ChunkedMemoryStream::Write(const void* data, std::size_t size) {
  if (size == 0) return;
  if (position_ > ~std::uint64_t{0} - size) throw std::length_error("Stream write error");
  const auto* in = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    const std::size_t offset = static_cast<std::size_t>(position_ % kChunkSize);
    const std::size_t count = std::min(size - done, kChunkSize - offset);
    std::memcpy(WritableChunkAt(position_) + offset, in + done, count);
    done += count;
    position_ += count;
  }
  size_ = std::max(size_, position_);
}

void ChunkedMemoryStream::ReleaseBefore(std::uint64_t position) noexcept {
  const std::uint64_t whole = std::min(position, size_) / kChunkSize;
  for (std::uint64_t i = released_ / kChunkSize; i < whole && i < chunks_.size(); ++i)
    chunks_[static_cast<std::size_t>(i)].reset();
  released_ = std::max(released_, whole * kChunkSize);
}

void ChunkedMemoryStream::Clear() noexcept {
  std::vector<Chunk>().swap(chunks_);
  size_ = position_ = released_ = 0;
}

std::uint64_t ChunkedMemoryStream::HeldBytes() const noexcept {
  std::uint64_t held = 0;
  for (const Chunk& chunk : chunks_) held += chunk ? kChunkSize : 0;
  return held;
}

std::vector<std::uint8_t> ChunkedMemoryStream::CopyAll() const {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
  CopyRange(0, bytes.data(), bytes.size());
  return bytes;
}

std::size_t SpanSource::Read(void* buffer, std::size_t size) { return CopyOut(bytes_, position_, buffer, size); }

}  // namespace vorlane
