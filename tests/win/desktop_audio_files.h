#pragma once
// Small audio files for the background audio tests: a PCM wave of a given
// length and a one-note MIDI file.

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::desktop {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// 8 kHz, 8-bit mono PCM: a soft square wave of the given length.
inline std::vector<std::uint8_t> Wave(int milliseconds) {
  const std::uint32_t samples = 8 * static_cast<std::uint32_t>(milliseconds);
  std::vector<std::uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<std::uint8_t>(c));
  PutLe(out, 36 + samples, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);     // PCM
  PutLe(out, 1, 2);     // mono
  PutLe(out, 8000, 4);  // samples per second
  PutLe(out, 8000, 4);  // bytes per second
  PutLe(out, 1, 2);     // block align
  PutLe(out, 8, 2);     // bits per sample
  for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
  PutLe(out, samples, 4);
  for (std::uint32_t i = 0; i < samples; ++i) out.push_back((i / 20) % 2 ? 0x90 : 0x70);
  return out;
}

// A format-0 MIDI file with one note.
inline std::vector<std::uint8_t> Midi() {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
          0, 0x90, 60, 64, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
}

}  // namespace vorlane::desktop
