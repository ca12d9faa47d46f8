#include "core/player/call_interception.h"

#include <algorithm>
#include <cstring>

#include "core/commands/text_rules.h"

namespace vorlane::player {

FileNameRoute RouteFileName(std::string_view name, bool memoryAllowed, bool version6,
                            commands::AliasFolders& folders, commands::MemoryFileTable& table) {
  const std::string upper = commands::UpperAscii(name);
  if (auto expanded = commands::ExpandAlias(upper, 1, version6, folders))
    return {FileNameRoute::Kind::Aliased, std::move(*expanded), 0};
  if (memoryAllowed && table.Count() != 0) {
    if (const auto entry = table.Lookup(upper)) return {FileNameRoute::Kind::Memory, {}, *entry};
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
