#include "core/render/frame_region.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace vorlane::render {

namespace {

constexpr std::uint32_t kAlphaMask = 0xFF000000u;
constexpr std::uint64_t kPairAlphaMask = 0xFF000000FF000000ull;
constexpr std::size_t kHeaderWords = kRegionHeaderSize / sizeof(std::int32_t);

std::uint64_t LoadPair(const std::uint32_t* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// First x in [x, end) whose pixel is opaque (or end). Long transparent
// stretches are skipped four pixels per step.
std::int32_t SkipTransparent(const std::uint32_t* row, std::int32_t x, std::int32_t end) noexcept {
  while (x + 4 <= end && ((LoadPair(row + x) | LoadPair(row + x + 2)) & kPairAlphaMask) == 0) x += 4;
  while (x < end && (row[x] & kAlphaMask) == 0) ++x;
  return x;
}

// One bit per pixel of row[x, x + count), count <= 32: set for a non-zero alpha byte.
std::uint32_t OpaqueMask(const std::uint32_t* row, std::int32_t x, std::int32_t count) noexcept {
  std::uint32_t mask = 0;
  if (count == 32) {
    for (std::int32_t i = 0; i < 32; ++i) mask |= static_cast<std::uint32_t>((row[x + i] & kAlphaMask) != 0) << i;
  } else {
    for (std::int32_t i = 0; i < count; ++i) mask |= static_cast<std::uint32_t>((row[x + i] & kAlphaMask) != 0) << i;
  }
  return mask;
}

// Writes one rectangle (four words, rows top .. top + 1, columns shifted by
// dx) per maximal run of opaque pixels in row[left, right); returns the end.
// Runs are found 32 pixels at a time from the bits where opacity changes, so
// a frame of short runs costs little more than one with long ones.
std::int32_t* RowRuns(const std::uint32_t* row, std::int32_t left, std::int32_t right, std::int32_t top,
                      std::int32_t dx, std::int32_t* out) noexcept {
  bool inRun = false;
  std::int32_t start = 0;
  for (std::int32_t x = left; x < right; x += 32) {
    const std::int32_t count = std::min<std::int32_t>(32, right - x);
    const std::uint32_t mask = OpaqueMask(row, x, count);
    // Bit i: pixel x + i differs from the one before it.
    std::uint32_t changes = mask ^ ((mask << 1) | (inRun ? 1u : 0u));
    if (count < 32) changes &= (1u << count) - 1u;
    while (changes != 0) {
      const std::int32_t at = x + std::countr_zero(changes);
      changes &= changes - 1;
      if (!inRun) {
        start = at;
      } else {
        out[0] = start - dx;
        out[1] = top;
        out[2] = at - dx;
        out[3] = top + 1;
        out += 4;
      }
      inRun = !inRun;
    }
  }
  if (inRun) {
    out[0] = start - dx;
    out[1] = top;
    out[2] = right - dx;
    out[3] = top + 1;
    out += 4;
  }
  return out;
}

// The two rows' rectangles (four words each) cover the same columns.
bool SameRuns(const std::int32_t* band, const std::int32_t* row, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i, band += 4, row += 4) {
    if (band[0] != row[0] || band[2] != row[2]) return false;
  }
  return true;
}

Rect Intersect(const Rect& a, const Rect& b) noexcept {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.Empty()) return Rect{};
  return r;
}

bool Readable(const ImageView& image) noexcept {
  return image.bits != nullptr && image.width > 0 && image.height > 0;
}

}  // namespace

std::uint32_t RegionData::Count() const noexcept {
  return used_ < kHeaderWords ? 0 : static_cast<std::uint32_t>(words_[2]);
}

Rect RegionData::Bound() const noexcept {
  if (used_ < kHeaderWords) return Rect{};
  return Rect{words_[4], words_[5], words_[6], words_[7]};
}

Rect RegionData::RectAt(std::size_t index) const noexcept {
  const std::size_t at = kHeaderWords + index * 4;
  if (index >= Count() || at + 4 > used_) return Rect{};
  return Rect{words_[at], words_[at + 1], words_[at + 2], words_[at + 3]};
}

const RegionData* RegionBuilder::Build(const ImageView& image, const std::optional<Rect>& clip) {
  if (!Readable(image) || image.width > kMaxRegionWidth) return nullptr;

  const Rect whole{0, 0, image.width, image.height};
  const Rect area = clip ? Intersect(whole, *clip) : whole;
  // The runs found lie inside the scanned area and so inside the clip
  // rectangle: the clip rectangle already covers them and stays as it is.
  const std::int32_t dx = clip ? clip->left : 0;
  const std::int32_t dy = clip ? clip->top : 0;

  std::vector<std::int32_t>& w = data_.words_;
  if (w.size() < kHeaderWords) w.resize(kHeaderWords);
  std::size_t used = kHeaderWords;
  // A row holds at most (width + 1) / 2 runs of four words each; the buffer
  // doubles whenever the next row might not fit.
  const std::size_t rowReserve = static_cast<std::size_t>(area.Width() + 1) / 2 * 4;

  // The band the next row joins when its runs are the same: its first word
  // and rectangle count (0: no band to join).
  std::size_t bandStart = used;
  std::size_t bandRects = 0;
  const std::uint32_t* previous = nullptr;
  const std::size_t rowBytes = static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::uint32_t* row =
        image.bits + static_cast<std::size_t>(ImageRowOf(y, image.height, image.orientation)) *
                         static_cast<std::size_t>(image.width);
    // A row equal to the one above, pixel for pixel, has its runs without a
    // scan: it extends the band (or, after an empty row, is empty too).
    const bool repeated = previous != nullptr && std::memcmp(row + area.left, previous + area.left, rowBytes) == 0;
    previous = row;
    if (repeated) {
      for (std::size_t i = 0; i < bandRects; ++i) w[bandStart + i * 4 + 3] = y + 1 - dy;
      continue;
    }
    if (w.size() < used + rowReserve) w.resize(std::max(w.size() * 2, used + rowReserve));
    std::int32_t* const rowStart = w.data() + used;
    std::int32_t* out = rowStart;
    out = RowRuns(row, area.left, area.right, y - dy, dx, out);
    const auto rowRects = static_cast<std::size_t>(out - rowStart) / 4;
    if (rowRects != 0 && rowRects == bandRects && SameRuns(w.data() + bandStart, rowStart, rowRects)) {
      // The same runs as the row above: that band grows by a row instead.
      for (std::size_t i = 0; i < bandRects; ++i) w[bandStart + i * 4 + 3] = y + 1 - dy;
    } else {
      bandStart = used;
      bandRects = rowRects;
      used = static_cast<std::size_t>(out - w.data());
    }
  }

  data_.used_ = used;
  const std::size_t count = (used - kHeaderWords) / 4;
  w[0] = static_cast<std::int32_t>(kRegionHeaderSize);
  w[1] = static_cast<std::int32_t>(kRegionTypeRectangles);
  w[2] = static_cast<std::int32_t>(count);
  w[3] = 0;
  w[4] = area.left - dx;
  w[5] = area.top - dy;
  w[6] = area.right - dx;
  w[7] = area.bottom - dy;
  return &data_;
}

Rect OpaqueBounds(const ImageView& image) noexcept {
  Rect bounds{INT32_MAX, INT32_MAX, -1, -1};
  if (!Readable(image)) return bounds;
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint32_t* row =
        image.bits + static_cast<std::size_t>(ImageRowOf(y, image.height, image.orientation)) *
                         static_cast<std::size_t>(image.width);
    const std::int32_t first = SkipTransparent(row, 0, image.width);
    if (first == image.width) continue;
    std::int32_t last = image.width - 1;
    while ((row[last] & kAlphaMask) == 0) --last;
    bounds.left = std::min(bounds.left, first);
    bounds.right = std::max(bounds.right, last + 1);
    bounds.top = std::min(bounds.top, y);
    bounds.bottom = y + 1;
  }
  return bounds;
}

}  // namespace vorlane::render
