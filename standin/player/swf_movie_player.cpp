#include "swf_movie_player.h"

#include <windows.h>
#include <windowsx.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <urlmon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <deque>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "code_page_text.h"
#include "runtime/draw/band_pool.h"
#include "runtime/player.h"
#include "runtime/shared_object_key.h"
#include "trace.h"
#include "win_shared/handles.h"

namespace standin {

namespace {

namespace swf = vorlane::swf;
namespace fw = vorlane::framework;

// What the movie may make us read, hold or queue.
constexpr DWORD kMaxVariableFile = 1u << 20;
constexpr DWORD kMaxMovieFile = 64u << 20;  // a movie loaded into a clip or level
constexpr std::size_t kMaxQueuedSoundBlocks = 64;
// The mix queued ahead of the sound device (44.1 kHz frames): 150 ms in 40 ms
// buffers, and the 60 ms below which it is topped up whatever a stream holds.
constexpr std::uint64_t kSoundLead = 6615, kSoundBuffer = 1764, kSoundFloor = 2646;
constexpr std::size_t kMaxPendingFileReads = 16;
constexpr int kMaxBufferSide = 8192;

COLORREF ToColorRef(swf::Rgba c) { return RGB(c.r, c.g, c.b); }

// The control's quality levels: 0 low, 1 medium, 2 high.
swf::Rasterizer::Quality QualityOfLevel(int level) {
  return level <= 0 ? swf::Rasterizer::Quality::kLow
         : level == 1 ? swf::Rasterizer::Quality::kMedium
                      : swf::Rasterizer::Quality::kHigh;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(prefix[i])) return false;
  return true;
}

// A variable file read the way the real player control reads one, through the
// calls the host replaces in its import table and nothing else: the search
// for the file, then open, size, read and close. A movie loaded into a clip or
// level is read the same way, with a larger cap and without the text trace.
std::optional<std::string> ReadVariableFile(const std::string& path, DWORD cap = kMaxVariableFile, bool text = true) {
  WIN32_FIND_DATAA found{};
  {
    fw::FindHandle search(::FindFirstFileA(path.c_str(), &found));
    if (!search) return std::nullopt;
  }
  fw::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  DWORD size = ::GetFileSize(file.Get(), nullptr);
  if (size == INVALID_FILE_SIZE) return std::nullopt;
  size = std::min(size, cap);
  std::string bytes(size, '\0');
  DWORD done = 0;
  // In blocks, as a loader reads: a file may change between two of them.
  constexpr DWORD kBlock = 1024;
  while (done < size) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), bytes.data() + done, std::min(size - done, kBlock), &got, nullptr) || got == 0) break;
    done += got;
  }
  bytes.resize(done);
  Trace(L"FileRead", Widen(path, CP_ACP), std::to_wstring(done));
  if (!text) return bytes;
  // The start of the text on one trace line.
  std::string shown = bytes.substr(0, 256);
  std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
  Trace(L"FileText", Widen(shown, CP_ACP));
  return bytes;
}

// Variable files read on worker threads, as the real player control reads them
// off its UI thread; the texts reach the movie on the UI thread, before the
// next frame, so a movie sees its variables one frame after asking.
class FileReads {
 public:
  FileReads() = default;
  FileReads(const FileReads&) = delete;
  FileReads& operator=(const FileReads&) = delete;
  ~FileReads() { Forget(); }

  bool Begin(std::string path, std::uint64_t target) {
    if (workers_.size() >= kMaxPendingFileReads) return false;
    auto read = std::make_shared<Read>();
    read->target = target;
    workers_.push_back(Worker{read, std::thread([read, path = std::move(path)] { read->text = ReadVariableFile(path); })});
    return true;
  }

  // Waits for every read begun and hands each text over, in order.
  template <typename Deliver>
  void Finish(Deliver&& deliver) {
    std::vector<Worker> done = std::move(workers_);
    workers_.clear();
    for (Worker& worker : done) {
      worker.thread.join();
      deliver(worker.read->target, std::move(worker.read->text));
    }
  }

  void Forget() {
    Finish([](std::uint64_t, std::optional<std::string>) {});
  }

 private:
  struct Read {
    std::uint64_t target = 0;
    std::optional<std::string> text;
  };
  struct Worker {
    std::shared_ptr<Read> read;
    std::thread thread;
  };
  std::vector<Worker> workers_;
};

// Sound blocks through one wave-out device; each block's memory lives until the device is done with it.
class WaveOut {
 public:
  WaveOut() = default;
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;
  ~WaveOut() { Close(); }

  void Write(const swf::SoundBlock& block) {
    Reap();
    if (block.data.empty() || blocks_.size() >= kMaxQueuedSoundBlocks) return;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(block.channels);
    format.nSamplesPerSec = static_cast<DWORD>(block.sampleRate);
    format.wBitsPerSample = static_cast<WORD>(block.bitsPerSample);
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (format.nBlockAlign == 0) return;
    if (!device_ || format.nChannels != format_.nChannels || format.nSamplesPerSec != format_.nSamplesPerSec ||
        format.wBitsPerSample != format_.wBitsPerSample) {
      Close();
      if (::waveOutOpen(&device_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        return;
      }
      format_ = format;
      written_ = 0;
    }
    std::vector<std::uint8_t> data(block.data.begin(), block.data.end());
    // Whole sample frames only.
    data.resize(data.size() / format.nBlockAlign * format.nBlockAlign);
    if (!Queue(std::move(data))) return;
    const Block& queued = *blocks_.back();
    // What the device was given, after whatever the host did to the call.
    const auto audible = std::count_if(queued.data.begin(), queued.data.end(), [](std::uint8_t b) { return b != 0; });
    standin::Trace(L"WaveOut", std::to_wstring(queued.data.size()), std::to_wstring(audible));
    standin::RecordWave(queued.data);
  }

  // Sample frames written and not yet played: by the device's position, or
  // else by the buffers it has not finished.
  std::uint64_t HeldFrames() {
    Reap();
    if (!device_) return 0;
    if (auto played = PlayedFrames()) return written_ > *played ? written_ - *played : 0;
    std::uint64_t held = 0;
    for (const auto& b : blocks_)
      if (!(b->header.dwFlags & WHDR_DONE)) held += b->data.size() / format_.nBlockAlign;
    return held;
  }

  // Frees the blocks the device has finished with.
  void Reap() {
    while (!blocks_.empty() && (blocks_.front()->header.dwFlags & WHDR_DONE)) {
      ::waveOutUnprepareHeader(device_, &blocks_.front()->header, sizeof(WAVEHDR));
      blocks_.pop_front();
    }
  }

  // Drops what is queued; the output is brought down to silence over a few
  // milliseconds from where it was, so the cut makes no click.
  void Stop() {
    if (!device_) return;
    const std::optional<std::vector<std::int16_t>> last = SampleBeingPlayed();
    Drop();
    if (last) Queue(FadeFrom(*last));
  }

  void Close() {
    if (!device_) return;
    Stop();
    // The fade is a few milliseconds; a device that never finishes it is reset.
    for (int waited = 0; waited < 50 && !blocks_.empty(); ++waited) {
      ::Sleep(1);
      Reap();
    }
    Drop();
    ::waveOutClose(device_);
    device_ = nullptr;
  }

 private:
  struct Block {
    WAVEHDR header{};
    std::vector<std::uint8_t> data;
    std::uint64_t start = 0;  // the device's frame position where it begins
  };
  static constexpr std::size_t kFadeFrames = 256;  // about 6 ms at 44.1 kHz

  bool Queue(std::vector<std::uint8_t> data) {
    if (data.empty() || !device_) return false;
    auto pending = std::make_unique<Block>();
    pending->data = std::move(data);
    pending->start = written_;
    pending->header.lpData = reinterpret_cast<LPSTR>(pending->data.data());
    pending->header.dwBufferLength = static_cast<DWORD>(pending->data.size());
    if (::waveOutPrepareHeader(device_, &pending->header, sizeof pending->header) != MMSYSERR_NOERROR) return false;
    if (::waveOutWrite(device_, &pending->header, sizeof pending->header) != MMSYSERR_NOERROR) {
      ::waveOutUnprepareHeader(device_, &pending->header, sizeof pending->header);
      return false;
    }
    written_ += pending->data.size() / format_.nBlockAlign;
    blocks_.push_back(std::move(pending));
    return true;
  }

  void Drop() {
    ::waveOutReset(device_);
    for (auto& b : blocks_) ::waveOutUnprepareHeader(device_, &b->header, sizeof(WAVEHDR));
    blocks_.clear();
    written_ = 0;  // a reset starts the device's position again
  }

  std::optional<std::uint64_t> PlayedFrames() const {
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (::waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR) return std::nullopt;
    if (time.wType == TIME_SAMPLES) return time.u.sample;
    if (time.wType == TIME_BYTES) return time.u.cb / format_.nBlockAlign;
    return std::nullopt;
  }

  // The 16-bit sample frame at the device's position, if one is still queued.
  std::optional<std::vector<std::int16_t>> SampleBeingPlayed() const {
    if (format_.wBitsPerSample != 16 || blocks_.empty()) return std::nullopt;
    const std::uint64_t at = PlayedFrames().value_or(blocks_.front()->start);
    for (const auto& b : blocks_) {
      const std::uint64_t frames = b->data.size() / format_.nBlockAlign;
      if (at < b->start || at >= b->start + frames || (b->header.dwFlags & WHDR_DONE)) continue;
      std::vector<std::int16_t> frame(format_.nChannels);
      std::memcpy(frame.data(), b->data.data() + (at - b->start) * format_.nBlockAlign, format_.nBlockAlign);
      return frame;
    }
    return std::nullopt;
  }

  std::vector<std::uint8_t> FadeFrom(const std::vector<std::int16_t>& frame) const {
    if (std::all_of(frame.begin(), frame.end(), [](std::int16_t v) { return v == 0; })) return {};
    std::vector<std::int16_t> fade(kFadeFrames * frame.size());
    for (std::size_t i = 0; i < kFadeFrames; ++i)
      for (std::size_t c = 0; c < frame.size(); ++c)
        fade[i * frame.size() + c] = static_cast<std::int16_t>(frame[c] * static_cast<double>(kFadeFrames - 1 - i) / kFadeFrames);
    std::vector<std::uint8_t> bytes(fade.size() * 2);
    std::memcpy(bytes.data(), fade.data(), bytes.size());
    return bytes;
  }

  HWAVEOUT device_ = nullptr;
  WAVEFORMATEX format_{};
  std::uint64_t written_ = 0;  // frames given to the device since it was opened or reset
  std::deque<std::unique_ptr<Block>> blocks_;
};

// MP3 through the system's audio compression manager. One conversion stream
// per format is kept, so a sound stream's frames decode with the state the
// previous ones left. No codec: nothing is played.
class Mp3Decoder {
 public:
  Mp3Decoder() = default;
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;
  ~Mp3Decoder() { Close(); }

  // PCM (16-bit) for the frames; empty when they cannot be converted. A
  // whole sound is converted to its end; a stream's block leaves the
  // decoder's state for the next one.
  std::vector<std::uint8_t> Convert(std::span<const std::uint8_t> frames, int rate, int channels, bool whole = false) {
    std::vector<std::uint8_t> pcm;
    if (frames.empty() || frames.size() > (1u << 24)) return pcm;
    if (!stream_ || rate != rate_ || channels != channels_) {
      Close();
      MPEGLAYER3WAVEFORMAT mp3{};
      mp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
      mp3.wfx.nChannels = static_cast<WORD>(channels);
      mp3.wfx.nSamplesPerSec = static_cast<DWORD>(rate);
      mp3.wfx.nAvgBytesPerSec = 128000 / 8;
      mp3.wfx.nBlockAlign = 1;
      mp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
      mp3.wID = MPEGLAYER3_ID_MPEG;
      mp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
      mp3.nBlockSize = static_cast<WORD>(std::max(1, 144 * 128000 / std::max(rate, 1)));
      mp3.nFramesPerBlock = 1;
      mp3.nCodecDelay = 1393;
      WAVEFORMATEX out{};
      out.wFormatTag = WAVE_FORMAT_PCM;
      out.nChannels = static_cast<WORD>(channels);
      out.nSamplesPerSec = static_cast<DWORD>(rate);
      out.wBitsPerSample = 16;
      out.nBlockAlign = static_cast<WORD>(2 * channels);
      out.nAvgBytesPerSec = out.nSamplesPerSec * out.nBlockAlign;
      if (::acmStreamOpen(&stream_, nullptr, &mp3.wfx, &out, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
        stream_ = nullptr;
        return pcm;
      }
      rate_ = rate;
      channels_ = channels;
    }
    DWORD outSize = 0;
    if (::acmStreamSize(stream_, static_cast<DWORD>(frames.size()), &outSize, ACM_STREAMSIZEF_SOURCE) != 0 || outSize == 0)
      outSize = static_cast<DWORD>(frames.size() * 12);
    // An MP3 frame of a few hundred bytes holds 1152 samples: room for more than the codec asks.
    outSize = std::min<DWORD>(std::max<DWORD>(outSize, static_cast<DWORD>(frames.size()) * 16), 1u << 26);
    std::vector<std::uint8_t> in(frames.begin(), frames.end());
    pcm.resize(outSize);
    ACMSTREAMHEADER header{};
    header.cbStruct = sizeof header;
    header.pbSrc = in.data();
    header.cbSrcLength = static_cast<DWORD>(in.size());
    header.pbDst = pcm.data();
    header.cbDstLength = outSize;
    if (::acmStreamPrepareHeader(stream_, &header, 0) != 0) return {};
    const DWORD flags = whole ? ACM_STREAMCONVERTF_START | ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN;
    const bool converted = ::acmStreamConvert(stream_, &header, flags) == 0;
    ::acmStreamUnprepareHeader(stream_, &header, 0);
    pcm.resize(converted ? header.cbDstLengthUsed : 0);
    return pcm;
  }

  void Close() {
    if (stream_) ::acmStreamClose(stream_, 0);
    stream_ = nullptr;
  }

 private:
  HACMSTREAM stream_ = nullptr;
  int rate_ = 0, channels_ = 0;
};

// The edit command ids a host sends for Ctrl+C, X, V and A.
constexpr UINT kEditCopy = 0xE122, kEditCut = 0xE123, kEditPaste = 0xE125, kEditSelectAll = 0xE12A;

int KeyCodeOfVirtualKey(WPARAM key) {
  switch (key) {
    case VK_LEFT: return 1;
    case VK_RIGHT: return 2;
    case VK_HOME: return 3;
    case VK_END: return 4;
    case VK_INSERT: return 5;
    case VK_DELETE: return 6;
    case VK_BACK: return 8;
    case VK_RETURN: return 13;
    case VK_UP: return 14;
    case VK_DOWN: return 15;
    case VK_PRIOR: return 16;
    case VK_NEXT: return 17;
    case VK_TAB: return 18;
    case VK_ESCAPE: return 19;
    default: return 0;
  }
}

class SwfMoviePlayer final : public MoviePlayer, private swf::Host {
 public:
  explicit SwfMoviePlayer(MovieEvents& events) : events_(events) {}

  bool Load(std::span<const std::uint8_t> movie) override {
    wave_.Close();
    mixStart_.reset();
    streamMp3_.Close();
    fileReads_.Forget();
    auto player = std::make_unique<swf::Player>(static_cast<swf::Host*>(this));
    std::string error;
    // The first frame is entered on the first tick of the clock, as a freshly loaded movie starts playing.
    if (!player->Load(movie, &error, false)) {
      Trace(L"LoadError", Widen(error, CP_ACP));
      player_.reset();
      return false;
    }
    player_ = std::move(player);  // the movie before writes its shared objects where it found them
    sharedObjects_ = SharedObjectFolder();
    codePage_ = player_->Movie()->version >= 6 ? CP_UTF8 : CP_ACP;
    char hostName[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(nullptr, hostName, MAX_PATH);
    std::wstring wideHost = Widen(std::string(hostName, length < MAX_PATH ? length : 0), CP_ACP);
    player_->SetUrl(Narrow(wideHost, codePage_));
    Trace(L"HostName", wideHost);
    ApplySettings();
    return true;
  }

  void AdvanceFrame() override {
    if (!player_) return;
    fileReads_.Finish([this](std::uint64_t target, std::optional<std::string> text) {
      player_->FinishLoadVariables(target, std::move(text));
    });
    player_->Tick();
    MixAhead();
    events_.Invalidate(nullptr);
  }

  double FrameRate() const override { return player_ ? player_->FrameRate() : 12.0; }

  void Draw(HDC dc, const RECT& bounds) override {
    // Asked as the real player asks it; the picture is drawn in 32 bits either way.
    ::GetDeviceCaps(dc, BITSPIXEL);
    lastBounds_ = bounds;
    if (!player_) return;
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return;
    DIBSECTION section{};
    auto bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
    if (bitmap && ::GetObjectW(bitmap, sizeof section, &section) == sizeof section &&
        section.dsBm.bmBitsPixel == 32 && section.dsBm.bmBits) {
      DrawIntoSection(dc, section, bounds);
      return;
    }
    DrawThroughBuffer(dc, bounds, std::min(width, kMaxBufferSide), std::min(height, kMaxBufferSide));
  }

  bool WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    result = 0;
    if (!player_) return false;
    player_->SetViewport({lastBounds_.left, lastBounds_.top, lastBounds_.right - lastBounds_.left,
                          lastBounds_.bottom - lastBounds_.top});
    const double x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
      case WM_MOUSEMOVE:
        player_->MouseMove(x, y);
        ShowCursor();
        return true;
      case WM_SETCURSOR:
        ShowCursor();
        result = TRUE;
        return true;
      case WM_LBUTTONDOWN:
        if (!player_->MouseDown(x, y)) return false;
        events_.Invalidate(nullptr);
        return true;
      case WM_LBUTTONUP:
        if (!player_->MouseUp(x, y)) return false;
        events_.Invalidate(nullptr);
        return true;
      case WM_RBUTTONDOWN:
        return menuEnabled_;
      case WM_RBUTTONUP:
        if (!menuEnabled_) return false;
        ShowContextMenu();
        return true;
      case WM_KEYDOWN: {
        int code = KeyCodeOfVirtualKey(wParam);
        if (code == 0 || !player_->KeyPress(code)) return false;
        events_.Invalidate(nullptr);
        return true;
      }
      case WM_CHAR:
        // Characters go to the text field with the focus, and ASCII ones to the buttons and key listeners.
        if (wParam < 32 || !player_->CharacterTyped(static_cast<std::uint32_t>(wParam))) return false;
        events_.Invalidate(nullptr);
        return true;
      case WM_COMMAND:
        return EditCommand(LOWORD(wParam));
      default:
        return false;
    }
  }

  // The edit commands a host makes of Ctrl+C, X, V and A, for the text field with the focus, through the
  // clipboard (opened for the control's own window, which then owns what is copied).
  bool EditCommand(UINT id) {
    using Command = swf::Player::EditCommand;
    Command command;
    switch (id) {
      case kEditCopy: command = Command::kCopy; break;
      case kEditCut: command = Command::kCut; break;
      case kEditPaste: command = Command::kPaste; break;
      case kEditSelectAll: command = Command::kSelectAll; break;
      default: return false;
    }
    std::string text;
    if (command == Command::kPaste && ::OpenClipboard(menuOwner_)) {
      if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
          text = Narrow(std::wstring(wide, ::wcsnlen(wide, ::GlobalSize(data) / sizeof(wchar_t))), codePage_);
          ::GlobalUnlock(data);
        }
      }
      ::CloseClipboard();
    }
    if (!player_->FieldCommand(command, text)) return false;
    if ((command == Command::kCopy || command == Command::kCut) && !text.empty() && ::OpenClipboard(menuOwner_)) {
      std::wstring wide = Widen(text, codePage_);
      fw::GlobalMemory memory(::GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t)));
      if (memory && ::EmptyClipboard()) {
        if (void* into = ::GlobalLock(memory.Get())) {
          std::memcpy(into, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
          ::GlobalUnlock(memory.Get());
          // The clipboard owns the memory once it takes it.
          if (::SetClipboardData(CF_UNICODETEXT, memory.Get())) (void)memory.Release();
        }
      }
      ::CloseClipboard();
    }
    events_.Invalidate(nullptr);
    return true;
  }

  void SetMenuOwner(HWND window) override { menuOwner_ = window; }
  void SetMenuEnabled(bool enabled) override { menuEnabled_ = enabled; }

  bool MenuCommand(UINT id) override {
    switch (id) {
      case menu_id::kZoomIn: Zoom(50); break;
      case menu_id::kZoomOut: Zoom(200); break;
      case menu_id::kShowAll: Zoom(0); break;
      case menu_id::kQualityLow: SetQuality(0); break;
      case menu_id::kQualityMedium: SetQuality(1); break;
      case menu_id::kQualityHigh: SetQuality(2); break;
      case menu_id::kPlay: Playing() ? Stop() : Play(); break;
      case menu_id::kLoop: SetLoop(!loop_); break;
      case menu_id::kRewind: Rewind(); break;
      case menu_id::kForward: Forward(); break;
      case menu_id::kBack: Back(); break;
      case menu_id::kAbout:
        ::MessageBoxW(menuOwner_, L"Vorlane stand-in movie player", L"About", MB_OK | MB_ICONINFORMATION);
        break;
      default: return false;
    }
    Trace(L"MenuCommand", std::to_wstring(id));
    events_.Invalidate(nullptr);
    return true;
  }

  void Play() override {
    playing_ = true;
    if (player_) player_->Play();
  }
  void Stop() override {
    playing_ = false;
    if (player_) player_->Stop();
  }
  bool Playing() const override { return player_ ? player_->Playing() : playing_; }
  void SetLoop(bool loop) override {
    loop_ = loop;
    if (player_) player_->SetLoop(loop);
  }
  void Rewind() override { Goto([](swf::Player& p) { p.Rewind(); }); }
  void Forward() override { Goto([](swf::Player& p) { p.Forward(); }); }
  void Back() override { Goto([](swf::Player& p) { p.Back(); }); }
  void Zoom(int factor) override {
    if (player_) player_->Zoom(factor);
    events_.Invalidate(nullptr);
  }
  void SetZoomRect(long left, long top, long right, long bottom) override {
    if (player_) player_->SetZoomRect(left, top, right, bottom);
    events_.Invalidate(nullptr);
  }
  void SetScaleMode(int mode) override {
    // "noBorder" and "exactFit" are shown as "showAll".
    scaleMode_ = mode == 3 ? swf::ScaleMode::kNoScale : swf::ScaleMode::kShowAll;
    if (player_) player_->SetScaleMode(scaleMode_);
    events_.Invalidate(nullptr);
  }
  void SetQuality(int level) override {
    quality_ = level;
    if (player_) player_->SetQuality(QualityOfLevel(level));
    events_.Invalidate(nullptr);
  }
  void SetTransparent(bool transparent) override {
    transparent_ = transparent;
    events_.Invalidate(nullptr);
  }
  void SetBackgroundColor(long colour) override {
    // 0x00RRGGBB, like the movie's own background.
    if (colour < 0) {
      background_.reset();
    } else {
      background_ = swf::Rgba{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                              static_cast<std::uint8_t>(colour), 255};
    }
    if (player_) player_->SetBackground(background_);
    events_.Invalidate(nullptr);
  }

  void SetVariable(const std::wstring& name, const std::wstring& value) override {
    if (!player_) return;
    player_->SetVariable(Narrow(name, codePage_), Narrow(value, codePage_));
    events_.Invalidate(nullptr);
  }
  std::optional<std::wstring> GetVariable(const std::wstring& name) const override {
    if (!player_) return std::nullopt;
    std::optional<std::string> value = player_->GetVariable(Narrow(name, codePage_));
    Trace(L"GetVariable", name, value ? Widen(*value, codePage_) : L"(missing)");
    if (!value) return std::nullopt;
    return Widen(*value, codePage_);
  }
  bool TCallLabel(const std::wstring& target, const std::wstring& label) override {
    if (!player_) return false;
    bool found = player_->TCallLabel(Narrow(target, codePage_), Narrow(label, codePage_));
    events_.Invalidate(nullptr);
    return found;
  }

 private:
  // swf::Host
  void FsCommand(const std::string& command, const std::string& arguments) override {
    events_.FSCommand(Widen(command, codePage_), Widen(arguments, codePage_));
  }

  // The full path of a file the movie names, or nullopt for a URL the
  // runtime does not load (which goes to OpenUrl).
  std::optional<std::string> VariableFilePath(const std::string& name) {
    std::wstring wideName = Widen(name, codePage_);
    if (name.find("://") != std::string::npos && !StartsWithNoCase(name, "file://")) {
      OpenUrl(name, std::string());
      return std::nullopt;
    }
    std::string path = Narrow(wideName, CP_ACP);
    if (StartsWithNoCase(path, "file:///")) {
      path.erase(0, 8);
    } else if (StartsWithNoCase(path, "file://")) {
      path.erase(0, 7);
    }
    for (char& c : path)
      if (c == '/') c = '\\';
    const bool absolute = (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
    if (!absolute) {
      char folder[MAX_PATH] = {};
      DWORD length = ::GetCurrentDirectoryA(MAX_PATH, folder);
      if (length == 0 || length >= MAX_PATH) return std::nullopt;
      std::string base(folder, length);
      if (!base.empty() && base.back() != '\\') base += '\\';
      path = base + path;
    }
    Trace(L"OpenFile", Widen(path, CP_ACP));
    return path;
  }

  bool BeginReadFile(const std::string& name, std::uint64_t targetSerial) override {
    auto path = VariableFilePath(name);
    // A URL is not read at all; too many reads at once are read here and now.
    return !path || fileReads_.Begin(std::move(*path), targetSerial);
  }

  std::optional<std::string> ReadFile(const std::string& name) override {
    const auto path = VariableFilePath(name);
    return path ? ReadVariableFile(*path) : std::nullopt;
  }

  std::optional<std::string> ReadMovieFile(const std::string& name) override {
    const auto path = VariableFilePath(name);
    return path ? ReadVariableFile(*path, kMaxMovieFile, false) : std::nullopt;
  }

  // Shared objects live under the user's application data, one folder per program: the key begins with the
  // movie's path, which is the program's own.
  static constexpr const wchar_t* kSharedObjectFolder = L"\\Vorlane\\Shared Objects";
  static std::wstring SharedObjectFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder, length) + kSharedObjectFolder;
  }

  std::wstring SharedObjectPath(const std::string& key) const {
    if (sharedObjects_.empty() || !swf::SharedObjectKeyIsSafe(key)) return {};
    std::wstring path = sharedObjects_ + L"\\" + Widen(key, codePage_) + L".sol";
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
  }

  bool KeepsSharedObjects() const override { return !sharedObjects_.empty(); }

  std::optional<std::string> ReadSharedObject(const std::string& key) override {
    constexpr LONGLONG kMaxSharedObject = 16 << 20;  // larger is read as none, and replaced on the next flush
    const std::wstring path = SharedObjectPath(key);
    if (path.empty()) return std::nullopt;
    fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxSharedObject) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                           got != bytes.size()))
      return std::nullopt;
    Trace(L"SharedObjectRead", path, std::to_wstring(bytes.size()));
    return bytes;
  }

  bool WriteSharedObject(const std::string& key, const std::string& bytes) override {
    const std::wstring path = SharedObjectPath(key);
    if (path.empty()) return false;
    Trace(L"SharedObjectWrite", path, std::to_wstring(bytes.size()));
    if (bytes.empty()) return ::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
    // Each folder on the way below the application data folder.
    const std::size_t ours = sharedObjects_.size() - std::wcslen(kSharedObjectFolder);
    for (std::size_t at = path.find(L'\\', ours + 1); at != std::wstring::npos; at = path.find(L'\\', at + 1))
      ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    // Written beside it and moved over it, so a program cut short leaves the old file whole.
    const std::wstring temporary = path + L".new";
    {
      fw::FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD written = 0;
      if (!file || !::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
          written != bytes.size())
        return false;
    }
    return ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  }

  void OpenUrl(const std::string& url, const std::string& target) override {
    std::wstring wide = Widen(url, codePage_);
    IMoniker* moniker = nullptr;
    // We load no URLs ourselves; the moniker is made so the host can see the request.
    if (SUCCEEDED(::CreateURLMoniker(nullptr, wide.c_str(), &moniker)) && moniker) moniker->Release();
    Trace(L"OpenURL", wide, Widen(target, codePage_));
  }

  bool DrawLine(const swf::Canvas&, swf::Point from, swf::Point to, swf::Rgba color) override {
    if (!drawDc_) return false;
    fw::Pen pen(::CreatePen(PS_SOLID, 1, ToColorRef(color)));
    fw::SelectionRestorer selected(drawDc_, pen.Get());
    ::MoveToEx(drawDc_, static_cast<int>(std::lround(from.x)) - drawOrigin_.x,
               static_cast<int>(std::lround(from.y)) - drawOrigin_.y, nullptr);
    ::LineTo(drawDc_, static_cast<int>(std::lround(to.x)) - drawOrigin_.x,
             static_cast<int>(std::lround(to.y)) - drawOrigin_.y);
    // GDI batches; the rasteriser writes the same pixels next.
    ::GdiFlush();
    return true;
  }

  // The system font for a run: the movie's name, or the face its generic names stand for.
  HFONT DeviceFont(const swf::TextRun& run) {
    std::wstring face = run.fontName.empty() ? L"Arial" : Widen(run.fontName, codePage_);
    if (face == L"_sans") face = L"Arial";
    if (face == L"_serif") face = L"Times New Roman";
    if (face == L"_typewriter") face = L"Courier New";
    int height = std::max(1, static_cast<int>(std::lround(run.fontHeight)));
    const int weight = run.bold ? FW_BOLD : FW_NORMAL;
    if (!font_ || face != fontFace_ || height != fontHeight_ || weight != fontWeight_ || run.italic != fontItalic_) {
      // Not deleted while the measuring context holds it.
      if (measureDc_) ::SelectObject(measureDc_.Get(), ::GetStockObject(SYSTEM_FONT));
      font_.Reset(::CreateFontW(-height, 0, 0, 0, weight, run.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str()));
      fontFace_ = face;
      fontHeight_ = height;
      fontWeight_ = weight;
      fontItalic_ = run.italic;
    }
    return font_.Get();
  }

  // Lines are laid out with the widths the drawing uses, measured on a context of our own
  // (layout also happens between paints, for a click or a script's question).
  HDC MeasuringDc(const swf::TextRun& run) {
    if (!measureDc_) measureDc_.Reset(::CreateCompatibleDC(nullptr));
    if (!measureDc_) return nullptr;
    HFONT font = DeviceFont(run);
    if (!font) return nullptr;
    ::SelectObject(measureDc_.Get(), font);
    return measureDc_.Get();
  }

  double TextWidth(const swf::TextRun& run) override {
    HDC dc = MeasuringDc(run);
    std::wstring wide = Widen(run.text, codePage_);
    SIZE size{};
    if (!dc || !::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size))
      return swf::Host::TextWidth(run);
    return size.cx;
  }

  void FontExtent(const swf::TextRun& run, double& ascent, double& descent) override {
    HDC dc = MeasuringDc(run);
    TEXTMETRICW metrics{};
    if (!dc || !::GetTextMetricsW(dc, &metrics)) return swf::Host::FontExtent(run, ascent, descent);
    ascent = metrics.tmAscent;
    descent = metrics.tmDescent;
  }

  void DrawText(const swf::Canvas&, const swf::TextRun& run) override {
    if (!drawDc_) return;
    std::wstring text = Widen(run.text, codePage_);
    HFONT font = DeviceFont(run);
    if (!font) return;
    fw::SelectionRestorer selected(drawDc_, font);
    int oldMode = ::SetBkMode(drawDc_, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(drawDc_, ToColorRef(run.color));
    const UINT horizontal = run.align == swf::TextRun::kRight ? TA_RIGHT : run.align == swf::TextRun::kCenter ? TA_CENTER : TA_LEFT;
    UINT oldAlign = ::SetTextAlign(drawDc_, TA_TOP | horizontal);
    const LONG left = static_cast<LONG>(std::lround(run.left)) - drawOrigin_.x;
    const LONG top = static_cast<LONG>(std::lround(run.top)) - drawOrigin_.y;
    const LONG right = static_cast<LONG>(std::lround(run.right)) - drawOrigin_.x;
    // Clipped to the field's box, not the line's: a line's descenders may reach past its room.
    RECT clip{static_cast<LONG>(std::lround(run.clipLeft)) - drawOrigin_.x,
              static_cast<LONG>(std::lround(run.clipTop)) - drawOrigin_.y,
              static_cast<LONG>(std::lround(run.clipRight)) - drawOrigin_.x,
              static_cast<LONG>(std::lround(run.clipBottom)) - drawOrigin_.y};
    const int x = run.align == swf::TextRun::kRight ? right - 2 : run.align == swf::TextRun::kCenter ? (left + right) / 2 : left + 2;
    ::ExtTextOutW(drawDc_, x, top + 2, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    ::SetTextAlign(drawDc_, oldAlign);
    ::SetTextColor(drawDc_, oldColour);
    ::SetBkMode(drawDc_, oldMode);
    ::GdiFlush();
    Trace(L"Text", text);
  }

  // The output is the runtime's mix (see MixAhead); a sound starting is only traced.
  void PlaySound(const swf::SoundBlock& block) override {
    if (block.encoding == swf::SoundBlock::kMp3) return;
    Trace(L"SoundBlock", std::to_wstring(block.data.size()),
          std::to_wstring(block.sampleRate) + L"/" + std::to_wstring(block.bitsPerSample) + L"/" +
              std::to_wstring(block.channels));
  }

  std::vector<std::int16_t> DecodeMp3(std::span<const std::uint8_t> frames, int sampleRate, int channels,
                                      bool stream) override {
    std::vector<std::uint8_t> pcm;
    if (stream) {
      pcm = streamMp3_.Convert(frames, sampleRate, channels);
    } else {
      Mp3Decoder once;
      pcm = once.Convert(frames, sampleRate, channels, true);
    }
    Trace(L"SoundMp3", std::to_wstring(frames.size()), std::to_wstring(pcm.size()));
    std::vector<std::int16_t> samples(pcm.size() / 2);
    std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
    return samples;
  }

  // While any sound plays, the mix is kept kSoundLead ahead of the clock, in
  // buffers of kSoundBuffer queued in the device, so a late tick finds it
  // still playing; what is mixed is the time passed since, not a frame's
  // length. A stream is mixed only as far as the timeline has fed it (it may
  // run ahead of its frames by the queue, not behind), unless the queue is
  // about to run dry. A sound that ends in a buffer is written up to its end.
  void MixAhead() {
    if (!player_->SoundPlaying()) {
      mixStart_.reset();
      wave_.Reap();
      return;
    }
    LARGE_INTEGER now, frequency;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&frequency);
    if (!mixStart_) {
      mixStart_ = now.QuadPart;
      mixed_ = 0;
    }
    const auto clock = static_cast<std::uint64_t>(static_cast<double>(now.QuadPart - *mixStart_) * swf::kMixRate /
                                                  static_cast<double>(std::max<LONGLONG>(frequency.QuadPart, 1)));
    // Fallen behind (a stall longer than the queue): what was missed is not made up in a burst.
    if (mixed_ < clock) mixed_ = clock;
    const std::uint64_t ahead = mixed_ - clock;
    Trace(L"SoundAhead", std::to_wstring(ahead), std::to_wstring(wave_.HeldFrames()));
    if (ahead >= kSoundLead) return;
    std::uint64_t want = kSoundLead - ahead;
    if (auto fed = player_->StreamFramesLeft()) want = std::max(std::min(want, *fed), ahead < kSoundFloor ? kSoundFloor - ahead : 0);
    while (want > 0 && player_->SoundPlaying()) {
      const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(want, kSoundBuffer));
      want -= frames;
      mixed_ += frames;
      std::vector<std::int16_t> mixed(frames * 2, 0);
      std::size_t reached = player_->MixSound(mixed);
      if (!player_->SoundPlaying()) mixed.resize(reached * 2);
      swf::SoundBlock block{swf::kMixRate, 2, 16,
                            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(mixed.data()), mixed.size() * 2)};
      wave_.Write(block);
    }
  }

  void StopSounds() override {
    wave_.Stop();
    mixStart_.reset();
  }

  void FrameEntered(int frameNumber) override { Trace(L"Frame", std::to_wstring(frameNumber)); }

  void Trace(const std::string& text) override { standin::Trace(L"MovieTrace", Widen(text, codePage_)); }

  void ApplySettings() {
    player_->SetLoop(loop_);
    player_->SetScaleMode(scaleMode_);
    player_->SetBackground(background_);
    player_->SetQuality(QualityOfLevel(quality_));
    player_->SetBandPool(&bands_);
    if (!playing_) player_->Stop();
  }

  template <typename Operation>
  void Goto(Operation operation) {
    if (player_) operation(*player_);
    playing_ = Playing();
    events_.Invalidate(nullptr);
  }

  void DrawIntoSection(HDC dc, const DIBSECTION& section, const RECT& bounds) {
    ::GdiFlush();
    const int width = section.dsBm.bmWidth, height = std::abs(section.dsBmih.biHeight);
    const std::ptrdiff_t stride = section.dsBm.bmWidthBytes;
    auto* bits = static_cast<std::uint8_t*>(section.dsBm.bmBits);
    swf::Canvas canvas{bits, stride, width, height};
    if (!TopDown(dc, section)) canvas = {bits + stride * (height - 1), -stride, width, height};
    POINT corners[2] = {{bounds.left, bounds.top}, {bounds.right, bounds.bottom}};
    ::LPtoDP(dc, corners, 2);
    drawOrigin_ = POINT{0, 0};
    ::LPtoDP(dc, &drawOrigin_, 1);
    drawDc_ = dc;
    // Only what the context's clip region lets through is drawn (its bounding box; device pixels).
    swf::ClipRect clip{0, 0, width, height};
    RECT box{};
    const int kind = ::GetClipBox(dc, &box);
    if (kind == NULLREGION) {
      drawDc_ = nullptr;
      return;
    }
    if (kind != ERROR) {
      POINT clipCorners[2] = {{box.left, box.top}, {box.right, box.bottom}};
      ::LPtoDP(dc, clipCorners, 2);
      clip = {std::min(clipCorners[0].x, clipCorners[1].x), std::min(clipCorners[0].y, clipCorners[1].y),
              std::max(clipCorners[0].x, clipCorners[1].x), std::max(clipCorners[0].y, clipCorners[1].y)};
    }
    player_->Render(canvas, {corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y},
                    !transparent_, &clip);
    drawDc_ = nullptr;
  }

  // Whether the section's first row in memory is its top row. The header's
  // sign does not say so reliably everywhere, so one pixel is probed and restored.
  static bool TopDown(HDC dc, const DIBSECTION& section) {
    const int height = std::abs(section.dsBmih.biHeight);
    if (section.dsBmih.biHeight < 0 || height <= 1) return true;
    auto* first = static_cast<std::uint32_t*>(section.dsBm.bmBits);
    auto* last = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(section.dsBm.bmBits) +
                                                  static_cast<std::ptrdiff_t>(section.dsBm.bmWidthBytes) * (height - 1));
    const std::uint32_t savedFirst = *first, savedLast = *last;
    *first = 0;
    *last = 0;
    POINT origin{0, 0};
    ::DPtoLP(dc, &origin, 1);
    ::SetPixelV(dc, origin.x, origin.y, RGB(1, 2, 3));
    ::GdiFlush();
    const bool topDown = *first != 0;
    *first = savedFirst;
    *last = savedLast;
    return topDown;
  }

  void DrawThroughBuffer(HDC dc, const RECT& bounds, int width, int height) {
    fw::CreatedDC memory(::CreateCompatibleDC(dc));
    if (!memory) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    fw::Bitmap buffer(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!buffer || !bits) return;
    fw::SelectionRestorer selected(memory.Get(), buffer.Get());
    // Transparent: what is already there shows through where the movie draws nothing.
    if (transparent_) ::BitBlt(memory.Get(), 0, 0, width, height, dc, bounds.left, bounds.top, SRCCOPY);
    ::GdiFlush();
    swf::Canvas canvas{static_cast<std::uint8_t*>(bits), static_cast<std::ptrdiff_t>(width) * 4, width, height};
    drawDc_ = memory.Get();
    drawOrigin_ = POINT{0, 0};
    player_->Render(canvas, {0, 0, width, height}, !transparent_);
    drawDc_ = nullptr;
    ::GdiFlush();
    ::BitBlt(dc, bounds.left, bounds.top, width, height, memory.Get(), 0, 0, SRCCOPY);
  }

  void ShowCursor() {
    bool overButton = player_ && player_->OverButton(), overField = player_ && player_->OverTextField();
    const HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW), hand = ::LoadCursorA(nullptr, IDC_HAND),
                  beam = ::LoadCursorA(nullptr, IDC_IBEAM);
    ::SetCursor(overButton ? hand : overField ? beam : arrow);
    // What shows after asking (the host may refuse), traced when it changes.
    const HCURSOR shown = ::GetCursor();
    if (shown == lastCursor_) return;
    lastCursor_ = shown;
    Trace(L"Cursor", shown == arrow ? L"arrow" : shown == hand ? L"hand" : shown == beam ? L"ibeam" : L"other");
  }

  void ShowContextMenu() {
    if (!menuOwner_) return;
    fw::Menu menu(::CreatePopupMenu());
    HMENU quality = ::CreatePopupMenu();
    if (!menu || !quality) {
      if (quality) ::DestroyMenu(quality);
      return;
    }
    std::wstring items;
    auto add = [&](UINT id, const wchar_t* caption, bool checked = false) {
      ::AppendMenuW(menu.Get(), MF_STRING | (checked ? MF_CHECKED : 0), id, caption);
      items += (items.empty() ? L"" : L"|") + std::wstring(caption);
    };
    auto separator = [&] {
      ::AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
      items += L"|-";
    };
    add(menu_id::kZoomIn, L"Zoom In");
    add(menu_id::kZoomOut, L"Zoom Out");
    add(menu_id::kShowAll, L"100%");
    separator();
    ::AppendMenuW(quality, MF_STRING | (quality_ == 0 ? MF_CHECKED : 0), menu_id::kQualityLow, L"Low");
    ::AppendMenuW(quality, MF_STRING | (quality_ == 1 ? MF_CHECKED : 0), menu_id::kQualityMedium, L"Medium");
    ::AppendMenuW(quality, MF_STRING | (quality_ == 2 ? MF_CHECKED : 0), menu_id::kQualityHigh, L"High");
    // The menu owns the submenu from here on.
    ::AppendMenuW(menu.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(quality), L"Quality");
    items += L"|Quality";
    separator();
    add(menu_id::kPlay, L"Play", Playing());
    add(menu_id::kLoop, L"Loop", loop_);
    separator();
    add(menu_id::kRewind, L"Rewind");
    add(menu_id::kForward, L"Forward");
    add(menu_id::kBack, L"Back");
    separator();
    add(menu_id::kAbout, L"About Vorlane Player...");
    DWORD position = ::GetMessagePos();
    Trace(L"Menu", items);
    // No TPM_RETURNCMD: the choice comes to the owner as WM_COMMAND.
    ::TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, GET_X_LPARAM(position), GET_Y_LPARAM(position), 0,
                     menuOwner_, nullptr);
    Trace(L"MenuShown", MenuText(menu.Get()));
  }

  // The menu as it was shown, which the host may have edited: captions
  // with their identifiers, "-" for separators, "*" before a checked item,
  // ">" after a submenu's caption.
  static std::wstring MenuText(HMENU menu) {
    std::wstring text;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
      if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
      if (!text.empty()) text += L"|";
      if (info.fType & MFT_SEPARATOR) {
        text += L"-";
        continue;
      }
      wchar_t caption[256] = {};
      ::GetMenuStringW(menu, static_cast<UINT>(i), caption, 256, MF_BYPOSITION);
      text += (info.fState & MFS_CHECKED ? L"*" : L"") + std::wstring(caption) +
              (info.hSubMenu ? std::wstring(L">") : L"=" + std::to_wstring(info.wID));
    }
    return text;
  }

  static void Trace(const std::wstring& event, const std::wstring& first = {}, const std::wstring& second = {}) {
    standin::Trace(event, first, second);
  }

  MovieEvents& events_;
  // The frame's big fills are drawn in bands on these threads; it outlives the player that borrows it.
  swf::BandPool bands_{swf::BandPool::DefaultThreads()};
  // Where shared objects are kept, read as each movie loads: declared before player_, which writes them as it goes.
  std::wstring sharedObjects_;
  std::unique_ptr<swf::Player> player_;
  WaveOut wave_;
  std::optional<LONGLONG> mixStart_;  // the clock's count when the sound now playing began
  std::uint64_t mixed_ = 0;           // frames mixed since then
  FileReads fileReads_;  // joined before player_ goes
  Mp3Decoder streamMp3_;
  UINT codePage_ = CP_UTF8;
  bool playing_ = true;
  bool loop_ = true;
  bool transparent_ = false;
  bool menuEnabled_ = true;
  int quality_ = 2;
  swf::ScaleMode scaleMode_ = swf::ScaleMode::kShowAll;
  std::optional<swf::Rgba> background_;
  HWND menuOwner_ = nullptr;  // the control's auxiliary window; not owned
  HCURSOR lastCursor_ = nullptr;  // the cursor last traced; not owned
  RECT lastBounds_{};
  HDC drawDc_ = nullptr;  // the context being drawn into during a Draw; not owned
  // The last device font made, for drawing and measuring, and the context it is measured on (closed first).
  fw::Font font_;
  std::wstring fontFace_;
  int fontHeight_ = 0, fontWeight_ = 0;
  bool fontItalic_ = false;
  fw::CreatedDC measureDc_;
  POINT drawOrigin_{};
};

}  // namespace

std::unique_ptr<MoviePlayer> CreateSwfMoviePlayer(MovieEvents& events) {
  return std::make_unique<SwfMoviePlayer>(events);
}

std::unique_ptr<MoviePlayer> CreateMoviePlayer(MovieEvents& events) { return CreateSwfMoviePlayer(events); }

}  // namespace standin
