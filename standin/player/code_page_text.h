#pragma once
// Conversions between wide texts and the byte texts of one code page (the
// movie's, the system's ANSI page or UTF-8), shared by the stand-in control
// and its render tool.

#include <windows.h>

#include <string>

namespace standin {

inline std::wstring Widen(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

inline std::string Narrow(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  int size = ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                   nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                          nullptr);
  return result;
}

}  // namespace standin
