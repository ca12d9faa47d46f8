#pragma once
// File-backed streams for the packer: the source files it reads and the
// program file it writes. Both are move-free owners of one open file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/stream.h"

namespace vorlane::pack {

// Reads a whole file; Size is taken once at opening.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override;
  std::size_t Read(void* buffer, std::size_t size) override;

 private:
  std::ifstream file_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

// A new file, created or truncated, written and read at a position.
class FileStream final : public SeekableStream {
 public:
  explicit FileStream(const std::filesystem::path& path);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override;
  std::size_t Read(void* buffer, std::size_t size) override;
  void Write(const void* data, std::size_t size) override;
  // Flushes and closes; throws when anything written did not reach the file.
  void Close();

 private:
  std::fstream file_;
  std::filesystem::path path_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
};

// A name beside target that nothing has yet: target + ".<purpose>-<number>.tmp",
// where the packer writes a result before renaming it into place.
[[nodiscard]] std::filesystem::path TemporaryBeside(const std::filesystem::path& target, const std::string& purpose);

}  // namespace vorlane::pack
