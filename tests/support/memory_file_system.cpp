/*
 * Keeps named byte buffers in maps and hands out small stream objects that work on them. A source
 * shares its bytes and the counters with the file system through shared pointers, while an output
 * holds a plain reference and looks its entry up by path for each operation. The file system must
 * therefore outlive its outputs, but not its sources. The write cap and the injected read failure
 * are counted across all streams, not per stream.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace vorlane::testing {

namespace {

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::shared_ptr<int> openCount,
               std::shared_ptr<int> failRead, std::uint64_t extraBytes)
      : bytes_(std::move(bytes)),
        openCount_(std::move(openCount)),
        failRead_(std::move(failRead)),
        extraBytes_(extraBytes) {
    ++*openCount_;
  }
  ~MemorySource() override { --*openCount_; }
  MemorySource(const MemorySource&) = delete;
  MemorySource& operator=(const MemorySource&) = delete;

  // Only the reported size grows. With 10 bytes held and 5 extra, this gives 15, yet a read at
  // position 10 returns 0.
  std::uint64_t Size() override { return bytes_->size() + extraBytes_; }
  std::uint64_t Position() override { return position_; }
  void Seek(std::uint64_t position) override { position_ = position; }
  std::size_t Read(void* buffer, std::size_t size) override {
    if (size == 0) return 0;
    // Set to 2, the shared counter lets two reads pass, throws on the third and then rests at -1,
    // so later reads work again. Zero-size reads have already returned and are not counted.
    if (*failRead_ >= 0 && (*failRead_)-- == 0) throw PayloadError("Injected read failure");
    // A seek past the end is accepted, so this test also keeps the subtraction below from wrapping
    // around.
    if (position_ >= bytes_->size()) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_->size() - position_));
    std::memcpy(buffer, bytes_->data() + position_, count);
    position_ += count;
    return count;
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::shared_ptr<int> openCount_;
  std::shared_ptr<int> failRead_;  // counts down to the failing read
  std::uint64_t extraBytes_;
  std::uint64_t position_ = 0;
};

}  // namespace

class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  void Write(const void* data, std::size_t size) override {
    MemoryFileSystem::Output& output = Entry();
    // Checked before anything is stored, so a refused write leaves no partial bytes. Deleting a
    // file does not give its bytes back to the total.
    if (owner_.written_ + size > owner_.writeCap_) throw PayloadError("Stream write error: disk full");
    owner_.written_ += size;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    output.bytes.insert(output.bytes.end(), bytes, bytes + size);
  }
  void SetLastWriteTime(std::uint64_t fileTime) override { Entry().lastWriteTime = fileTime; }
  void Close() override { Entry().closed = true; }
  void CloseAndDelete() noexcept override {
    owner_.outputs_.erase(path_);
    owner_.deleted_.push_back(path_);
  }

 private:
  MemoryFileSystem::Output& Entry() {
    // After CloseAndDelete the entry is gone, so a later write, time change or close throws unless
    // the path has been created again.
    const auto found = owner_.outputs_.find(path_);
    if (found == owner_.outputs_.end()) throw PayloadError("Stream write error: file is gone");
    return found->second;
  }

  MemoryFileSystem& owner_;  // not owned
  std::string path_;
};

void MemoryFileSystem::AddFile(const std::string& path, std::vector<std::uint8_t> bytes) {
  inputs_[path] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(const std::string& path) {
  const auto found = inputs_.find(path);
  if (found == inputs_.end()) throw PayloadError("Cannot open file \"" + path + "\". File not found");
  ++sourcesOpened_;
  return std::make_unique<MemorySource>(found->second, openSources_, failRead_, extraBytes_);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateOutput(const std::string& path) {
  if (failCreating_ && *failCreating_ == path) throw PayloadError("Cannot create file \"" + path + "\". Access denied");
  // Creating the same path again replaces its entry with an empty, open one.
  outputs_[path] = Output{};
  created_.push_back(path);
  return std::make_unique<MemoryOutput>(*this, path);
}

const MemoryFileSystem::Output* MemoryFileSystem::Find(const std::string& path) const {
  const auto found = outputs_.find(path);
  return found == outputs_.end() ? nullptr : &found->second;
}

bool MemoryFileSystem::AnyOutputOpen() const {
  return std::any_of(outputs_.begin(), outputs_.end(), [](const auto& entry) { return !entry.second.closed; });
}

void CappedSink::Write(const void* data, std::size_t size) {
  if (count_ + size > cap_) throw PayloadError("Stream write error: sink full");
  count_ += size;
}

}  // namespace vorlane::testing
