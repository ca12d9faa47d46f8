#include "core/player/missing_player_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace vorlane::player {

namespace {
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
// Far beyond any real temporary folder; it only keeps a hostile folder from looping forever.
constexpr int kMaxTempNames = 100000;

// C files rather than file streams: the engine links its runtime statically, and the
// stream and locale machinery would be most of its image.
struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

// Fills the buffer as far as the file allows; a missing file reads as empty.
std::size_t ReadSome(std::FILE* file, std::array<char, 16384>& buffer) {
  return file ? std::fread(buffer.data(), 1, buffer.size(), file) : 0;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/' || folder.back() == kSeparator) return folder + name;
  return folder + kSeparator + name;
}

bool SameContent(const std::string& path, std::span<const std::uint8_t> content) {
  const File in = OpenForReading(path);
  if (!in) return content.empty();
  std::array<char, 16384> buffer;
  std::size_t offset = 0;
  for (;;) {
    const std::size_t got = ReadSome(in.get(), buffer);
    if (got == 0) return offset == content.size() && !std::ferror(in.get());
    if (got > content.size() - offset) return false;
    if (!std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                    reinterpret_cast<const char*>(content.data()) + offset))
      return false;
    offset += got;
  }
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

std::string PlaceTempFile(const std::string& folder, std::string_view nameTemplate,
                          std::span<const std::uint8_t> content) {
  for (int n = 1; n <= kMaxTempNames; ++n) {
    const std::string path = Join(folder, FormatWithNumber(nameTemplate, n));
    if (Exists(path)) {
      if (SameContent(path, content)) return path;
      continue;
    }
    File out(std::fopen(path.c_str(), "wb"));
    bool written = out && std::fwrite(content.data(), 1, content.size(), out.get()) == content.size();
    if (out) written = std::fclose(out.release()) == 0 && written;
    if (!written) throw std::runtime_error("Cannot create file " + path);
    return path;
  }
  throw std::runtime_error("Cannot create file " + Join(folder, std::string(nameTemplate)));
}

bool FilesEqual(const std::string& a, const std::string& b) {
  const File first = OpenForReading(a);
  const File second = OpenForReading(b);
  std::array<char, 16384> one;
  std::array<char, 16384> two;
  for (;;) {
    const std::size_t gotOne = ReadSome(first.get(), one);
    const std::size_t gotTwo = ReadSome(second.get(), two);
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
