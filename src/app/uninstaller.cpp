#include "app/uninstaller.h"

#include <shlwapi.h>

#include <algorithm>
#include <stdexcept>

#include "core/items/item_rules.h"
#include "core/items/uninstall_list.h"
#include "framework/application.h"
#include "framework/text.h"
#include "win_shared/handles.h"

namespace vorlane::app {

namespace {

using items::UninstallAction;
using items::UninstallKind;

constexpr char kTextsKey[] = "Software\\Talvenor";
constexpr DWORD kMaxTextBytes = 64 * 1024;
// A list far larger than any installer writes is refused rather than read.
constexpr DWORD kMaxListBytes = 16 * 1024 * 1024;

std::string FileNamePart(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPart(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The dialog texts: the stored value, or the default when there is none.
std::vector<std::string> LoadTexts(const std::string& executablePath) {
  std::string keyPath = kTextsKey;
  const std::string subKey = items::UninstallTextsSubKey(FileNamePart(executablePath));
  if (!subKey.empty()) keyPath += "\\" + subKey;
  HKEY raw = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    raw = nullptr;
  framework::RegKey key(raw);
  std::vector<std::string> texts;
  for (const items::UninstallText& text : items::UninstallTexts()) {
    std::string value(text.defaultText);
    const std::string name(text.valueName);
    DWORD type = 0;
    DWORD size = 0;
    if (key && ::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size <= kMaxTextBytes) {
      std::string stored(size, '\0');
      if (::RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(stored.data()),
                             &size) == ERROR_SUCCESS) {
        stored.resize(std::min<std::size_t>(size, stored.size()));
        const std::size_t zero = stored.find('\0');
        if (zero != std::string::npos) stored.resize(zero);
        value = stored;
      }
    }
    texts.push_back(value);
  }
  return texts;
}

// A message box whose buttons get our captions: a thread-local CBT hook
// renames them when the box is activated, before it is drawn.
class ButtonCaptionHook {
 public:
  ButtonCaptionHook(UINT type, const std::vector<std::string>& captions) : type_(type), captions_(captions) {
    current_ = this;
    hook_ = ::SetWindowsHookExA(WH_CBT, &ButtonCaptionHook::Procedure, nullptr, ::GetCurrentThreadId());
  }
  ~ButtonCaptionHook() {
    if (hook_) ::UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  ButtonCaptionHook(const ButtonCaptionHook&) = delete;
  ButtonCaptionHook& operator=(const ButtonCaptionHook&) = delete;

 private:
  static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam) {
    ButtonCaptionHook* self = current_;
    if (self && code == HCBT_ACTIVATE && !self->done_) {
      self->done_ = true;
      self->Rename(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
  }

  void Rename(HWND box) const {
    const int yesNo[] = {IDYES, IDNO};
    const int ok[] = {IDOK};
    const bool isYesNo = (type_ & MB_TYPEMASK) == MB_YESNO;
    const int* ids = isYesNo ? yesNo : ok;
    const std::size_t count = isYesNo ? 2 : 1;
    for (std::size_t i = 0; i < count && i < captions_.size(); ++i)
      ::SetDlgItemTextA(box, ids[i], captions_[i].c_str());
  }

  static inline thread_local ButtonCaptionHook* current_ = nullptr;
  UINT type_;
  const std::vector<std::string>& captions_;
  HHOOK hook_ = nullptr;
  bool done_ = false;
};

int ShowDialog(const UninstallerSeams& seams, const std::string& text, const std::string& caption, UINT type,
               const std::vector<std::string>& buttons) {
  if (seams.showDialog) return seams.showDialog(text, caption, type, buttons);
  ButtonCaptionHook hook(type, buttons);
  return ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), type | MB_TASKMODAL);
}

std::string ReadListFile(const std::string& path) {
  framework::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw std::runtime_error("Cannot open file \"" + path + "\"");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxListBytes)
    throw std::runtime_error("Cannot read file \"" + path + "\"");
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!text.empty() && !::ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
    throw std::runtime_error("Cannot read file \"" + path + "\"");
  text.resize(read);
  return text;
}

HKEY RootKey(items::RegistryRoot root) {
  switch (root) {
    case items::RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case items::RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case items::RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case items::RegistryRoot::Users:
      return HKEY_USERS;
    case items::RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case items::RegistryRoot::DynData:
      return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000006));
    case items::RegistryRoot::None:
      break;
  }
  return nullptr;
}

void CarryOut(const UninstallAction& action) {
  switch (action.kind) {
    case UninstallKind::Folder:
      ::RemoveDirectoryA(action.path.c_str());
      break;
    case UninstallKind::File:
      ::DeleteFileA(action.path.c_str());
      break;
    case UninstallKind::IniEntry:
      ::WritePrivateProfileStringA(action.section.c_str(), action.key.c_str(), "", action.path.c_str());
      break;
    case UninstallKind::RegistryValue: {
      HKEY raw = nullptr;
      if (::RegOpenKeyExA(RootKey(action.root), action.keyPath.c_str(), 0, KEY_SET_VALUE, &raw) == ERROR_SUCCESS) {
        framework::RegKey key(raw);
        ::RegDeleteValueA(key.Get(), action.valueName.c_str());
      }
      break;
    }
    case UninstallKind::RegistryKey:
      ::SHDeleteKeyA(RootKey(action.root), action.keyPath.c_str());
      break;
  }
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  framework::FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw std::runtime_error("Cannot create file \"" + path + "\"");
  DWORD written = 0;
  if (!::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size())
    throw std::runtime_error("Cannot write file \"" + path + "\"");
}

// A name like a temporary file's, "VSS" + hex + ".bat", in the folder.
std::string WriteCleanupBatch(const std::string& executablePath) {
  const std::string folder = FolderPart(executablePath);
  char name[MAX_PATH + 1] = {};
  if (::GetTempFileNameA(folder.c_str(), "VSS", 0, name) == 0)
    throw std::runtime_error("Cannot create file \"" + items::WithTrailingBackslash(folder) + "VSS*.bat\"");
  ::DeleteFileA(name);
  std::string batch = name;
  const std::size_t dot = batch.find_last_of('.');
  if (dot != std::string::npos && dot > batch.find_last_of("\\/") + 1) batch.resize(dot);
  batch += ".bat";
  WriteWholeFile(batch, items::CleanupBatchText(executablePath, batch));
  return batch;
}

// The batch runs by its bare name in its own folder, so no part of the
// folder's path passes through the command interpreter's parsing.
void StartBatchHidden(const std::string& batchPath) {
  char system[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return;
  const std::string interpreter = items::WithTrailingBackslash(std::string(system, length)) + "cmd.exe";
  std::string commandLine = "\"" + interpreter + "\" /c " + FileNamePart(batchPath);
  const std::string folder = FolderPart(batchPath);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (::CreateProcessA(interpreter.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
}

bool IsNtFamily() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const bool known = ::GetVersionExA(&version) != 0;
#pragma GCC diagnostic pop
  return known && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

void Uninstall(const std::vector<std::string>& arguments, const UninstallerSeams& seams) {
  const std::string executable = seams.executablePath ? seams.executablePath() : framework::ExecutablePath();
  const std::vector<std::string> texts = LoadTexts(executable);

  const int answer = ShowDialog(seams, texts[items::kConfirmationInfo], texts[items::kConfirmationTitle],
                                MB_YESNO | MB_ICONINFORMATION,
                                {texts[items::kConfirmationYes], texts[items::kConfirmationNo]});
  if (answer != IDYES) return;

  const std::string second = arguments.size() > 1 ? arguments[1] : std::string();
  if (Upper(second) == "/DELETEEXE") {
    for (std::size_t index : {std::size_t{3}, std::size_t{4}}) {
      const std::uintptr_t value = index < arguments.size() ? items::ParseHandleArgument(arguments[index]) : 0;
      if (value != 0) ::CloseHandle(reinterpret_cast<HANDLE>(value));
    }
    return;
  }

  const std::string list = ReadListFile(second);
  for (const UninstallAction& action : items::ParseUninstallList(list)) CarryOut(action);

  const std::string batch = WriteCleanupBatch(executable);

  if (seams.isNtFamily ? seams.isNtFamily() : IsNtFamily()) {
    const std::string folder = FolderPart(executable);
    if (seams.scheduleFolderRemoval) {
      seams.scheduleFolderRemoval(folder);
    } else {
      ::MoveFileExA(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
  }

  ShowDialog(seams, texts[items::kSuccessInfo], texts[items::kSuccessTitle], MB_OK | MB_ICONINFORMATION,
             {texts[items::kSuccessOk]});

  if (seams.startBatch) {
    seams.startBatch(batch);
  } else {
    StartBatchHidden(batch);
  }
}

}  // namespace

int RunUninstaller(const std::vector<std::string>& arguments, const UninstallerSeams& seams) {
  try {
    Uninstall(arguments, seams);
  } catch (const std::exception& error) {
    if (seams.reportError) {
      seams.reportError(error.what());
    } else {
      framework::Application::Instance().ShowException(error.what());
    }
  }
  return 0;
}

int RunUninstaller() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.emplace_back(__argv[i] ? __argv[i] : "");
  return RunUninstaller(arguments);
}

}  // namespace vorlane::app
