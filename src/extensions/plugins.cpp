#include "extensions/plugins.h"

#include <atomic>
#include <new>

#include "core/commands/memory_files.h"
#include "extensions/fault_guard.h"

namespace vorlane::extensions {
namespace {

constexpr std::size_t kRunnerScratchSize = 256;

// An export by name (null when absent); CallLibrary calls it.
const void* Export(HMODULE module, const char* name) {
  return reinterpret_cast<const void*>(::GetProcAddress(module, name));
}

// The callback has no context argument: it answers from the host that
// loaded the plug-ins, while it is loaded.
std::atomic<PluginHost*> activeHost{nullptr};

// A load must not stop at a system error box (a file that is not a
// library, a library of another architecture).
class QuietLoad {
 public:
  QuietLoad() : previous_(::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {
    ::SetErrorMode(previous_ | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  }
  ~QuietLoad() { ::SetErrorMode(previous_); }
  QuietLoad(const QuietLoad&) = delete;
  QuietLoad& operator=(const QuietLoad&) = delete;

 private:
  UINT previous_;
};

// Loads inside a guard; null when the load failed or faulted.
HMODULE LoadGuarded(const std::string& path, bool& faulted) {
  QuietLoad quiet;
  HMODULE module = nullptr;
  auto load = [&] { module = ::LoadLibraryA(path.c_str()); };
  faulted = Guarded(load).raised;
  return faulted ? nullptr : module;
}

bool FreeGuarded(HMODULE module) {
  auto free = [&] { ::FreeLibrary(module); };
  return !Guarded(free).raised;
}

std::int32_t AddMemoryFile(const PluginHost& host, const char** nameSlot, const char* content) {
  if (!host.Sources().memoryFiles || !nameSlot) return 0;
  const char* namePointer = nullptr;
  auto readSlot = [&] { namePointer = *static_cast<const char* const volatile*>(nameSlot); };
  if (Guarded(readSlot).raised) return 0;
  std::string name;
  std::string text;
  if (!CopyLibraryText(namePointer, name) || !CopyLibraryText(content, text)) return 0;
  host.Sources().memoryFiles->Add(name, text);
  return 0;
}

std::int32_t HandleValue(const std::function<HWND()>& source) {
  return source ? static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(source())) : 0;
}

std::int32_t __stdcall EngineCallbackEntry(std::int32_t selector, const char** name, const char* content) {
  try {
    const PluginHost* host = activeHost.load();
    if (!host) return 0;
    const EngineCallbackSources& sources = host->Sources();
    switch (selector) {
      case -1: return HandleValue(sources.applicationWindow);
      case 0: return HandleValue(sources.mainWindow);
      case 2: return sources.fullScreen && sources.fullScreen() ? 1 : 0;
      case 3:
        return sources.playerInterface
                   ? static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(sources.playerInterface()))
                   : 0;
      case 101: return AddMemoryFile(*host, name, content);
      default: return 0;
    }
  } catch (...) {
    // Nothing may unwind into a library written in another language.
    return 0;
  }
}

}  // namespace

EngineCallback PluginEngineCallback() noexcept { return &EngineCallbackEntry; }

PluginHost::PluginHost(EngineCallbackSources sources, PluginMessage messages, PluginMessage report)
    : sources_(std::move(sources)), messages_(std::move(messages)), report_(std::move(report)) {}

PluginHost::~PluginHost() {
  PluginHost* self = this;
  activeHost.compare_exchange_strong(self, nullptr);
}

void PluginHost::ReadTable(std::span<const std::uint8_t> list) {
  rows_.clear();
  for (PluginDefinition& definition : ParsePluginList(list)) rows_.push_back(Row{std::move(definition)});
  count_ = rows_.size();
}

void PluginHost::Load(const std::string& workingFolder) {
  activeHost.store(this);
  for (std::size_t i = 0; i < count_; ++i) {
    Row& row = rows_[i];
    bool faulted = false;
    const HMODULE module = LoadGuarded(workingFolder + row.definition.file, faulted);
    if (faulted && messages_) messages_("Error loading plug-in " + row.definition.file);
    if (!module) {
      row.definition.name.clear();
      continue;
    }
    row.module = module;
    row.commandFunction = Export(module, "FSCommandFunction");
    const void* init = Export(module, "VorlaneInit");
    if (!init) continue;
    const char* parameters = row.definition.parameters.c_str();
    auto call = [&] { CallLibrary(init, {reinterpret_cast<std::uintptr_t>(&EngineCallbackEntry), Word(parameters)}); };
    if (Guarded(call).raised && messages_) messages_("Error initializing plug-in " + row.definition.file);
  }
}

bool PluginHost::OfferCommand(std::string& workingText) {
  // One flag for the whole offering; a word, in case a library writes more than its byte.
  alignas(4) unsigned char handled[4] = {};
  for (std::size_t i = 0; i < count_; ++i) {
    const Row& row = rows_[i];
    if (!row.commandFunction || row.definition.name.empty()) continue;
    if (!PluginNameMatches(workingText, row.definition.name)) continue;
    const char* text = workingText.c_str();
    const char* result = nullptr;
    auto call = [&] {
      result = reinterpret_cast<const char*>(CallLibrary(row.commandFunction, {Word(text), Word(handled)}));
    };
    if (Guarded(call).raised) continue;
    std::string replacement;
    if (result && CopyLibraryText(result, replacement)) workingText = std::move(replacement);
  }
  return handled[0] != 0;
}

void PluginHost::CallEach(const char* exportName) {
  for (std::size_t i = 0; i < count_; ++i) {
    const Row& row = rows_[i];
    if (!row.module) continue;
    const void* function = Export(row.module, exportName);
    if (!function) continue;
    auto call = [&] { CallLibrary(function, {}); };
    const Fault fault = Guarded(call);
    if (fault.raised && report_) report_(FaultMessage(fault));
  }
}

void PluginHost::Unload() {
  const std::size_t loaded = count_;
  count_ = 0;
  for (std::size_t i = 0; i < loaded; ++i) {
    Row& row = rows_[i];
    if (!row.module) continue;
    if (const void* uninit = Export(row.module, "VorlaneUninit")) {
      auto call = [&] { CallLibrary(uninit, {0}); };
      if (Guarded(call).raised && messages_) messages_("Error uninitializing plug-in " + row.definition.file);
    }
    if (!FreeGuarded(row.module) && messages_) messages_("Error unloading plug-in " + row.definition.file);
    row.module = nullptr;
    row.commandFunction = nullptr;
  }
  PluginHost* self = this;
  activeHost.compare_exchange_strong(self, nullptr);
}

void RunProgram(HWND window, std::string_view programText, const std::string& workingFolder) {
  const ProgramRequest request = ParseProgramText(programText);
  const std::string path = workingFolder + request.file;
  switch (request.kind) {
    case ProgramKind::Library: {
      bool faulted = false;
      const HMODULE module = LoadGuarded(path, faulted);
      if (!module) return;
      if (const void* function = Export(module, "BeforeShow")) {
        // The library may write its answer here; the engine does not read it.
        char scratch[kRunnerScratchSize] = {};
        const std::string parameters = DoubleZeroTerminated(request.parameters);
        const char* text = parameters.c_str();
        auto call = [&] { CallLibrary(function, {Word(scratch), Word(window), Word(text)}); };
        (void)Guarded(call);
      }
      (void)FreeGuarded(module);
      return;
    }
    case ProgramKind::Executable: {
      // Quoted, so a blank in the working folder's path cannot make the
      // system start a different program named by the path's first part.
      const std::string commandLine = "\"" + path + "\" " + request.parameters;
      ::WinExec(commandLine.c_str(), SW_SHOWNORMAL);
      return;
    }
    case ProgramKind::Other: return;
  }
}

}  // namespace vorlane::extensions
