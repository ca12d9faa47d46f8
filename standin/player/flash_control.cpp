/*
 * Puts a movie player behind the COM interfaces of a windowless ActiveX control: host calls become
 * calls on movie_, while FSCommand, Invalidate and the ready events go back out through events_
 * and the site. Load reads a persisted movie from a stream and hands it to the player. DoVerb
 * needs a client site, activates the control in it and creates a hidden window whose timer drives
 * FrameTick. Loading and activation may come in either order, because both set the timer interval
 * from the movie's frame rate.
 */
#include "flash_control.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "runtime/movie/movie.h"
#include "trace.h"
#include "win_shared/flash_control_ids.h"

namespace standin {

using vorlane::player::kFlashControlClsid;
using vorlane::player::kFlashEventsIid;
namespace dispid = vorlane::player::dispid;

namespace {

// Methods have ids of our own; the host finds them by name.
constexpr DISPID kPlay = 301, kStop = 302, kBack = 303, kForward = 304, kRewind = 305, kZoom = 306,
                 kSetZoomRect = 307, kSetVariable = 308, kGetVariable = 309, kTCallLabel = 310, kStopPlay = 311,
                 kIsPlaying = 312;
constexpr DISPID kReadyState = DISPID_READYSTATE;

// One row of the table that GetIDsOfNames searches from the top, ignoring case.
struct Member {
  const wchar_t* name;
  DISPID id;
};
// Invoke tells methods from properties by the id alone. A new method needs an id between kPlay and
// kIsPlaying, or that range must be widened; outside it the id goes to InvokeProperty.
const Member kMembers[] = {
    {L"Quality", dispid::kQuality},     {L"Loop", dispid::kLoop},
    {L"ScaleMode", dispid::kScaleMode}, {L"BackgroundColor", dispid::kBackgroundColor},
    {L"Playing", dispid::kPlaying},     {L"WMode", dispid::kWMode},
    {L"Menu", dispid::kMenu},           {L"Scale", dispid::kScale},
    {L"Quality2", dispid::kQuality2},   {L"ReadyState", kReadyState},
    {L"FlashVersion", dispid::kFlashVersion},
    {L"Play", kPlay},                   {L"Stop", kStop},
    {L"Back", kBack},                   {L"Forward", kForward},
    {L"Rewind", kRewind},               {L"Zoom", kZoom},
    {L"SetZoomRect", kSetZoomRect},     {L"SetVariable", kSetVariable},
    {L"GetVariable", kGetVariable},     {L"TCallLabel", kTCallLabel},
    {L"StopPlay", kStopPlay},           {L"IsPlaying", kIsPlaying},
};

// The largest movie Load accepts; a larger declared length is refused.
constexpr DWORD kMaxMovieBytes = 512u << 20;

// Leaves new bytes uninitialised: the movie's room is filled by the stream
// at once, and zeroing it first would touch every page twice.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  // A rebind inherited from std::allocator would give the container a plain std::allocator again,
  // and the construct functions below would be lost.
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  // Growing a vector by resize comes here through allocator_traits. U without parentheses leaves a
  // byte unset, where U() would write a zero.
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  // Elements built from a value still take this path, so copies and fills work as with the
  // standard allocator.
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// Argument i, counted from the first (DISPPARAMS holds them last to first).
VARIANT* Argument(DISPPARAMS* parameters, UINT i) {
  // With two arguments, argument 0 is rgvarg[1] and argument 1 is rgvarg[0]. A missing argument
  // gives null, which ToLong, ToBool and ToText turn into a failure, so callers need no check of
  // their own.
  if (!parameters || i >= parameters->cArgs) return nullptr;
  return &parameters->rgvarg[parameters->cArgs - 1 - i];
}

bool ToLong(VARIANT* value, long& out) {
  if (!value) return false;
  VARIANT converted;
  ::VariantInit(&converted);
  // The conversion goes into a separate VARIANT and leaves the host's argument as it was. Text
  // such as "12" is accepted and becomes 12. A VT_I4 owns nothing, so there is nothing to clear,
  // and out keeps its old value on failure.
  if (FAILED(::VariantChangeType(&converted, value, 0, VT_I4))) return false;
  out = converted.lVal;
  return true;
}

bool ToBool(VARIANT* value, bool& out) {
  long number = 0;
  if (!ToLong(value, number)) return false;
  // Any number except 0 counts as true, which covers both VARIANT_TRUE (-1) and a plain 1.
  out = number != 0;
  return true;
}

bool ToText(VARIANT* value, std::wstring& out) {
  if (!value) return false;
  VARIANT converted;
  ::VariantInit(&converted);
  if (FAILED(::VariantChangeType(&converted, value, 0, VT_BSTR))) return false;
  // The length is taken from the BSTR, so text with embedded null characters is copied whole. A
  // null BSTR is a valid empty string and must not reach assign as a null pointer.
  out.assign(converted.bstrVal ? converted.bstrVal : L"", converted.bstrVal ? ::SysStringLen(converted.bstrVal) : 0);
  ::VariantClear(&converted);
  return true;
}

void ReturnLong(VARIANT* result, long value) {
  // A host that does not want the value passes no result, which is not an error.
  if (!result) return;
  ::VariantInit(result);
  result->vt = VT_I4;
  result->lVal = value;
}

void ReturnBool(VARIANT* result, bool value) {
  if (!result) return;
  ::VariantInit(result);
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void ReturnText(VARIANT* result, const std::wstring& value) {
  if (!result) return;
  ::VariantInit(result);
  result->vt = VT_BSTR;
  // The new BSTR passes to the caller, who frees it by clearing the VARIANT.
  result->bstrVal = ::SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The reverse of ScaleTextOfMode, ignoring case. Text that matches none of the three names,
// "ShowAll" and empty text included, gives 0.
int ScaleModeOfText(const std::wstring& text) {
  std::wstring lower = Lower(text);
  if (lower == L"noborder") return 1;
  if (lower == L"exactfit") return 2;
  if (lower == L"noscale") return 3;
  return 0;
}

const wchar_t* ScaleTextOfMode(long mode) {
  switch (mode) {
    case 1: return L"NoBorder";
    case 2: return L"ExactFit";
    case 3: return L"NoScale";
    default: return L"ShowAll";
  }
}

// Maps the quality names to the player's levels 0 to 2. Whatever is not low, autolow or medium
// gets the highest level, so "high", "best" and unknown words are all 2.
int QualityLevelOfText(const std::wstring& text) {
  std::wstring lower = Lower(text);
  if (lower == L"low" || lower == L"autolow") return 0;
  if (lower == L"medium") return 1;
  return 2;
}

LRESULT CALLBACK ClockWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // CreateClockWindow passes the control as the creation parameter, and it is kept in the window's
  // user data from here on. Until then the user data is null, which is why the handlers below test
  // the pointer.
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (msg == WM_TIMER && wParam == kFrameTimerId) {
    auto* control = reinterpret_cast<FlashControl*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (control) control->FrameTick();
    return 0;
  }
  // The clock window is also the player's menu owner, so menu choices arrive here. A command the
  // player does not take goes on to the default procedure.
  if (msg == WM_COMMAND) {
    auto* control = reinterpret_cast<FlashControl*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (control && control->MenuCommand(LOWORD(wParam))) return 0;
  }
  return ::DefWindowProcA(window, msg, wParam, lParam);
}

using MovieBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Appends exactly `count` bytes from the stream; false when it ends first.
// Reads in chunks, so a length larger than the stream costs no memory.
bool AppendFromStream(IStream* stream, std::uint64_t count, MovieBytes& out) {
  constexpr ULONG kChunk = 1u << 16;
  while (count > 0) {
    const std::size_t done = out.size();
    const ULONG want = static_cast<ULONG>(std::min<std::uint64_t>(kChunk, count));
    // Room for the whole chunk is made first and then cut back to what arrived. If a read of 10
    // bytes yields 3, out grows by 3 and the next turn asks for the other 7.
    out.resize(done + want);
    ULONG read = 0;
    const HRESULT hr = stream->Read(out.data() + done, want, &read);
    out.resize(done + read);
    // A read of zero bytes means the stream has ended. Without this test the loop would never
    // finish, as count would stop falling. Bytes read before a failure stay in out.
    if (FAILED(hr) || read == 0) return false;
    count -= read;
  }
  return true;
}

// Passes over `count` bytes: with a seek, or by reading them when the stream
// cannot seek or when their presence is to be checked.
bool SkipInStream(IStream* stream, std::uint64_t count, bool mustRead = false) {
  LARGE_INTEGER move{};
  move.QuadPart = static_cast<LONGLONG>(count);
  // A seek can succeed beyond the end of a stream, so it does not show that the bytes exist.
  // Callers who need that proof set mustRead and go through the loop below.
  if (!mustRead && SUCCEEDED(stream->Seek(move, STREAM_SEEK_CUR, nullptr))) return true;
  MovieBytes scratch;
  while (count > 0) {
    const std::uint64_t part = std::min<std::uint64_t>(count, 1u << 16);
    // Clearing keeps the capacity, so the same 64 KB serve for each part, however much is passed
    // over.
    scratch.clear();
    if (!AppendFromStream(stream, part, scratch)) return false;
    count -= part;
  }
  return true;
}

// Reads the persisted movie of `length` bytes. An uncompressed movie is read
// tag by tag, and the tags no version of this player plays are passed over
// with a seek instead of being copied: a movie that carries large data for
// other programs costs neither the time nor the memory of that data. The
// movie's own length field then counts what was kept.
bool ReadPersistedMovie(IStream* stream, DWORD length, MovieBytes& movie) {
  // The room at once when the stream tells its size, so the copy does not
  // grow (and copy itself again) chunk by chunk.
  STATSTG stat{};
  const bool sized = SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME));
  // The stream's size counts the prefix as well. The comparison must come first, because the
  // subtraction is unsigned and would wrap to a huge value for a stream shorter than the prefix.
  if (sized && stat.cbSize.QuadPart >= vorlane::player::kPersistedMoviePrefixSize)
    movie.reserve(static_cast<std::size_t>(
        std::min<ULONGLONG>(length, stat.cbSize.QuadPart - vorlane::player::kPersistedMoviePrefixSize)));
  // Counts bytes taken from the stream, kept or passed over, while movie.size() counts only those
  // kept. The two part ways at the first skipped tag, so limits are checked against consumed and
  // positions in the buffer against movie.size().
  std::uint64_t consumed = 0;
  const auto append = [&](std::uint64_t count) {
    // A request beyond the persisted length is cut to what remains and still succeeds. The code
    // after a call to append can therefore hold fewer bytes than it asked for.
    count = std::min<std::uint64_t>(count, length - consumed);
    consumed += count;
    return AppendFromStream(stream, count, movie);
  };
  if (!append(8)) return false;
  // The size test comes before the indexing, since a length under 8 leaves fewer bytes than the
  // header has. Such a short movie is passed on as it stands, and judging it is left to the
  // player.
  const bool plain = movie.size() == 8 && movie[0] == 'F' && movie[1] == 'W' && movie[2] == 'S';
  // Without the uncompressed signature the tags cannot be walked here, so the whole length is
  // copied unchanged.
  if (!plain) return append(length - consumed);
  // The movie's own length bounds what the parser reads; nothing past it is needed.
  const std::uint32_t declared = movie[4] | movie[5] << 8 | movie[6] << 16 | static_cast<std::uint32_t>(movie[7]) << 24;
  // A declared length below 8 could not even cover the header and is ignored. With a length of
  // 1000, a declared 900 ends the walk at 900, while a declared 4 leaves it at 1000.
  const std::uint64_t end = declared >= 8 ? std::min<std::uint64_t>(length, declared) : length;
  // The stage rectangle (its bit width in the first five bits), frame rate and count.
  if (consumed < end) {
    if (!append(1)) return false;
    // A first byte of 0x78 gives 15 bits a side, so the rectangle takes 5 + 60 = 65 bits, or 9
    // bytes. One of them is already read, and 4 more hold the frame rate and count, so the next
    // call appends 12.
    const unsigned bits = movie.back() >> 3;
    if (!append((5 + 4 * bits + 7) / 8 - 1 + 4)) return false;
  }
  bool skipped = false;
  while (consumed < end) {
    const std::size_t at = movie.size();
    // One leftover byte cannot hold a tag header. It is kept, so the movie ends as it did in the
    // stream.
    if (end - consumed < 2) {
      if (!append(end - consumed)) return false;
      break;
    }
    if (!append(2)) return false;
    // The two header bytes are little-endian, with the code in the upper ten bits and the body
    // length in the lower six. A word of 0x0243 is code 9 with a body of 3 bytes.
    const std::uint16_t word = static_cast<std::uint16_t>(movie[at] | movie[at + 1] << 8);
    const std::uint16_t code = static_cast<std::uint16_t>(word >> 6);
    std::uint64_t body = word & 0x3F;
    // A length field with all six bits set says that the real length follows in four more bytes,
    // making the header six bytes long.
    if (body == 0x3F) {
      if (end - consumed < 4) {
        if (!append(end - consumed)) return false;
        break;
      }
      if (!append(4)) return false;
      body = movie[at + 2] | movie[at + 3] << 8 | movie[at + 4] << 16 | static_cast<std::uint32_t>(movie[at + 5]) << 24;
    }
    body = std::min<std::uint64_t>(body, end - consumed);  // a length past the end is cut to what there is
    if (vorlane::swf::UnplayedTag(code)) {
      // The header was appended before the code was known. Cutting back to at removes its 2 or 6
      // bytes, so the kept tags follow each other without a gap.
      movie.resize(at);
      if (!SkipInStream(stream, body)) return false;
      // The skipped body still counts towards the end of the movie, though it never enters the
      // buffer.
      consumed += body;
      skipped = true;
      continue;
    }
    if (!append(body)) return false;
    if (code == 0) break;  // the end tag: the parser reads no further
  }
  // What was passed over or lies past the movie's end must still be there:
  // a stream shorter than its prefix says is refused, as when it is read whole.
  if (sized) {
    // Tags are passed over by seeking, which would not notice a missing end, so the stream's size
    // decides here.
    if (stat.cbSize.QuadPart < vorlane::player::kPersistedMoviePrefixSize + static_cast<ULONGLONG>(length)) return false;
  } else if (consumed < length && !SkipInStream(stream, length - consumed, true)) {
    return false;
  }
  if (skipped) {
    const auto kept = static_cast<std::uint32_t>(movie.size());
    // Written little-endian over bytes 4 to 7: 300 kept bytes (0x12C) become 2C 01 00 00. The
    // header is there, because only a movie that passed the signature test can have skipped tags.
    // Without the new length the field would still count the removed data.
    for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<std::uint8_t>(kept >> (8 * i));
  }
  return true;
}

}  // namespace

long StandinVersion() noexcept {
  // What it plays: movies of versions 1 to 8 (ActionScript 1 and 2). A newer
  // movie is refused by the host's version check instead of showing nothing.
  constexpr long kDefault = 0x00080000;
  char text[64] = {};
  DWORD length = ::GetEnvironmentVariableA("FLASH_STANDIN_VERSION", text, sizeof text);
  // The call returns 0 for an unset variable and the size it needs for a value that does not fit,
  // so both cases keep the default. The variable also has no effect unless
  // RegisteredAsTheControl() holds.
  if (length == 0 || length >= sizeof text || !RegisteredAsTheControl()) return kDefault;
  char* end = nullptr;
  if ((text[0] == '0') && (text[1] == 'x' || text[1] == 'X')) {
    unsigned long value = std::strtoul(text + 2, &end, 16);
    // A hexadecimal value is taken as the packed number itself, major in the high word and minor
    // in the low one. No digits, or anything after them, gives the default.
    return end != text + 2 && *end == 0 ? static_cast<long>(value) : kDefault;
  }
  unsigned long major = std::strtoul(text, &end, 10);
  // The limit keeps the packed value positive in a 32-bit long, since the major number is shifted
  // up by 16 bits.
  if (end == text || major > 0x7FFF) return kDefault;
  unsigned long minor = 0;
  if (*end == '.') {
    char* start = end + 1;
    minor = std::strtoul(start, &end, 10);
    if (end == start || minor > 0xFFFF) return kDefault;
  }
  if (*end != 0) return kDefault;
  // "8.5" becomes 0x00080005, and "8" alone becomes 0x00080000.
  return static_cast<long>(major << 16 | minor);
}

FlashControl::FlashControl() : movie_(CreateMoviePlayer(*this)), events_(*this) {
  ModuleAddRef();
  // At 96 pixels an inch, 400 * 2540 / 96 is 10583 and 300 * 2540 / 96 rounds to 7938.
  extent_ = SIZEL{10583, 7938};  // 400 x 300 pixels in HIMETRIC
}

FlashControl::~FlashControl() {
  // The window holds a plain pointer to this control, so it goes first. No timer or menu message
  // can then reach a control that is being taken apart.
  if (clockWindow_) ::DestroyWindow(clockWindow_);
  events_.ReleaseAll();
  ReleaseSite();
  ModuleRelease();
}

STDMETHODIMP FlashControl::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The control inherits IUnknown through several interfaces. COM compares objects by their
  // IUnknown pointer, so this request must give the same base each time.
  if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IDispatch))
    *object = static_cast<IDispatch*>(this);
  else if (::IsEqualIID(iid, IID_IOleObject))
    *object = static_cast<IOleObject*>(this);
  else if (::IsEqualIID(iid, IID_IOleWindow) || ::IsEqualIID(iid, IID_IOleInPlaceObject) ||
           ::IsEqualIID(iid, IID_IOleInPlaceObjectWindowless))
    *object = static_cast<IOleInPlaceObjectWindowless*>(this);
  else if (::IsEqualIID(iid, IID_IViewObject) || ::IsEqualIID(iid, IID_IViewObject2) ||
           ::IsEqualIID(iid, IID_IViewObjectEx))
    *object = static_cast<IViewObjectEx*>(this);
  else if (::IsEqualIID(iid, IID_IPersist) || ::IsEqualIID(iid, IID_IPersistStreamInit))
    *object = static_cast<IPersistStreamInit*>(this);
  else if (::IsEqualIID(iid, IID_IConnectionPointContainer))
    *object = static_cast<IConnectionPointContainer*>(this);
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FlashControl::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) FlashControl::Release() {
  // The count is kept in a local because the member no longer exists after the delete.
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// IDispatch

STDMETHODIMP FlashControl::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

STDMETHODIMP FlashControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    // Each id is set before the lookup, so the whole array is filled even when the call fails.
    ids[i] = DISPID_UNKNOWN;
    if (i > 0) {
      // The first name is the member and the rest would be its named arguments. One of these makes
      // the call fail, though ids[0] still holds the member if it was found.
      hr = DISP_E_UNKNOWNNAME;  // no named arguments
      continue;
    }
    bool found = false;
    for (const Member& member : kMembers) {
      if (names[i] && ::_wcsicmp(names[i], member.name) == 0) {
        ids[i] = member.id;
        found = true;
        break;
      }
    }
    if (!found) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP FlashControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                  EXCEPINFO*, UINT*) {
  // Running the player or its event handlers can make the host drop its last reference. This extra
  // one keeps the control alive until the result is in hand.
  AddRef();
  HRESULT hr;
  if (id == dispid::kFlashVersion) {
    ReturnLong(result, StandinVersion());
    hr = S_OK;
  } else if (id >= kPlay && id <= kIsPlaying) {
    hr = InvokeMethod(id, parameters, result);
  } else {
    hr = InvokeProperty(id, flags, parameters, result);
  }
  Release();
  return hr;
}

HRESULT FlashControl::InvokeProperty(DISPID id, WORD flags, DISPPARAMS* parameters, VARIANT* result) {
  // A call without a put flag is treated as a read, even if the host marks it as a method call.
  bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  VARIANT* value = put ? Argument(parameters, 0) : nullptr;
  if (put && !value) return DISP_E_BADPARAMCOUNT;
  long number = 0;
  bool flag = false;
  std::wstring text;
  switch (id) {
    case dispid::kWMode:
      if (!put) return ReturnText(result, wmode_), S_OK;
      if (!ToText(value, text)) return DISP_E_TYPEMISMATCH;
      // The text is kept as the host wrote it and reads back unchanged. Only the comparison
      // ignores case.
      wmode_ = text;
      movie_->SetTransparent(Lower(text) == L"transparent");
      return S_OK;
    case dispid::kBackgroundColor:
      if (!put) return ReturnLong(result, backgroundColor_), S_OK;
      if (!ToLong(value, number)) return DISP_E_TYPEMISMATCH;
      backgroundColor_ = number;
      movie_->SetBackgroundColor(number);
      return S_OK;
    case dispid::kQuality:
      if (!put) return ReturnLong(result, quality_), S_OK;
      if (!ToLong(value, number)) return DISP_E_TYPEMISMATCH;
      quality_ = number;
      // Numeric quality knows two levels here: 0 stays 0 and any other number becomes 2. The
      // host's own number is what reads back.
      movie_->SetQuality(number == 0 ? 0 : 2);
      return S_OK;
    case dispid::kQuality2:
      if (!put) return ReturnText(result, quality2_), S_OK;
      if (!ToText(value, text)) return DISP_E_TYPEMISMATCH;
      // Quality and Quality2 are stored apart, so setting one does not alter what the other reads
      // back. Both set the same level in the player, and the later call wins.
      quality2_ = text;
      movie_->SetQuality(QualityLevelOfText(text));
      return S_OK;
    case dispid::kLoop:
      if (!put) return ReturnBool(result, loop_), S_OK;
      if (!ToBool(value, flag)) return DISP_E_TYPEMISMATCH;
      loop_ = flag;
      movie_->SetLoop(flag);
      return S_OK;
    case dispid::kPlaying:
      // The playing state is asked of the player and not stored, because the movie can change it
      // by itself.
      if (!put) return ReturnBool(result, movie_->Playing()), S_OK;
      if (!ToBool(value, flag)) return DISP_E_TYPEMISMATCH;
      if (flag)
        movie_->Play();
      else
        movie_->Stop();
      return S_OK;
    case dispid::kMenu:
      if (!put) return ReturnBool(result, menu_), S_OK;
      if (!ToBool(value, flag)) return DISP_E_TYPEMISMATCH;
      menu_ = flag;
      movie_->SetMenuEnabled(flag);
      return S_OK;
    case dispid::kScale:
      if (!put) return ReturnText(result, scale_), S_OK;
      if (!ToText(value, text)) return DISP_E_TYPEMISMATCH;
      scale_ = text;
      // Scale and ScaleMode are two views of one setting, so each put updates both fields. Setting
      // "exactfit" makes ScaleMode 2, and setting ScaleMode to 2 makes Scale "ExactFit".
      scaleMode_ = ScaleModeOfText(text);
      movie_->SetScaleMode(static_cast<int>(scaleMode_));
      return S_OK;
    case dispid::kScaleMode:
      if (!put) return ReturnLong(result, scaleMode_), S_OK;
      if (!ToLong(value, number)) return DISP_E_TYPEMISMATCH;
      scaleMode_ = number;
      scale_ = ScaleTextOfMode(number);
      movie_->SetScaleMode(static_cast<int>(number));
      return S_OK;
    case kReadyState:
      // The host can only read this one. The value changes through FireReadyState, which also
      // tells the sinks.
      if (put) return DISP_E_MEMBERNOTFOUND;
      ReturnLong(result, readyState_);
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT FlashControl::InvokeMethod(DISPID id, DISPPARAMS* parameters, VARIANT* result) {
  std::wstring first, second;
  long numbers[4] = {};
  switch (id) {
    case kPlay:
      movie_->Play();
      return S_OK;
    case kStop:
    case kStopPlay:
      movie_->Stop();
      return S_OK;
    case kBack:
      movie_->Back();
      return S_OK;
    case kForward:
      movie_->Forward();
      return S_OK;
    case kRewind:
      movie_->Rewind();
      return S_OK;
    case kIsPlaying:
      ReturnBool(result, movie_->Playing());
      return S_OK;
    case kZoom:
      // A missing argument and one that cannot be converted both end in the same error, since
      // ToLong fails for either.
      if (!ToLong(Argument(parameters, 0), numbers[0])) return DISP_E_BADPARAMCOUNT;
      movie_->Zoom(static_cast<int>(numbers[0]));
      return S_OK;
    case kSetZoomRect:
      // All four numbers are converted before the player is called, so a bad list leaves the zoom
      // as it was.
      for (UINT i = 0; i < 4; ++i)
        if (!ToLong(Argument(parameters, i), numbers[i])) return DISP_E_BADPARAMCOUNT;
      movie_->SetZoomRect(numbers[0], numbers[1], numbers[2], numbers[3]);
      return S_OK;
    case kSetVariable:
      if (!ToText(Argument(parameters, 0), first) || !ToText(Argument(parameters, 1), second))
        return DISP_E_BADPARAMCOUNT;
      Trace(L"SetVariable", first, second);
      movie_->SetVariable(first, second);
      return S_OK;
    case kGetVariable: {
      if (!ToText(Argument(parameters, 0), first)) return DISP_E_BADPARAMCOUNT;
      std::optional<std::wstring> value = movie_->GetVariable(first);
      // A variable the player does not have is an error, which lets the host tell it from one that
      // holds empty text.
      if (!value) return E_FAIL;
      ReturnText(result, *value);
      return S_OK;
    }
    case kTCallLabel:
      if (!ToText(Argument(parameters, 0), first) || !ToText(Argument(parameters, 1), second))
        return DISP_E_BADPARAMCOUNT;
      Trace(L"TCallLabel", first, second);
      return movie_->TCallLabel(first, second) ? S_OK : E_FAIL;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// IOleObject

STDMETHODIMP FlashControl::SetClientSite(IOleClientSite* site) {
  // Returning early keeps the in-place pointers queried from this site, which the release below
  // would drop.
  if (site == clientSite_) return S_OK;
  if (!site) {
    // Deactivation notifies the site, so it must run while the site pointers are still held.
    InPlaceDeactivate();
    ReleaseSite();
    return S_OK;
  }
  // The in-place pointers belong to the former site and go with it. DoVerb asks the new site for
  // its own.
  ReleaseSite();
  clientSite_ = site;
  clientSite_->AddRef();
  return S_OK;
}

void FlashControl::ReleaseSite() noexcept {
  if (windowlessSite_) windowlessSite_->Release();
  if (inPlaceSite_) inPlaceSite_->Release();
  if (clientSite_) clientSite_->Release();
  // With the pointers cleared, a second call does nothing. That happens when the host removes the
  // site and the destructor runs later.
  windowlessSite_ = nullptr;
  inPlaceSite_ = nullptr;
  clientSite_ = nullptr;
}

STDMETHODIMP FlashControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = clientSite_;
  if (clientSite_) clientSite_->AddRef();
  return S_OK;
}

STDMETHODIMP FlashControl::Close(DWORD) {
  // Closing ends only the in-place state. The client site stays until the host replaces or removes
  // it, or the control is destroyed.
  InPlaceDeactivate();
  return S_OK;
}

STDMETHODIMP FlashControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      break;
    // Hiding is accepted without changing any state, so the clock goes on running.
    case OLEIVERB_HIDE:
      return S_OK;
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
  if (site && site != clientSite_) SetClientSite(site);
  if (!clientSite_) return E_UNEXPECTED;
  if (!inPlaceActive_) {
    // Both in-place pointers are kept once found and are released by ReleaseSite, so activating
    // again with the same site does not ask twice. The windowless interface is optional, the plain
    // one is not.
    if (!inPlaceSite_) clientSite_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_));
    if (!windowlessSite_)
      clientSite_->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&windowlessSite_));
    if (!inPlaceSite_) return E_NOINTERFACE;
    if (inPlaceSite_->CanInPlaceActivate() != S_OK) return E_FAIL;
    // The windowless notice goes only to a site that offers the interface and agrees to it now.
    // Any other site gets the ordinary activation call.
    if (windowlessSite_ && windowlessSite_->CanWindowlessActivate() == S_OK) {
      BOOL noRedraw = FALSE;
      windowlessSite_->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
    } else {
      inPlaceSite_->OnInPlaceActivate();
    }
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    // The frame and document windows are not used, but the call hands out references to them, so
    // they are released straight away.
    if (SUCCEEDED(inPlaceSite_->GetWindowContext(&frame, &document, &position, &clip, &info))) position_ = position;
    if (frame) frame->Release();
    if (document) document->Release();
    // A rectangle from the caller takes precedence over the position the site reported.
    if (rect) position_ = *rect;
    containerWindow_ = parent;
    // Without a parent from the caller, the site supplies the window. Invalidate needs it when
    // there is no windowless site.
    if (!containerWindow_) inPlaceSite_->GetWindow(&containerWindow_);
    inPlaceActive_ = true;
    CreateClockWindow();
    // Which instance drew: the module's own path tells the registered
    // control from a built-in copy.
    wchar_t modulePath[MAX_PATH] = {};
    ::GetModuleFileNameW(ModuleInstance(), modulePath, MAX_PATH);
    Trace(L"InPlaceActivate", modulePath);
  }
  // This stands outside the activation block, so a control that is already active in place can
  // still become UI active later.
  if (verb == OLEIVERB_UIACTIVATE && !uiActive_) {
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
  }
  return S_OK;
}

STDMETHODIMP FlashControl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

STDMETHODIMP FlashControl::GetUserType(DWORD, LPOLESTR* type) {
  if (type) *type = nullptr;
  // Tells the host to take the type name from the registry.
  return OLE_S_USEREG;
}

STDMETHODIMP FlashControl::SetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  // The extent is kept only to be reported back. Drawing goes by the bounds given to Draw or by
  // position_, so changing it does not resize the picture.
  extent_ = *size;
  return S_OK;
}

STDMETHODIMP FlashControl::GetExtent(DWORD, SIZEL* size) {
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP FlashControl::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise) *advise = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::GetMiscStatus(DWORD, DWORD* status) {
  // The flags ask the host to set the client site first and to activate the control whenever it is
  // visible.
  if (!status) return E_POINTER;
  *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
            OLEMISC_SETCLIENTSITEFIRST;
  return S_OK;
}

// In-place object

STDMETHODIMP FlashControl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  return E_FAIL;  // windowless
}

STDMETHODIMP FlashControl::InPlaceDeactivate() {
  if (!inPlaceActive_) return S_OK;
  // The UI state was entered last and is left first, while the control still counts as active in
  // place.
  UIDeactivate();
  // The flag falls before the site is told, so a call that comes back in from the site returns at
  // once and Invalidate does nothing.
  inPlaceActive_ = false;
  // Destroying the window also ends its timer. The movie stands still until the next activation
  // creates a new one.
  if (clockWindow_) {
    ::DestroyWindow(clockWindow_);
    clockWindow_ = nullptr;
  }
  if (windowlessSite_)
    windowlessSite_->OnInPlaceDeactivateEx(TRUE);
  else if (inPlaceSite_)
    inPlaceSite_->OnInPlaceDeactivate();
  return S_OK;
}

STDMETHODIMP FlashControl::UIDeactivate() {
  if (!uiActive_) return S_OK;
  uiActive_ = false;
  if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
  return S_OK;
}

// The clip rectangle is ignored, and the whole position is what gets redrawn.
STDMETHODIMP FlashControl::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  position_ = *position;
  Invalidate(nullptr);
  return S_OK;
}

STDMETHODIMP FlashControl::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!result) return E_POINTER;
  *result = 0;
  // Keys, button presses and commands show in the trace (pointer moves would flood it).
  if ((msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_LBUTTONDOWN && msg <= WM_MOUSELAST) ||
      msg == WM_COMMAND) {
    wchar_t message[16];
    wchar_t word[16];
    ::swprintf(message, 16, L"0x%04X", msg);
    ::swprintf(word, 16, L"0x%X", static_cast<unsigned>(wParam));
    Trace(L"WindowMessage", message, word);
  }
  // S_FALSE tells the host that the player did not use the message, so the host can handle it
  // itself.
  return movie_->WindowMessage(msg, wParam, lParam, *result) ? S_OK : S_FALSE;
}

STDMETHODIMP FlashControl::GetDropTarget(IDropTarget** target) {
  if (target) *target = nullptr;
  return E_NOTIMPL;
}

// View object

STDMETHODIMP FlashControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                                BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!dc) return E_INVALIDARG;
  // A host may leave out the bounds for an active windowless control, which then draws at its
  // in-place position.
  RECT rect = bounds ? RECT{bounds->left, bounds->top, bounds->right, bounds->bottom} : position_;
  movie_->Draw(dc, rect);
  return S_OK;
}

STDMETHODIMP FlashControl::GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) {
  if (sink) *sink = nullptr;
  return S_OK;
}

STDMETHODIMP FlashControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP FlashControl::GetRect(DWORD aspect, LPRECTL rect) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!rect) return E_POINTER;
  *rect = RECTL{position_.left, position_.top, position_.right, position_.bottom};
  return S_OK;
}

STDMETHODIMP FlashControl::GetViewStatus(DWORD* status) {
  // A transparent control reports no flags, so the host paints what lies behind it first.
  // Otherwise it promises to cover its whole rectangle.
  if (!status) return E_POINTER;
  *status = Lower(wmode_) == L"transparent" ? 0 : VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
  return S_OK;
}

STDMETHODIMP FlashControl::QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG, DWORD* hit) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // The test covers the rectangle and not the picture, so see-through parts count as hits.
  // PtInRect leaves out the right and bottom edges: in bounds from 0 to 100, 99 is inside and 100
  // is not.
  if (!bounds || !hit) return E_POINTER;
  *hit = ::PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

STDMETHODIMP FlashControl::QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT location, LONG, DWORD* hit) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!bounds || !location || !hit) return E_POINTER;
  // IntersectRect needs a place to write the overlap, but only its return value is used.
  // Rectangles that merely touch at an edge do not count as a hit.
  RECT common;
  *hit = ::IntersectRect(&common, bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  return S_OK;
}

// Persistence

STDMETHODIMP FlashControl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = kFlashControlClsid;
  return S_OK;
}

STDMETHODIMP FlashControl::Load(LPSTREAM stream) {
  if (!stream) return E_POINTER;
  BYTE prefix[vorlane::player::kPersistedMoviePrefixSize] = {};
  ULONG got = 0;
  if (FAILED(stream->Read(prefix, sizeof prefix, &got)) || got != sizeof prefix) return E_FAIL;
  // The prefix begins with two little-endian 32-bit values, the magic and then the number of movie
  // bytes that follow it.
  DWORD magic = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | static_cast<DWORD>(prefix[3]) << 24;
  DWORD length = prefix[4] | prefix[5] << 8 | prefix[6] << 16 | static_cast<DWORD>(prefix[7]) << 24;
  if (magic != vorlane::player::kPersistedMovieMagic) {
    Trace(L"LoadRefused", L"prefix");
    return E_FAIL;
  }
  // Checked before the movie is read, so an absurd length reserves no memory.
  if (length > kMaxMovieBytes) return E_OUTOFMEMORY;
  MovieBytes movie;
  if (!ReadPersistedMovie(stream, length, movie)) {
    Trace(L"LoadRefused", L"short");
    return E_FAIL;
  }
  // An unrecognised movie does not fail the call. The trace records it, and the events below are
  // fired all the same.
  bool recognised = movie_->Load(std::span<const std::uint8_t>(movie.data(), movie.size()));
  Trace(L"Load", std::to_wstring(length),
        std::wstring(recognised ? L"movie" : L"unknown") + L" kept " + std::to_wstring(movie.size()));
  // The new movie may run at another rate. Before activation there is no clock window and this
  // does nothing; CreateClockWindow sets the interval then.
  SetClockInterval();
  VARIANT percent;
  ::VariantInit(&percent);
  percent.vt = VT_I4;
  percent.lVal = 100;
  // The stream has been read to the end by now, so progress is reported once, as 100 percent,
  // before the ready state changes.
  events_.Fire(dispid::kOnProgress, &percent, 1);
  FireReadyState(4);
  Invalidate(nullptr);
  return S_OK;
}

// Connection points

STDMETHODIMP FlashControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FlashControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!::IsEqualIID(iid, kFlashEventsIid)) return CONNECT_E_NOCONNECTION;
  *point = &events_;
  events_.AddRef();
  return S_OK;
}

STDMETHODIMP FlashControl::EventPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The connection point has a COM identity of its own and does not hand out the control's
  // interfaces. GetConnectionPointContainer is the way back to the control.
  if (!::IsEqualIID(iid, IID_IUnknown) && !::IsEqualIID(iid, IID_IConnectionPoint)) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP FlashControl::EventPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = kFlashEventsIid;
  return S_OK;
}

STDMETHODIMP FlashControl::EventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = static_cast<IConnectionPointContainer*>(&owner_);
  owner_.AddRef();
  return S_OK;
}

STDMETHODIMP FlashControl::EventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  IDispatch* dispatch = nullptr;
  // The events interface is tried first, and a sink that does not know it may still offer plain
  // IDispatch. Either way Fire reaches it through Invoke.
  if (FAILED(sink->QueryInterface(kFlashEventsIid, reinterpret_cast<void**>(&dispatch))) || !dispatch) {
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
      return CONNECT_E_CANNOTCONNECT;
  }
  *cookie = nextCookie_++;
  // The reference from QueryInterface is kept here without another AddRef. Unadvise or ReleaseAll
  // gives it back.
  sinks_.emplace_back(*cookie, dispatch);
  return S_OK;
}

STDMETHODIMP FlashControl::EventPoint::Unadvise(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->first == cookie) {
      IDispatch* sink = it->second;
      // The entry leaves the list before the sink is released, because that release can run host
      // code that calls in here again.
      sinks_.erase(it);
      sink->Release();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP FlashControl::EventPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

void FlashControl::EventPoint::Fire(DISPID id, VARIANT* arguments, UINT count) {
  // A copy with its own references: a handler may unadvise.
  std::vector<IDispatch*> targets;
  // Since the list is copied, a sink removed by an earlier handler still receives this event, and
  // one added meanwhile waits for the next.
  for (auto& entry : sinks_) {
    entry.second->AddRef();
    targets.push_back(entry.second);
  }
  for (IDispatch* sink : targets) {
    DISPPARAMS parameters{arguments, nullptr, count, 0};
    VARIANT result;
    ::VariantInit(&result);
    // The outcome is ignored, so a sink that fails does not keep the event from the others. What a
    // handler returns is cleared, as it may own a string or an object.
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr);
    ::VariantClear(&result);
    sink->Release();
  }
}

void FlashControl::EventPoint::ReleaseAll() noexcept {
  for (auto& entry : sinks_) entry.second->Release();
  sinks_.clear();
}

void FlashControl::FireReadyState(long state) {
  // Stored before the event goes out, so a handler that reads ReadyState sees the new value.
  readyState_ = state;
  VARIANT argument;
  ::VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = state;
  events_.Fire(dispid::kOnReadyStateChange, &argument, 1);
}

void FlashControl::FSCommand(const std::wstring& command, const std::wstring& arguments) {
  Trace(L"FSCommand", command, arguments);
  VARIANT values[2];
  // Last to first: arguments, then command.
  ::VariantInit(&values[0]);
  ::VariantInit(&values[1]);
  values[0].vt = VT_BSTR;
  values[0].bstrVal = ::SysAllocStringLen(arguments.data(), static_cast<UINT>(arguments.size()));
  values[1].vt = VT_BSTR;
  values[1].bstrVal = ::SysAllocStringLen(command.data(), static_cast<UINT>(command.size()));
  // Both strings stay owned by this function and are freed once the sinks have returned. A sink
  // that wants to keep one must copy it.
  events_.Fire(dispid::kFSCommand, values, 2);
  ::VariantClear(&values[0]);
  ::VariantClear(&values[1]);
}

void FlashControl::Invalidate(const RECT*) {
  // The rectangle passed in is not used: each request repaints the control's whole position.
  // Before activation there is nowhere to send it.
  if (!inPlaceActive_) return;
  if (windowlessSite_) {
    windowlessSite_->InvalidateRect(&position_, FALSE);
  } else if (containerWindow_) {
    ::InvalidateRect(containerWindow_, &position_, FALSE);
  }
}

// Frame clock

void FlashControl::CreateClockWindow() {
  if (clockWindow_) return;
  HINSTANCE instance = ModuleInstance();
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  // The class is registered once for the module, and later controls find it here. The structure is
  // reset before it is filled, so nothing from the failed query carries over.
  if (!::GetClassInfoExA(instance, kClockWindowClass, &info)) {
    info = WNDCLASSEXA{};
    info.cbSize = sizeof info;
    info.lpfnWndProc = ClockWindowProc;
    info.hInstance = instance;
    info.lpszClassName = kClockWindowClass;
    ::RegisterClassExA(&info);
  }
  // Top-level and never shown, so the host can find it among its thread's windows.
  clockWindow_ = ::CreateWindowExA(0, kClockWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
  // Menu choices then come to ClockWindowProc as WM_COMMAND and return to the player through
  // MenuCommand.
  movie_->SetMenuOwner(clockWindow_);
  SetClockInterval();
}

void FlashControl::SetClockInterval() {
  if (!clockWindow_) return;
  double rate = movie_->FrameRate();
  // Rounds to the nearest millisecond: 24 frames a second give 42 and 30 give 33. Without a usable
  // rate it takes 83, the same as 12 frames a second.
  UINT interval = rate > 0 ? static_cast<UINT>(1000.0 / rate + 0.5) : 83;
  // Rates above 2000 round to 0, which is raised to the shortest whole interval. Setting the timer
  // again with the same id replaces the running one.
  if (interval == 0) interval = 1;
  ::SetTimer(clockWindow_, kFrameTimerId, interval, nullptr);
}

bool FlashControl::MenuCommand(UINT id) { return movie_->MenuCommand(id); }

void FlashControl::FrameTick() {
  // A frame can send an event whose handler releases the control. The extra reference delays the
  // deletion until AdvanceFrame has returned, and ClockWindowProc does not use the pointer
  // afterwards.
  AddRef();
  movie_->AdvanceFrame();
  Release();
}

}  // namespace standin
