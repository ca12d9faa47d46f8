#pragma once
// Creating the player and judging it against the movie, handing the movie to
// it straight from memory, the set-up steps around the load, the start-up
// colours and the frame-timer adjustment (WM_USER+1).
//
// The movie is never copied and never written to disk: the control reads it
// through a stream object over the very chunks the payload reader filled, and
// each chunk is freed as soon as the control has read past it, so the
// engine's copy shrinks while the control's grows.

#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <span>

#include "core/io/stream.h"
#include "core/settings/settings_record.h"
#include "player/flash_player_control.h"
#include "win_shared/handles.h"

namespace vorlane::player {

// Process-wide: the player reports version 6 or later.
[[nodiscard]] bool& playerVersion6() noexcept;
// Process-wide: the player's "ATL:" window has been found (the adjustment runs once).
[[nodiscard]] bool& atlWindowFound() noexcept;

// Creates a new control in place in `parent`; true when it exists and its
// major version is at least the movie's. Creation errors are swallowed.
[[nodiscard]] bool CreateAndCheckPlayer(FlashPlayerControl& control, HWND parent, const RECT& bounds,
                                        std::uint8_t movieVersion) noexcept;

// A read-only stream over a chunked memory stream owned elsewhere, which it
// frees chunk by chunk as the reader moves past (a seek back into freed bytes
// makes reads fail). Close() makes every later read fail, so a reference the
// control kept cannot reach freed memory.
class MemoryBlockStream final : public IStream {
 public:
  [[nodiscard]] static framework::ComPtr<MemoryBlockStream> Create(ChunkedMemoryStream& block);
  MemoryBlockStream(const MemoryBlockStream&) = delete;
  MemoryBlockStream& operator=(const MemoryBlockStream&) = delete;
  void Close() noexcept { closed_ = true; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override;
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
  HRESULT STDMETHODCALLTYPE Revert() override;
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override;

 private:
  explicit MemoryBlockStream(ChunkedMemoryStream& block) : block_(block) {}
  ~MemoryBlockStream() = default;

  ChunkedMemoryStream& block_;  // not owned
  std::uint64_t position_ = 0;
  LONG references_ = 1;
  bool closed_ = false;
};

// Writes the 8-byte prefix over the stream's reserved bytes, lets the control
// load from a stream over it, and frees the stream's memory, also when a step
// failed. Returns the control's answer (the caller ignores it).
HRESULT LoadMovieFromMemory(FlashPlayerControl& control, ChunkedMemoryStream& movieStream) noexcept;

// Before the load: window mode "Transparent"; the key colour as background unless rectangular.
void PrepareBeforeLoad(FlashPlayerControl& control, bool rectangular, std::uint32_t backgroundColour) noexcept;
// After the load and the colour sampling: the control's own window destroyed,
// Menu on, window mode per mode, and the sampled colour as background unless rectangular.
void FinishAfterLoad(FlashPlayerControl& control, bool rectangular, std::uint32_t keyColour) noexcept;
// The quality of settings offset 4504: element 1 with layered windows, else element 0.
void ApplyStartQuality(FlashPlayerControl& control, const settings::SettingsRecord& record, bool layered) noexcept;
// Loop and Play as the settings say.
void StartPlayback(FlashPlayerControl& control, const settings::SettingsRecord& record) noexcept;

// The start-up colours: the key colour chosen on the form's device context and
// read back from a small 32-bit bitmap, then sampled again after the movie is
// loaded by drawing the player into that bitmap.
class StartupColours {
 public:
  StartupColours() = default;
  StartupColours(const StartupColours&) = delete;
  StartupColours& operator=(const StartupColours&) = delete;

  // The colour decision: the movie's background (black when shown layered)
  // or the settings' override, as a COLORREF.
  void Choose(std::uint32_t headerBackground, bool layeredShaped, std::uint32_t keyColourSetting) noexcept;
  // Colour matching: the system's nearest colour on the form's device context,
  // put into the bitmap and read back. Returns it for the player's
  // BackgroundColor (0x00RRGGBB, as the bitmap holds it).
  std::uint32_t Match(HDC formDc);
  // Both at once.
  std::uint32_t Decide(HDC formDc, std::uint32_t headerBackground, bool layeredShaped, std::uint32_t keyColourSetting);
  // After the load: draws the player over (0, 0, width, height) into the bitmap.
  void Sample(FlashPlayerControl& control, int formWidth, int formHeight);
  // Start-up releases the bitmap once the player is set up.
  void Release() noexcept;

  // Background colour as the player renders it (0x00RRGGBB).
  [[nodiscard]] std::uint32_t keyColour() const noexcept { return keyColour_; }
  // `keyColour` with red and blue exchanged: a COLORREF, the form's colour.
  [[nodiscard]] std::uint32_t formColour() const noexcept { return formColour_; }

 private:
  bool EnsureBitmap();
  [[nodiscard]] std::uint32_t PixelAt22() const noexcept;

  framework::CreatedDC dc_;
  framework::Bitmap bitmap_;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* bits_ = nullptr;  // owned by bitmap_
  std::uint32_t wanted_ = 0;       // COLORREF
  std::uint32_t keyColour_ = 0;
  std::uint32_t formColour_ = 0;
};

// WM_USER+1: posts kWmFrameTimerAdjusted, then, once per run, finds the player's "ATL:"
// window among this thread's top-level windows and sets its timer 1 to the
// movie's frame interval when the control is windowless.
void AdjustFrameTimer(HWND mainWindow, float frameRate, bool windowless) noexcept;

}  // namespace vorlane::player
