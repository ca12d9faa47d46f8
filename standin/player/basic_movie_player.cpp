// The first shape of the stand-in's movie side: it reads the movie's header
// and timeline just far enough to paint the background colour, keep the
// frame clock, hold the movie's variables and raise the FSCommands that
// frames (and labelled frames called with TCallLabel) carry as getURL
// actions. The SWF runtime takes its place behind the same interface.

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <map>
#include <vector>

#include "core/player/movie_header.h"
#include "movie_player.h"
#include "swf_movie_player.h"

namespace standin {

namespace {

// Bounds for what a movie may make us hold.
constexpr std::size_t kMaxInflatedMovie = 64u << 20;
constexpr std::size_t kMaxFrames = 1u << 16;

struct FrameCommands {
  std::vector<std::pair<std::wstring, std::wstring>> commands;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool U8(std::uint8_t& v) {
    if (position_ + 1 > size_) return false;
    v = data_[position_++];
    return true;
  }
  bool U16(std::uint16_t& v) {
    if (position_ + 2 > size_) return false;
    v = static_cast<std::uint16_t>(data_[position_] | data_[position_ + 1] << 8);
    position_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (position_ + 4 > size_) return false;
    v = static_cast<std::uint32_t>(data_[position_]) | static_cast<std::uint32_t>(data_[position_ + 1]) << 8 |
        static_cast<std::uint32_t>(data_[position_ + 2]) << 16 | static_cast<std::uint32_t>(data_[position_ + 3]) << 24;
    position_ += 4;
    return true;
  }
  // A zero-terminated string; the terminator may be missing at the end.
  std::string String() {
    std::string text;
    while (position_ < size_ && data_[position_] != 0) text.push_back(static_cast<char>(data_[position_++]));
    if (position_ < size_) ++position_;
    return text;
  }
  // A sub-reader cut to length bytes (fewer when the data ends first).
  Reader Cut(std::size_t length) {
    std::size_t available = std::min(length, size_ - position_);
    Reader sub(data_ + position_, available);
    position_ += available;
    return sub;
  }
  bool AtEnd() const { return position_ >= size_; }
  std::size_t Position() const { return position_; }
  void Skip(std::size_t n) { position_ = std::min(size_, position_ + n); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

std::wstring Widen(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(prefix[i])) return false;
  }
  return true;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

class BasicMoviePlayer final : public MoviePlayer {
 public:
  explicit BasicMoviePlayer(MovieEvents& events) : events_(events) {}

  bool Load(std::span<const std::uint8_t> movie) override {
    frames_.clear();
    labels_.clear();
    currentFrame_ = -1;
    header_ = vorlane::player::ScanMovieHeader(movie);
    loaded_ = header_.version != 0;
    if (!loaded_) return false;
    std::vector<std::uint8_t> body;
    if (movie.size() < 8) {
      body.clear();
    } else if (movie[0] == 'C') {
      body = Inflate(movie.subspan(8));
    } else {
      body.assign(movie.begin() + 8, movie.end());
    }
    ReadTimeline(body);
    return true;
  }

  void AdvanceFrame() override {
    if (!loaded_ || frames_.empty()) return;
    if (currentFrame_ < 0) {
      EnterFrame(0);
      return;
    }
    if (!playing_) return;
    int next = currentFrame_ + 1;
    if (next >= static_cast<int>(frames_.size())) {
      if (!loop_) {
        playing_ = false;
        return;
      }
      next = 0;
    }
    EnterFrame(next);
  }

  double FrameRate() const override {
    double rate = vorlane::player::FrameRateOf(header_);
    return rate > 0 ? rate : 12.0;
  }

  void Draw(HDC dc, const RECT& bounds) override {
    if (!loaded_) return;
    // BackgroundColor, like the movie's own background, is 0x00RRGGBB.
    const std::uint32_t rgb =
        backgroundOverride_ >= 0 ? static_cast<std::uint32_t>(backgroundOverride_) : header_.backgroundColour;
    const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &bounds, brush);
    ::DeleteObject(brush);
  }

  bool WindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }

  void Play() override { playing_ = true; }
  void Stop() override { playing_ = false; }
  bool Playing() const override { return playing_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  void Rewind() override {
    playing_ = false;
    if (!frames_.empty()) EnterFrame(0);
  }
  void Forward() override {
    if (currentFrame_ + 1 < static_cast<int>(frames_.size())) EnterFrame(currentFrame_ + 1);
  }
  void Back() override {
    if (currentFrame_ > 0) EnterFrame(currentFrame_ - 1);
  }
  void Zoom(int) override {}
  void SetZoomRect(long, long, long, long) override {}
  void SetScaleMode(int) override {}
  void SetQuality(int) override {}
  void SetTransparent(bool) override {}
  void SetBackgroundColor(long colour) override {
    backgroundOverride_ = colour;
    events_.Invalidate(nullptr);
  }

  void SetVariable(const std::wstring& name, const std::wstring& value) override { variables_[name] = value; }
  std::optional<std::wstring> GetVariable(const std::wstring& name) const override {
    auto found = variables_.find(name);
    if (found == variables_.end()) return std::nullopt;
    return found->second;
  }

  bool TCallLabel(const std::wstring& target, const std::wstring& label) override {
    std::wstring where = Lower(target);
    if (!where.empty() && where != L"/" && where != L"_root" && where != L"_level0") return false;
    auto found = labels_.find(Lower(label));
    if (found == labels_.end()) return false;
    RaiseCommands(found->second);
    return true;
  }

 private:
  static std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> packed) {
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return out;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    std::uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK && out.size() < kMaxInflatedMovie) {
      stream.next_out = chunk;
      stream.avail_out = sizeof chunk;
      status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) break;
      out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    return out;
  }

  void ReadTimeline(const std::vector<std::uint8_t>& body) {
    Reader reader(body.data(), body.size());
    std::uint8_t first = 0;
    if (!reader.U8(first)) return;
    unsigned bits = first >> 3;
    reader.Skip((5 + 4 * bits + 7) / 8 - 1 + 4);  // rest of the rectangle, rate, count
    UINT codePage = header_.version >= 6 ? CP_UTF8 : CP_ACP;
    FrameCommands frame;
    while (!reader.AtEnd() && frames_.size() < kMaxFrames) {
      std::uint16_t codeAndLength = 0;
      if (!reader.U16(codeAndLength)) break;
      std::uint32_t length = codeAndLength & 0x3F;
      if (length == 0x3F && !reader.U32(length)) break;
      unsigned code = codeAndLength >> 6;
      Reader tag = reader.Cut(length);
      if (code == 0) break;
      if (code == 1) {
        frames_.push_back(std::move(frame));
        frame = FrameCommands{};
      } else if (code == 12) {
        ReadActions(tag, codePage, frame);
      } else if (code == 43) {
        labels_[Lower(Widen(tag.String(), codePage))] = frames_.size();
      }
    }
    if (!frame.commands.empty() || frames_.empty()) frames_.push_back(std::move(frame));
  }

  static void ReadActions(Reader& actions, UINT codePage, FrameCommands& frame) {
    while (!actions.AtEnd()) {
      std::uint8_t code = 0;
      if (!actions.U8(code) || code == 0) return;
      if (code < 0x80) continue;
      std::uint16_t length = 0;
      if (!actions.U16(length)) return;
      Reader payload = actions.Cut(length);
      if (code == 0x83) {
        std::string url = payload.String();
        std::string target = payload.String();
        if (StartsWithNoCase(url, "FSCommand:"))
          frame.commands.emplace_back(Widen(url.substr(10), codePage), Widen(target, codePage));
      }
    }
  }

  void RaiseCommands(std::size_t frameIndex) {
    if (frameIndex >= frames_.size()) return;
    // Copied: a handler may reload the movie.
    std::vector<std::pair<std::wstring, std::wstring>> commands = frames_[frameIndex].commands;
    for (const auto& [command, arguments] : commands) events_.FSCommand(command, arguments);
  }

  void EnterFrame(int index) {
    currentFrame_ = index;
    events_.Invalidate(nullptr);
    RaiseCommands(static_cast<std::size_t>(index));
  }

  MovieEvents& events_;
  vorlane::player::MovieHeader header_;
  bool loaded_ = false;
  bool playing_ = true;
  bool loop_ = true;
  long backgroundOverride_ = -1;
  int currentFrame_ = -1;
  std::vector<FrameCommands> frames_;
  std::map<std::wstring, std::size_t> labels_;
  std::map<std::wstring, std::wstring> variables_;
};

}  // namespace

// The SWF runtime plays the movies; this interim player stays for reference.
std::unique_ptr<MoviePlayer> CreateBasicMoviePlayer(MovieEvents& events) {
  return std::make_unique<BasicMoviePlayer>(events);
}

std::unique_ptr<MoviePlayer> CreateMoviePlayer(MovieEvents& events) { return CreateSwfMoviePlayer(events); }

}  // namespace standin
