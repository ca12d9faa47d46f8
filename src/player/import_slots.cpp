/*
 * Walks the import tables of a module already mapped in memory and hands each slot to a visitor
 * with its library and import name; a separate routine overwrites one slot. ModuleImage validates
 * the headers once and then turns image offsets into pointers, refusing those outside SizeOfImage,
 * so a damaged table ends the walk instead of being followed. The visitor receives the live slot
 * and may pass it to WriteImportSlot during the walk.
 */
#include "player/import_slots.h"

#include <cstddef>
#include <cstring>

namespace vorlane::player {

namespace {

// Folds ASCII letters only, independent of the locale.
char Lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "GDI32.DLL" becomes "GDI32"; the case of what remains is kept, and a name shorter than the
// suffix comes back whole.
std::string_view WithoutDllSuffix(std::string_view name) noexcept {
  constexpr std::string_view kSuffix = ".dll";
  if (name.size() < kSuffix.size()) return name;
  const std::string_view tail = name.substr(name.size() - kSuffix.size());
  for (std::size_t i = 0; i < kSuffix.size(); ++i)
    if (Lower(tail[i]) != kSuffix[i]) return name;
  return name.substr(0, name.size() - kSuffix.size());
}

// A loaded module's image, read with every offset checked against its size.
class ModuleImage {
 public:
  explicit ModuleImage(HMODULE module) noexcept : base_(reinterpret_cast<const BYTE*>(module)) {
    if (!base_) return;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
    // The headers lie in the first page, which a loaded module always has.
    constexpr LONG kHeaderPage = 4096;
    // The whole NT header must fit in the first page. In a 32-bit build it takes 248 bytes, so
    // e_lfanew may be at most 4096 - 248 = 3848.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0 ||
        dos->e_lfanew > kHeaderPage - static_cast<LONG>(sizeof(IMAGE_NT_HEADERS)))
      return;
    nt_ = reinterpret_cast<const IMAGE_NT_HEADERS*>(base_ + dos->e_lfanew);
    // The magic must match this build's bitness, because IMAGE_NT_HEADERS has a different layout
    // in the other one.
    if (nt_->Signature != IMAGE_NT_SIGNATURE || nt_->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) {
      nt_ = nullptr;
      return;
    }
    size_ = nt_->OptionalHeader.SizeOfImage;
  }

  [[nodiscard]] bool Valid() const noexcept { return nt_ != nullptr; }
  // Subtracts instead of adding, so a huge rva cannot wrap around. With size_ 0x1000, four bytes
  // at 0xFFC fit and at 0xFFD do not. An invalid image has size_ 0 and refuses every non-empty
  // read.
  [[nodiscard]] bool Holds(DWORD rva, DWORD size) const noexcept { return rva <= size_ && size <= size_ - rva; }
  template <typename T>
  [[nodiscard]] T* At(DWORD rva) const noexcept {
    return Holds(rva, sizeof(T)) ? reinterpret_cast<T*>(const_cast<BYTE*>(base_) + rva) : nullptr;
  }
  // A zero-terminated text inside the image, or empty.
  [[nodiscard]] std::string_view Text(DWORD rva) const noexcept {
    if (!Holds(rva, 1)) return {};
    const char* start = reinterpret_cast<const char*>(base_ + rva);
    const std::size_t length = strnlen(start, size_ - rva);
    // Reaching the end of the image means no terminator was found, so the text is dropped rather
    // than cut.
    return length == size_ - rva ? std::string_view{} : std::string_view(start, length);
  }
  [[nodiscard]] const IMAGE_DATA_DIRECTORY* ImportDirectory() const noexcept {
    if (!nt_ || nt_->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT) return nullptr;
    return &nt_->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  }

 private:
  const BYTE* base_ = nullptr;
  const IMAGE_NT_HEADERS* nt_ = nullptr;
  DWORD size_ = 0;
};

}  // namespace

bool SameLibraryName(std::string_view a, std::string_view b) noexcept {
  a = WithoutDllSuffix(a);
  b = WithoutDllSuffix(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

void import_slots_detail::ForEachImportSlot(HMODULE module, SlotVisitor visit, void* context) noexcept {
  const ModuleImage image(module);
  const IMAGE_DATA_DIRECTORY* directory = image.ImportDirectory();
  if (!image.Valid() || !directory || directory->VirtualAddress == 0) return;
  for (DWORD at = directory->VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* descriptor = image.At<const IMAGE_IMPORT_DESCRIPTOR>(at);
    // A zero FirstThunk marks the end of the descriptor list.
    if (!descriptor || descriptor->FirstThunk == 0) return;
    const std::string_view library = image.Text(descriptor->Name);
    // The loader overwrites the FirstThunk array with addresses, so names come from this parallel
    // array, using the same index. When it is 0, slots are still visited, with an empty name.
    const DWORD names = descriptor->OriginalFirstThunk;
    for (DWORD i = 0;; ++i) {
      auto* slot = image.At<IMAGE_THUNK_DATA>(descriptor->FirstThunk + i * sizeof(IMAGE_THUNK_DATA));
      if (!slot || slot->u1.Function == 0) break;
      std::string_view name;
      if (names != 0) {
        const auto* entry = image.At<const IMAGE_THUNK_DATA>(names + i * sizeof(IMAGE_THUNK_DATA));
        // An import by ordinal has no name entry. For the others, the offset skips the hint stored
        // before the name.
        if (entry && entry->u1.AddressOfData != 0 && !IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal))
          name = image.Text(static_cast<DWORD>(entry->u1.AddressOfData) + offsetof(IMAGE_IMPORT_BY_NAME, Name));
      }
      // False from the visitor ends the walk over all libraries, not just the current one.
      if (!visit(context, library, name, reinterpret_cast<ULONG_PTR*>(&slot->u1.Function))) return;
    }
  }
}

// Import slots live in read-only data, sometimes in an executable section:
// the page keeps execute rights while it is writable.
bool WriteImportSlot(ULONG_PTR* slot, ULONG_PTR value) noexcept {
  MEMORY_BASIC_INFORMATION info{};
  // The present protection is needed first, to choose a writable one that does not take execute
  // rights from code on the same page.
  if (::VirtualQuery(slot, &info, sizeof info) != sizeof info) return false;
  constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  const DWORD writable = (info.Protect & kExecutable) ? PAGE_EXECUTE_READWRITE : PAGE_READWRITE;
  DWORD old = 0;
  if (!::VirtualProtect(slot, sizeof *slot, writable, &old)) return false;
  ::InterlockedExchange(reinterpret_cast<volatile LONG*>(slot), static_cast<LONG>(value));
  // The slot is already written here, so the result of restoring the protection does not affect
  // the return value.
  DWORD ignored = 0;
  ::VirtualProtect(slot, sizeof *slot, old, &ignored);
  return true;
}

}  // namespace vorlane::player
