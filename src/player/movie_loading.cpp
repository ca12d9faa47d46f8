#include "player/movie_loading.h"

#include <algorithm>
#include <array>
#include <new>

#include "core/player/movie_loading_rules.h"
#include "core/settings/offsets.h"
#include "framework/text.h"
#include "messages/engine_messages.h"
#include "win_shared/flash_control_ids.h"

namespace vorlane::player {

bool& playerVersion6() noexcept {
  static bool flag = false;
  return flag;
}

bool& atlWindowFound() noexcept {
  static bool found = false;
  return found;
}

bool CreateAndCheckPlayer(FlashPlayerControl& control, HWND parent, const RECT& bounds,
                          std::uint8_t movieVersion) noexcept {
  (void)control.Create(parent, bounds);
  return control.Exists() && PlayerMeetsMovie(control.FlashVersion(), movieVersion);
}

framework::ComPtr<MemoryBlockStream> MemoryBlockStream::Create(ChunkedMemoryStream& block) {
  return framework::ComPtr<MemoryBlockStream>(new (std::nothrow) MemoryBlockStream(block));
}

HRESULT MemoryBlockStream::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
    *object = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG MemoryBlockStream::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }

ULONG MemoryBlockStream::Release() {
  const LONG left = ::InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT MemoryBlockStream::Read(void* buffer, ULONG size, ULONG* read) {
  if (read) *read = 0;
  if (closed_) return E_FAIL;
  if (!buffer && size) return STG_E_INVALIDPOINTER;
  const std::uint64_t available = position_ < block_.Size() ? block_.Size() - position_ : 0;
  const auto count = static_cast<ULONG>(std::min<std::uint64_t>(size, available));
  try {
    block_.Seek(position_);
    if (count) (void)block_.Read(buffer, count);
  } catch (...) {
    return STG_E_READFAULT;  // bytes already given back
  }
  position_ += count;
  block_.ReleaseBefore(position_);
  if (read) *read = count;
  return count == size ? S_OK : S_FALSE;
}

HRESULT MemoryBlockStream::Write(const void*, ULONG, ULONG* written) {
  if (written) *written = 0;
  return STG_E_ACCESSDENIED;
}

HRESULT MemoryBlockStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  if (closed_) return E_FAIL;
  std::int64_t base = 0;
  switch (origin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<std::int64_t>(position_); break;
    case STREAM_SEEK_END: base = static_cast<std::int64_t>(block_.Size()); break;
    default: return STG_E_INVALIDFUNCTION;
  }
  const std::int64_t target = base + move.QuadPart;
  if (target < 0) return STG_E_INVALIDFUNCTION;
  position_ = static_cast<std::uint64_t>(target);
  if (position) position->QuadPart = position_;
  return S_OK;
}

HRESULT MemoryBlockStream::SetSize(ULARGE_INTEGER) { return STG_E_ACCESSDENIED; }
HRESULT MemoryBlockStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT MemoryBlockStream::Commit(DWORD) { return S_OK; }
HRESULT MemoryBlockStream::Revert() { return S_OK; }
HRESULT MemoryBlockStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT MemoryBlockStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT MemoryBlockStream::Stat(STATSTG* stat, DWORD) {
  if (!stat) return STG_E_INVALIDPOINTER;
  *stat = STATSTG{};
  stat->type = STGTY_STREAM;
  stat->cbSize.QuadPart = block_.Size();
  stat->grfMode = STGM_READ;
  return S_OK;
}

HRESULT MemoryBlockStream::Clone(IStream** clone) {
  if (clone) *clone = nullptr;
  return E_NOTIMPL;
}

HRESULT LoadMovieFromMemory(FlashPlayerControl& control, ChunkedMemoryStream& movieStream) noexcept {
  HRESULT result = E_FAIL;
  try {
    // A stream shorter than its reserved bytes (no movie item at all) still gets a zero-length movie.
    std::array<std::uint8_t, kPersistedMoviePrefixSize> prefix{};
    if (PersistedPrefix(std::max<std::uint64_t>(movieStream.Size(), prefix.size()), prefix)) {
      movieStream.Seek(0);
      movieStream.Write(prefix.data(), prefix.size());
      if (auto stream = MemoryBlockStream::Create(movieStream)) {
        result = control.LoadMovie(stream.Get());
        stream->Close();
      } else {
        result = E_OUTOFMEMORY;
      }
    }
  } catch (...) {
    result = E_OUTOFMEMORY;
  }
  movieStream.Clear();
  return result;
}

void PrepareBeforeLoad(FlashPlayerControl& control, bool rectangular, std::uint32_t backgroundColour) noexcept {
  control.SetWMode(kWModeTransparent);
  if (!rectangular) control.SetBackgroundColor(static_cast<long>(backgroundColour & 0xFFFFFFu));
}

void FinishAfterLoad(FlashPlayerControl& control, bool rectangular, std::uint32_t keyColour) noexcept {
  control.DestroyOwnWindow();
  control.SetMenu(true);
  control.SetWMode(rectangular ? kWModeOpaque : kWModeTransparent);
  if (!rectangular) control.SetBackgroundColor(static_cast<long>(keyColour & 0xFFFFFFu));
}

void ApplyStartQuality(FlashPlayerControl& control, const settings::SettingsRecord& record, bool layered) noexcept {
  switch (StartQualityOf(record.ListInt32(settings::kStartQuality, layered ? 1 : 0))) {
    case StartQuality::Low: control.SetQuality(0); break;
    case StartQuality::Medium: control.SetQuality2(L"Medium"); break;
    case StartQuality::High: control.SetQuality(1); break;
    case StartQuality::Unchanged: break;
  }
}

void StartPlayback(FlashPlayerControl& control, const settings::SettingsRecord& record) noexcept {
  if (record.Flag(settings::kLoop)) control.SetLoop(true);
  if (record.Flag(settings::kStartPlaying)) control.Play();
}

bool StartupColours::EnsureBitmap() {
  if (bitmap_) return true;
  dc_.Reset(::CreateCompatibleDC(nullptr));
  if (!dc_) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 10;
  info.bmiHeader.biHeight = 10;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.Reset(::CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) {
    bitmap_.Reset();
    return false;
  }
  bits_ = static_cast<std::uint32_t*>(bits);
  previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
  return true;
}

std::uint32_t StartupColours::PixelAt22() const noexcept {
  ::GdiFlush();
  // Bottom-up rows: pixel (2, 2) is in row 10 - 2 - 1.
  return bits_ ? bits_[(10 - 2 - 1) * 10 + 2] & 0xFFFFFFu : 0;
}

void StartupColours::Choose(std::uint32_t headerBackground, bool layeredShaped,
                            std::uint32_t keyColourSetting) noexcept {
  wanted_ = StartupBackground(headerBackground, layeredShaped, keyColourSetting);
}

std::uint32_t StartupColours::Match(HDC formDc) {
  const COLORREF nearest = formDc ? ::GetNearestColor(formDc, wanted_) : wanted_;
  const COLORREF chosen = nearest == CLR_INVALID ? wanted_ : nearest;
  if (!EnsureBitmap()) {
    keyColour_ = SwapRedBlue(chosen) & 0xFFFFFFu;
  } else {
    ::SetPixel(dc_.Get(), 2, 2, chosen);
    keyColour_ = PixelAt22();
  }
  formColour_ = SwapRedBlue(keyColour_);
  return keyColour_;
}

std::uint32_t StartupColours::Decide(HDC formDc, std::uint32_t headerBackground, bool layeredShaped,
                                     std::uint32_t keyColourSetting) {
  Choose(headerBackground, layeredShaped, keyColourSetting);
  return Match(formDc);
}

void StartupColours::Sample(FlashPlayerControl& control, int formWidth, int formHeight) {
  if (EnsureBitmap() && control.Exists()) {
    control.Draw(dc_.Get(), RECT{0, 0, formWidth, formHeight});
    keyColour_ = PixelAt22();
  }
  formColour_ = SwapRedBlue(keyColour_);
}

void StartupColours::Release() noexcept {
  if (dc_ && previous_) ::SelectObject(dc_.Get(), previous_);
  previous_ = nullptr;
  bits_ = nullptr;
  bitmap_.Reset();
  dc_.Reset();
}

namespace {
struct AtlSearch {
  HWND mainWindow;
  HWND found;
};

BOOL CALLBACK FindAtlWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<AtlSearch*>(context);
  if (window == search->mainWindow) return TRUE;
  if (framework::WindowClassName(window).rfind("ATL:", 0) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

void AdjustFrameTimer(HWND mainWindow, float frameRate, bool windowless) noexcept {
  ::PostMessageA(mainWindow, messages::kWmFrameTimerAdjusted, 0, 0);
  if (atlWindowFound()) return;
  AtlSearch search{mainWindow, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindAtlWindow, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return;
  atlWindowFound() = true;
  if (!windowless) return;
  if (const auto interval = FrameTimerInterval(frameRate)) ::SetTimer(search.found, 1, *interval, nullptr);
}

}  // namespace vorlane::player
