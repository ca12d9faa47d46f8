#include "player/call_patch.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/alias_folders.h"
#include "core/commands/memory_files.h"
#include "core/menus/menu_data.h"
#include "core/player/call_interception.h"
#include "desktop/sound_control.h"
#include "framework/text.h"
#include "messages/engine_messages.h"
#include "player/import_slots.h"
#include "player/movie_loading.h"

namespace vorlane::player {

namespace {

// The saved-address table: every system routine a replacement may pass a
// call on to, looked up by name once, before anything is replaced.
enum SavedIndex : std::size_t {
  kCreateFileA,
  kCreateFileW,
  kGetFileAttributesA,
  kGetFileAttributesW,
  kReadFile,
  kSetFilePointer,
  kGetFileSize,
  kCloseHandle,
  kCreateFileMappingA,
  kFindFirstFileA,
  kFindFirstFileW,
  kGetModuleFileNameA,
  kWaveOutWrite,
  kCreateURLMoniker,
  kHlinkSimpleNavigateToMoniker,
  kTrackPopupMenu,
  kSetCursor,
  kSavedCount,
};

struct SavedRoutine {
  const char* library;
  const char* name;
};

constexpr std::array<SavedRoutine, kSavedCount> kSavedRoutines{{
    {"KERNEL32", "CreateFileA"},
    {"KERNEL32", "CreateFileW"},
    {"KERNEL32", "GetFileAttributesA"},
    {"KERNEL32", "GetFileAttributesW"},
    {"KERNEL32", "ReadFile"},
    {"KERNEL32", "SetFilePointer"},
    {"KERNEL32", "GetFileSize"},
    {"KERNEL32", "CloseHandle"},
    {"KERNEL32", "CreateFileMappingA"},
    {"KERNEL32", "FindFirstFileA"},
    {"KERNEL32", "FindFirstFileW"},
    {"KERNEL32", "GetModuleFileNameA"},
    {"winmm.dll", "waveOutWrite"},
    {"urlmon.dll", "CreateURLMoniker"},
    {"urlmon.dll", "HlinkSimpleNavigateToMoniker"},
    {"user32.dll", "TrackPopupMenu"},
    {"user32.dll", "SetCursor"},
}};

struct SavedAddresses {
  std::array<void*, kSavedCount> address{};
  bool complete = false;  // every routine was found; otherwise nothing is patched
};

const SavedAddresses& Saved() noexcept {
  static const SavedAddresses saved = [] {
    SavedAddresses found;
    found.complete = true;
    for (std::size_t i = 0; i < kSavedCount; ++i) {
      // Loaded for good: the saved addresses are never cleared.
      const HMODULE library = ::LoadLibraryA(kSavedRoutines[i].library);
      if (library) found.address[i] = reinterpret_cast<void*>(::GetProcAddress(library, kSavedRoutines[i].name));
      if (!found.address[i]) found.complete = false;
    }
    return found;
  }();
  return saved;
}

#define VORLANE_REAL(index, function) reinterpret_cast<decltype(&::function)>(Saved().address[index])

bool NtFamily() noexcept { return (::GetVersion() & 0x80000000u) == 0; }

// The replacement table: one row per routine replaced in one library.
struct Replacement {
  PatchedLibrary library;
  SavedIndex original;
  void* replacement;
  bool ntOnly = false;
};

const std::vector<Replacement>& Replacements() {
  namespace r = call_replacement;
  using L = PatchedLibrary;
  const auto at = [](auto* routine) { return reinterpret_cast<void*>(routine); };
  static const std::vector<Replacement> rows = {
      {L::Player, kWaveOutWrite, at(&r::waveOutWrite)},
      {L::Player, kHlinkSimpleNavigateToMoniker, at(&r::HlinkSimpleNavigateToMoniker)},
      {L::Player, kTrackPopupMenu, at(&r::TrackPopupMenu)},
      {L::Player, kSetCursor, at(&r::SetCursor)},
      {L::Player, kCreateFileA, at(&r::CreateFileA)},
      {L::Player, kReadFile, at(&r::ReadFile)},
      {L::Player, kCloseHandle, at(&r::CloseHandle)},
      {L::Player, kGetFileSize, at(&r::GetFileSize)},
      {L::Player, kGetModuleFileNameA, at(&r::GetModuleFileNameA)},
      {L::Player, kCreateFileMappingA, at(&r::CreateFileMappingA)},
      {L::Player, kFindFirstFileA, at(&r::FindFirstFileA)},
      {L::Player, kCreateURLMoniker, at(&r::CreateURLMoniker)},

      {L::Urlmon, kCreateFileA, at(&r::CreateFileA)},
      {L::Urlmon, kReadFile, at(&r::ReadFile)},
      {L::Urlmon, kSetFilePointer, at(&r::SetFilePointer)},
      {L::Urlmon, kCloseHandle, at(&r::CloseHandle)},
      {L::Urlmon, kGetFileSize, at(&r::GetFileSize)},
      {L::Urlmon, kCreateFileMappingA, at(&r::CreateFileMappingA)},
      {L::Urlmon, kFindFirstFileA, at(&r::FindFirstFileA)},

      {L::Shlwapi, kTrackPopupMenu, at(&r::TrackPopupMenu)},
      {L::Shlwapi, kCreateFileA, at(&r::CreateFileA)},
      {L::Shlwapi, kCreateFileW, at(&r::CreateFileW)},
      {L::Shlwapi, kGetFileAttributesW, at(&r::GetFileAttributesW), true},
      {L::Shlwapi, kGetFileAttributesA, at(&r::GetFileAttributesA)},
      {L::Shlwapi, kReadFile, at(&r::ReadFile)},
      {L::Shlwapi, kSetFilePointer, at(&r::SetFilePointer)},
      {L::Shlwapi, kCloseHandle, at(&r::CloseHandle)},
      {L::Shlwapi, kGetFileSize, at(&r::GetFileSize)},
      {L::Shlwapi, kCreateFileMappingA, at(&r::CreateFileMappingA)},
      {L::Shlwapi, kFindFirstFileA, at(&r::FindFirstFileA)},
      {L::Shlwapi, kFindFirstFileW, at(&r::FindFirstFileW)},
  };
  return rows;
}

// Whether [address, address + size) is committed memory with the access asked for.
bool Accessible(const void* address, std::size_t size, DWORD wanted) noexcept {
  if (size == 0) return true;
  if (!address) return false;
  auto at = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t end = at + size;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info{};
    if (::VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) || !(info.Protect & wanted))
      return false;
    at = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

constexpr DWORD kWritable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kReadable = kWritable | PAGE_READONLY | PAGE_EXECUTE_READ;

bool Writable(const void* address, std::size_t size) noexcept { return Accessible(address, size, kWritable); }
bool Readable(const void* address, std::size_t size) noexcept { return Accessible(address, size, kReadable); }

// The longest name the system's own routines accept.
constexpr std::size_t kMaxNameLength = 32767;

// A caller's zero-terminated name, read no further than it is readable and
// no longer than the system accepts; nullopt otherwise.
template <typename Char>
std::optional<std::basic_string_view<Char>> NameOf(const Char* name) noexcept {
  if (!name) return std::nullopt;
  constexpr std::uintptr_t kPage = 4096;
  for (std::size_t i = 0; i <= kMaxNameLength; ++i) {
    // Checked at the start and wherever a character reaches into a new page.
    const auto last = reinterpret_cast<std::uintptr_t>(name + i) + sizeof(Char) - 1;
    if ((i == 0 || last % kPage < sizeof(Char)) && !Readable(name + i, sizeof(Char))) return std::nullopt;
    if (name[i] == Char{}) return std::basic_string_view<Char>(name, i);
  }
  return std::nullopt;
}

// The ANSI form of a wide name; `exact` is false when a character had none
// (or the UTF-16 was broken) and a stand-in character took its place.
struct AnsiName {
  std::string text;
  bool exact = true;
};

std::optional<AnsiName> AnsiOf(std::wstring_view name) {
  if (name.empty()) return AnsiName{};
  BOOL lossy = FALSE;
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()),
                                         nullptr, 0, nullptr, &lossy);
  if (size <= 0) return std::nullopt;
  AnsiName ansi{std::string(static_cast<std::size_t>(size), '\0'), true};
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()), ansi.text.data(),
                        size, nullptr, &lossy);
  ansi.exact = !lossy;
  return ansi;
}

// The process's in-memory entries as the player's handles see them.
OpenedMemoryFiles& OpenedFiles() {
  static OpenedMemoryFiles files(commands::ProcessMemoryFiles());
  return files;
}

FileNameRoute Route(std::string_view name, bool memoryAllowed, bool aliasesAllowed = true) noexcept {
  try {
    return RouteFileName(name, memoryAllowed, playerVersion6(), desktop::ProcessAliasFolders(), OpenedFiles(),
                         aliasesAllowed);
  } catch (...) {
    return {};
  }
}

FileNameRoute Route(const char* name, bool memoryAllowed) noexcept {
  const auto text = NameOf(name);
  return text ? Route(*text, memoryAllowed) : FileNameRoute{};
}

// A wide name's route; an aliased path comes back in wide form.
struct WideRoute {
  FileNameRoute route;
  std::wstring path;
};

WideRoute Route(const wchar_t* name, bool memoryAllowed) noexcept {
  try {
    const auto text = NameOf(name);
    if (!text) return {};
    const auto ansi = AnsiOf(*text);
    if (!ansi) return {};
    // An inexact name may still be an in-memory entry, never an aliased path.
    WideRoute wide{Route(ansi->text, memoryAllowed, ansi->exact), {}};
    if (wide.route.kind == FileNameRoute::Kind::Aliased) wide.path = framework::WideFromAnsi(wide.route.path);
    return wide;
  } catch (...) {
    return {};
  }
}

HANDLE MemoryHandle(std::size_t entry) noexcept {
  return reinterpret_cast<HANDLE>(commands::MemoryFileHandle(entry));
}

// The entry behind a handle the file routines gave out; nullopt for any other.
std::optional<std::size_t> MemoryEntryOf(HANDLE handle) noexcept {
  const auto index = commands::MemoryFileIndex(reinterpret_cast<std::intptr_t>(handle));
  if (!index || !OpenedFiles().IsOpen(*index)) return std::nullopt;
  return index;
}

std::atomic<bool> customCursor{false};
PlayerMenuHost* menuHost = nullptr;  // not owned; UI thread only

// The one window given the menu owner procedure, and the procedure it had.
struct MenuOwnerSlot {
  HWND window = nullptr;
  WNDPROC previous = nullptr;
  bool unicode = false;
};
MenuOwnerSlot menuOwner;

LRESULT CALLBACK MenuOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == messages::engineQueryMessage() && wParam == 5 && lParam == -5) return kMenuOwnerIdentification;
  if (message == WM_COMMAND && menuHost) {
    const auto id = static_cast<std::int32_t>(LOWORD(wParam));
    if (const auto code = menus::EngineCodeForPlayerMenuId(id)) {
      ::PostMessageA(menuHost->MainWindow(), WM_COMMAND, static_cast<WPARAM>(*code), 0);
    } else if (id >= static_cast<std::int32_t>(menus::kCustomLineIdBase) && id <= 41999) {
      try {
        menuHost->ChooseCustomLine(static_cast<std::uint32_t>(id));
      } catch (...) {
      }
    }
  }
  const WNDPROC previous = window == menuOwner.window ? menuOwner.previous : nullptr;
  if (!previous) return menuOwner.unicode ? ::DefWindowProcW(window, message, wParam, lParam)
                                          : ::DefWindowProcA(window, message, wParam, lParam);
  return menuOwner.unicode ? ::CallWindowProcW(previous, window, message, wParam, lParam)
                           : ::CallWindowProcA(previous, window, message, wParam, lParam);
}

std::vector<PlayerMenuItem> ReadMenu(HMENU menu) {
  std::vector<PlayerMenuItem> items;
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) info = MENUITEMINFOA{};
    items.push_back(PlayerMenuItem{static_cast<std::int32_t>(info.wID), (info.fType & MFT_SEPARATOR) != 0,
                                   info.hSubMenu != nullptr});
  }
  return items;
}

void Apply(HMENU menu, const PlayerMenuOperation& operation) {
  using Kind = PlayerMenuOperation::Kind;
  switch (operation.kind) {
    case Kind::Delete: ::DeleteMenu(menu, static_cast<UINT>(operation.position), MF_BYPOSITION); break;
    case Kind::InsertSeparator:
      ::InsertMenuA(menu, static_cast<UINT>(operation.position), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      break;
    case Kind::AppendSeparator: ::AppendMenuA(menu, MF_SEPARATOR, operation.id, nullptr); break;
    case Kind::AppendItem:
      ::AppendMenuA(menu, MF_STRING | (operation.checked ? MF_CHECKED : MF_UNCHECKED), operation.id,
                    operation.caption.c_str());
      break;
  }
}

}  // namespace

const char* PatchedLibraryName(PatchedLibrary library) noexcept {
  switch (library) {
    case PatchedLibrary::Player: return "Flash.ocx";
    case PatchedLibrary::Urlmon: return "urlmon.dll";
    case PatchedLibrary::Shlwapi: return "SHLWAPI.dll";
  }
  return "";
}

int ReplacementLimit(PatchedLibrary library) noexcept {
  switch (library) {
    case PatchedLibrary::Player: return 12;
    case PatchedLibrary::Urlmon: return 7;
    case PatchedLibrary::Shlwapi: return NtFamily() ? 11 : 10;
  }
  return 0;
}

int PatchModuleCalls(HMODULE module, PatchedLibrary library) noexcept {
  const SavedAddresses& saved = Saved();
  if (!module || !saved.complete) return 0;
  const int limit = ReplacementLimit(library);
  const bool nt = NtFamily();
  int replaced = 0;
  ForEachImportSlot(module, [&](std::string_view from, std::string_view name, ULONG_PTR* slot) {
    for (const Replacement& row : Replacements()) {
      if (row.library != library || (row.ntOnly && !nt)) continue;
      const auto replacement = reinterpret_cast<ULONG_PTR>(row.replacement);
      if (*slot == replacement) return true;  // replaced before
      const SavedRoutine& routine = kSavedRoutines[row.original];
      const bool same = *slot == reinterpret_cast<ULONG_PTR>(saved.address[row.original]) ||
                        (name == routine.name && SameLibraryName(from, routine.library));
      if (!same) continue;
      if (WriteImportSlot(slot, replacement)) ++replaced;
      return replaced < limit;
    }
    return true;
  });
  return replaced;
}

std::array<int, kPatchedLibraryCount> InstallPlayerCallReplacements(HMODULE playerModule) noexcept {
  std::array<int, kPatchedLibraryCount> replaced{};
  if (!Saved().complete) return replaced;
  for (std::size_t i = 0; i < kPatchedLibraryCount; ++i) {
    const auto library = static_cast<PatchedLibrary>(i);
    const HMODULE module = library == PatchedLibrary::Player && playerModule
                               ? playerModule
                               : ::GetModuleHandleA(PatchedLibraryName(library));
    replaced[i] = PatchModuleCalls(module, library);
  }
  return replaced;
}

int RestoreModuleCalls(HMODULE module) noexcept {
  int restored = 0;
  if (!module) return restored;
  ForEachImportSlot(module, [&](std::string_view, std::string_view, ULONG_PTR* slot) {
    for (const Replacement& row : Replacements()) {
      if (*slot != reinterpret_cast<ULONG_PTR>(row.replacement)) continue;
      if (WriteImportSlot(slot, reinterpret_cast<ULONG_PTR>(Saved().address[row.original]))) ++restored;
      break;
    }
  });
  return restored;
}

void SetCustomCursorInUse(bool inUse) noexcept { customCursor.store(inUse); }
bool CustomCursorInUse() noexcept { return customCursor.load(); }

void SetPlayerMenuHost(PlayerMenuHost* host) noexcept { menuHost = host; }

void EditPlayerMenu(HMENU menu, PlayerMenuHost& host) {
  const std::vector<PlayerMenuItem> items = ReadMenu(menu);
  for (const PlayerMenuOperation& operation : PlanPlayerMenuEdit(items, host.MenuSettings(), host.MenuState()))
    Apply(menu, operation);
}

bool AdoptMenuOwner(HWND owner) noexcept {
  if (!owner || !::IsWindow(owner)) return false;
  // The engine's own main window keeps its procedures.
  if (menuHost && owner == menuHost->MainWindow()) return false;
  const bool unicode = ::IsWindowUnicode(owner) != FALSE;
  const auto current = unicode ? ::GetWindowLongPtrW(owner, GWLP_WNDPROC) : ::GetWindowLongPtrA(owner, GWLP_WNDPROC);
  if (current == reinterpret_cast<LONG_PTR>(&MenuOwnerProcedure)) return false;
  DWORD_PTR answer = 0;
  if (::SendMessageTimeoutA(owner, messages::engineQueryMessage(), 5, static_cast<LPARAM>(-5), SMTO_ABORTIFHUNG, 1000,
                            &answer) &&
      static_cast<LRESULT>(answer) == kMenuOwnerIdentification)
    return false;
  // One slot: a second owner is adopted only once the first is gone.
  if (menuOwner.window && menuOwner.window != owner && ::IsWindow(menuOwner.window)) return false;
  const LONG_PTR procedure = reinterpret_cast<LONG_PTR>(&MenuOwnerProcedure);
  const LONG_PTR previous = unicode ? ::SetWindowLongPtrW(owner, GWLP_WNDPROC, procedure)
                                    : ::SetWindowLongPtrA(owner, GWLP_WNDPROC, procedure);
  if (!previous) return false;
  menuOwner = MenuOwnerSlot{owner, reinterpret_cast<WNDPROC>(previous), unicode};
  return true;
}

namespace call_replacement {

using Kind = FileNameRoute::Kind;

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile) {
  const auto real = VORLANE_REAL(kCreateFileA, CreateFileA);
  const FileNameRoute route = Route(name, (access & GENERIC_READ) != 0);
  if (route.kind == Kind::Memory) return MemoryHandle(route.entry);
  const char* path = route.kind == Kind::Aliased ? route.path.c_str() : name;
  return real(path, access, share, security, disposition, flags, templateFile);
}

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile) {
  const auto real = VORLANE_REAL(kCreateFileW, CreateFileW);
  const WideRoute route = Route(name, (access & GENERIC_READ) != 0);
  if (route.route.kind == Kind::Memory) return MemoryHandle(route.route.entry);
  const wchar_t* path = route.route.kind == Kind::Aliased ? route.path.c_str() : name;
  return real(path, access, share, security, disposition, flags, templateFile);
}

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
  const auto real = VORLANE_REAL(kGetFileAttributesA, GetFileAttributesA);
  const FileNameRoute route = Route(name, true);
  if (route.kind == Kind::Memory) return FILE_ATTRIBUTE_READONLY;
  return real(route.kind == Kind::Aliased ? route.path.c_str() : name);
}

DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  const auto real = VORLANE_REAL(kGetFileAttributesW, GetFileAttributesW);
  const WideRoute route = Route(name, true);
  if (route.route.kind == Kind::Memory) return FILE_ATTRIBUTE_READONLY;
  return real(route.route.kind == Kind::Aliased ? route.path.c_str() : name);
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  if (const auto entry = MemoryEntryOf(file); entry && read && Writable(read, sizeof *read) && Writable(buffer, toRead)) {
    if (toRead == 0) {
      *read = 0;
      return TRUE;
    }
    *read = static_cast<DWORD>(OpenedFiles().Read(*entry, std::span(static_cast<std::uint8_t*>(buffer), toRead)));
    return TRUE;
  }
  return VORLANE_REAL(kReadFile, ReadFile)(file, buffer, toRead, read, overlapped);
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  if (const auto entry = MemoryEntryOf(file); entry && (!distanceHigh || Writable(distanceHigh, sizeof(LONG)))) {
    // With a high part the distance is 64 bits wide, as for a real file.
    const std::int64_t move =
        distanceHigh ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh))
                                                  << 32) |
                                                 static_cast<std::uint32_t>(distance))
                     : distance;
    const std::int64_t before = OpenedFiles().Position(*entry);
    const auto target = OpenedFiles().Seek(*entry, move, method);
    if (!target) {
      ::SetLastError(ERROR_NEGATIVE_SEEK);
      return INVALID_SET_FILE_POINTER;
    }
    if (!distanceHigh && *target >= INVALID_SET_FILE_POINTER) {
      // Not expressible in 32 bits: refused, as the system refuses it.
      (void)OpenedFiles().Seek(*entry, before, static_cast<std::uint32_t>(MoveMethod::Begin));
      ::SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(*target >> 32);
    ::SetLastError(NO_ERROR);
    return static_cast<DWORD>(*target);
  }
  return VORLANE_REAL(kSetFilePointer, SetFilePointer)(file, distance, distanceHigh, method);
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  if (const auto entry = MemoryEntryOf(file); entry && (!sizeHigh || Writable(sizeHigh, sizeof *sizeHigh))) {
    if (sizeHigh) *sizeHigh = 0;
    ::SetLastError(NO_ERROR);
    return static_cast<DWORD>(OpenedFiles().Length(*entry));
  }
  return VORLANE_REAL(kGetFileSize, GetFileSize)(file, sizeHigh);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  // The entry stays in the table.
  if (MemoryEntryOf(handle)) return TRUE;
  return VORLANE_REAL(kCloseHandle, CloseHandle)(handle);
}

HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD sizeHigh,
                                 DWORD sizeLow, LPCSTR name) {
  return VORLANE_REAL(kCreateFileMappingA, CreateFileMappingA)(file, security, protect, sizeHigh, sizeLow, name);
}

namespace {

template <typename FindData>
bool FillFindData(FindData* data, std::size_t entry) noexcept {
  if (!Writable(data, sizeof *data)) return false;
  data->dwFileAttributes = FILE_ATTRIBUTE_READONLY;
  data->nFileSizeHigh = 0;
  data->nFileSizeLow = static_cast<DWORD>(OpenedFiles().Length(entry));
  return true;
}

}  // namespace

HANDLE WINAPI FindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
  const auto real = VORLANE_REAL(kFindFirstFileA, FindFirstFileA);
  const FileNameRoute route = Route(name, true);
  if (route.kind == Kind::Memory && FillFindData(data, route.entry)) return MemoryHandle(route.entry);
  return real(route.kind == Kind::Aliased ? route.path.c_str() : name, data);
}

HANDLE WINAPI FindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW data) {
  const auto real = VORLANE_REAL(kFindFirstFileW, FindFirstFileW);
  const WideRoute route = Route(name, true);
  if (route.route.kind == Kind::Memory && FillFindData(data, route.route.entry)) return MemoryHandle(route.route.entry);
  return real(route.route.kind == Kind::Aliased ? route.path.c_str() : name, data);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module) return VORLANE_REAL(kGetModuleFileNameA, GetModuleFileNameA)(module, buffer, size);
  if (!Writable(buffer, size)) {
    ::SetLastError(ERROR_NOACCESS);
    return 0;
  }
  try {
    std::string folder(MAX_PATH, '\0');
    DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
      folder.resize(length);
      length = ::GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
    }
    folder.resize(length < folder.size() ? length : 0);
    const std::string name = MadeUpHostName(folder);
    const std::size_t copied = CopyCutToBuffer(name, std::span(buffer, size));
    ::SetLastError(copied < name.size() ? ERROR_INSUFFICIENT_BUFFER : NO_ERROR);
    return static_cast<DWORD>(copied);
  } catch (...) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT headerSize) {
  if (desktop::soundOff().load() && Readable(header, sizeof *header) && headerSize >= sizeof *header &&
      Writable(header->lpData, header->dwBufferLength))
    std::memset(header->lpData, 0, header->dwBufferLength);
  return VORLANE_REAL(kWaveOutWrite, waveOutWrite)(device, header, headerSize);
}

HRESULT WINAPI CreateURLMoniker(LPMONIKER context, LPCWSTR url, LPMONIKER* moniker) {
  if (Writable(moniker, sizeof *moniker)) *moniker = nullptr;
  return VORLANE_REAL(kCreateURLMoniker, CreateURLMoniker)(context, url, moniker);
}

HRESULT WINAPI HlinkSimpleNavigateToMoniker(LPMONIKER target, LPCWSTR location, LPCWSTR frame, IUnknown* hlink,
                                            IBindCtx* bindContext, IBindStatusCallback* callback, DWORD flags,
                                            DWORD reserved) {
  return VORLANE_REAL(kHlinkSimpleNavigateToMoniker, HlinkSimpleNavigateToMoniker)(
      target, location, frame, hlink, bindContext, callback, flags, reserved);
}

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
  if (owner) AdoptMenuOwner(owner);
  if (menuHost && menu && ::IsMenu(menu)) {
    try {
      EditPlayerMenu(menu, *menuHost);
    } catch (...) {
    }
  }
  return VORLANE_REAL(kTrackPopupMenu, TrackPopupMenu)(menu, flags, x, y, reserved, owner, rect);
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  if (CustomCursorInUse()) return nullptr;
  return VORLANE_REAL(kSetCursor, SetCursor)(cursor);
}

}  // namespace call_replacement

}  // namespace vorlane::player
