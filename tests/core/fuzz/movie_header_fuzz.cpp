// The header scan over arbitrary bytes: never crashes, never reads out of
// bounds, and is the same whether read from a span or a stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/player/movie_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  vorlane::player::MovieHeader fromSpan = vorlane::player::ScanMovieHeader(bytes);
  vorlane::MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
  vorlane::player::MovieHeader fromStream = vorlane::player::ScanMovieHeader(stream);
  if (!(fromSpan == fromStream)) std::abort();
  (void)vorlane::player::MovieWidth(fromSpan);
  (void)vorlane::player::FrameRateOf(fromSpan);
  return 0;
}
