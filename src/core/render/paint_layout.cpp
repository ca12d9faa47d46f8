#include "core/render/paint_layout.h"

namespace vorlane::render {

Rect CentredPlayerRect(std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t playerWidth,
                       std::int32_t playerHeight) noexcept {
  const std::int32_t left = (clientWidth - playerWidth) / 2;
  const std::int32_t top = (clientHeight - playerHeight) / 2;
  return Rect{left, top, clientWidth - left, clientHeight - top};
}

BorderAreas BordersAround(const Rect& player, std::int32_t clientWidth, std::int32_t clientHeight) noexcept {
  BorderAreas out;
  if (player.left <= 0 && player.top <= 0) return out;
  const std::int32_t l = player.left, t = player.top, r = player.right, b = player.bottom;
  const Rect all[8] = {
      {0, 0, l, t},                      // top left
      {r, 0, clientWidth, t},            // top right
      {0, b, l, clientHeight},           // bottom left
      {r, b, clientWidth, clientHeight},  // bottom right
      {l, 0, r, t},                      // top
      {l, b, r, clientHeight},           // bottom
      {0, t, l, b},                      // left
      {r, t, clientWidth, b},            // right
  };
  for (const Rect& area : all) {
    if (!area.Empty()) out.areas[out.count++] = area;
  }
  return out;
}

}  // namespace vorlane::render
