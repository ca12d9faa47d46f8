// Typed access to the settings record by offset. Every access is bounded by
// the record, and every text by its field.

#include <algorithm>
#include <cstring>

#include "core/settings/settings_record.h"

namespace vorlane::settings {
namespace {

bool Fits(std::uint32_t offset, std::size_t size) noexcept {
  return offset <= kRecordSize && size <= kRecordSize - offset;
}

}  // namespace

void SettingsRecord::Load(std::span<const std::uint8_t> bytes) noexcept {
  const std::size_t count = std::min(bytes.size(), kRecordSize);
  std::copy_n(bytes.begin(), count, bytes_.begin());
  std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(count), bytes_.end(), std::uint8_t{0});
}

bool SettingsRecord::Flag(std::uint32_t offset) const noexcept { return Byte(offset) != 0; }

std::uint8_t SettingsRecord::Byte(std::uint32_t offset) const noexcept {
  return Fits(offset, 1) ? bytes_[offset] : std::uint8_t{0};
}

std::int32_t SettingsRecord::Int32(std::uint32_t offset) const noexcept {
  return static_cast<std::int32_t>(Colour(offset));
}

std::uint32_t SettingsRecord::Colour(std::uint32_t offset) const noexcept {
  if (!Fits(offset, 4)) return 0;
  return static_cast<std::uint32_t>(bytes_[offset]) | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
}

std::string SettingsRecord::Text(std::uint32_t offset) const {
  const Field* field = FieldAt(offset);
  if (field == nullptr || field->offset != offset || field->type != FieldType::Text) return {};
  return TextOf(offset, field->size);
}

std::string SettingsRecord::TextOf(std::uint32_t offset, std::uint32_t size) const {
  if (!Fits(offset, size)) return {};
  const auto* begin = bytes_.data() + offset;
  const auto* end = std::find(begin, begin + size, std::uint8_t{0});
  return std::string(begin, end);
}

Font SettingsRecord::FontAt(std::uint32_t offset) const {
  Font font;
  if (!Fits(offset, font::kBlockSize)) return font;
  font.colour = Colour(offset + font::kColour);
  font.height = Int32(offset + font::kHeight);
  font.faceName = TextOf(offset + font::kFaceName, font::kFaceNameSize);
  font.pitch = Byte(offset + font::kPitch);
  font.points = Int32(offset + font::kPoints);
  font.style = Byte(offset + font::kStyle);
  return font;
}

std::int32_t SettingsRecord::ListInt32(std::uint32_t offset, std::size_t index) const noexcept {
  if (offset >= kRecordSize || index >= (kRecordSize - offset) / 4) return 0;
  return Int32(offset + static_cast<std::uint32_t>(index * 4));
}

std::uint8_t SettingsRecord::ListByte(std::uint32_t offset, std::size_t index) const noexcept {
  if (offset >= kRecordSize || index >= kRecordSize - offset) return 0;
  return Byte(offset + static_cast<std::uint32_t>(index));
}

std::span<const std::uint8_t> SettingsRecord::FieldBytes(std::uint32_t offset) const noexcept {
  const Field* field = FieldAt(offset);
  if (field == nullptr || field->offset != offset) return {};
  return std::span<const std::uint8_t>(bytes_).subspan(field->offset, field->size);
}

void SettingsRecord::SetByte(std::uint32_t offset, std::uint8_t value) noexcept {
  if (Fits(offset, 1)) bytes_[offset] = value;
}

void SettingsRecord::SetInt32(std::uint32_t offset, std::int32_t value) noexcept {
  SetColour(offset, static_cast<std::uint32_t>(value));
}

void SettingsRecord::SetColour(std::uint32_t offset, std::uint32_t value) noexcept {
  if (!Fits(offset, 4)) return;
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void SettingsRecord::SetText(std::uint32_t offset, std::string_view text) {
  const Field* field = FieldAt(offset);
  if (field == nullptr || field->offset != offset || field->type != FieldType::Text) return;
  SetTextOf(offset, field->size, text);
}

void SettingsRecord::SetTextOf(std::uint32_t offset, std::uint32_t size, std::string_view text) noexcept {
  SetBytes(offset, size, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void SettingsRecord::SetFont(std::uint32_t offset, const Font& font) {
  if (!Fits(offset, font::kBlockSize)) return;
  std::fill_n(bytes_.begin() + offset, font::kBlockSize, std::uint8_t{0});
  SetColour(offset + font::kColour, font.colour);
  SetInt32(offset + font::kHeight, font.height);
  SetTextOf(offset + font::kFaceName, font::kFaceNameSize, font.faceName);
  SetByte(offset + font::kPitch, font.pitch);
  SetInt32(offset + font::kPoints, font.points);
  SetByte(offset + font::kStyle, font.style);
}

void SettingsRecord::SetBytes(std::uint32_t offset, std::uint32_t size, std::span<const std::uint8_t> data) noexcept {
  if (!Fits(offset, size)) return;
  const std::size_t count = std::min<std::size_t>(data.size(), size);
  std::copy_n(data.begin(), count, bytes_.begin() + offset);
  std::fill_n(bytes_.begin() + offset + count, size - count, std::uint8_t{0});
}

}  // namespace vorlane::settings
