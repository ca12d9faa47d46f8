#pragma once
// A desktop for the movement tables: windows in z-order (front first) with
// rectangles, visibility, menus and child windows, a work area, a pointer, a
// random source that plays a script before falling back to a seeded
// generator, and a sink that records the movie's variables and keys. The main
// window is one of the windows; its moves change its rectangle.

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/window/movement.h"

namespace vorlane::window::testing_support {

struct SimWindow {
  DesktopWindow id = 0;
  ScreenRect rect;
  bool visible = true;
  bool menu = false;
  DesktopWindow parent = 0;  // a child window's parent
};

class SimulatedDesktop final : public MovementDesktop, public NotificationSink {
 public:
  static constexpr DesktopWindow kOwn = 1;
  static constexpr DesktopWindow kDesktop = 1000;

  SimulatedDesktop(ScreenRect own, ScreenRect work = {0, 0, 1024, 738}, std::int32_t width = 1024,
                   std::int32_t height = 768)
      : work_(work), width_(width), height_(height) {
    windows.push_back({kOwn, own});
    windows.push_back({kDesktop, {0, 0, width, height}});
  }

  // Puts a window just in front of the desktop window.
  void AddBehind(SimWindow w) { windows.insert(windows.end() - 1, w); }

  ScreenRect WorkArea() override { return work_; }
  ScreenRect OwnBounds() override { return Find(kOwn)->rect; }
  std::int32_t DesktopWidth() override { return width_; }
  std::int32_t DesktopHeight() override { return height_; }
  ScreenPoint Pointer() override { return pointer; }
  std::uint32_t Random(std::uint32_t range) override {
    if (range == 0) return 0;
    if (!randomScript.empty()) {
      const std::uint32_t value = randomScript.front();
      randomScript.pop_front();
      return value % range;
    }
    return std::uniform_int_distribution<std::uint32_t>(0, range - 1)(generator);
  }
  void Reseed() override { ++reseeds; }
  DesktopWindow WindowAt(ScreenPoint p) override {
    ++hitTests;
    for (const SimWindow& w : windows)
      if (w.visible && !w.menu && w.rect.Contains(p)) return w.id;
    return 0;
  }
  DesktopWindow NextBelow(DesktopWindow id) override {
    for (std::size_t i = 0; i + 1 < windows.size(); ++i)
      if (windows[i].id == id) return windows[i + 1].id;
    return 0;
  }
  bool IsMenu(DesktopWindow id) override { return Find(id) && Find(id)->menu; }
  bool IsVisible(DesktopWindow id) override { return Find(id) && Find(id)->visible; }
  std::optional<ScreenRect> Bounds(DesktopWindow id) override {
    if (const SimWindow* w = Find(id)) return w->rect;
    return std::nullopt;
  }
  DesktopWindow ParentOfChild(DesktopWindow id) override { return Find(id) ? Find(id)->parent : 0; }
  void MoveTo(ScreenPoint topLeft) override {
    SimWindow& own = *Find(kOwn);
    own.rect = {topLeft.x, topLeft.y, Clamp32(topLeft.x + own.rect.Width()), Clamp32(topLeft.y + own.rect.Height())};
    ++moves;
    events.push_back("move " + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
  }

  bool SetVariable(std::string_view name, std::string_view value) override {
    events.push_back(std::string(name) + "=" + std::string(value));
    if (failWrites > 0 && --failWrites == 0) return false;
    return true;
  }
  void SendKey(std::int32_t code, bool down) override {
    events.push_back("key " + std::to_string(code) + (down ? " down" : " up"));
  }

  [[nodiscard]] ScreenRect Own() const { return FindConst(kOwn)->rect; }

  std::vector<SimWindow> windows;
  ScreenPoint pointer;
  std::deque<std::uint32_t> randomScript;
  std::mt19937 generator{12345};
  int reseeds = 0;
  int moves = 0;
  int hitTests = 0;
  int failWrites = 0;  // the nth write from now fails
  std::vector<std::string> events;

 private:
  SimWindow* Find(DesktopWindow id) {
    for (SimWindow& w : windows)
      if (w.id == id) return &w;
    return nullptr;
  }
  const SimWindow* FindConst(DesktopWindow id) const {
    for (const SimWindow& w : windows)
      if (w.id == id) return &w;
    return nullptr;
  }

  ScreenRect work_;
  std::int32_t width_;
  std::int32_t height_;
};

}  // namespace vorlane::window::testing_support
