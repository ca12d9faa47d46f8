#include "trace.h"

#include <windows.h>

#include <vector>

namespace standin {

namespace {
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                          nullptr);
  return result;
}
}  // namespace

void Trace(const std::wstring& event, const std::wstring& first, const std::wstring& second) {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetEnvironmentVariableW(L"FLASH_STANDIN_TRACE", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::string line = Utf8(event) + "\t" + Utf8(first) + "\t" + Utf8(second) + "\r\n";
  HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace standin
