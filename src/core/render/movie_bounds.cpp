#include "core/render/movie_bounds.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vorlane::render {

namespace {

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<std::int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<std::int32_t>::max());

std::optional<std::int32_t> Truncate(double value) noexcept {
  const double t = std::trunc(value);
  if (!(t >= kInt32Min && t <= kInt32Max)) return std::nullopt;
  return static_cast<std::int32_t>(t);
}

// Player pixels per movie pixel along one axis.
std::optional<float> Scale(std::int32_t playerSize, std::int32_t twipsMin, std::int32_t twipsMax) noexcept {
  const std::int64_t span = static_cast<std::int64_t>(twipsMax) - twipsMin;
  if (span == 0) return std::nullopt;
  // Through memory: an x87 register would keep more than single precision,
  // and bounds like 50 x 5.12 would then land on the other side of an integer.
  const volatile float scale =
      static_cast<float>(static_cast<std::int64_t>(playerSize) * 20) / static_cast<float>(span);
  const float stored = scale;
  if (!std::isfinite(stored)) return std::nullopt;
  return stored;
}

}  // namespace

BoundsFunction ParseBoundsFunction(std::string_view clipAndLabel, std::string_view object) {
  BoundsFunction out;
  out.object = std::string(object);
  const std::size_t dot = clipAndLabel.rfind('.');
  if (dot == std::string_view::npos) {
    out.function = std::string(clipAndLabel);
  } else {
    out.target = std::string(clipAndLabel.substr(0, dot));
    out.function = std::string(clipAndLabel.substr(dot + 1));
  }
  return out;
}

std::optional<double> ParseDecimal(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  // Only plain decimal notation: from_chars would also take "inf" and "nan".
  const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if (!(first >= '0' && first <= '9') && first != '.') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> RoundHalfEven(double value) noexcept {
  if (!std::isfinite(value)) return std::nullopt;
  const double floor = std::floor(value);
  const double fraction = value - floor;
  double rounded = floor;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
  if (!(rounded >= kInt32Min && rounded <= kInt32Max)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<Rect> ScaleMovieBounds(const ReportedBounds& reported, std::int32_t playerWidth,
                                     std::int32_t playerHeight, const MovieFrame& frame,
                                     std::int32_t scaleMode) noexcept {
  const auto xMin = ParseDecimal(reported.xMin);
  const auto xMax = ParseDecimal(reported.xMax);
  const auto yMin = ParseDecimal(reported.yMin);
  const auto yMax = ParseDecimal(reported.yMax);
  if (!xMin || !xMax || !yMin || !yMax) return std::nullopt;
  if (scaleMode != kScaleModeShowAll) return std::nullopt;
  const auto sx = Scale(playerWidth, frame.xMin, frame.xMax);
  const auto sy = Scale(playerHeight, frame.yMin, frame.yMax);
  if (!sx || !sy) return std::nullopt;

  const auto left = Truncate(*xMin * *sx);
  const auto top = Truncate(*yMin * *sy);
  const auto right = RoundHalfEven(*xMax * *sx);
  const auto bottom = RoundHalfEven(*yMax * *sy);
  if (!left || !top || !right || !bottom) return std::nullopt;
  return Rect{*left, *top, *right, *bottom};
}

}  // namespace vorlane::render
