#pragma once
// The rules behind the engine's replacements of the player's system calls
// that need no Windows: what a file name the player opens, tests or searches
// for turns into (an aliased real path, an in-memory entry or itself), where
// a seek on an in-memory entry lands, and the host executable name the
// player is given.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/commands/memory_files.h"
#include "core/commands/movie_text.h"

namespace vorlane::player {

// The in-memory entries as the player's handles see them. Opening one (the
// name lookup, which also rewinds the entry in the table) takes its content
// as it is then; reads, seeks and sizes through its handle use that content
// until the next opening. A movie command replacing the entry between two
// reads of one opening therefore never hands the player a mix of two texts.
// Every operation may come from any thread.
class OpenedMemoryFiles {
 public:
  explicit OpenedMemoryFiles(commands::MemoryFileTable& table) : table_(table) {}
  OpenedMemoryFiles(const OpenedMemoryFiles&) = delete;
  OpenedMemoryFiles& operator=(const OpenedMemoryFiles&) = delete;

  [[nodiscard]] commands::MemoryFileTable& Table() noexcept { return table_; }
  // The entry the last path component names, opened at position 0.
  [[nodiscard]] std::optional<std::size_t> Open(std::string_view path);
  // Whether a handle for the entry was ever given out.
  [[nodiscard]] bool IsOpen(std::size_t entry);
  // Copies from the position and advances it; 0 at or past the end.
  [[nodiscard]] std::size_t Read(std::size_t entry, std::span<std::uint8_t> buffer);
  // SetFilePointer's rule (SeekTarget); nullopt, and the position kept,
  // when the seek is refused.
  [[nodiscard]] std::optional<std::int64_t> Seek(std::size_t entry, std::int64_t distance, std::uint32_t method);
  [[nodiscard]] std::size_t Length(std::size_t entry);
  [[nodiscard]] std::int64_t Position(std::size_t entry);

 private:
  struct Opened {
    std::shared_ptr<const std::string> content;  // null: never opened
    std::int64_t position = 0;
  };
  commands::MemoryFileTable& table_;
  std::mutex lock_;
  std::array<Opened, commands::MemoryFileTable::kCapacity> opened_;
};

// Where a file routine sends a name.
struct FileNameRoute {
  enum class Kind {
    Aliased,  // the real routine, with `path`
    Memory,   // the in-memory entry `entry`, opened
    Real,     // the real routine, with the name unchanged
  };
  Kind kind = Kind::Real;
  std::string path;
  std::size_t entry = 0;
};

// The name is upper-cased first. An alias wins (unless `aliasesAllowed` is
// false: a name that did not convert exactly must not become another path);
// otherwise, when `memoryAllowed`, an entry whose name equals the last path
// component; else the name goes on unchanged.
[[nodiscard]] FileNameRoute RouteFileName(std::string_view name, bool memoryAllowed, bool version6,
                                          commands::AliasFolders& folders, OpenedMemoryFiles& files,
                                          bool aliasesAllowed = true);

// SetFilePointer's move methods.
enum class MoveMethod : std::uint32_t { Begin = 0, Current = 1, End = 2 };

// The position a seek asks for: the distance from the start, the current
// position or the end; any other method keeps the position. nullopt when
// the result would lie before the start (the system refuses such a seek).
[[nodiscard]] std::optional<std::int64_t> SeekTarget(std::int64_t position, std::int64_t length,
                                                     std::int64_t distance, std::uint32_t method) noexcept;

// The made-up name of the host executable: the current directory, "\", the
// eight bytes of the Windows-1251 text "тр1алала", ".exe".
[[nodiscard]] std::string MadeUpHostName(std::string_view currentDirectory);

// Copies as much of text as fits with its terminating zero; returns the
// characters copied (0, and nothing written, for an empty buffer).
std::size_t CopyCutToBuffer(std::string_view text, std::span<char> buffer) noexcept;

}  // namespace vorlane::player
