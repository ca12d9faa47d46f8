#include "core/commands/memory_files.h"

#include <algorithm>
#include <cstring>

#include "core/commands/text_rules.h"

namespace vorlane::commands {

void MemoryFileTable::Add(std::string_view name, std::string_view content) {
  std::lock_guard guard(lock_);
  for (Entry& entry : entries_) {
    if (EqualsIgnoreCase(entry.name, name)) {
      entry.content.assign(content);
      entry.position = 0;
      return;
    }
  }
  if (entries_.size() >= kCapacity) return;
  entries_.push_back(Entry{std::string(name), std::string(content), 0});
}

std::optional<std::size_t> MemoryFileTable::Lookup(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::string_view fileName = separator == std::string_view::npos ? path : path.substr(separator + 1);
  std::lock_guard guard(lock_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (EqualsIgnoreCase(entries_[i].name, fileName)) {
      entries_[i].position = 0;
      return i;
    }
  }
  return std::nullopt;
}

std::size_t MemoryFileTable::Read(std::size_t index, std::span<std::uint8_t> buffer) {
  std::lock_guard guard(lock_);
  if (index >= entries_.size() || buffer.empty()) return 0;
  Entry& entry = entries_[index];
  const auto length = static_cast<std::int64_t>(entry.content.size());
  if (entry.position < 0 || entry.position >= length) return 0;
  const auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(length - entry.position, static_cast<std::int64_t>(buffer.size())));
  std::memcpy(buffer.data(), entry.content.data() + entry.position, count);
  entry.position += static_cast<std::int64_t>(count);
  return count;
}

std::int64_t MemoryFileTable::Seek(std::size_t index, std::int64_t distance, SeekOrigin origin) {
  std::lock_guard guard(lock_);
  if (index >= entries_.size()) return 0;
  Entry& entry = entries_[index];
  switch (origin) {
    case SeekOrigin::Begin: entry.position = distance; break;
    case SeekOrigin::Current: entry.position += distance; break;
    case SeekOrigin::End: entry.position = static_cast<std::int64_t>(entry.content.size()) + distance; break;
    case SeekOrigin::Other: break;
  }
  return entry.position;
}

std::size_t MemoryFileTable::Length(std::size_t index) {
  std::lock_guard guard(lock_);
  return index < entries_.size() ? entries_[index].content.size() : 0;
}

std::int64_t MemoryFileTable::Position(std::size_t index) {
  std::lock_guard guard(lock_);
  return index < entries_.size() ? entries_[index].position : 0;
}

std::size_t MemoryFileTable::Count() {
  std::lock_guard guard(lock_);
  return entries_.size();
}

std::optional<std::string> MemoryFileTable::NameAt(std::size_t index) {
  std::lock_guard guard(lock_);
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index].name;
}

std::optional<std::string> MemoryFileTable::ContentAt(std::size_t index) {
  std::lock_guard guard(lock_);
  if (index >= entries_.size()) return std::nullopt;
  return entries_[index].content;
}

std::optional<std::string> MemoryFileTable::ContentOf(std::string_view name) {
  std::lock_guard guard(lock_);
  for (const Entry& entry : entries_)
    if (EqualsIgnoreCase(entry.name, name)) return entry.content;
  return std::nullopt;
}

void MemoryFileTable::Clear() {
  std::lock_guard guard(lock_);
  entries_.clear();
}

MemoryFileTable& ProcessMemoryFiles() {
  static MemoryFileTable table;
  return table;
}

void AddEngineVarsFile(MemoryFileTable& table) { table.Add(kEngineVarsFileName, kEngineVarsContent); }

}  // namespace vorlane::commands
