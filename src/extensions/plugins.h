#pragma once
// Plug-in libraries: the table read from the settings record, loading by
// full path from the working folder, the engine callback handed to
// "VorlaneInit", the offering of prefixed movie commands, the before- and
// after-show calls, and unloading. Every call into a library runs inside a
// fault guard; what a fault costs is in the failure messages below.
//
// And the program runner: a library or a program from the working folder,
// run with a window handle before a screen or the main window is shown.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/extensions/plugin_list.h"

namespace vorlane::commands {
class MemoryFileTable;
}

namespace vorlane::extensions {

// What the engine callback answers, from the engine that loaded the plug-ins.
struct EngineCallbackSources {
  std::function<HWND()> applicationWindow;  // selector -1
  std::function<HWND()> mainWindow;         // selector 0
  std::function<bool()> fullScreen;         // selector 2
  std::function<void*()> playerInterface;   // selector 3, no reference added
  commands::MemoryFileTable* memoryFiles = nullptr;  // selector 101; not owned
};

// The routine handed to "VorlaneInit".
using EngineCallback = std::int32_t(__stdcall*)(std::int32_t selector, const char** name, const char* content);
[[nodiscard]] EngineCallback PluginEngineCallback() noexcept;

// The plug-in message boxes; a test may catch them.
using PluginMessage = std::function<void(const std::string& text)>;

class PluginHost {
 public:
  // messages: the simple boxes of loading, initialising and unloading
  // faults; report: the application's exception report (before/after show).
  PluginHost(EngineCallbackSources sources, PluginMessage messages, PluginMessage report);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // The settings record's plug-in list, parsed into the table.
  void ReadTable(std::span<const std::uint8_t> list);
  // Loads every row from workingFolder (with its trailing backslash) and
  // initialises it. The callback answers from this host from now on.
  void Load(const std::string& workingFolder);
  // The prefixed command after its prefix: rows whose name matches see it
  // in list order; a non-null result replaces it. True when one handled it.
  [[nodiscard]] bool OfferCommand(std::string& workingText);
  // "BeforeShow" or "AfterShow" of every loaded row.
  void CallEach(const char* exportName);
  // Count to 0 first, then "VorlaneUninit" (0) and free, row by row.
  void Unload();

  struct Row {
    PluginDefinition definition;
    HMODULE module = nullptr;
    const void* commandFunction = nullptr;  // "FSCommandFunction", or null
  };
  [[nodiscard]] std::span<const Row> Rows() const noexcept { return {rows_.data(), count_}; }
  [[nodiscard]] const EngineCallbackSources& Sources() const noexcept { return sources_; }

 private:
  EngineCallbackSources sources_;
  PluginMessage messages_;
  PluginMessage report_;
  std::vector<Row> rows_;
  std::size_t count_ = 0;
};

// The program runner (the caller empties the custom item list first): a
// ".dll" is loaded, its "BeforeShow" called with a 256-byte scratch buffer,
// the window and the parameters (double zero-terminated), and freed; an
// ".exe" is started with WinExec, shown normally; anything else is ignored.
void RunProgram(HWND window, std::string_view programText, const std::string& workingFolder);

}  // namespace vorlane::extensions
