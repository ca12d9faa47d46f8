#pragma once
// The stand-in's trace: when the environment variable FLASH_STANDIN_TRACE
// names a file, every traced call appends one UTF-8 line to it, so tests can
// see from outside what reached the player. Nothing is written otherwise.

#include <cstdint>
#include <span>
#include <string>

namespace standin {

// Appends "event<TAB>field<TAB>field..." as one line.
void Trace(const std::wstring& event, const std::wstring& first = {}, const std::wstring& second = {});

// When FLASH_STANDIN_WAVE names a file, the sound output is appended to it
// as the device was given it (44.1 kHz, 16-bit stereo PCM), so tests can
// listen to what played. Nothing is written otherwise.
void RecordWave(std::span<const std::uint8_t> pcm);

}  // namespace standin
