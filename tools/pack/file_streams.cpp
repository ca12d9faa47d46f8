#include "file_streams.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

namespace vorlane::pack {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::runtime_error(what + " \"" + path.string() + "\"");
}

}  // namespace

FileSource::FileSource(const std::filesystem::path& path) : file_(path, std::ios::binary) {
  if (!file_) Fail("cannot open", path);
  file_.seekg(0, std::ios::end);
  const auto end = file_.tellg();
  if (end < 0) Fail("cannot read", path);
  size_ = static_cast<std::uint64_t>(end);
  file_.seekg(0);
}

void FileSource::Seek(std::uint64_t position) {
  position_ = position;
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(std::min(position, size_)));
}

std::size_t FileSource::Read(void* buffer, std::size_t size) {
  if (position_ >= size_) return 0;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
  file_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(wanted));
  const auto got = static_cast<std::size_t>(file_.gcount());
  if (got < wanted && file_.bad()) throw std::runtime_error("read error");
  position_ += got;
  return got;
}

FileStream::FileStream(const std::filesystem::path& path)
    : file_(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc), path_(path) {
  if (!file_) Fail("cannot create", path);
}

void FileStream::Seek(std::uint64_t position) {
  position_ = position;
}

std::size_t FileStream::Read(void* buffer, std::size_t size) {
  if (position_ >= size_) return 0;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - position_));
  file_.clear();
  file_.seekg(static_cast<std::streamoff>(position_));
  file_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(wanted));
  const auto got = static_cast<std::size_t>(file_.gcount());
  position_ += got;
  return got;
}

void FileStream::Write(const void* data, std::size_t size) {
  file_.seekp(static_cast<std::streamoff>(position_));
  file_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file_) Fail("cannot write", path_);
  position_ += size;
  size_ = std::max(size_, position_);
}

void FileStream::Close() {
  file_.flush();
  const bool good = static_cast<bool>(file_);
  file_.close();
  if (!good || file_.fail()) Fail("cannot write", path_);
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target, const std::string& purpose) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = target;
    candidate += "." + purpose + "-" + std::to_string(random() % 1000000000u) + ".tmp";
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec) && !ec) return candidate;
  }
  throw std::runtime_error("cannot find a temporary name beside \"" + target.string() + "\"");
}

}  // namespace vorlane::pack
