#pragma once
// Portable rules of the embedded items: where an item may go, how the
// working folder and its tag folders are named, and the folder-mode choice.
// The Win32 side (src/payload/) applies them to real folders.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::items {

inline constexpr char kPayloadSession[] = "DurOdavi";

inline constexpr char kTagSettings[] = "Ini information";
inline constexpr char kTagMovie[] = "Main Flash Movie";
inline constexpr char kTagKeyLock[] = "ActiveX DLL";
inline constexpr char kTagPlayerInstaller[] = "Flash ActiveX Installer";
inline constexpr char kTagAudio[] = "The Audio File";
inline constexpr char kTagCursor[] = "The Cursor File";
inline constexpr char kTagSatellitePrefix[] = "QUORV.";
inline constexpr char kTagRoot[] = ".";  // set by the handler itself
// Our own player control packed into the program; its folder text holds the
// order in which the engine tries it and the registered control.
inline constexpr char kTagBuiltInPlayer[] = "Vorlane Built-in Player";
inline constexpr char kBuiltInPlayerFileName[] = "Flash.ocx";
inline constexpr char kToolIniSuffix[] = ".quorvs.ini";
inline constexpr char kToolIniName[] = "quorvs.ini";

// The settings record's size; the settings stream is padded up to it.
inline constexpr std::size_t kSettingsSize = 49088;
// The movie stream starts with this many zero bytes (the player's prefix).
inline constexpr std::size_t kMovieReserved = 8;

// Lower-cases the ASCII letters only, like the engine's file-name rule.
[[nodiscard]] std::string LowerAscii(std::string_view text);
[[nodiscard]] bool StartsWith(std::string_view text, std::string_view prefix) noexcept;
[[nodiscard]] bool EndsWith(std::string_view text, std::string_view suffix) noexcept;

// An item's file name or folder tag may only name a place inside the
// working folder: no empty name, no absolute or root-relative path, no drive
// letter or other colon, no ".." component (components of dots and blanks
// only, which Win32 may fold into "..", count as such), and no device name
// (CON, NUL, COM1, ... also with an extension), which would reach a device
// instead of a file. Both "\" and "/" separate components, as they do for
// the system.
[[nodiscard]] bool IsContainedRelativePath(std::string_view path) noexcept;

// "Vrl_Rt" for 0, "Vrl_Rt" + number otherwise.
[[nodiscard]] std::string WorkingFolderName(int folderNumber);
// "_VRL_RT", followed by the number when it is not 0.
[[nodiscard]] std::string InstanceSuffix(int folderNumber);

// The initial-directory mode (true: keep the current directory) from the
// record's folder mode and the tag scan's result.
[[nodiscard]] bool InitialDirectoryMode(std::int32_t folderMode, bool taggedPayload) noexcept;

// Whether the tag scan is run at all for this folder mode.
[[nodiscard]] inline bool NeedsTagScan(std::int32_t folderMode) noexcept { return folderMode == 0; }

// The folders a tag folder removal walks: the tag, then each parent inside
// the working folder, innermost first ("x\y" -> "x\y", "x").
[[nodiscard]] std::vector<std::string> TagFolderChain(std::string_view tag);

// What folder creation with parents needs of the platform.
class FolderSystem {
 public:
  virtual ~FolderSystem() = default;
  [[nodiscard]] virtual bool FolderExists(const std::string& path) = 0;
  // Errors are ignored by the callers.
  virtual void CreateFolder(const std::string& path) noexcept = 0;
};

// Creates the folder and every missing parent; errors are ignored. A path
// of two characters or fewer ("C:") is taken as existing.
void CreateFolderWithParents(std::string path, FolderSystem& folders);

// Path plus a trailing backslash unless it already ends with one.
[[nodiscard]] std::string WithTrailingBackslash(std::string path);
[[nodiscard]] std::string WithoutTrailingBackslash(std::string path);

}  // namespace vorlane::items
