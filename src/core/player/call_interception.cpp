#include "core/player/call_interception.h"

#include <algorithm>
#include <cstring>

#include "core/commands/text_rules.h"

namespace vorlane::player {

FileNameRoute RouteFileName(std::string_view name, bool memoryAllowed, bool version6,
                            commands::AliasFolders& folders, OpenedMemoryFiles& files, bool aliasesAllowed) {
  const std::string upper = commands::UpperAscii(name);
  if (aliasesAllowed) {
    if (auto expanded = commands::ExpandAlias(upper, 1, version6, folders))
      return {FileNameRoute::Kind::Aliased, std::move(*expanded), 0};
  }
  if (memoryAllowed && files.Table().Count() != 0) {
    if (const auto entry = files.Open(upper)) return {FileNameRoute::Kind::Memory, {}, *entry};
  }
  return {};
}

std::optional<std::int64_t> SeekTarget(std::int64_t position, std::int64_t length, std::int64_t distance,
                                       std::uint32_t method) noexcept {
  std::int64_t target = position;
  switch (static_cast<MoveMethod>(method)) {
    case MoveMethod::Begin: target = distance; break;
    case MoveMethod::Current: target = position + distance; break;
    case MoveMethod::End: target = length + distance; break;
    default: break;
  }
  if (target < 0) return std::nullopt;
  return target;
}

std::optional<std::size_t> OpenedMemoryFiles::Open(std::string_view path) {
  const auto entry = table_.Lookup(path);
  if (!entry || *entry >= opened_.size()) return std::nullopt;
  auto content = std::make_shared<const std::string>(table_.ContentAt(*entry).value_or(std::string()));
  std::lock_guard guard(lock_);
  opened_[*entry] = Opened{std::move(content), 0};
  return entry;
}

bool OpenedMemoryFiles::IsOpen(std::size_t entry) {
  std::lock_guard guard(lock_);
  return entry < opened_.size() && opened_[entry].content != nullptr;
}

std::size_t OpenedMemoryFiles::Read(std::size_t entry, std::span<std::uint8_t> buffer) {
  std::lock_guard guard(lock_);
  if (entry >= opened_.size() || !opened_[entry].content || buffer.empty()) return 0;
  Opened& file = opened_[entry];
  const auto length = static_cast<std::int64_t>(file.content->size());
  if (file.position < 0 || file.position >= length) return 0;
  const auto count = static_cast<std::size_t>(
      std::min<std::int64_t>(length - file.position, static_cast<std::int64_t>(buffer.size())));
  std::memcpy(buffer.data(), file.content->data() + file.position, count);
  file.position += static_cast<std::int64_t>(count);
  return count;
}

std::optional<std::int64_t> OpenedMemoryFiles::Seek(std::size_t entry, std::int64_t distance, std::uint32_t method) {
  std::lock_guard guard(lock_);
  if (entry >= opened_.size() || !opened_[entry].content) return std::nullopt;
  Opened& file = opened_[entry];
  const auto target =
      SeekTarget(file.position, static_cast<std::int64_t>(file.content->size()), distance, method);
  if (target) file.position = *target;
  return target;
}

std::size_t OpenedMemoryFiles::Length(std::size_t entry) {
  std::lock_guard guard(lock_);
  return entry < opened_.size() && opened_[entry].content ? opened_[entry].content->size() : 0;
}

std::int64_t OpenedMemoryFiles::Position(std::size_t entry) {
  std::lock_guard guard(lock_);
  return entry < opened_.size() ? opened_[entry].position : 0;
}

std::string MadeUpHostName(std::string_view currentDirectory) {
  static constexpr char kName[] = "\xF2\xF0\x31\xE0\xEB\xE0\xEB\xE0";
  std::string path(currentDirectory);
  path += '\\';
  path += kName;
  path += ".exe";
  return path;
}

std::size_t CopyCutToBuffer(std::string_view text, std::span<char> buffer) noexcept {
  if (buffer.empty()) return 0;
  const std::size_t count = std::min(text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), count);
  buffer[count] = '\0';
  return count;
}

}  // namespace vorlane::player
