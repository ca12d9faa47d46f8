#pragma once
// Resources of a 32-bit Windows image, read and rewritten portably so the
// packer can give a program the author's icon and version details on any
// system. The resource section is rebuilt in place; only sections that the
// loader may discard (base relocations, debug data) may follow it, and they
// move along with everything after them.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::pack::pe {

class PeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::uint16_t kIconType = 3;
inline constexpr std::uint16_t kIconGroupType = 14;
inline constexpr std::uint16_t kVersionType = 16;

// A type or a name: a number, or a text (stored upper-case by resource compilers).
struct ResourceId {
  bool named = false;
  std::u16string name;
  std::uint16_t id = 0;

  static ResourceId Number(std::uint16_t id) { return {false, {}, id}; }
  static ResourceId Name(std::u16string name) { return {true, std::move(name), 0}; }
  bool operator==(const ResourceId&) const = default;
};

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::uint32_t codePage = 0;
  std::vector<std::uint8_t> data;
};

// Every resource of the image, in directory order. PeError when the image
// is not a PE file or its resource directory does not fit the section.
[[nodiscard]] std::vector<Resource> ReadResources(std::span<const std::uint8_t> image);

// The image with its resource section replaced by these resources.
[[nodiscard]] std::vector<std::uint8_t> ReplaceResources(std::span<const std::uint8_t> image,
                                                         const std::vector<Resource>& resources);

// ---- Icons ----

struct IconImage {
  std::uint8_t width = 0, height = 0, colourCount = 0;
  std::uint16_t planes = 0, bitCount = 0;
  std::vector<std::uint8_t> data;  // a PNG or a DIB with its mask
};

inline constexpr std::size_t kMaxIconImages = 255;

// An .ico file's images. PeError naming the problem when it is not one.
[[nodiscard]] std::vector<IconImage> ParseIconFile(std::span<const std::uint8_t> file);
// The .ico file of a group (the inverse, for pack describe).
[[nodiscard]] std::vector<std::uint8_t> IconFileOf(const std::vector<IconImage>& images);

// Replaces the icon group `group` (and the icons only it used) with these
// images; new icons take numbers no other icon has.
void SetIconGroup(std::vector<Resource>& resources, const ResourceId& group, const std::vector<IconImage>& images);
// The images of a group; empty when the group is missing.
[[nodiscard]] std::vector<IconImage> IconGroupImages(const std::vector<Resource>& resources, const ResourceId& group);

// ---- Version details ----

struct VersionDetails {
  std::uint16_t fileVersion[4] = {0, 0, 0, 0};
  std::uint16_t productVersion[4] = {0, 0, 0, 0};
  // (key, value) in the order written; keys as the version resource names
  // them ("ProductName", "CompanyName", ...). Values are UTF-8.
  std::vector<std::pair<std::string, std::string>> strings;
};

// "1.2.3.4" (one to four parts, each up to 65535). False when it is not.
[[nodiscard]] bool ParseVersionNumber(std::string_view text, std::uint16_t (&out)[4]);
[[nodiscard]] std::string VersionNumberText(const std::uint16_t (&parts)[4]);

[[nodiscard]] std::vector<std::uint8_t> BuildVersionResource(const VersionDetails& details);
// PeError when the bytes are not a version resource.
[[nodiscard]] VersionDetails ParseVersionResource(std::span<const std::uint8_t> data);
// Replaces every version resource with one (number 1, US English).
void SetVersion(std::vector<Resource>& resources, const VersionDetails& details);

// UTF-8 to UTF-16 and back; invalid UTF-8 bytes are taken as Latin-1.
[[nodiscard]] std::u16string Utf16(std::string_view text);
[[nodiscard]] std::string Utf8(std::u16string_view text);

}  // namespace vorlane::pack::pe
