#pragma once
// The rules behind the engine's replacements of the player's system calls
// that need no Windows: what a file name the player opens, tests or searches
// for turns into (an aliased real path, an in-memory entry or itself), where
// a seek on an in-memory entry lands, and the host executable name the
// player is given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/commands/memory_files.h"
#include "core/commands/movie_text.h"

namespace vorlane::player {

// Where a file routine sends a name.
struct FileNameRoute {
  enum class Kind {
    Aliased,  // the real routine, with `path`
    Memory,   // the in-memory entry `entry` (rewound by the lookup)
    Real,     // the real routine, with the name unchanged
  };
  Kind kind = Kind::Real;
  std::string path;
  std::size_t entry = 0;
};

// The name is upper-cased first. An alias wins; otherwise, when
// `memoryAllowed`, an entry whose name equals the last path component; else
// the name goes on unchanged.
[[nodiscard]] FileNameRoute RouteFileName(std::string_view name, bool memoryAllowed, bool version6,
                                          commands::AliasFolders& folders, commands::MemoryFileTable& table);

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
