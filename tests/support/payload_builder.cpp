/*
 * Assembles a payload in one growing memory stream: filler for the image, then each session's
 * items followed by its trailer. While writing, it notes the stream offsets of headers, data and
 * trailers, so that a caller can later find the exact bytes to patch. The free functions work on a
 * finished copy of the bytes: after a patch inside a checksummed range, the matching reseal
 * function has to run last. The data generators depend only on size and seed.
 */
#include "support/payload_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace vorlane::testing {

PayloadBuilder::PayloadBuilder(std::size_t imageSize) : imageSize_(imageSize) {
  std::vector<std::uint8_t> image(imageSize, 0x90);
  if (imageSize > 0) image[0] = 'M';
  if (imageSize > 1) image[1] = 'Z';
  out_.Write(image.data(), image.size());
}

PayloadBuilder& PayloadBuilder::Session(const std::string& name, const std::vector<ItemSpec>& items) {
  SessionPlace place;
  place.name = name;
  place.start = out_.Position();
  container::SessionWriter writer(out_);
  for (const ItemSpec& item : items) {
    container::ItemHeader header;
    header.fileName = item.fileName;
    header.directory = item.directory;
    header.tag = item.tag;
    header.lastWriteTime = item.lastWriteTime;
    // The stored size is taken from how far the stream moved, less the header. This holds only
    // while AddItem writes one header followed by the data and nothing else.
    const std::uint64_t at = out_.Position();
    writer.AddItem(header, item.data);
    const std::uint64_t end = out_.Position();
    place.items.push_back({at, at + container::kItemHeaderSize,
                           static_cast<std::uint32_t>(end - at - container::kItemHeaderSize)});
  }
  place.trailer = out_.Position();
  writer.Finish(name);
  sessions_.push_back(place);
  return *this;
}

PayloadBuilder& PayloadBuilder::CraftedSession(const std::string& name, const std::vector<CraftedItem>& items,
                                               const TrailerLies& lies) {
  SessionPlace place;
  place.name = name;
  place.start = out_.Position();
  std::uint32_t total = 0;
  for (const CraftedItem& item : items) {
    const std::uint64_t at = out_.Position();
    const container::ItemHeaderBytes header = container::EncodeItemHeader(item.header);
    out_.Write(header.data(), header.size());
    out_.Write(item.stored.data(), item.stored.size());
    place.items.push_back({at, at + container::kItemHeaderSize, static_cast<std::uint32_t>(item.stored.size())});
    // Sums the sizes the headers claim, not the bytes stored, so the default total agrees with the
    // headers even where those are false.
    total += static_cast<std::uint32_t>(item.header.size);
  }
  place.trailer = out_.Position();
  container::SessionTrailer trailer;
  // A field without a lie falls back to the value worked out above. The length has no override.
  trailer.sessionStart = lies.sessionStart.value_or(static_cast<std::uint32_t>(place.start));
  trailer.sessionLength = static_cast<std::uint32_t>(place.trailer - place.start);
  trailer.itemCount = lies.itemCount.value_or(static_cast<std::int32_t>(items.size()));
  trailer.totalSize = lies.totalSize.value_or(total);
  trailer.name = name;
  const container::TrailerBytes bytes = container::EncodeTrailer(trailer);
  out_.Write(bytes.data(), bytes.size());
  sessions_.push_back(place);
  return *this;
}

PayloadBuilder& PayloadBuilder::Append(const std::vector<std::uint8_t>& bytes) {
  out_.Write(bytes.data(), bytes.size());
  return *this;
}

// Little-endian: the bytes 78 56 34 12 give 0x12345678. The at() calls throw std::out_of_range
// past the end.
std::uint32_t GetU32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes.at(offset)) | static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
         static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 | static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// The checksum covers the bytes from the header's start up to the checksum field itself. The span
// is not range-checked, so offset must point at a whole header.
void ResealItemHeader(std::vector<std::uint8_t>& bytes, std::size_t offset) {
  const std::span<const std::uint8_t> covered(bytes.data() + offset, payload_field::kItemChecksum);
  PutU32(bytes, offset + payload_field::kItemChecksum, container::Checksum(covered));
}

// Works as ResealItemHeader does, over the 212 bytes that precede the trailer's checksum.
void ResealTrailer(std::vector<std::uint8_t>& bytes, std::size_t offset) {
  const std::span<const std::uint8_t> covered(bytes.data() + offset, payload_field::kTrailerChecksum);
  PutU32(bytes, offset + payload_field::kTrailerChecksum, container::Checksum(covered));
}

// A count of -100 removes the bytes at 2 to 101, so that many must exist behind the first two.
std::vector<std::uint8_t> ResizeImage(const std::vector<std::uint8_t>& bytes, long count) {
  std::vector<std::uint8_t> result(bytes);
  if (count >= 0) {
    result.insert(result.begin() + 2, static_cast<std::size_t>(count), 0x90);
  } else {
    result.erase(result.begin() + 2, result.begin() + 2 + static_cast<std::size_t>(-count));
  }
  return result;
}

std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t>& data) {
  // compressBound gives the worst case; compress2 then replaces length with the real size, to
  // which the buffer is cut.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(length);
  if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(length);
  return out;
}

namespace {
// A xorshift step. A state of 0 would stay 0 for good, so callers must start from another value.
std::uint32_t Next(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}
}  // namespace

std::vector<std::uint8_t> TextBytes(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"movie ", "frame ", "window ", "sound ", "the ", "of ", "player ",
                                       "shape ", "click ", "docked ", "edge ", "tray\n"};
  // The added constant keeps seed 0 from producing a zero state. NoiseBytes adds a different one,
  // so the same seed gives another sequence there.
  std::uint32_t state = seed * 2654435761u + 1;
  std::vector<std::uint8_t> out;
  out.reserve(size);
  while (out.size() < size) {
    const char* word = kWords[Next(state) % 12];
    // The size test inside the loop cuts the last word short, so the result has exactly size
    // bytes.
    for (const char* c = word; *c != '\0' && out.size() < size; ++c) out.push_back(static_cast<std::uint8_t>(*c));
  }
  return out;
}

std::vector<std::uint8_t> NoiseBytes(std::size_t size, std::uint32_t seed) {
  std::uint32_t state = seed * 2654435761u + 7;
  std::vector<std::uint8_t> out(size);
  for (std::uint8_t& byte : out) byte = static_cast<std::uint8_t>(Next(state) >> 24);
  return out;
}

}  // namespace vorlane::testing
