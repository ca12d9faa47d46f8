// The reader's file system over POSIX files, for the native tools and tests.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "core/payload/container.h"

namespace vorlane {

namespace {

std::string Reason() { return std::strerror(errno); }

// Payload paths use the Windows separator.
std::string ToPosixPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  [[nodiscard]] int Get() const { return fd_; }
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  // Returns false when the system reports an error on closing.
  bool Close() noexcept {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

class PosixSource final : public ByteSource {
 public:
  PosixSource(FileDescriptor fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = position; }
  std::size_t Read(void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      if (position_ > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
      const ssize_t got = ::pread(fd_.Get(), static_cast<char*>(buffer) + done, size - done,
                                  static_cast<off_t>(position_));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw PayloadError("Stream read error: " + Reason());
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
      position_ += static_cast<std::uint64_t>(got);
    }
    return done;
  }

 private:
  FileDescriptor fd_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

class PosixOutput final : public OutputFile {
 public:
  PosixOutput(FileDescriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  ~PosixOutput() override { fd_.Close(); }

  void Write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = ::write(fd_.Get(), bytes, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        throw PayloadError("Stream write error: " + Reason());
      }
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  void SetLastWriteTime(std::uint64_t fileTime) override {
    const container::UnixTime time = container::FileTimeToUnixTime(fileTime);
    timespec times[2] = {};
    times[0].tv_nsec = UTIME_OMIT;  // access time untouched
    times[1].tv_sec = static_cast<time_t>(time.seconds);
    times[1].tv_nsec = time.nanoseconds;
    if (::futimens(fd_.Get(), times) != 0) throw PayloadError("Cannot set the time of " + path_ + ". " + Reason());
  }

  void Close() override {
    if (!fd_.Close()) throw PayloadError("Stream write error: " + Reason());
  }

  void CloseAndDelete() noexcept override {
    fd_.Close();
    ::unlink(path_.c_str());
  }

 private:
  FileDescriptor fd_;
  std::string path_;
};

class PosixFileSystem final : public ContainerFileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    const std::string posixPath = ToPosixPath(path);
    FileDescriptor fd(::open(posixPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) throw PayloadError("Cannot open file \"" + path + "\". " + Reason());
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) throw PayloadError("Cannot open file \"" + path + "\". " + Reason());
    if (!S_ISREG(info.st_mode)) throw PayloadError("Cannot open file \"" + path + "\". Not a regular file");
    return std::make_unique<PosixSource>(std::move(fd), static_cast<std::uint64_t>(info.st_size));
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override {
    const std::string posixPath = ToPosixPath(path);
    FileDescriptor fd(::open(posixPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.IsOpen()) throw PayloadError("Cannot create file \"" + path + "\". " + Reason());
    return std::make_unique<PosixOutput>(std::move(fd), posixPath);
  }

  std::string CurrentExecutablePath() override {
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (length < 0) throw PayloadError("Cannot find the running program: " + Reason());
      if (static_cast<std::size_t>(length) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(length));
        return buffer;
      }
      if (buffer.size() >= 65536) throw PayloadError("Cannot find the running program: path too long");
      buffer.resize(buffer.size() * 2);
    }
  }
};

}  // namespace

ContainerFileSystem& NativeFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace vorlane

#endif
