#pragma once
// Walking a loaded module's import directory and rewriting its import slots:
// how the engine replaces system routines the player and its helper
// libraries call. Every offset is checked against the module's image size.

#include <windows.h>

#include <string_view>
#include <type_traits>

namespace vorlane::player {

// Library names compared without regard to case and with or without ".dll"
// (mingw writes "KERNEL32.dll", Wine "kernel32.dll", tables "KERNEL32").
[[nodiscard]] bool SameLibraryName(std::string_view a, std::string_view b) noexcept;

namespace import_slots_detail {
// Calls visit(library, importName, slot) for each slot; importName is empty
// for imports by ordinal. Returns as soon as visit answers false.
using SlotVisitor = bool (*)(void* context, std::string_view library, std::string_view name, ULONG_PTR* slot);
void ForEachImportSlot(HMODULE module, SlotVisitor visit, void* context) noexcept;
}  // namespace import_slots_detail

// Calls visit(library, importName, slot) for every import slot of the
// module until it answers false; importName is empty for imports by ordinal.
template <typename Visit>
void ForEachImportSlot(HMODULE module, Visit&& visit) noexcept {
  import_slots_detail::ForEachImportSlot(
      module,
      [](void* context, std::string_view library, std::string_view name, ULONG_PTR* slot) {
        auto& v = *static_cast<std::remove_reference_t<Visit>*>(context);
        if constexpr (std::is_same_v<decltype(v(library, name, slot)), bool>) {
          return v(library, name, slot);
        } else {
          v(library, name, slot);
          return true;
        }
      },
      &visit);
}

// Writes value into an import slot, making its page writable for the write
// and restoring the protection after; false when the page cannot be changed.
[[nodiscard]] bool WriteImportSlot(ULONG_PTR* slot, ULONG_PTR value) noexcept;

}  // namespace vorlane::player
