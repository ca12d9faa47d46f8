#pragma once
// Shared helpers of the item tests under Wine: a private scratch folder per
// test, payload files built in memory and written there, file checks.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/items/item_rules.h"
#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"
#include "payload/working_folder.h"
#include "support/payload_builder.h"

namespace vorlane::items_test {

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline bool FileExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
inline bool FolderExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
inline bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline std::string ReadAll(const std::string& path) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file, &size);
  std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!text.empty()) ::ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  ::CloseHandle(file);
  text.resize(read);
  return text;
}

inline void WriteAll(const std::string& path, const std::string& text) {
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteAll(path, std::string(bytes.begin(), bytes.end()));
}

// Names in a folder (no "." or ".."), sorted.
inline std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry{};
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch folder of its own below the system temporary folder, deleted
// with everything in it afterwards.
class Scratch {
 public:
  Scratch() {
    char temp[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, temp);
    path_ = items::WithTrailingBackslash(temp) + "items_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
            std::to_string(counter_++);
    (void)payload::DeleteFolderTree(path_);
    ::CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~Scratch() {
    ::SetCurrentDirectoryA(items::WithTrailingBackslash(std::string(path_, 0, 3)).c_str());
    (void)payload::DeleteFolderTree(path_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
  static inline int counter_ = 0;
};

inline settings::SettingsRecord SampleRecord() {
  settings::SettingsRecord record;
  record.SetText(settings::kCaption, "Sample Show");
  record.SetInt32(settings::kWindowWidth, 640);
  return record;
}

inline testing::ItemSpec SettingsItem(const settings::SettingsRecord& record) {
  const auto bytes = record.Bytes();
  return {"show.ini", std::vector<std::uint8_t>(bytes.begin(), bytes.end()), items::kTagSettings};
}

// Writes a payload file with one "DurOdavi" session of these items.
inline std::string WritePayload(const Scratch& scratch, const std::vector<testing::ItemSpec>& items,
                                const std::string& name = "show.exe") {
  testing::PayloadBuilder builder;
  builder.Session(items::kPayloadSession, items);
  const std::string path = scratch / name;
  WriteAll(path, builder.Bytes());
  return path;
}

}  // namespace vorlane::items_test
