#pragma once
// The appended-payload container: byte format, the reading component
// TOxaExeAppender, and the session writer the packer and tests use.
//
// Everything here is portable; the platform (files, the running
// executable's path, file times) is reached through ContainerFileSystem,
// so the native tests and fuzzers drive the very code the engine runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/io/stream.h"

namespace vorlane {

// An error of the reader, carrying its exact message text.
class PayloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace container {

inline constexpr std::array<std::uint8_t, 4> kMagic = {0xA3, 0x61, 0x4A, 0x6A};
inline constexpr std::array<std::uint8_t, 4> kEndMagic = {0x0D, 0xBF, 0xF9, 0x8C};
inline constexpr std::size_t kTrailerSize = 220;
inline constexpr std::size_t kItemHeaderSize = 796;
// Items up to this size are stored raw; larger ones as a zlib stream.
inline constexpr std::int32_t kLargestRawItem = 108;
inline constexpr std::size_t kBlockSize = 4096;
inline constexpr std::size_t kMaxSessionName = 63;

// c = 3c + b (mod 2^32) over the range, in order.
[[nodiscard]] std::uint32_t Checksum(std::span<const std::uint8_t> bytes) noexcept;

struct ItemHeader {
  std::string fileName;   // at most 255 characters
  std::string directory;  // at most 255 characters
  std::string tag;        // at most 255 characters
  std::int32_t size = 0;
  std::uint32_t storedSize = 0;
  std::uint64_t lastWriteTime = 0;  // FILETIME
};

struct SessionTrailer {
  std::uint32_t sessionStart = 0;
  std::uint32_t sessionLength = 0;
  std::int32_t itemCount = 0;
  std::uint32_t totalSize = 0;
  std::string name;  // at most 63 characters
};

using ItemHeaderBytes = std::array<std::uint8_t, kItemHeaderSize>;
using TrailerBytes = std::array<std::uint8_t, kTrailerSize>;

// False when a magic value or the checksum does not match.
[[nodiscard]] bool ParseItemHeader(std::span<const std::uint8_t, kItemHeaderSize> bytes,
                                   ItemHeader& out) noexcept;
[[nodiscard]] bool ParseTrailer(std::span<const std::uint8_t, kTrailerSize> bytes,
                                SessionTrailer& out) noexcept;

// FILETIME (100 ns ticks since 1601) and Unix time, for the platforms and the packer.
inline constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
inline constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;
struct UnixTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;  // 0..999,999,900
  friend bool operator==(const UnixTime&, const UnixTime&) = default;
};
[[nodiscard]] UnixTime FileTimeToUnixTime(std::uint64_t fileTime) noexcept;
[[nodiscard]] std::uint64_t UnixTimeToFileTime(const UnixTime& time) noexcept;

// Writer side; std::length_error when a text does not fit its field.
[[nodiscard]] ItemHeaderBytes EncodeItemHeader(const ItemHeader& header);
[[nodiscard]] TrailerBytes EncodeTrailer(const SessionTrailer& trailer);

// Appends one session to an output, item by item: raw up to 108 bytes,
// zlib from 109. The output's current position is where the session starts.
// Data is compressed as it is read, block by block; the item's header is
// written first and rewritten once the stored size is known, so the output
// must be seekable. std::length_error when the session outgrows the 32-bit
// fields; std::runtime_error when a source yields fewer bytes than its size.
class SessionWriter {
 public:
  explicit SessionWriter(SeekableStream& out);
  // The item is what lies between data's position and its end.
  // header.size and header.storedSize are filled in by the writer;
  // header.lastWriteTime is the caller's (the source file's time).
  void AddItem(ItemHeader header, ByteSource& data);
  void AddItem(ItemHeader header, std::span<const std::uint8_t> data);
  // Writes the trailer; the session may be empty.
  void Finish(const std::string& sessionName);

 private:
  SeekableStream& out_;  // not owned
  std::uint64_t sessionStart_ = 0;
  std::int32_t itemCount_ = 0;
  std::uint64_t totalSize_ = 0;
  bool finished_ = false;
};

// A session as the reader's search sees it.
struct SessionInfo {
  std::string name;
  std::uint64_t start = 0;          // its first item header
  std::uint64_t trailerOffset = 0;  // where its trailer begins
  std::int32_t itemCount = 0;
  std::uint32_t totalSize = 0;
};

// Every session the reader's search reaches, from the last written towards
// the first, walked exactly as TOxaExeAppender::Extract walks them. Where
// two share a name, Extract finds the first of them in this list.
[[nodiscard]] std::vector<SessionInfo> ListSessions(ByteSource& source, bool advancedSearch = true,
                                                    std::int32_t maxSearchBytes = 16384);

}  // namespace container

// A file the reader creates for an item.
class OutputFile : public ByteSink {
 public:
  virtual void SetLastWriteTime(std::uint64_t fileTime) = 0;
  virtual void Close() = 0;
  // Used when extraction of the item fails or is aborted.
  virtual void CloseAndDelete() noexcept = 0;
};

// What the reader needs of the platform. Paths are Windows paths (the
// reader joins a folder and a name with a backslash); the POSIX adapter
// reads a backslash as "/". Failures throw PayloadError with the reason.
class ContainerFileSystem {
 public:
  virtual ~ContainerFileSystem() = default;
  // Opened for reading while others may read and write it.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;
  // Created anew, or truncated when it exists.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& path) = 0;
  virtual std::string CurrentExecutablePath() = 0;
};

// The platform's own file system: Win32 in the engine, POSIX natively.
ContainerFileSystem& NativeFileSystem();

class TOxaExeAppender {
 public:
  using ExtractFileEvent =
      std::function<void(TOxaExeAppender& sender, std::string& fileName, std::string& directory, bool& ignore)>;
  using ProgressEvent =
      std::function<void(TOxaExeAppender& sender, const std::string& fileName, int percentage, bool& abort)>;
  using ScanFileEvent =
      std::function<void(TOxaExeAppender& sender, const std::string& fileName, bool& ignore, std::int64_t& fileSize)>;
  using AppendFileEvent = std::function<void(TOxaExeAppender& sender, const std::string& fileName, bool& ignore)>;

  explicit TOxaExeAppender(ContainerFileSystem& fileSystem = NativeFileSystem());

  // Extracts every item of the named session; throws PayloadError (or the
  // underlying error) as documented with the format. Beyond the format's own
  // errors: an item header whose size is negative, whose raw data is not
  // exactly its size, or whose stored data does not fit before the trailer
  // is a "File prefix format error"; a compressed item that does not inflate
  // to exactly its size is an "Extract error on"; zlib's complaints are
  // "Decompression error: ..."; a file name that is not a plain name (a
  // path, ".", "..") is refused before the file is created. A read that
  // comes up short where the format promises bytes is "Stream read error".
  // Progress events name the item by its header's file name; an empty item
  // is at 100 percent from its start, and a count past its total (a lying
  // trailer) reads 100.
  void Extract(const std::string& sessionName);

  // Configuration.
  std::string ExeFile;
  std::string OutFile;
  std::string ExtractPath;
  bool UseCurrentExeOnExtract = true;
  bool AdvancedSessionSearch = true;
  std::int32_t MaxSearchBytes = 16384;

  const std::vector<std::string>& Files() const { return files_; }
  void SetFiles(const std::vector<std::string>& files) { files_ = files; }
  const std::vector<std::string>& Tags() const { return tags_; }
  void SetTags(const std::vector<std::string>& tags) { tags_ = tags; }
  const std::string& Creator() const { return creator_; }
  void SetCreator(const std::string& value);  // "Creator name too long" over 63
  const std::string& Key() const { return key_; }
  void SetKey(const std::string& value);  // "Key too long" over 23
  const std::string& User() const { return user_; }
  void SetUser(const std::string& value);  // "User name too long" over 35

  // Events.
  ScanFileEvent OnScanFile;
  AppendFileEvent OnAppendFile;
  ExtractFileEvent OnExtractFile;
  ProgressEvent OnProgress;
  ProgressEvent OnProgressFile;

  // The current item, set from its header before OnExtractFile.
  std::string ItemFileName;
  std::string ItemDirectory;
  std::string ItemTag;  // the handler may change it
  std::int32_t ItemSize = 0;
  std::uint64_t ItemLastWriteTime = 0;
  std::uint32_t ItemStoredSize = 0;
  ByteSink* ExtractStream = nullptr;  // not owned; cleared before every OnExtractFile

 private:
  // True when the handler asks to stop.
  bool RaiseProgress(const ProgressEvent& event, std::uint64_t done, std::uint64_t total);

  ContainerFileSystem& fileSystem_;  // not owned
  std::vector<std::string> files_;
  std::vector<std::string> tags_;
  std::string creator_;
  std::string key_;
  std::string user_;
  std::uint64_t sessionTotal_ = 0;
  std::uint64_t sessionDone_ = 0;
  std::uint64_t itemDone_ = 0;
};

}  // namespace vorlane
