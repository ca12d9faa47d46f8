#include "core/player/missing_player_page.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vorlane::player {

namespace {
// Far beyond any real temporary folder; it only keeps a hostile folder from looping forever.
constexpr int kMaxTempNames = 100000;

bool SameContent(const std::filesystem::path& path, std::span<const std::uint8_t> content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return content.empty();
  std::array<char, 16384> buffer;
  std::size_t offset = 0;
  while (in) {
    in.read(buffer.data(), buffer.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > content.size() - offset) return false;
    if (!std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                    reinterpret_cast<const char*>(content.data()) + offset))
      return false;
    offset += got;
  }
  return offset == content.size();
}
}  // namespace

std::string FormatWithNumber(std::string_view text, std::int64_t number) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      if (text[i + 1] == 'd') {
        out += std::to_string(number);
        ++i;
        continue;
      }
      if (text[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string BuildInstallPage(std::string_view successMovieFileName, std::string_view cabinetLocation) {
  std::string page;
  page += "<HTML>\r\n";
  page += "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\"";
  page += "codebase=\"";
  page += cabinetLocation;
  page += "#version=77,0,99,0\"";
  page += "WIDTH=\"550\" HEIGHT=\"400\" id=\"success loading flash\"><PARAM NAME=movie VALUE=\"";
  page += successMovieFileName;
  page += "\"> <PARAM NAME=quality VALUE=high>\r\n";
  page += "<PARAM NAME=bgcolor VALUE=#FFFFFF>\r\n";
  page += "</OBJECT></HTML>";
  return page;
}

std::filesystem::path PlaceTempFile(const std::filesystem::path& folder, std::string_view nameTemplate,
                                    std::span<const std::uint8_t> content) {
  for (int n = 1; n <= kMaxTempNames; ++n) {
    const std::filesystem::path path = folder / FormatWithNumber(nameTemplate, n);
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
      if (SameContent(path, content)) return path;
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (out) out.close();
    if (!out) throw std::runtime_error("Cannot create file " + path.string());
    return path;
  }
  throw std::runtime_error("Cannot create file " + (folder / std::string(nameTemplate)).string());
}

bool FilesEqual(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::array<char, 16384> one;
  std::array<char, 16384> two;
  for (;;) {
    std::size_t gotOne = 0;
    std::size_t gotTwo = 0;
    if (first) {
      first.read(one.data(), one.size());
      gotOne = static_cast<std::size_t>(first.gcount());
    }
    if (second) {
      second.read(two.data(), two.size());
      gotTwo = static_cast<std::size_t>(second.gcount());
    }
    if (gotOne != gotTwo) return false;
    if (gotOne == 0) return true;
    if (!std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(gotOne), two.begin())) return false;
  }
}

std::string QuoteIfSpaced(std::string text) {
  if (text.find(' ') == std::string::npos) return text;
  return "\"" + text + "\"";
}

}  // namespace vorlane::player
