// The reader's file system over Win32 files. This is the one platform
// adapter inside the portable core, and the only file here that includes
// <windows.h>: it is compiled for Windows alone, so that the engine and the
// packer's Windows build share the reader without a layer of their own.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "core/payload/container.h"

namespace vorlane {

namespace {

std::string Reason(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length != 0 && text != nullptr ? std::string(text, length) : "Error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
  return reason;
}

std::string LastReason() { return Reason(GetLastError()); }

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle& operator=(FileHandle&&) = delete;

  [[nodiscard]] HANDLE Get() const { return handle_; }
  [[nodiscard]] bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() noexcept {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
  }

 private:
  HANDLE handle_;
};

class Win32Source final : public ByteSource {
 public:
  Win32Source(FileHandle handle, std::uint64_t size) : handle_(std::move(handle)), size_(size) {}

  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = position; }
  std::size_t Read(void* buffer, std::size_t size) override {
    if (size == 0) return 0;
    LARGE_INTEGER target;
    target.QuadPart = static_cast<LONGLONG>(std::min<std::uint64_t>(position_, std::numeric_limits<LONGLONG>::max()));
    if (!SetFilePointerEx(handle_.Get(), target, nullptr, FILE_BEGIN))
      throw PayloadError("Stream read error: " + LastReason());
    std::size_t done = 0;
    while (done < size) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_.Get(), static_cast<char*>(buffer) + done, want, &got, nullptr))
        throw PayloadError("Stream read error: " + LastReason());
      if (got == 0) break;
      done += got;
    }
    position_ += done;
    return done;
  }

 private:
  FileHandle handle_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
};

class Win32Output final : public OutputFile {
 public:
  Win32Output(FileHandle handle, std::string path) : handle_(std::move(handle)), path_(std::move(path)) {}

  void Write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_.Get(), bytes, want, &written, nullptr) || written == 0)
        throw PayloadError("Stream write error: " + LastReason());
      bytes += written;
      size -= written;
    }
  }

  // Only the last-write time: creation and access times stay as they are.
  void SetLastWriteTime(std::uint64_t fileTime) override {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(fileTime);
    time.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    if (!SetFileTime(handle_.Get(), nullptr, nullptr, &time))
      throw PayloadError("Cannot set the time of " + path_ + ". " + LastReason());
  }

  void Close() override {
    if (!handle_.Close()) throw PayloadError("Stream write error: " + LastReason());
  }

  void CloseAndDelete() noexcept override {
    handle_.Close();
    DeleteFileA(path_.c_str());
  }

 private:
  FileHandle handle_;
  std::string path_;
};

class Win32FileSystem final : public ContainerFileSystem {
 public:
  // Others may read and write the file meanwhile: the running program reads its own executable.
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override {
    FileHandle handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) throw PayloadError("Cannot open file \"" + path + "\". " + LastReason());
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle.Get(), &size)) throw PayloadError("Cannot open file \"" + path + "\". " + LastReason());
    return std::make_unique<Win32Source>(std::move(handle), static_cast<std::uint64_t>(size.QuadPart));
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override {
    FileHandle handle(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsOpen()) throw PayloadError("Cannot create file \"" + path + "\". " + LastReason());
    return std::make_unique<Win32Output>(std::move(handle), path);
  }

  std::string CurrentExecutablePath() override {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
      const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) throw PayloadError("Cannot find the running program: " + LastReason());
      if (length < buffer.size()) {
        buffer.resize(length);
        return buffer;
      }
      if (buffer.size() >= 32768) throw PayloadError("Cannot find the running program: path too long");
      buffer.resize(buffer.size() * 2);
    }
  }
};

}  // namespace

ContainerFileSystem& NativeFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace vorlane

#endif
