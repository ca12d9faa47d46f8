#pragma once
// Byte streams shared by the payload reader, the item passes and the packer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlane {

// Something the reader walks: sized and seekable.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  [[nodiscard]] virtual std::uint64_t Size() = 0;
  [[nodiscard]] virtual std::uint64_t Position() = 0;
  virtual void Seek(std::uint64_t position) = 0;
  // Reads up to size bytes; fewer only at the end. Throws on I/O errors.
  [[nodiscard]] virtual std::size_t Read(void* buffer, std::size_t size) = 0;
};

// Something data is written into at its current position.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const void* data, std::size_t size) = 0;
  // A hint that about this many bytes will follow at the current position,
  // so a memory sink can take its room at once instead of growing (and
  // copying) as they arrive. Sinks may ignore it.
  virtual void Reserve(std::uint64_t /*coming*/) {}
};

class SeekableStream : public ByteSource, public ByteSink {};

// A growable memory block with a position, like the settings and movie streams.
class MemoryStream final : public SeekableStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t Size() override { return bytes_.size(); }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = position; }
  std::size_t Read(void* buffer, std::size_t size) override;
  void Write(const void* data, std::size_t size) override;
  // Takes the room when it can; without it the block simply grows later.
  void Reserve(std::uint64_t coming) override;

  // Grows or cuts the block; new bytes are zero.
  void SetSize(std::size_t size) { bytes_.resize(size); }
  [[nodiscard]] std::vector<std::uint8_t>& Bytes() { return bytes_; }
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

// A read-only view over bytes owned elsewhere (fuzzers, tests).
class SpanSource final : public ByteSource {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() override { return bytes_.size(); }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = position; }
  std::size_t Read(void* buffer, std::size_t size) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace vorlane
