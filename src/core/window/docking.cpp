/*
 * Docks the main window to a screen edge as a shell app bar, or floats it, and remembers its
 * position. Initialise must run first, since it sets the allowed edges and the thickness that the
 * other methods use. During a drag WindowPosChanged keeps updating edgeState from the window's
 * position; FinishDrag then takes that edge and hands it to SetDockEdge, which talks to the shell
 * and moves the window. requestedEdge holds the edge asked for, while edgeState holds the one in
 * effect or under the drag.
 */
#include "core/window/docking.h"

#include "core/settings/offsets.h"
#include "core/settings/settings_record.h"

namespace vorlane::window {
namespace {

constexpr std::uint8_t EdgeBit(std::uint8_t edge) noexcept { return static_cast<std::uint8_t>(1u << edge); }

// Position values under the preferences key.
constexpr std::string_view kFormLeft = "FormLeft";
constexpr std::string_view kFormTop = "FormTop";
constexpr std::string_view kFormWidth = "FormWidth";
constexpr std::string_view kFormHeight = "FormHeight";
constexpr std::string_view kFormEdge = "FormEdge";
constexpr std::string_view kFloatLeft = "Float_FormLeft";
constexpr std::string_view kFloatTop = "Float_FormTop";
constexpr std::string_view kFloatRight = "Float_FormRight";
constexpr std::string_view kFloatBottom = "Float_FormBottom";

// Accepts a rectangle with a positive size within the maximum that overlaps the desktop by at
// least one pixel. Merely touching the desktop's border is not enough.
bool Sane(const ScreenRect& r, const ScreenRect& desktop, ScreenPoint maximumSize) noexcept {
  const bool sized = r.Width() > 0 && r.Height() > 0 && r.Width() <= maximumSize.x && r.Height() <= maximumSize.y;
  const bool onDesktop = r.left < desktop.right && r.right > desktop.left && r.top < desktop.bottom &&
                         r.bottom > desktop.top;
  return sized && onDesktop;
}

}  // namespace

void Docking::Initialise() {
  requestedEdge = kEdgeFloating;
  // Starting as unknown makes the first docking or floating count as a change in SetDockEdge, so
  // it is notified.
  edgeState = kEdgeUnknown;
  dockWidth = dockHeight = record_.Int32(settings::kDockBarThickness);
  // Floating is permitted whatever the settings say; each docked side needs its own setting to be
  // exactly 1.
  allowedEdges = EdgeBit(kEdgeFloating);
  if (record_.Int32(settings::kDockLeft) == 1) allowedEdges |= EdgeBit(kEdgeLeft);
  if (record_.Int32(settings::kDockTop) == 1) allowedEdges |= EdgeBit(kEdgeTop);
  if (record_.Int32(settings::kDockRight) == 1) allowedEdges |= EdgeBit(kEdgeRight);
  if (record_.Int32(settings::kDockBottom) == 1) allowedEdges |= EdgeBit(kEdgeBottom);
  if (!ShellBypassed()) shell_.New();
}

// Asked afresh on each call instead of being stored, so the answer follows the host's current
// always-on-top state. While it is true, the shell calls in these methods are skipped and the
// whole screen is the docking area.
bool Docking::ShellBypassed() { return host_.AlwaysOnTop() && record_.Byte(settings::kAppBarWhenOnTop) == 0; }

ScreenRect Docking::Area() {
  if (!ShellBypassed()) return host_.WorkArea();
  const ScreenPoint screen = host_.ScreenSize();
  return ScreenRect{0, 0, screen.x, screen.y};
}

ScreenRect Docking::DockRect(std::uint8_t edge) {
  ScreenRect area = Area();
  // The strip the window reserves itself belongs to it.
  const ScreenPoint screen = host_.ScreenSize();
  // With a left bar 100 wide the work area starts at 100. Without this reset, docking left again
  // would give 100 to 200 instead of 0 to 100.
  switch (edgeState) {
    case kEdgeLeft: area.left = 0; break;
    case kEdgeTop: area.top = 0; break;
    case kEdgeRight: area.right = screen.x; break;
    case kEdgeBottom: area.bottom = screen.y; break;
    default: break;
  }
  // The shell may change the proposed rectangle, so the thickness is applied only afterwards,
  // measured from the side that lies on the edge. If the shell answers with a right side of 1920,
  // a width of 100 puts the left side at 1820.
  if (!ShellBypassed()) area = shell_.QueryPos(edge, area);
  switch (edge) {
    case kEdgeLeft: area.right = Clamp32(std::int64_t{area.left} + dockWidth); break;
    case kEdgeTop: area.bottom = Clamp32(std::int64_t{area.top} + dockHeight); break;
    case kEdgeRight: area.left = Clamp32(std::int64_t{area.right} - dockWidth); break;
    case kEdgeBottom: area.top = Clamp32(std::int64_t{area.bottom} - dockHeight); break;
    default: break;
  }
  return area;
}

// Finds the edge a window is close enough to snap to. Sums are 64-bit so that extreme coordinates
// can't overflow.
std::uint8_t Docking::EdgeFromPosition(const ScreenRect& window) {
  ScreenRect area = Area();
  // The window's own bar counts as screen.
  std::int64_t left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  switch (requestedEdge) {
    case kEdgeLeft: left -= dockWidth; break;
    case kEdgeTop: top -= dockHeight; break;
    case kEdgeRight: right += dockWidth; break;
    case kEdgeBottom: bottom += dockHeight; break;
    default: break;
  }
  const std::int64_t l = window.left, t = window.top, w = window.Width(), h = window.Height();
  const std::int64_t snap = kDockSnapDistance;
  if (t >= top + snap && l >= left + snap && t + h <= bottom - snap && l + w <= right - snap) return kEdgeFloating;
  if (!AnyEdgeAllowed()) return kEdgeFloating;
  std::uint8_t result = kEdgeFloating;
  // d is the gap to beat and shrinks with each match. If the top matches with a gap of 5, a bottom
  // gap of 3 replaces it but a bottom gap of 5 does not. A window reaching past an edge has a
  // negative gap, which counts as closer still.
  std::int64_t d = snap;
  if (t < top + d && EdgeAllowed(kEdgeTop)) {
    result = kEdgeTop;
    d = t - top;
  }
  if (t + h > bottom - d && EdgeAllowed(kEdgeBottom)) {
    result = kEdgeBottom;
    d = bottom - t - h;
  }
  // On an equal gap the left edge wins only if it is already the requested one, which keeps a bar
  // there from jumping away.
  if ((l < left + d || (l == left + d && requestedEdge == kEdgeLeft)) && EdgeAllowed(kEdgeLeft)) {
    result = kEdgeLeft;
    d = l - left;
  }
  if ((l + w > right - d || (l + w == right + d && requestedEdge == kEdgeRight)) && EdgeAllowed(kEdgeRight))
    result = kEdgeRight;
  return result;
}

void Docking::SetDockEdge(std::uint8_t edge, const commands::CommandState& state, NotificationSink& sink) {
  requestedEdge = edge;
  // Carries out the change itself. It is a callable so that it can be handed to NotifyDockChange
  // or, when nothing is to be notified, run directly.
  const auto dock = [&] {
    const bool bypass = ShellBypassed();
    if (edge == kEdgeUnknown) {
      if (!bypass) shell_.Remove();
    } else if (edge == kEdgeFloating) {
      if (!bypass) shell_.SetPos(kEdgeFloating, ScreenRect{});
    } else {
      // PlaceWindow moves the window, and the flag makes WindowPosChanged ignore that move.
      // Otherwise edgeState would be recalculated in the middle of docking.
      placing_ = true;
      const ScreenRect rect = DockRect(EffectiveEdge());
      if (!bypass) shell_.SetPos(edge, rect);
      host_.PlaceWindow(rect);
      placing_ = false;
    }
    if (!bypass) shell_.Activate();
  };
  // An unchanged edge or a window being destroyed is docked without a notification. If
  // NotifyDockChange returns false, edgeState keeps its old value.
  if (edge != edgeState && !host_.Destroying()) {
    if (!NotifyDockChange(state, sink, static_cast<DockEdgeNumber>(edge), dock)) return;
  } else {
    dock();
  }
  // Stored last because DockRect, run from dock, needs the previous edge to give back the strip
  // the window still holds.
  edgeState = edge;
}

void Docking::FinishDrag(const commands::CommandState& state, NotificationSink& sink) {
  // WindowPosChanged left the drop target in edgeState. It is read before being reset to unknown,
  // which makes SetDockEdge treat the drop as a change.
  const std::uint8_t dropped = edgeState;
  edgeState = kEdgeUnknown;
  const ScreenRect r = host_.WindowRect();
  // Dropping the bar back on its own edge is no change: restoring edgeState avoids a notification
  // and lets DockRect reclaim the bar's strip.
  if (dropped == EffectiveEdge() && dropped <= kEdgeBottom) edgeState = dropped;
  if (dropped == kEdgeFloating) {
    if (requestedEdge == kEdgeFloating) {
      floatRect = r;
    } else {
      // Taken off an edge: the floating size, unless the drag already gave it back.
      std::int64_t w = r.Width(), h = r.Height();
      const ScreenRect area = Area();
      // A window that still spans the area has the bar's shape. A bar of 100 x 1040 in an area
      // 1040 high takes the size of floatRect, say 400 x 300, with its top left corner at the drop
      // point.
      if (w >= area.Width() || h >= area.Height()) {
        w = floatRect.Width();
        h = floatRect.Height();
      }
      floatRect = ScreenRect{r.left, r.top, Clamp32(r.left + w), Clamp32(r.top + h)};
    }
  }
  SetDockEdge(dropped, state, sink);
}

// Holds a docked bar's thickness while a border is dragged by setting the dragged side back from
// the opposite one. With sides at 1500 and 1920 and a width of 100, dragging the left border gives
// 1820. Returns false and leaves the rectangle alone when the window isn't docked or no edge is
// allowed.
bool Docking::ClampSizing(ScreenRect& sizing, std::uint32_t side) const noexcept {
  if (!AnyEdgeAllowed()) return false;
  const std::uint8_t edge = EffectiveEdge();
  if (edge > kEdgeBottom) return false;
  const auto s = static_cast<SizingEdge>(side);
  // Only the thickness is held; the bar's length is the shell's to give.
  if (edge == kEdgeLeft || edge == kEdgeRight) {
    if (s == SizingEdge::Left || s == SizingEdge::TopLeft || s == SizingEdge::BottomLeft)
      sizing.left = Clamp32(std::int64_t{sizing.right} - dockWidth);
    if (s == SizingEdge::Right || s == SizingEdge::TopRight || s == SizingEdge::BottomRight)
      sizing.right = Clamp32(std::int64_t{sizing.left} + dockWidth);
  } else {
    if (s == SizingEdge::Bottom || s == SizingEdge::BottomLeft || s == SizingEdge::BottomRight)
      sizing.bottom = Clamp32(std::int64_t{sizing.top} + dockHeight);
    if (s == SizingEdge::Top || s == SizingEdge::TopLeft || s == SizingEdge::TopRight)
      sizing.top = Clamp32(std::int64_t{sizing.bottom} - dockHeight);
  }
  return true;
}

void Docking::AppBarNotification(std::uint32_t code, bool dragArmed, const commands::CommandState& state,
                                 NotificationSink& sink) {
  // Notifications count only once RegisterIfAllowed has finished. During a drag they are ignored
  // too, as FinishDrag settles the edge.
  if (!appbarActive) return;
  // ABN_POSCHANGED, ABN_FULLSCREENAPP
  if ((code == 1 || code == 2) && !dragArmed) ApplyDockEdge(state, sink);
}

void Docking::Activated() {
  if (!ShellBypassed()) shell_.Activate();
}

void Docking::WindowPosChanged(bool dragArmed) {
  if (!appbarActive || placing_) return;
  // Only the record of the edge changes here; the window is not moved until FinishDrag.
  edgeState = EdgeFromPosition(host_.WindowRect());
  if (dragArmed && !ShellBypassed()) shell_.WindowPosChanged();
}

// Gives the starting rectangle of a docked window without calling the shell to reserve it.
// Placement 1 means left or top and 3 means right or bottom; the vertical one wins if both are
// allowed. With an area ending at 1040 and a height of 100, bottom gives 940 to 1040. When nothing
// matches, requestedEdge stays as it was.
std::optional<ScreenRect> Docking::StartupDockRect(std::int32_t verticalPlacement, std::int32_t horizontalPlacement) {
  const ScreenRect area = Area();
  if ((verticalPlacement == 1 && EdgeAllowed(kEdgeTop)) || (verticalPlacement == 3 && EdgeAllowed(kEdgeBottom))) {
    requestedEdge = verticalPlacement == 1 ? kEdgeTop : kEdgeBottom;
    const std::int32_t top = verticalPlacement == 1 ? area.top : Clamp32(std::int64_t{area.bottom} - dockHeight);
    return ScreenRect{area.left, top, area.right, Clamp32(std::int64_t{top} + dockHeight)};
  }
  if ((horizontalPlacement == 1 && EdgeAllowed(kEdgeLeft)) || (horizontalPlacement == 3 && EdgeAllowed(kEdgeRight))) {
    requestedEdge = horizontalPlacement == 1 ? kEdgeLeft : kEdgeRight;
    const std::int32_t left = horizontalPlacement == 1 ? area.left : Clamp32(std::int64_t{area.right} - dockWidth);
    return ScreenRect{left, area.top, Clamp32(std::int64_t{left} + dockWidth), area.bottom};
  }
  return std::nullopt;
}

void Docking::RegisterIfAllowed(const commands::CommandState& state, NotificationSink& sink) {
  if (!AnyEdgeAllowed() || appbarActive) return;
  ApplyDockEdge(state, sink);
  // Set after the first docking, so until then WindowPosChanged and AppBarNotification do nothing.
  // It also makes a second call return at once.
  appbarActive = true;
}

void Docking::RemoveRegistration() {
  if (!ShellBypassed()) shell_.Remove();
}

// A value that cannot be written is left out, as a missing one is read back.
void Docking::SavePosition(prefs::PreferenceStore& store) {
  // The current window is stored as a corner and a size, but the floating rectangle as four sides;
  // LoadPosition relies on the same split.
  const ScreenRect window = host_.WindowRect();
  (void)store.Write(kFormLeft, window.left);
  (void)store.Write(kFormTop, window.top);
  (void)store.Write(kFormWidth, Clamp32(window.Width()));
  (void)store.Write(kFormHeight, Clamp32(window.Height()));
  (void)store.Write(kFormEdge, EffectiveEdge());
  (void)store.Write(kFloatLeft, floatRect.left);
  (void)store.Write(kFloatTop, floatRect.top);
  (void)store.Write(kFloatRight, floatRect.right);
  (void)store.Write(kFloatBottom, floatRect.bottom);
}

// Needs all four window values and a sane result, or nothing is restored. The floating rectangle
// and the edge are optional, and bad values there don't discard the window's position.
std::optional<Docking::RememberedPosition> Docking::LoadPosition(prefs::PreferenceStore& store, const ScreenRect& desktop,
                                                                 ScreenPoint maximumSize) {
  const auto left = store.Read(kFormLeft);
  const auto top = store.Read(kFormTop);
  const auto width = store.Read(kFormWidth);
  const auto height = store.Read(kFormHeight);
  if (!left || !top || !width || !height) return std::nullopt;
  RememberedPosition position;
  position.window = ScreenRect{*left, *top, Clamp32(std::int64_t{*left} + *width), Clamp32(std::int64_t{*top} + *height)};
  // Values from another desktop or another program must not lose the window.
  if (!Sane(position.window, desktop, maximumSize)) return std::nullopt;
  // Missing sides fall back to the current floatRect. The mix is checked as a whole, so floatRect
  // is replaced completely or not at all.
  ScreenRect floating = floatRect;
  if (const auto v = store.Read(kFloatLeft)) floating.left = *v;
  if (const auto v = store.Read(kFloatTop)) floating.top = *v;
  if (const auto v = store.Read(kFloatRight)) floating.right = *v;
  if (const auto v = store.Read(kFloatBottom)) floating.bottom = *v;
  if (Sane(floating, desktop, maximumSize)) floatRect = floating;
  // Tested as a 32-bit number before narrowing, because a stored 256 would otherwise turn into 0.
  // An edge the settings no longer allow is dropped, leaving position.edge at its default.
  const std::int32_t edge = store.Read(kFormEdge).value_or(kEdgeUnknown);
  if (edge == kEdgeFloating || (edge >= 0 && edge <= kEdgeBottom && EdgeAllowed(static_cast<std::uint8_t>(edge))))
    position.edge = static_cast<std::uint8_t>(edge);
  return position;
}

}  // namespace vorlane::window
