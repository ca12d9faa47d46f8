// render <movie.swf> <out.bmp> [--frame N] [--width W --height H] [--opaque] [--quality Q]
//
// Loads the movie into the stand-in control through its COM interface (the
// way the engine hosts it), runs frames 1..N with their actions on the
// control's own clock, draws frame N into a 32-bit image and writes it as a
// BMP with its alpha, at the quality asked (low, medium, high or best; the control's own by
// default). The control's text and thin lines get their alpha
// through the engine's own drawing fix-up, as in a packed program. Each FSCommand raised is printed on its own line as
// "FSCommand<TAB>command<TAB>arguments". A bad movie gets a message and exit 1.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// The engine's paint path and its host of the control, driven here as a packed program drives them.
#include "core/render/alpha_merge.h"
#include "player/flash_player_control.h"
#include "player/gdi_patch.h"
// What the engine and the control both use.
#include "win_shared/flash_control_ids.h"
#include "win_shared/handles.h"
// The stand-in's own pieces (below standin/).
#include "standin/player/code_page_text.h"
#include "runtime/movie/movie.h"

namespace {

namespace fw = vorlane::framework;
using vorlane::player::FlashPlayerControl;

// 64 MiB, checked before any memory is taken for the file.
constexpr std::size_t kMaxMovieBytes = 64u << 20;
// Bounds each side, so the largest image takes 8192 * 8192 * 4 = 268,435,456 bytes, which still
// fits the 32-bit size fields of the BMP headers.
constexpr int kMaxSide = 8192;
constexpr int kMaxFrames = 100000;

// What the command line asked for. ParseArguments lets width and height through either both set or
// both 0, and 0 means that Run takes the size from the movie.
struct Options {
    std::string movie, output;
    int frame = 1;
    int width = 0, height = 0;
    bool opaque = false;
    std::wstring quality;  // empty: the control's own
};

// Messages go to stderr because stdout carries the FSCommand lines. The fixed result of 1 lets Run
// and main return the call itself as their exit code.
int Fail(const std::string& message) {
    std::fprintf(stderr, "render: %s\n", message.c_str());
    return 1;
}

bool ParseNumber(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // The whole text must be a number: end == text catches "" and "abc", and *end catches "12x". A
    // value too large for a long comes back from strtol as the largest long, which lies above the
    // limits used here. out is written only on success.
    if (end == text || *end != 0 || v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

std::optional<Options> ParseArguments(int argc, char** argv, std::string& error) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Reads the number after the current option and steps i past it, so the loop does not take
        // it for a file name. On failure i stays put and error names the option.
        auto value = [&](int low, int high, int& out) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], low, high, out)) {
                error = "bad value for " + a;
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--frame") {
            if (!value(1, kMaxFrames, o.frame)) return std::nullopt;
        } else if (a == "--width") {
            if (!value(1, kMaxSide, o.width)) return std::nullopt;
        } else if (a == "--height") {
            if (!value(1, kMaxSide, o.height)) return std::nullopt;
        } else if (a == "--opaque") {
            o.opaque = true;
        } else if (a == "--quality") {
            // A missing value becomes an empty string, which the check below refuses like any
            // unlisted word.
            const std::string q = i + 1 < argc ? argv[i + 1] : "";
            if (q != "low" && q != "medium" && q != "high" && q != "best") {
                error = "--quality takes low, medium, high or best";
                return std::nullopt;
            }
            // Widening char by char is enough because the accepted words are plain ASCII.
            o.quality = std::wstring(q.begin(), q.end());
            ++i;
        } else if (a.rfind("--", 0) == 0) {
            // Reached after every known option has been tried. Text with a single dash does not
            // match the prefix and counts as a file name.
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        error = "usage: render <movie.swf> <out.bmp> [--frame N] [--width W --height H] [--opaque] [--quality Q]";
        return std::nullopt;
    }
    // Run looks at width alone to decide whether a size was given, so one side without the other
    // has to be refused here.
    if ((o.width == 0) != (o.height == 0)) {
        error = "--width and --height go together";
        return std::nullopt;
    }
    o.movie = positional[0];
    o.output = positional[1];
    return o;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 when the position cannot be told, so the sign is tested before the cast to an
    // unsigned type. An empty file passes and yields an empty vector, leaving the verdict to the
    // movie parser.
    if (size < 0 || static_cast<std::size_t>(size) > kMaxMovieBytes) return std::nullopt;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

// The persisted form the control loads: 66 55 66 55, the length, the movie.
fw::ComPtr<IStream> PersistedStream(const std::vector<std::uint8_t>& movie) {
    fw::ComPtr<IStream> stream;
    // CreateStreamOnHGlobal needs a movable block, which is why the memory has to be locked to be
    // filled. The prefix constant must cover the 8 bytes written ahead of the movie.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, movie.size() + vorlane::player::kPersistedMoviePrefixSize);
    if (!memory) return stream;
    auto* bytes = static_cast<std::uint8_t*>(::GlobalLock(memory));
    const DWORD magic = vorlane::player::kPersistedMovieMagic, length = static_cast<DWORD>(movie.size());
    std::memcpy(bytes, &magic, 4);
    std::memcpy(bytes + 4, &length, 4);
    if (!movie.empty()) std::memcpy(bytes + 8, movie.data(), movie.size());
    ::GlobalUnlock(memory);
    // TRUE hands the block to the stream, which frees it on its last release. If no stream was
    // made, the block is still ours to free, and the caller gets a null stream.
    if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, stream.Put()))) ::GlobalFree(memory);
    return stream;
}

// The control beside this program, made available to CoCreateInstance for
// this process even when it is not registered.
class LocalControlClass {
public:
    // Loads the control's module, asks it for its class factory and registers that with COM. Each
    // failing step returns quietly, since CoCreateInstance may still find a registered control; if
    // not, Run reports it when Create fails. COM must be initialised before this runs.
    LocalControlClass() {
        char path[MAX_PATH] = {};
        DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path, length < MAX_PATH ? length : 0);
        // Keeps the folder with its trailing separator: "C:\bin\render.exe" becomes "C:\bin\".
        // With no separator, npos + 1 wraps to 0 and the folder is empty.
        folder = folder.substr(0, folder.find_last_of("\\/") + 1);
        module_.Reset(::LoadLibraryA((folder + vorlane::player::kFlashModuleName).c_str()));
        if (!module_) return;
        using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto get = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (!get || FAILED(get(vorlane::player::kFlashControlClsid, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory))))
            return;
        factory_.Reset(factory);
        if (FAILED(::CoRegisterClassObject(vorlane::player::kFlashControlClsid, factory, CLSCTX_INPROC_SERVER,
                                           REGCLS_MULTIPLEUSE, &cookie_)))
            cookie_ = 0;
    }
    ~LocalControlClass() {
        // 0 marks a registration that was never made or that failed, so there is nothing to
        // revoke.
        if (cookie_) ::CoRevokeClassObject(cookie_);
    }
    LocalControlClass(const LocalControlClass&) = delete;
    LocalControlClass& operator=(const LocalControlClass&) = delete;

private:
    // Members are destroyed in reverse order, so the factory, whose code lives in this module,
    // goes before the module does.
    fw::Module module_;
    fw::ComPtr<IClassFactory> factory_;
    DWORD cookie_ = 0;
};

BOOL CALLBACK FindAtlWindow(HWND window, LPARAM data) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    // Returning TRUE continues the enumeration and FALSE ends it, so the first window whose class
    // name starts with "ATL:" is the one stored.
    if (std::strncmp(name, "ATL:", 4) != 0) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

// Finds the control's window by class name among this thread's top-level windows, so it must run
// on the thread that created the control. Gives null when there is none.
HWND FindClockWindow() {
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindAtlWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// A 32-bit BMP, bottom-up, with an alpha mask; colours written straight
// (not premultiplied), as image readers expect.
bool WriteBmp(const std::string& path, const std::uint32_t* pixels, int width, int height) {
    BITMAPV4HEADER info{};
    info.bV4Size = sizeof info;
    info.bV4Width = width;
    info.bV4Height = height;
    info.bV4Planes = 1;
    info.bV4BitCount = 32;
    // The masks below describe pixels of the form 0xAARRGGBB, the same layout WriteBmp reads and
    // repacks. BI_BITFIELDS makes readers use them.
    info.bV4V4Compression = BI_BITFIELDS;
    info.bV4SizeImage = static_cast<DWORD>(width) * height * 4;
    info.bV4RedMask = 0x00FF0000;
    info.bV4GreenMask = 0x0000FF00;
    info.bV4BlueMask = 0x000000FF;
    info.bV4AlphaMask = 0xFF000000;
    BITMAPFILEHEADER file{};
    // The bytes "BM" as a little-endian word. The pixels start at 14 + 108 = 122, right after the
    // two headers.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.bV4SizeImage;
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    // The input has its top row first and the file its bottom row first, so the rows go out in
    // reverse. At four bytes a pixel each row is already a multiple of four bytes and needs no
    // padding.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            std::uint32_t a = p >> 24;
            // Divides a premultiplied colour by its alpha, rounding to nearest. For 0x80400000,
            // alpha is 128 and red 64: (64 * 255 + 64) / 128 = 128, so the pixel is written as
            // 0x80800000. Alpha 0 gives black instead of a division by zero, and a colour above
            // its alpha is held at 255.
            auto straight = [&](int shift) {
                std::uint32_t c = (p >> shift) & 0xFF;
                return a == 0 ? 0u : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            row[static_cast<std::size_t>(x)] = (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size() * 4));
    }
    return static_cast<bool>(out);
}

// Gives the control a parent window to be created in. It has no WS_VISIBLE style and is not shown,
// and its messages all go to the default handler.
class HiddenParent {
public:
    HiddenParent() {
        WNDCLASSA info{};
        info.lpfnWndProc = ::DefWindowProcA;
        info.hInstance = ::GetModuleHandleA(nullptr);
        info.lpszClassName = "VorlaneRenderParent";
        ::RegisterClassA(&info);
        window_.Reset(::CreateWindowExA(0, info.lpszClassName, "", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr,
                                        info.hInstance, nullptr));
    }
    HWND Get() const { return window_.Get(); }

private:
    fw::OwnedWindow window_;
};

int Run(const Options& o) {
    auto movie = ReadWholeFile(o.movie);
    if (!movie) return Fail("cannot read " + o.movie);
    vorlane::swf::ParseError parseError;
    // This parse is for the error message and the frame size; the control is later given the raw
    // bytes and reads them itself.
    auto parsed = vorlane::swf::ParseMovie(*movie, &parseError);
    if (!parsed) return Fail(o.movie + ": not a movie: " + parseError.message);
    int width = o.width, height = o.height;
    if (width == 0) {
        // SWF sizes are in twips, 20 to a pixel: a frame 11000 twips wide gives 550 pixels. A
        // remainder is dropped, so a frame under 20 twips gives 0 and is refused below.
        width = static_cast<int>((parsed->frameSize.xMax - parsed->frameSize.xMin) / 20);
        height = static_cast<int>((parsed->frameSize.yMax - parsed->frameSize.yMin) / 20);
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return Fail(o.movie + ": the movie's size is unusable; give --width and --height");

    // Declared first so that it is destroyed last: the control, its parent window and the class
    // registration all go while OLE is still running.
    fw::OleInitializer ole;
    if (FAILED(ole.Result())) return Fail("OLE did not start");
    // Must precede the patching below, because GetModuleHandleA finds a module only once it is
    // loaded.
    LocalControlClass localClass;
    // The engine redirects the control's GDI text and line calls so they keep full alpha; so do we.
    if (HMODULE control = ::GetModuleHandleA(vorlane::player::kFlashModuleName))
        vorlane::player::PatchModuleGdiImports(control, false);
    HiddenParent parent;
    FlashPlayerControl control;
    if (!control.Create(parent.Get(), RECT{0, 0, width, height})) return Fail("the stand-in control is missing");
    control.DestroyOwnWindow();
    // Set before the movie is loaded and ticked, so commands raised by either reach stdout. Each
    // line is flushed at once, so a reader on a pipe sees it when it is raised.
    control.OnFSCommand = [](const std::wstring& command, const std::wstring& arguments) {
        std::string line = "FSCommand\t" + standin::Narrow(command, CP_UTF8) + "\t" +
                           standin::Narrow(arguments, CP_UTF8) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };
    control.SetWMode(o.opaque ? vorlane::player::kWModeOpaque : vorlane::player::kWModeTransparent);
    if (!o.quality.empty()) control.SetQuality2(o.quality);
    fw::ComPtr<IStream> stream = PersistedStream(*movie);
    if (!stream || FAILED(control.LoadMovie(stream.Get()))) return Fail(o.movie + ": the control refused the movie");
    HWND clock = FindClockWindow();
    if (!clock) return Fail("the control has no clock window");
    // SendMessage returns once the window has handled the tick, so the ticks run in order with no
    // message loop and no real waiting. --frame 3 sends three.
    for (int i = 0; i < o.frame; ++i) ::SendMessageA(clock, WM_TIMER, 1, 0);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, the order WriteBmp expects. The same
    // signed value is passed to DibOrientationFor below, so both must change together.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    fw::CreatedDC memory(::CreateCompatibleDC(nullptr));
    fw::Bitmap image(::CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    vorlane::player::SetLastDibOrientation(vorlane::render::DibOrientationFor(info.bmiHeader.biHeight));
    if (!memory || !image || !bits) return Fail("no image of " + std::to_string(width) + "x" + std::to_string(height));
    // Starts from alpha 0 everywhere, so pixels that drawing leaves alone come out fully
    // transparent.
    std::memset(bits, 0, static_cast<std::size_t>(width) * height * 4);
    {
        // The inner block puts the DC's former bitmap back before the image is destroyed, as GDI
        // will not delete a selected bitmap. GdiFlush finishes batched drawing before the pixels
        // are read directly.
        fw::SelectionRestorer selected(memory.Get(), image.Get());
        if (FAILED(control.Draw(memory.Get(), RECT{0, 0, width, height}))) return Fail("drawing failed");
        ::GdiFlush();
    }
    if (!WriteBmp(o.output, static_cast<const std::uint32_t*>(bits), width, height))
        return Fail("cannot write " + o.output);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" only, whoever reads them.
    _setmode(_fileno(stdout), _O_BINARY);
    std::string error;
    auto options = ParseArguments(argc, argv, error);
    if (!options) return Fail(error);
    return Run(*options);
}
