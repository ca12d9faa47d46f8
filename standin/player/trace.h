#pragma once
// The stand-in's trace: when the environment variable FLASH_STANDIN_TRACE
// names a file, every traced call appends one UTF-8 line to it, so tests can
// see from outside what reached the player. Nothing is written otherwise.

#include <string>

namespace standin {

// Appends "event<TAB>field<TAB>field..." as one line.
void Trace(const std::wstring& event, const std::wstring& first = {}, const std::wstring& second = {});

}  // namespace standin
