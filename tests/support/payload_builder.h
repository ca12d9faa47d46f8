// Builds payload files in memory for tests: an executable "image", then
// sessions written by the real SessionWriter, or crafted ones whose headers
// and trailers say exactly what a test wants; plus helpers that damage the
// bytes afterwards (and reseal checksums, so a lie passes the checksum).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/payload/container.h"

namespace vorlane::testing {

// Field offsets, restated here so tests check the reader against the
// format rather than against the reader's own constants.
namespace payload_field {
inline constexpr std::size_t kItemSize = 772;
inline constexpr std::size_t kItemStoredSize = 776;
inline constexpr std::size_t kItemChecksum = 788;
inline constexpr std::size_t kTrailerSessionStart = 4;
inline constexpr std::size_t kTrailerSessionLength = 8;
inline constexpr std::size_t kTrailerItemCount = 12;
inline constexpr std::size_t kTrailerTotalSize = 20;
inline constexpr std::size_t kTrailerName = 88;
inline constexpr std::size_t kTrailerChecksum = 212;
}  // namespace payload_field

// 2001-09-09 01:46:40 UTC, a whole second.
inline constexpr std::uint64_t kSampleFileTime = 126444736000000000ULL;

struct ItemSpec {
  ItemSpec(std::string fileName, std::vector<std::uint8_t> data, std::string tag = {}, std::string directory = {},
           std::uint64_t lastWriteTime = kSampleFileTime)
      : fileName(std::move(fileName)),
        data(std::move(data)),
        tag(std::move(tag)),
        directory(std::move(directory)),
        lastWriteTime(lastWriteTime) {}

  std::string fileName;
  std::vector<std::uint8_t> data;
  std::string tag;
  std::string directory;
  std::uint64_t lastWriteTime = kSampleFileTime;
};

// A header written as given, followed by exactly these stored bytes.
struct CraftedItem {
  container::ItemHeader header;
  std::vector<std::uint8_t> stored;
};

// Trailer fields a crafted session may state falsely.
struct TrailerLies {
  std::optional<std::uint32_t> sessionStart;
  std::optional<std::int32_t> itemCount;
  std::optional<std::uint32_t> totalSize;
};

struct ItemPlace {
  std::uint64_t header = 0;  // offset of the item header
  std::uint64_t data = 0;    // offset of the stored data
  std::uint32_t storedSize = 0;
};

struct SessionPlace {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t trailer = 0;  // offset of the trailer
  std::vector<ItemPlace> items;
};

class PayloadBuilder {
 public:
  // The image is "MZ" followed by filler bytes up to imageSize.
  explicit PayloadBuilder(std::size_t imageSize = 1024);

  PayloadBuilder& Session(const std::string& name, const std::vector<ItemSpec>& items);
  PayloadBuilder& CraftedSession(const std::string& name, const std::vector<CraftedItem>& items,
                                 const TrailerLies& lies = {});
  PayloadBuilder& Append(const std::vector<std::uint8_t>& bytes);

  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return out_.Bytes(); }
  [[nodiscard]] const std::vector<SessionPlace>& Sessions() const { return sessions_; }
  [[nodiscard]] std::size_t ImageSize() const { return imageSize_; }

 private:
  MemoryStream out_;
  std::vector<SessionPlace> sessions_;
  std::size_t imageSize_;
};

// Byte surgery.
std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t offset);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
// Recomputes the checksum of the header or trailer that starts at offset.
void ResealItemHeader(std::vector<std::uint8_t>& bytes, std::size_t offset);
void ResealTrailer(std::vector<std::uint8_t>& bytes, std::size_t offset);
// Inserts (count > 0) or removes (count < 0) image bytes at offset 2, as a
// changed executable would, leaving every stored offset as it was.
std::vector<std::uint8_t> ResizeImage(const std::vector<std::uint8_t>& bytes, long count);

// Data helpers.
std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t>& data);
// Compressible text-like bytes and incompressible ones, both reproducible.
std::vector<std::uint8_t> TextBytes(std::size_t size, std::uint32_t seed = 1);
std::vector<std::uint8_t> NoiseBytes(std::size_t size, std::uint32_t seed = 1);

}  // namespace vorlane::testing
