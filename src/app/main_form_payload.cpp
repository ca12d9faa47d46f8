// The main window's steps that belong to the embedded items and the working folder.

#include "app/main_form.h"
#include "framework/application.h"
#include "framework/text.h"
#include "payload/item_removal.h"
#include "player/call_patch.h"
#include "screens/wait_form.h"

namespace vorlane::app {

namespace {
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

payload::RemovalHooks RemovalWithMessages() {
  payload::RemovalHooks hooks;
  hooks.processMessages = [] { framework::Application::Instance().ProcessMessages(); };
  return hooks;
}
}  // namespace

bool TfrmMain::RunSettingsPass() { return itemPasses.SettingsPass(); }

void TfrmMain::ClearAudioAndCursorPaths() { itemPasses.ClearAudioAndCursorPaths(); }

void TfrmMain::CreateItemLists() { itemPasses.Lists().Clear(); }

// Once: the built-in player may have needed the folder before its usual step.
void TfrmMain::SetUpWorkingFolder() {
  if (workingFolderReady_) return;
  workingFolder = payload::SetUpWorkingFolder(itemPasses, settings);
  workingFolderReady_ = true;
}

void TfrmMain::AddWorkingFolderBackslash() {}

void TfrmMain::ClearItemLists() { itemPasses.Lists().Clear(); }

void TfrmMain::RunFullPass() {
  payload::WaitWindowHooks hooks;
  hooks.makeWaitWindow = [](const std::string& caption, const std::string& message) -> std::unique_ptr<framework::Form> {
    return std::make_unique<screens::TfrmWait>(caption, message);
  };
  payload::RunFullPass(itemPasses, settings, workingFolder.folder.path, payload::KeyLockWanted(settings), hooks);
}

// Show step 3: the program's own cursor from "The Cursor File" becomes the
// main window's for the run, and the player may no longer change it. The
// file is not needed once loaded.
void TfrmMain::InstallCustomCursor() {
  const std::string& path = itemPasses.CursorFilePath();
  if (path.empty() || path == " " || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const HCURSOR cursor = ::LoadCursorFromFileA(path.c_str());
  if (!cursor) return;
  customCursor_ = cursor;
  ::SetClassLongPtrA(Handle(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  ::SetCursor(cursor);
  ::DeleteFileA(path.c_str());
  player::SetCustomCursorInUse(true);
}

void TfrmMain::RemoveExtractedItems() {
  payload::RemoveExtractedItems(itemPasses.Lists(), workingFolder.folder.path, RemovalWithMessages());
}

void TfrmMain::RemoveWorkingFolder() {
  if (workingFolder.folder.path.empty()) return;
  payload::RemoveWorkingFolder(workingFolder.folder.path, FolderOf(framework::ExecutablePath()));
}

}  // namespace vorlane::app
