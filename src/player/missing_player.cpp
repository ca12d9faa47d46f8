#include "player/missing_player.h"

#include <shellapi.h>

#include <cstdlib>

#include "core/player/missing_player_page.h"
#include "core/settings/offsets.h"
#include "framework/application.h"
#include "framework/message_box.h"
#include "win_shared/handles.h"

namespace vorlane::player {

namespace {

std::string EnvironmentValue(const char* name) {
  char buffer[2048];
  const DWORD length = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

// Waits up to `milliseconds` for the process, processing messages meanwhile;
// true when it has ended.
bool WaitWhileProcessing(HANDLE process, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= milliseconds) return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    const DWORD wait = ::MsgWaitForMultipleObjects(1, &process, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) return true;
    if (wait == WAIT_FAILED) return true;
    framework::Application::Instance().ProcessMessages();
  }
}

// The question box: Yes and Cancel. A plain message box has no such pair, so
// an OK/Cancel box gets its OK button renamed while it opens.
HHOOK questionHook = nullptr;

LRESULT CALLBACK RenameOkButton(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    ::SetDlgItemTextA(reinterpret_cast<HWND>(wParam), IDOK, "&Yes");
    ::UnhookWindowsHookEx(questionHook);
    questionHook = nullptr;
    return 0;
  }
  return ::CallNextHookEx(questionHook, code, wParam, lParam);
}

bool AskYesCancel(HWND owner, const std::string& text) {
  questionHook = ::SetWindowsHookExA(WH_CBT, &RenameOkButton, nullptr, ::GetCurrentThreadId());
  const int answer = framework::ShowMessageBox(owner, text, framework::Application::Instance().Title(),
                                               MB_OKCANCEL | MB_ICONQUESTION);
  if (questionHook) {
    ::UnhookWindowsHookEx(questionHook);
    questionHook = nullptr;
  }
  return answer == IDOK;
}

void ReportMissing(HWND owner, const std::string& text) {
  framework::ShowMessageBox(owner, text, framework::Application::Instance().Title(), MB_OK | MB_ICONERROR);
}

}  // namespace

InstallHelpSettings InstallHelpFromEnvironment() {
  InstallHelpSettings help;
  if (std::string browser = EnvironmentValue("VORLANE_BROWSER"); !browser.empty()) help.browser = browser;
  if (std::string cabinet = EnvironmentValue("VORLANE_PLAYER_CABINET"); !cabinet.empty())
    help.cabinetLocation = cabinet;
  return help;
}

std::string TemporaryFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  std::string folder(buffer, length);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

int RunAndWait(const std::string& file, const std::string& parameters, int show) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = "Open";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = "";
  info.nShow = show;
  if (!::ShellExecuteExA(&info) || !info.hProcess) return -1;
  framework::Handle process(info.hProcess);
  while (!WaitWhileProcessing(process.Get(), 100)) {
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.Get(), &code)) return -1;
  return static_cast<int>(code);
}

std::span<const std::uint8_t> SuccessMovieResource() noexcept {
  const HMODULE module = ::GetModuleHandleA(nullptr);
  const HRSRC resource = ::FindResourceA(module, "SUCCESSSWF", MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!resource) return {};
  const HGLOBAL loaded = ::LoadResource(module, resource);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const std::uint8_t*>(data), ::SizeofResource(module, resource)};
}

std::string BuildInstallationPage(const InstallHelpSettings& help, std::span<const std::uint8_t> successMovie) {
  const std::string folder = TemporaryFolder();
  const std::string movie = PlaceTempFile(folder, kSuccessMovieTemplate, successMovie);
  const std::string page = BuildInstallPage(movie.substr(movie.find_last_of('\\') + 1), help.cabinetLocation);
  const std::string pagePath = PlaceTempFile(
      folder, kInstallPageTemplate, std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()));
  return QuoteIfSpaced(pagePath);
}

std::string MissingPlayerText(std::uint8_t movieVersion) {
  return "This program needs the player control in version " + std::to_string(movieVersion) +
         " or later to show its movie, and no such player is installed.";
}

void OfferInstallation(const settings::SettingsRecord& record, const InstallOffer& offer) {
  const auto confirm = offer.confirm ? offer.confirm : AskYesCancel;
  if (record.Flag(settings::kOfferPackedInstaller)) {
    const std::string question = FormatWithNumber(record.Text(settings::kInstallerQuestion), offer.movieVersion);
    if (!confirm(offer.owner, question)) return;
    const std::string installer = offer.extractInstaller ? offer.extractInstaller() : std::string();
    if (installer.empty()) return;
    (void)RunAndWait(installer, "", SW_SHOW);
    ::Sleep(1111);
    if (offer.playerAvailable) (void)offer.playerAvailable();
    return;
  }
  if (record.Flag(settings::kOfferInstallPage)) {
    const std::string question = FormatWithNumber(record.Text(settings::kInstallPageQuestion), offer.movieVersion);
    if (!confirm(offer.owner, question)) return;
    const std::string page = BuildInstallationPage(offer.help, SuccessMovieResource());
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "Open";
    info.lpFile = offer.help.browser.c_str();
    info.lpParameters = page.c_str();
    info.nShow = SW_SHOW;
    if (!::ShellExecuteExA(&info) || !info.hProcess) return;
    framework::Handle browser(info.hProcess);
    // Every two seconds: has the browser closed, or has the player arrived?
    // A closed browser ends the wait as soon as it is seen.
    for (;;) {
      if (WaitWhileProcessing(browser.Get(), 2000)) break;
      if (offer.playerAvailable && offer.playerAvailable()) break;
    }
    return;
  }
  (offer.report ? offer.report : ReportMissing)(offer.owner, MissingPlayerText(offer.movieVersion));
}

}  // namespace vorlane::player
