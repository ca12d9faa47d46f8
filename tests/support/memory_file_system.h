// An in-memory file system for the payload reader: serves sources from
// memory, collects the files the reader creates (with their times and
// whether they were completed or deleted), and caps how much may be written,
// so tests and fuzzers can watch every effect without touching disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/payload/container.h"

namespace vorlane::testing {

class MemoryFileSystem final : public ContainerFileSystem {
 public:
  struct Output {
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint64_t> lastWriteTime;
    bool closed = false;
  };

  explicit MemoryFileSystem(std::uint64_t writeCap = 64u << 20) : writeCap_(writeCap) {}

  void AddFile(const std::string& path, std::vector<std::uint8_t> bytes);
  void SetCurrentExecutable(const std::string& path) { currentExecutable_ = path; }
  // Creating this path fails as a platform error would.
  void FailCreating(const std::string& path) { failCreating_ = path; }
  // Sources report this many bytes more than they hold, as a file cut
  // short after it was opened would.
  void ClaimExtraBytes(std::uint64_t count) { extraBytes_ = count; }
  // The read with this number (counted from 0 over every source) fails as an I/O error would.
  void FailRead(int number) { *failRead_ = number; }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path) override;
  std::string CurrentExecutablePath() override { return currentExecutable_; }

  // Files that exist now (created and not deleted), by path.
  [[nodiscard]] const std::map<std::string, Output>& Files() const { return outputs_; }
  [[nodiscard]] const Output* Find(const std::string& path) const;
  // Every path the reader created, in order, and those it deleted.
  [[nodiscard]] const std::vector<std::string>& Created() const { return created_; }
  [[nodiscard]] const std::vector<std::string>& Deleted() const { return deleted_; }
  [[nodiscard]] int OpenSources() const { return *openSources_; }
  [[nodiscard]] int SourcesOpened() const { return sourcesOpened_; }
  [[nodiscard]] bool AnyOutputOpen() const;

 private:
  friend class MemoryOutput;

  std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> inputs_;
  std::map<std::string, Output> outputs_;
  std::vector<std::string> created_;
  std::vector<std::string> deleted_;
  std::string currentExecutable_ = "C:\\Program Files\\Demo\\demo.exe";
  std::optional<std::string> failCreating_;
  std::uint64_t extraBytes_ = 0;
  std::shared_ptr<int> failRead_ = std::make_shared<int>(-1);
  std::shared_ptr<int> openSources_ = std::make_shared<int>(0);
  int sourcesOpened_ = 0;
  std::uint64_t writeCap_;
  std::uint64_t written_ = 0;
};

// A sink that only counts what it is given; writing past the cap fails
// like a full disk.
class CappedSink final : public ByteSink {
 public:
  explicit CappedSink(std::uint64_t cap) : cap_(cap) {}
  void Write(const void* data, std::size_t size) override;
  [[nodiscard]] std::uint64_t Count() const { return count_; }

 private:
  std::uint64_t cap_;
  std::uint64_t count_ = 0;
};

}  // namespace vorlane::testing
