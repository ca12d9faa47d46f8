#pragma once
// The in-memory file table: up to 20 named texts the player reads as if they
// were files ("EngineVars.txt", "ReadReg.txt", plug-in entries). The player
// reads on threads of its own, so every operation takes the table's lock;
// lookups and seeks take it too, because an addition may grow the table
// while another thread looks a name up.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::commands {

class MemoryFileTable {
 public:
  static constexpr std::size_t kCapacity = 20;

  MemoryFileTable() = default;
  MemoryFileTable(const MemoryFileTable&) = delete;
  MemoryFileTable& operator=(const MemoryFileTable&) = delete;

  // Same name (ignoring case): content replaced, position rewound. New name:
  // appended while fewer than 20 entries exist, dropped otherwise.
  void Add(std::string_view name, std::string_view content);

  // The file name part of a path (after its last "\" or "/"), compared with
  // the entries' names ignoring case; the found entry is rewound.
  [[nodiscard]] std::optional<std::size_t> Lookup(std::string_view path);

  // Copies from the entry's position and advances it; 0 at or past the end
  // (and at a negative position, where there is nothing to read).
  [[nodiscard]] std::size_t Read(std::size_t index, std::span<std::uint8_t> buffer);

  enum class SeekOrigin { Begin, Current, End, Other };
  // Returns the new position; Other keeps the old one.
  std::int64_t Seek(std::size_t index, std::int64_t distance, SeekOrigin origin);

  [[nodiscard]] std::size_t Length(std::size_t index);
  [[nodiscard]] std::int64_t Position(std::size_t index);
  [[nodiscard]] std::size_t Count();
  [[nodiscard]] std::optional<std::string> NameAt(std::size_t index);
  [[nodiscard]] std::optional<std::string> ContentAt(std::size_t index);
  [[nodiscard]] std::optional<std::string> ContentOf(std::string_view name);

  // Shut-down: entries are never removed during the run.
  void Clear();

 private:
  struct Entry {
    std::string name;
    std::string content;
    std::int64_t position = 0;
  };
  std::mutex lock_;
  std::vector<Entry> entries_;
};

// The one table of the process, alive until the process ends.
[[nodiscard]] MemoryFileTable& ProcessMemoryFiles();

inline constexpr std::string_view kEngineVarsFileName = "EngineVars.txt";
inline constexpr std::string_view kEngineVarsContent = "EnginePresent=1";

// Every showing of the main window: lets a movie detect the engine.
void AddEngineVarsFile(MemoryFileTable& table);

// Handle values of in-memory entries: entry i is -(i + 2); -1 is never one.
[[nodiscard]] constexpr std::intptr_t MemoryFileHandle(std::size_t index) noexcept {
  return -static_cast<std::intptr_t>(index) - 2;
}
[[nodiscard]] constexpr std::optional<std::size_t> MemoryFileIndex(std::intptr_t handle) noexcept {
  const std::intptr_t index = -(handle + 2);
  if (index < 0 || index >= static_cast<std::intptr_t>(MemoryFileTable::kCapacity)) return std::nullopt;
  return static_cast<std::size_t>(index);
}

}  // namespace vorlane::commands
