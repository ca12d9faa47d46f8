#pragma once
// What the Windows tests of windows, timers and the player control share: a
// bounded message pump and the persisted stream the control loads.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "win_shared/flash_control_ids.h"
#include "win_shared/handles.h"

namespace vorlane::testing {

// Pumps messages until done() or a generous safety bound of turns.
template <typename Done>
bool PumpUntil(Done done, int turns = 500) {
  for (int turn = 0; turn < turns && !done(); ++turn) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  return done();
}

// The persisted form the control loads: the magic (66 55 66 55 for a movie),
// the declared length, the movie.
inline framework::ComPtr<IStream> PersistedStream(const std::vector<std::uint8_t>& movie, std::uint32_t declared,
                                                  DWORD magic) {
  std::vector<std::uint8_t> bytes(8);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<std::uint8_t>(magic >> (8 * i));
    bytes[4 + i] = static_cast<std::uint8_t>(declared >> (8 * i));
  }
  bytes.insert(bytes.end(), movie.begin(), movie.end());
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(::GlobalLock(memory), bytes.data(), bytes.size());
  ::GlobalUnlock(memory);
  framework::ComPtr<IStream> stream;
  ::CreateStreamOnHGlobal(memory, TRUE, stream.Put());
  return stream;
}

inline framework::ComPtr<IStream> PersistedStream(const std::vector<std::uint8_t>& movie) {
  return PersistedStream(movie, static_cast<std::uint32_t>(movie.size()), player::kPersistedMovieMagic);
}

}  // namespace vorlane::testing
