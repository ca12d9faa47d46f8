// The appended-payload container: format, reader and session writer.
//
// The reader never trusts a number from the file. Every item is confined to
// its session (from the trailer's session start up to the trailer itself):
// a header or stored data that does not fit there is a header format error,
// decided before the item's event is raised, so no file is created for it.
// Buffers are fixed (one 4096-byte block, one inflater input buffer and
// zlib's own state), so memory does not depend on what the file claims.
//
// A compressed item must inflate to exactly its size: fewer bytes, more
// bytes, or a stream that has not ended (with its checksum verified) within
// the stored bytes are all "Extract error on" the item. Copying only the
// first size bytes of a longer stream would hand out a file that silently
// differs from what was packed, and reporting that as success loses data.

#include "core/payload/container.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vorlane {
namespace container {

namespace {

constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kDirectoryOffset = 260;
constexpr std::size_t kTagOffset = 516;
constexpr std::size_t kTextField = 256;
constexpr std::size_t kSizeOffset = 772;
constexpr std::size_t kStoredSizeOffset = 776;
constexpr std::size_t kTimeOffset = 780;
constexpr std::size_t kHeaderChecksumOffset = 788;
constexpr std::size_t kHeaderEndMagicOffset = 792;

constexpr std::size_t kSessionStartOffset = 4;
constexpr std::size_t kSessionLengthOffset = 8;
constexpr std::size_t kItemCountOffset = 12;
constexpr std::size_t kTotalSizeOffset = 20;
constexpr std::size_t kSessionNameOffset = 88;
constexpr std::size_t kSessionNameField = 64;
constexpr std::size_t kTrailerChecksumOffset = 212;
constexpr std::size_t kTrailerEndMagicOffset = 216;

std::uint32_t GetU32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::uint8_t* p, std::uint32_t value) noexcept {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

bool HasMagic(const std::uint8_t* p, const std::array<std::uint8_t, 4>& magic) noexcept {
  return std::memcmp(p, magic.data(), magic.size()) == 0;
}

// A length byte larger than the field can hold is cut to the field.
std::string GetText(const std::uint8_t* field, std::size_t fieldSize) {
  const std::size_t length = std::min<std::size_t>(field[0], fieldSize - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void PutText(std::uint8_t* field, std::size_t fieldSize, const std::string& text, const char* what) {
  if (text.size() > fieldSize - 1) throw std::length_error(std::string(what) + " too long");
  field[0] = static_cast<std::uint8_t>(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

}  // namespace

std::uint32_t Checksum(std::span<const std::uint8_t> bytes) noexcept {
  std::uint32_t c = 0;
  for (const std::uint8_t b : bytes) c = 3 * c + b;
  return c;
}

bool ParseItemHeader(std::span<const std::uint8_t, kItemHeaderSize> bytes, ItemHeader& out) noexcept {
  const std::uint8_t* p = bytes.data();
  if (!HasMagic(p, kMagic) || !HasMagic(p + kHeaderEndMagicOffset, kEndMagic)) return false;
  if (Checksum(bytes.first(kHeaderChecksumOffset)) != GetU32(p + kHeaderChecksumOffset)) return false;
  try {
    out.fileName = GetText(p + kNameOffset, kTextField);
    out.directory = GetText(p + kDirectoryOffset, kTextField);
    out.tag = GetText(p + kTagOffset, kTextField);
  } catch (...) {
    return false;
  }
  out.size = static_cast<std::int32_t>(GetU32(p + kSizeOffset));
  out.storedSize = GetU32(p + kStoredSizeOffset);
  out.lastWriteTime = static_cast<std::uint64_t>(GetU32(p + kTimeOffset)) |
                      static_cast<std::uint64_t>(GetU32(p + kTimeOffset + 4)) << 32;
  return true;
}

bool ParseTrailer(std::span<const std::uint8_t, kTrailerSize> bytes, SessionTrailer& out) noexcept {
  const std::uint8_t* p = bytes.data();
  if (!HasMagic(p, kMagic) || !HasMagic(p + kTrailerEndMagicOffset, kEndMagic)) return false;
  if (Checksum(bytes.first(kTrailerChecksumOffset)) != GetU32(p + kTrailerChecksumOffset)) return false;
  try {
    out.name = GetText(p + kSessionNameOffset, kSessionNameField);
  } catch (...) {
    return false;
  }
  out.sessionStart = GetU32(p + kSessionStartOffset);
  out.sessionLength = GetU32(p + kSessionLengthOffset);
  out.itemCount = static_cast<std::int32_t>(GetU32(p + kItemCountOffset));
  out.totalSize = GetU32(p + kTotalSizeOffset);
  return true;
}

ItemHeaderBytes EncodeItemHeader(const ItemHeader& header) {
  ItemHeaderBytes bytes{};
  std::uint8_t* p = bytes.data();
  std::memcpy(p, kMagic.data(), kMagic.size());
  PutText(p + kNameOffset, kTextField, header.fileName, "File name");
  PutText(p + kDirectoryOffset, kTextField, header.directory, "Directory");
  PutText(p + kTagOffset, kTextField, header.tag, "Tag");
  PutU32(p + kSizeOffset, static_cast<std::uint32_t>(header.size));
  PutU32(p + kStoredSizeOffset, header.storedSize);
  PutU32(p + kTimeOffset, static_cast<std::uint32_t>(header.lastWriteTime));
  PutU32(p + kTimeOffset + 4, static_cast<std::uint32_t>(header.lastWriteTime >> 32));
  PutU32(p + kHeaderChecksumOffset, Checksum(std::span<const std::uint8_t>(p, kHeaderChecksumOffset)));
  std::memcpy(p + kHeaderEndMagicOffset, kEndMagic.data(), kEndMagic.size());
  return bytes;
}

TrailerBytes EncodeTrailer(const SessionTrailer& trailer) {
  TrailerBytes bytes{};
  std::uint8_t* p = bytes.data();
  std::memcpy(p, kMagic.data(), kMagic.size());
  PutU32(p + kSessionStartOffset, trailer.sessionStart);
  PutU32(p + kSessionLengthOffset, trailer.sessionLength);
  PutU32(p + kItemCountOffset, static_cast<std::uint32_t>(trailer.itemCount));
  PutU32(p + kTotalSizeOffset, trailer.totalSize);
  PutText(p + kSessionNameOffset, kSessionNameField, trailer.name, "Session name");
  PutU32(p + kTrailerChecksumOffset, Checksum(std::span<const std::uint8_t>(p, kTrailerChecksumOffset)));
  std::memcpy(p + kTrailerEndMagicOffset, kEndMagic.data(), kEndMagic.size());
  return bytes;
}

UnixTime FileTimeToUnixTime(std::uint64_t fileTime) noexcept {
  const std::int64_t ticks = static_cast<std::int64_t>(fileTime - kUnixEpochAsFileTime);
  // Floor division so that times before 1970 keep a non-negative fraction.
  std::int64_t seconds = ticks / kFileTimeTicksPerSecond;
  std::int64_t rest = ticks % kFileTimeTicksPerSecond;
  if (rest < 0) {
    rest += kFileTimeTicksPerSecond;
    --seconds;
  }
  return UnixTime{seconds, static_cast<std::int32_t>(rest * 100)};
}

std::uint64_t UnixTimeToFileTime(const UnixTime& time) noexcept {
  return kUnixEpochAsFileTime + static_cast<std::uint64_t>(time.seconds) * kFileTimeTicksPerSecond +
         static_cast<std::uint64_t>(time.nanoseconds / 100);
}

// ---------------------------------------------------------------------------
// Writer

namespace {

void WriteAt(SeekableStream& out, std::uint64_t position, std::span<const std::uint8_t> bytes) {
  out.Seek(position);
  out.Write(bytes.data(), bytes.size());
}

class Deflater {
 public:
  Deflater() {
    if (deflateInit(&stream_, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("Compression error");
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses the bytes (or finishes the stream) and writes what comes out;
  // returns the number of bytes written.
  std::uint64_t Feed(std::span<const std::uint8_t> in, bool finish, ByteSink& out) {
    stream_.next_in = const_cast<Bytef*>(in.data());
    stream_.avail_in = static_cast<uInt>(in.size());
    std::uint64_t written = 0;
    for (;;) {
      stream_.next_out = buffer_.data();
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      const int result = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) throw std::runtime_error("Compression error");
      const std::size_t produced = buffer_.size() - stream_.avail_out;
      out.Write(buffer_.data(), produced);
      written += produced;
      if (finish ? result == Z_STREAM_END : (stream_.avail_in == 0 && stream_.avail_out != 0)) break;
    }
    return written;
  }

 private:
  z_stream stream_{};
  std::array<std::uint8_t, 16384> buffer_{};
};

}  // namespace

SessionWriter::SessionWriter(SeekableStream& out) : out_(out), sessionStart_(out.Position()) {
  if (sessionStart_ > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Session starts beyond 4 GiB");
}

void SessionWriter::AddItem(ItemHeader header, ByteSource& data) {
  if (finished_) throw std::logic_error("Session already finished");
  const std::uint64_t start = data.Position();
  const std::uint64_t end = data.Size();
  const std::uint64_t size = end > start ? end - start : 0;
  if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("Item too large: " + header.fileName);
  header.size = static_cast<std::int32_t>(size);
  header.storedSize = 0;

  const std::uint64_t headerAt = out_.Position();
  // Validates the texts before anything is written.
  const ItemHeaderBytes placeholder = EncodeItemHeader(header);
  out_.Write(placeholder.data(), placeholder.size());

  std::array<std::uint8_t, kBlockSize> block{};
  std::uint64_t remaining = size;
  std::uint64_t stored = 0;
  if (header.size <= kLargestRawItem) {
    const std::size_t got = data.Read(block.data(), static_cast<std::size_t>(size));
    if (got != size) throw std::runtime_error("Item changed while it was read: " + header.fileName);
    out_.Write(block.data(), got);
    stored = got;
  } else {
    Deflater deflater;
    while (remaining > 0) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block.size()));
      const std::size_t got = data.Read(block.data(), want);
      if (got != want) throw std::runtime_error("Item changed while it was read: " + header.fileName);
      stored += deflater.Feed(std::span<const std::uint8_t>(block.data(), got), false, out_);
      remaining -= got;
    }
    stored += deflater.Feed({}, true, out_);
  }
  if (stored > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("Item too large: " + header.fileName);
  const std::uint64_t dataEnd = out_.Position();
  if (dataEnd > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Payload beyond 4 GiB");

  header.storedSize = static_cast<std::uint32_t>(stored);
  WriteAt(out_, headerAt, EncodeItemHeader(header));
  out_.Seek(dataEnd);

  ++itemCount_;
  totalSize_ += size;
  if (totalSize_ > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("Session larger than 4 GiB");
}

void SessionWriter::AddItem(ItemHeader header, std::span<const std::uint8_t> data) {
  SpanSource source(data);
  AddItem(std::move(header), source);
}

void SessionWriter::Finish(const std::string& sessionName) {
  if (finished_) throw std::logic_error("Session already finished");
  if (sessionName.size() > kMaxSessionName) throw std::length_error("Session name too long");
  const std::uint64_t end = out_.Position();
  SessionTrailer trailer;
  trailer.sessionStart = static_cast<std::uint32_t>(sessionStart_);
  trailer.sessionLength = static_cast<std::uint32_t>(end - sessionStart_);
  trailer.itemCount = itemCount_;
  trailer.totalSize = static_cast<std::uint32_t>(totalSize_);
  trailer.name = sessionName;
  const TrailerBytes bytes = EncodeTrailer(trailer);
  out_.Write(bytes.data(), bytes.size());
  finished_ = true;
}

}  // namespace container

// ---------------------------------------------------------------------------
// Reader

namespace {

using namespace container;

constexpr std::uint64_t kSearchFloor = 128;
constexpr std::uint64_t kSearchChunk = 65536;
constexpr std::size_t kInflateBuffer = 65536;

[[noreturn]] void ThrowReadError() { throw PayloadError("Stream read error"); }

void ReadExactly(ByteSource& source, std::uint64_t position, void* buffer, std::size_t size) {
  source.Seek(position);
  if (source.Read(buffer, size) != size) ThrowReadError();
}

// 100 * done / total rounded half up. A total of 0 counts as complete
// (an empty item is done as soon as it starts), and a count past its total,
// which only a lying trailer can cause, reads as 100.
int Percentage(std::uint64_t done, std::uint64_t total) noexcept {
  if (done >= total) return 100;
  // Totals come from 32-bit fields, so these products cannot overflow.
  return static_cast<int>((done * 200 + total) / (total * 2));
}

struct FoundTrailer {
  SessionTrailer trailer;
  std::uint64_t offset = 0;  // where the trailer starts
};

// Examines candidate trailer ends from `end` downwards. The lowest candidate
// is the first one at or below 128, or at least maxSearchBytes before the end
// of the file; it is examined too. Reads in chunks so that a large search
// window costs no more memory than a small one.
bool FindTrailer(ByteSource& source, std::uint64_t fileSize, std::uint64_t end, bool advanced,
                 std::int32_t maxSearchBytes, FoundTrailer& found) {
  std::uint64_t lowest = end;
  if (advanced) {
    lowest = std::min<std::uint64_t>(end, kSearchFloor);
    const std::int64_t byDistance = static_cast<std::int64_t>(fileSize) - maxSearchBytes;
    if (byDistance >= 0) lowest = std::max<std::uint64_t>(lowest, std::min<std::uint64_t>(end, byDistance));
  }
  lowest = std::max<std::uint64_t>(lowest, kTrailerSize);
  if (end < lowest) return false;

  std::vector<std::uint8_t> window(static_cast<std::size_t>(std::min(end - lowest + 1, kSearchChunk)) + kTrailerSize);
  for (std::uint64_t high = end;;) {
    const std::uint64_t low = high - lowest + 1 > kSearchChunk ? high - kSearchChunk + 1 : lowest;
    const std::size_t length = static_cast<std::size_t>(high - low) + kTrailerSize;
    ReadExactly(source, low - kTrailerSize, window.data(), length);
    for (std::uint64_t candidate = high + 1; candidate-- > low;) {
      const std::uint8_t* at = window.data() + (candidate - low);
      if (!HasMagic(at, kMagic) || !HasMagic(at + kTrailerEndMagicOffset, kEndMagic)) continue;
      if (ParseTrailer(std::span<const std::uint8_t, kTrailerSize>(at, kTrailerSize), found.trailer)) {
        found.offset = candidate - kTrailerSize;
        return true;
      }
    }
    if (low == lowest) return false;
    high = low - 1;
  }
}

// Inflates one item's stored bytes, reading only inside them. It inflates
// into a buffer of its own and hands out the reader's 4096-byte blocks from
// there: zlib's fast path needs room, and feeding it small blocks costs
// about a tenth of the throughput.
// Buffers of the inflater, allocated once per extraction and lent to each item.
struct InflateBuffers {
  std::vector<std::uint8_t> input = std::vector<std::uint8_t>(kInflateBuffer);
  std::vector<std::uint8_t> output = std::vector<std::uint8_t>(kInflateBuffer);
};

class ItemInflater {
 public:
  ItemInflater(ByteSource& source, std::uint64_t start, std::uint64_t storedSize, InflateBuffers& buffers)
      : source_(source), next_(start), left_(storedSize), input_(buffers.input), output_(buffers.output) {
    if (inflateInit(&stream_) != Z_OK) throw PayloadError("Decompression error: out of memory");
  }
  ~ItemInflater() { inflateEnd(&stream_); }
  ItemInflater(const ItemInflater&) = delete;
  ItemInflater& operator=(const ItemInflater&) = delete;

  // Fewer bytes than asked only when the stream ended or the stored bytes ran out.
  std::size_t Read(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      if (outputAt_ == outputEnd_ && !Produce()) break;
      const std::size_t count = std::min(size - done, outputEnd_ - outputAt_);
      std::memcpy(out + done, output_.data() + outputAt_, count);
      outputAt_ += count;
      done += count;
    }
    return done;
  }

  // True when the stream ends here, its check value verified, with nothing more to give.
  bool EndsHere() {
    std::uint8_t extra = 0;
    return Read(&extra, 1) == 0 && ended_;
  }

 private:
  // Refills the output buffer; false when nothing more comes out.
  bool Produce() {
    stream_.next_out = output_.data();
    stream_.avail_out = static_cast<uInt>(output_.size());
    while (stream_.avail_out > 0 && !ended_) {
      if (stream_.avail_in == 0 && left_ > 0) Refill();
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended_ = true;
      } else if (result == Z_BUF_ERROR) {
        break;  // no progress possible: the stored bytes are used up
      } else if (result != Z_OK) {
        throw PayloadError(std::string("Decompression error: ") +
                           (stream_.msg != nullptr ? stream_.msg : zError(result)));
      }
    }
    outputAt_ = 0;
    outputEnd_ = output_.size() - stream_.avail_out;
    return outputEnd_ > 0;
  }

  void Refill() {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, input_.size()));
    source_.Seek(next_);
    const std::size_t got = source_.Read(input_.data(), want);
    if (got != want) ThrowReadError();
    next_ += got;
    left_ -= got;
    stream_.next_in = input_.data();
    stream_.avail_in = static_cast<uInt>(got);
  }

  ByteSource& source_;  // not owned
  std::uint64_t next_;
  std::uint64_t left_;
  std::vector<std::uint8_t>& input_;   // not owned
  std::vector<std::uint8_t>& output_;  // not owned
  std::size_t outputAt_ = 0;
  std::size_t outputEnd_ = 0;
  z_stream stream_{};
  bool ended_ = false;
};

// Deletes a file of the component's own unless it was completed.
class OutputGuard {
 public:
  explicit OutputGuard(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
  ~OutputGuard() {
    if (file_) file_->CloseAndDelete();
  }
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

  OutputFile& File() { return *file_; }
  void Complete(std::uint64_t lastWriteTime) {
    file_->SetLastWriteTime(lastWriteTime);
    file_->Close();
    file_.reset();
  }

 private:
  std::unique_ptr<OutputFile> file_;
};

// A plain file name: the payload chooses names, never places.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

TOxaExeAppender::TOxaExeAppender(ContainerFileSystem& fileSystem) : fileSystem_(fileSystem) {}

void TOxaExeAppender::SetCreator(const std::string& value) {
  if (value.size() > 63) throw PayloadError("Creator name too long");
  creator_ = value;
}

void TOxaExeAppender::SetKey(const std::string& value) {
  if (value.size() > 23) throw PayloadError("Key too long");
  key_ = value;
}

void TOxaExeAppender::SetUser(const std::string& value) {
  if (value.size() > 35) throw PayloadError("User name too long");
  user_ = value;
}

bool TOxaExeAppender::RaiseProgress(const ProgressEvent& event, std::uint64_t done, std::uint64_t total) {
  if (!event) return false;
  bool abort = false;
  event(*this, ItemFileName, Percentage(done, total), abort);
  return abort;
}

std::vector<SessionInfo> container::ListSessions(ByteSource& source, bool advancedSearch,
                                                std::int32_t maxSearchBytes) {
  std::vector<SessionInfo> sessions;
  const std::uint64_t fileSize = source.Size();
  FoundTrailer found;
  for (std::uint64_t end = fileSize;;) {
    if (!FindTrailer(source, fileSize, end, advancedSearch, maxSearchBytes, found)) break;
    sessions.push_back({found.trailer.name, found.trailer.sessionStart, found.offset, found.trailer.itemCount,
                        found.trailer.totalSize});
    if (found.trailer.sessionStart > found.offset) break;
    end = found.trailer.sessionStart;
  }
  return sessions;
}

void TOxaExeAppender::Extract(const std::string& sessionName) {
  if (sessionName.size() > kMaxSessionName) throw PayloadError("Session name too long");

  const std::string sourcePath = UseCurrentExeOnExtract ? fileSystem_.CurrentExecutablePath() : ExeFile;
  const std::unique_ptr<ByteSource> source = fileSystem_.OpenForReading(sourcePath);
  const std::uint64_t fileSize = source->Size();

  // Sessions from the last written towards the first; each step moves the
  // end strictly down, so a lying session start cannot loop.
  FoundTrailer found;
  for (std::uint64_t end = fileSize;;) {
    if (!FindTrailer(*source, fileSize, end, AdvancedSessionSearch, MaxSearchBytes, found))
      throw PayloadError("Session not found on extract from " + sourcePath);
    if (found.trailer.name == sessionName) break;
    if (found.trailer.sessionStart > found.offset)
      throw PayloadError("Session not found on extract from " + sourcePath);
    end = found.trailer.sessionStart;
  }

  sessionTotal_ = found.trailer.totalSize;
  if (sessionTotal_ == 0) return;
  sessionDone_ = 0;

  const std::uint64_t sessionEnd = found.offset;
  std::uint64_t position = found.trailer.sessionStart;
  const auto formatError = [&] { return PayloadError("File prefix format error on extract from " + sourcePath); };
  std::array<std::uint8_t, kBlockSize> block{};
  std::unique_ptr<InflateBuffers> buffers;  // only once a compressed item comes

  for (std::int32_t index = 0; index < found.trailer.itemCount; ++index) {
    if (position > sessionEnd || sessionEnd - position < kItemHeaderSize) throw formatError();
    ItemHeaderBytes headerBytes{};
    ReadExactly(*source, position, headerBytes.data(), headerBytes.size());
    ItemHeader header;
    if (!ParseItemHeader(headerBytes, header)) throw formatError();
    const std::uint64_t dataStart = position + kItemHeaderSize;
    // Checked here, before any event: a header that contradicts its data
    // or its session is as damaged as one with a wrong checksum.
    const bool compressed = header.size > kLargestRawItem;
    const bool rawSizeDiffers = !compressed && header.storedSize != static_cast<std::uint32_t>(header.size);
    if (header.size < 0 || rawSizeDiffers || header.storedSize > sessionEnd - dataStart) throw formatError();
    const std::uint64_t nextItem = dataStart + header.storedSize;

    ItemFileName = header.fileName;
    ItemDirectory = header.directory;
    ItemTag = header.tag;
    ItemSize = header.size;
    ItemStoredSize = header.storedSize;
    ItemLastWriteTime = header.lastWriteTime;
    ExtractStream = nullptr;

    if (RaiseProgress(OnProgress, sessionDone_, sessionTotal_)) return;

    std::string fileName = ItemFileName;
    std::string directory = ExtractPath.empty() ? ItemDirectory : ExtractPath;
    bool ignore = false;
    if (OnExtractFile) OnExtractFile(*this, fileName, directory, ignore);
    if (!directory.empty() && directory.back() != ':' && directory.back() != '\\') directory += '\\';

    if (!ignore) {
      std::unique_ptr<OutputGuard> ownFile;
      ByteSink* sink = ExtractStream;
      if (sink == nullptr) {
        if (!IsPlainFileName(fileName))
          throw PayloadError("Invalid file name \"" + fileName + "\" on extract from " + sourcePath);
        ownFile = std::make_unique<OutputGuard>(fileSystem_.CreateOutput(directory + fileName));
        sink = &ownFile->File();
      }
      const auto extractError = [&] { return PayloadError("Extract error on " + directory + fileName); };

      itemDone_ = 0;
      const std::uint64_t size = static_cast<std::uint64_t>(header.size);
      // Room for the whole item at once (the movie stream would otherwise
      // grow and copy itself), but never more than the stored bytes can
      // inflate to, so a lying header cannot claim memory.
      constexpr std::uint64_t kMaxInflateRatio = 1032;
      sink->Reserve(std::min<std::uint64_t>(size, static_cast<std::uint64_t>(header.storedSize) *
                                                      (compressed ? kMaxInflateRatio : 1)));
      if (RaiseProgress(OnProgressFile, itemDone_, size)) return;
      std::unique_ptr<ItemInflater> inflater;
      if (compressed) {
        if (!buffers) buffers = std::make_unique<InflateBuffers>();
        inflater = std::make_unique<ItemInflater>(*source, dataStart, header.storedSize, *buffers);
      } else {
        source->Seek(dataStart);
      }
      while (itemDone_ < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - itemDone_, kBlockSize));
        const std::size_t got = compressed ? inflater->Read(block.data(), want) : source->Read(block.data(), want);
        if (got != want) throw extractError();
        sink->Write(block.data(), got);
        itemDone_ += got;
        if (RaiseProgress(OnProgressFile, itemDone_, size)) return;
      }
      if (compressed && !inflater->EndsHere()) throw extractError();
      inflater.reset();
      if (ownFile) ownFile->Complete(header.lastWriteTime);
    }
    position = nextItem;

    sessionDone_ += static_cast<std::uint64_t>(header.size);
    if (RaiseProgress(OnProgress, sessionDone_, sessionTotal_)) return;
  }
}

}  // namespace vorlane
