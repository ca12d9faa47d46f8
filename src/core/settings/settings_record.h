#pragma once
// The 49,088-byte settings record: one layout table that names every byte,
// and typed accessors by offset. The engine's reads and the packer's
// settings description both come from the table (layout.cpp); the named
// offsets for the engine's code are in offsets.h.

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

// The type's name as `pack fields` prints it ("flag", "text", ...).
[[nodiscard]] std::string_view TypeName(FieldType type) noexcept;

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
// The row that holds the byte at offset; nullptr past the record's end.
[[nodiscard]] const Field* FieldAt(std::uint32_t offset) noexcept;

// Layout of a font block, relative to its start.
namespace font {
inline constexpr std::uint32_t kColour = 0;
inline constexpr std::uint32_t kHeight = 4;
inline constexpr std::uint32_t kFaceName = 8;
inline constexpr std::uint32_t kFaceNameSize = 1024;
inline constexpr std::uint32_t kPitch = 1032;
inline constexpr std::uint32_t kPoints = 1036;
inline constexpr std::uint32_t kStyle = 1040;
inline constexpr std::uint32_t kBlockSize = 1044;
}  // namespace font

struct Font {
  std::uint32_t colour = 0;
  std::int32_t height = 0;
  std::string faceName;
  std::uint8_t pitch = 0;  // 0 default, 1 variable, 2 fixed
  std::int32_t points = 0;
  std::uint8_t style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out

  bool operator==(const Font&) const = default;
};

// Accessors take the offset of a field (or, for lists, of the list) and
// never read or write outside the record: an offset or element that does
// not fit reads as zero and is not written.
class SettingsRecord {
 public:
  SettingsRecord() { bytes_.fill(0); }

  // Copies the first 49,088 bytes; a shorter block leaves the tail zero.
  void Load(std::span<const std::uint8_t> bytes) noexcept;

  [[nodiscard]] bool Flag(std::uint32_t offset) const noexcept;
  [[nodiscard]] std::uint8_t Byte(std::uint32_t offset) const noexcept;
  [[nodiscard]] std::int32_t Int32(std::uint32_t offset) const noexcept;
  [[nodiscard]] std::uint32_t Colour(std::uint32_t offset) const noexcept;
  // The raw policy value; what forces a preference is the preferences' rule.
  [[nodiscard]] std::int32_t Policy(std::uint32_t offset) const noexcept { return Int32(offset); }
  // A switch is on when it holds exactly 1.
  [[nodiscard]] bool Switch(std::uint32_t offset) const noexcept { return Int32(offset) == 1; }
  // Text of the field that starts at offset (its size from the layout);
  // empty when no text field starts there.
  [[nodiscard]] std::string Text(std::uint32_t offset) const;
  // Text of size bytes at offset, for texts inside a row (a font's face name).
  [[nodiscard]] std::string TextOf(std::uint32_t offset, std::uint32_t size) const;
  [[nodiscard]] Font FontAt(std::uint32_t offset) const;
  // Element index of an int32 list or a byte list that starts at offset.
  [[nodiscard]] std::int32_t ListInt32(std::uint32_t offset, std::size_t index) const noexcept;
  [[nodiscard]] std::uint8_t ListByte(std::uint32_t offset, std::size_t index) const noexcept;
  // The bytes of the row that starts at offset (the plug-in list).
  [[nodiscard]] std::span<const std::uint8_t> FieldBytes(std::uint32_t offset) const noexcept;

  void SetByte(std::uint32_t offset, std::uint8_t value) noexcept;
  void SetInt32(std::uint32_t offset, std::int32_t value) noexcept;
  void SetColour(std::uint32_t offset, std::uint32_t value) noexcept;
  // Truncates to the field's size; the rest of the field is zeroed. Only
  // a text row that starts at offset is written.
  void SetText(std::uint32_t offset, std::string_view text);
  void SetTextOf(std::uint32_t offset, std::uint32_t size, std::string_view text) noexcept;
  void SetFont(std::uint32_t offset, const Font& font);
  // Copies at most size bytes to offset; the rest of size is zeroed.
  void SetBytes(std::uint32_t offset, std::uint32_t size, std::span<const std::uint8_t> data) noexcept;

  [[nodiscard]] std::span<const std::uint8_t, kRecordSize> Bytes() const noexcept { return bytes_; }
  [[nodiscard]] std::span<std::uint8_t, kRecordSize> MutableBytes() noexcept { return bytes_; }

 private:
  std::array<std::uint8_t, kRecordSize> bytes_;
};

}  // namespace vorlane::settings
