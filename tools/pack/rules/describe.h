#pragma once
// The way back from a packed program to its settings description: every
// field that differs from a new program's default, written so that parsing
// the description gives the same record byte for byte. A value the ordinary
// forms cannot write exactly (a text with bytes after its end, a reserved
// row that is not zero, a list whose count disagrees with it) is written in
// the raw form "name.raw = hexadecimal bytes".

#include <string>
#include <string_view>
#include <vector>

#include "pack/rules/description.h"
#include "core/settings/settings_record.h"

namespace vorlane::pack {

// The description lines of a record, in layout order, without the movie
// and the items. The parser turns them back into exactly this record.
[[nodiscard]] std::vector<std::string> DescribeRecord(const settings::SettingsRecord& record);

// One item of a described program; sourcePath is where describe put its
// file, relative to the description.
struct DescribedItem {
  std::string tag;
  std::string sourcePath;
  std::string directory;  // the stored folder text
};

// A whole description: a comment block, the record's lines, the movie and
// the items in payload order.
// authoring: the icon and version lines, written after the record's.
[[nodiscard]] std::string DescribeProgram(const settings::SettingsRecord& record, std::string_view comment,
                                          const std::string& moviePath, const std::vector<DescribedItem>& items,
                                          const std::vector<std::string>& authoring = {});

// The version details as description lines ("version.product_name = ...").
[[nodiscard]] std::vector<std::string> DescribeVersion(const pe::VersionDetails& details);

// A path as a description line writes it: forward slashes, quoted-free.
[[nodiscard]] std::string DescriptionPath(std::string_view path);

// The bytes of a field as the raw form writes them: hexadecimal pairs,
// trailing zero bytes left out.
[[nodiscard]] std::string RawBytes(std::span<const std::uint8_t> bytes);

}  // namespace vorlane::pack
