#pragma once
// The movie side of the stand-in control, behind one small interface so the
// COM shell (flash_control.*) never needs to know how movies are played.
// CreateMoviePlayer is the one place that picks the implementation.
//
// Every call comes on the control's thread (the host's UI thread).

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace standin {

// What a movie reports back to the control.
class MovieEvents {
 public:
  virtual ~MovieEvents() = default;
  virtual void FSCommand(const std::wstring& command, const std::wstring& arguments) = 0;
  // The movie's picture changed; rect in the control's coordinates, or the whole control when null.
  virtual void Invalidate(const RECT* rect) = 0;
};

class MoviePlayer {
 public:
  virtual ~MoviePlayer() = default;

  // The movie file's bytes (after the 8-byte persisted-stream prefix).
  // False when the bytes are not a movie; the player then shows nothing.
  virtual bool Load(std::span<const std::uint8_t> movie) = 0;
  // One tick of the frame clock.
  virtual void AdvanceFrame() = 0;
  // Frames per second the movie asks for (12 when unknown).
  [[nodiscard]] virtual double FrameRate() const = 0;
  // The current frame into dc at bounds.
  virtual void Draw(HDC dc, const RECT& bounds) = 0;
  // Input while windowless; false = not handled.
  virtual bool WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

  virtual void Play() = 0;
  virtual void Stop() = 0;
  [[nodiscard]] virtual bool Playing() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual void Rewind() = 0;
  virtual void Forward() = 0;
  virtual void Back() = 0;
  // 50 zooms in, 200 out, 0 resets.
  virtual void Zoom(int factor) = 0;
  // Twips of the movie's frame.
  virtual void SetZoomRect(long left, long top, long right, long bottom) = 0;
  // 0 show all, 1 no border, 2 exact fit, 3 no scale.
  virtual void SetScaleMode(int mode) = 0;
  // 0 low, 1 medium, 2 high.
  virtual void SetQuality(int level) = 0;
  // "Transparent" leaves untouched pixels alone; otherwise the background is painted.
  virtual void SetTransparent(bool transparent) = 0;
  // 0x00RRGGBB, as the control's BackgroundColor property holds it, or -1
  // for the movie's own background.
  virtual void SetBackgroundColor(long colour) = 0;

  virtual void SetVariable(const std::wstring& name, const std::wstring& value) = 0;
  // Empty when the variable does not exist.
  [[nodiscard]] virtual std::optional<std::wstring> GetVariable(const std::wstring& name) const = 0;
  // Runs the actions of the frame labelled label in target at once.
  virtual bool TCallLabel(const std::wstring& target, const std::wstring& label) = 0;

  // The context menu: its owner (the auxiliary window, which receives the
  // choice as WM_COMMAND and hands it to MenuCommand) and the Menu property.
  virtual void SetMenuOwner(HWND) {}
  virtual void SetMenuEnabled(bool) {}
  // False when id is not one of the menu's items.
  virtual bool MenuCommand(UINT) { return false; }
};

std::unique_ptr<MoviePlayer> CreateMoviePlayer(MovieEvents& events);

}  // namespace standin
