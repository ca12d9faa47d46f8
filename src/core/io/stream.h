#pragma once
// Byte streams shared by the payload reader, the item passes and the packer.

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A memory stream held in chunks of 1 MiB instead of one block: it grows
// without copying itself, needs no large free piece of a 32-bit address
// space, and a reader that moves forward can give back each chunk it has
// passed. The movie stream is one: while the player copies the movie out of
// it, the engine's copy shrinks as the player's grows.
class ChunkedMemoryStream final : public SeekableStream {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  ChunkedMemoryStream() = default;
  explicit ChunkedMemoryStream(std::span<const std::uint8_t> bytes);
  ChunkedMemoryStream(ChunkedMemoryStream&&) noexcept = default;
  ChunkedMemoryStream& operator=(ChunkedMemoryStream&&) noexcept = default;

  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = position; }
  // Reading or writing a released byte throws std::out_of_range.
  std::size_t Read(void* buffer, std::size_t size) override;
  // Bytes between the old end and a write beyond it are zero.
  void Write(const void* data, std::size_t size) override;

  // Frees every chunk that lies wholly before `position`. The size stays.
  void ReleaseBefore(std::uint64_t position) noexcept;
  // Frees everything; the stream is then empty.
  void Clear() noexcept;
  // The bytes of memory the chunks still hold.
  [[nodiscard]] std::uint64_t HeldBytes() const noexcept;
  // Everything from the start; std::out_of_range when a part was released.
  [[nodiscard]] std::vector<std::uint8_t> CopyAll() const;

 private:
  struct FreeChunk {
    void operator()(std::uint8_t* chunk) const noexcept;
  };
  using Chunk = std::unique_ptr<std::uint8_t, FreeChunk>;
  std::uint8_t* WritableChunkAt(std::uint64_t position);
  void CopyRange(std::uint64_t from, std::uint8_t* out, std::size_t size) const;

  std::vector<Chunk> chunks_;  // empty entries: released, or never written (zero)
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t released_ = 0;  // bytes before this were released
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
