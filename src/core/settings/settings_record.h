#pragma once
// The 49,088-byte settings record: one layout table that names every byte,
// and typed accessors by offset. The engine's reads and the packer's
// settings description both come from the table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorlane::settings {

inline constexpr std::size_t kRecordSize = 49088;

enum class FieldType {
  Flag,       // one byte, 0 off, anything else on
  Byte,       // one unsigned byte
  Int32,      // signed 32-bit little-endian
  Colour,     // COLORREF: red in the lowest byte
  Policy,     // int32: 0 forced off, 1 forced on, else the user's choice
  Switch,     // int32: 1 on
  Text,       // single-byte text up to the first zero byte or the field's end
  FontBlock,  // 1,044 bytes: colour, height, face, pitch, size, style
  Int32List,  // int32[N]
  ByteList,   // byte[N]
  Bytes,      // opaque bytes (the plug-in list)
  Reserved,   // neither read nor written
};

struct Field {
  std::uint32_t offset;
  std::uint32_t size;
  FieldType type;
  std::string_view name;         // readable identifier, used by the settings description
  std::string_view description;  // what the field is for
};

// Every row in offset order; together they cover the record exactly once.
[[nodiscard]] std::span<const Field> Layout() noexcept;
[[nodiscard]] const Field* FindField(std::string_view name) noexcept;
[[nodiscard]] const Field* FieldAt(std::uint32_t offset) noexcept;

struct Font {
  std::uint32_t colour = 0;
  std::int32_t height = 0;
  std::string faceName;
  std::uint8_t pitch = 0;
  std::int32_t points = 0;
  std::uint8_t style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
};

class SettingsRecord {
 public:
  SettingsRecord() { bytes_.fill(0); }

  // Copies the first 49,088 bytes; a shorter block leaves the tail zero.
  void Load(std::span<const std::uint8_t> bytes) noexcept;

  [[nodiscard]] bool Flag(std::uint32_t offset) const noexcept;
  [[nodiscard]] std::uint8_t Byte(std::uint32_t offset) const noexcept;
  [[nodiscard]] std::int32_t Int32(std::uint32_t offset) const noexcept;
  [[nodiscard]] std::uint32_t Colour(std::uint32_t offset) const noexcept;
  // Text of the field that starts at offset (its size from the layout).
  [[nodiscard]] std::string Text(std::uint32_t offset) const;
  [[nodiscard]] Font FontAt(std::uint32_t offset) const;
  // Element i of an int32 list field.
  [[nodiscard]] std::int32_t ListInt32(std::uint32_t offset, std::size_t index) const noexcept;

  void SetByte(std::uint32_t offset, std::uint8_t value) noexcept;
  void SetInt32(std::uint32_t offset, std::int32_t value) noexcept;
  // Truncates to the field's size; the rest of the field is zeroed.
  void SetText(std::uint32_t offset, std::string_view text);
  void SetFont(std::uint32_t offset, const Font& font);

  [[nodiscard]] std::span<const std::uint8_t, kRecordSize> Bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::span<std::uint8_t, kRecordSize> MutableBytes() noexcept { return bytes_; }

 private:
  std::array<std::uint8_t, kRecordSize> bytes_;
};

}  // namespace vorlane::settings
