/*
 * Appends diagnostic output to files named by environment variables. No state is kept between
 * calls: each one reads its variable again, then opens, writes and closes the file. A file that
 * cannot be opened just drops that output, so the player's work goes on.
 */
#include "trace.h"

#include <windows.h>

#include <vector>

#include "code_page_text.h"

namespace standin {

void Trace(const std::wstring& event, const std::wstring& first, const std::wstring& second) {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetEnvironmentVariableW(L"FLASH_STANDIN_TRACE", path, MAX_PATH);
  // The length is 0 when the variable is unset or empty, and at least MAX_PATH when the name does
  // not fit the buffer.
  if (length == 0 || length >= MAX_PATH) return;
  std::string line =
      Narrow(event, CP_UTF8) + "\t" + Narrow(first, CP_UTF8) + "\t" + Narrow(second, CP_UTF8) + "\r\n";
  // Append access without general write access puts each write at the current end of the file,
  // even while others have it open.
  HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ::CloseHandle(file);
}

void RecordWave(std::span<const std::uint8_t> pcm) {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetEnvironmentVariableW(L"FLASH_STANDIN_WAVE", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || pcm.empty()) return;
  HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, pcm.data(), static_cast<DWORD>(pcm.size()), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace standin
