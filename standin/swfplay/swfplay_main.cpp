// swfplay: plays a movie without a window and prints its trace log, replaying
// user input and writing pictures of its frames; and compares a picture with
// a reference's. Run with --help for the options.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/host.h"
#include "runtime/player.h"
#include "swfplay/fixed_clock.h"
#include "swfplay/headless_host.h"
#include "swfplay/input_events.h"
#include "swfplay/input_replay.h"
#include "swfplay/picture_compare.h"
#include "swfplay/picture_files.h"

namespace {

namespace fs = std::filesystem;
namespace swf = vorlane::swf;
using namespace vorlane::swfplay;

// Each frame costs at most the player's budget per tick, so the frame count bounds the whole run.
constexpr int kMaxFrames = 20000;
// At this limit a picture takes 8192 * 8192 * 4 bytes, or 256 MB, in each of the buffers
// WritePicture fills.
constexpr int kMaxSide = 8192;  // of a picture, or of a stage given with --size
constexpr std::size_t kMaxMovieBytes = 64u << 20;
constexpr std::size_t kMaxEventsFileBytes = 16u << 20;
constexpr std::size_t kMaxLogBytes = 256u << 20;

// The text repeats kMaxFrames (20000) and kMaxLogBytes (256 MB) as plain numbers, so a change to
// either constant has to be made here as well.
constexpr const char* kHelp = R"(usage: swfplay movie.swf [options]
       swfplay --compare expected.png actual.png [--tolerance T] [--max-outliers N] [--forgive-edges]

Plays a movie without a window and prints its trace log on standard output:
one line per trace (a carriage return or a line feed inside a traced text
starts a new line). Messages go to standard error.

  --frames N        how many frames to play; the first frame the movie enters
                    counts as frame 1 (default: the movie's frame count;
                    1 to 20000)
  --ticks N         the same as --frames
  --input FILE      user input to replay: a JSON list of events (below)
  --clock TIME      what Date reads: a fixed instant, in local time with the
                    time zone's offset, e.g. 2001-02-03T04:05:06+05:45 (or Z);
                    default: the machine's clock and time zone
  --quality Q       low, medium, high or best (default: high); low draws without
                    anti-aliasing, medium anti-aliases, high and best also
                    smooth bitmaps
  --size WxH        the stage in pixels: the movie is scaled to fit it and input
                    positions are stage pixels (default: the movie's own size)
  --out FILE        writes the last frame's picture as PNG at the stage size
  --picture N:FILE  writes frame N's picture as PNG; may be given more than once
  --shared-objects DIR
                    keeps the movie's shared objects as .sol files under DIR,
                    read when the movie opens them and written when it flushes
                    them or ends (default: they last the run only)
  --help            this text

Files the movie loads come from its own folder: names relative to it, and
file:/// addresses mapped onto it (letter case need not match). Absolute paths,
other addresses and names that leave the folder are missing files. The movie's
_url is file:/// followed by its file name. The trace log is cut after 256 MB.

Input events, applied in order: {"type": "MouseMove", "pos": [x, y]},
MouseDown and MouseUp (with "btn": "Left", "Middle" or "Right"; only the left
button presses), KeyDown and KeyUp (with "key": a key's name such as "Tab",
"Enter", "ArrowLeft", or {"Char": "a"}, or {"Numpad": "1"}), TextInput (with
"codepoint": "a"), TextControl (with "code": "Copy", "Cut", "Paste",
"SelectAll", "Backspace", "Delete", "Enter", "MoveLeft", "MoveRight",
"MoveLeftLine", "MoveRightLine", ...), SetClipboardText (with "text"), and
{"type": "Wait"}, which lets one frame run. The events up to the first Wait
follow frame 1; a picture of a frame shows it after them. Frames left after the
last event run without input. The player takes a key stroke whole: KeyDown
presses the key (a character key whose TextInput follows is typed by that),
KeyUp adds nothing. The wheel, input-method composition, window focus and word
or selecting caret moves are read but the player has no way to take them: each
such kind is named once on standard error.

--compare counts the colour channels of actual.png that differ from
expected.png by more than the tolerance (default 0) and fails when more than
--max-outliers (default 0) do. --forgive-edges does not count a channel where
the reference has an edge within one pixel and each picture's value there is
one the other shows within one pixel (for references drawn without
anti-aliasing).

Exit status: 0 played (or the pictures match), 1 a bad movie, a picture that
cannot be written or read (or pictures that differ), 2 bad usage or a bad
events file (nothing is played).
)";

struct PictureRequest {
    // Only --out stores 0, because --picture accepts frames from 1 up. Play turns it into the real
    // last frame, which may not be known until the movie is loaded.
    int frame = 0;  // 0: the last
    std::string path;
};

struct Options {
    std::string movie, input, clock, sharedObjects;
    // Left empty when not given, since the default is the movie's own frame count and that needs a
    // loaded movie.
    std::optional<int> frames;
    swf::Rasterizer::Quality quality = swf::Rasterizer::Quality::kHigh;
    // Both are 0 or both are set: --size stores them together after both have passed their range
    // check, so Play may test the width alone.
    int width = 0, height = 0;
    std::vector<PictureRequest> pictures;
    // --compare
    bool compare = false;
    std::string expected, actual;
    int tolerance = 0;
    long long maxOutliers = 0;
    bool forgiveEdges = false;
    bool compareOption = false;  // one of the three above was given
};

// Accepts a decimal number only when it fills the whole text and lies in the range; out is left
// alone otherwise. The empty text needs its own test because strtoll would read it as 0 with
// nothing left over. Trailing characters, as in "12x", leave end short of the terminator.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

// Walks the arguments once, in any order, and gathers whatever is not an option as positional;
// what those mean is settled after the loop, so --compare may stand before or after its two files.
// A repeated option overwrites its earlier value, except for --out and --picture, which add up.
// Each empty result comes with a message in error.
std::optional<Options> ParseArguments(int argc, char** argv, std::string& error) {
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves the loop's own index past it, so it is not parsed
        // again. The argument is taken as it stands, even when it begins with a dash.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // Callers may narrow the number to int where the limits they pass fit one.
        auto number = [&](long long low, long long high, long long& out) {
            std::string text;
            if (!value(text)) return false;
            if (!ParseNumber(text, low, high, out)) {
                error = a + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                        text + "\"";
                return false;
            }
            return true;
        };
        std::string text;
        long long n = 0;
        if (a == "--frames" || a == "--ticks") {
            if (!number(1, kMaxFrames, n)) return std::nullopt;
            o.frames = static_cast<int>(n);
        } else if (a == "--input") {
            if (!value(o.input)) return std::nullopt;
        } else if (a == "--clock") {
            if (!value(o.clock)) return std::nullopt;
            // Play parses the same text again and dereferences the result unchecked, so this test
            // has to stay ahead of it.
            if (!ParseClock(o.clock)) {
                error = "--clock takes a time such as 2001-02-03T04:05:06+05:45, not \"" + o.clock + "\"";
                return std::nullopt;
            }
        } else if (a == "--quality") {
            if (!value(text)) return std::nullopt;
            if (text == "low") {
                o.quality = swf::Rasterizer::Quality::kLow;
            } else if (text == "medium") {
                o.quality = swf::Rasterizer::Quality::kMedium;
            } else if (text == "high") {
                o.quality = swf::Rasterizer::Quality::kHigh;
            } else if (text == "best") {
                o.quality = swf::Rasterizer::Quality::kBest;
            } else {
                error = "--quality takes low, medium, high or best, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(text)) return std::nullopt;
            const std::size_t x = text.find('x');
            long long w = 0, h = 0;
            // For "640x480" the split gives "640" and "480". A second x, as in "640x480x2", leaves
            // "480x2" for the height, which ParseNumber refuses.
            if (x == std::string::npos || !ParseNumber(text.substr(0, x), 1, kMaxSide, w) ||
                !ParseNumber(text.substr(x + 1), 1, kMaxSide, h)) {
                error = "--size takes WxH, each from 1 to " + std::to_string(kMaxSide) + ", not \"" + text + "\"";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--shared-objects") {
            if (!value(o.sharedObjects)) return std::nullopt;
        } else if (a == "--out") {
            if (!value(text)) return std::nullopt;
            o.pictures.push_back({0, text});
        } else if (a == "--picture") {
            if (!value(text)) return std::nullopt;
            // Only the first colon splits, so a path may contain more of them: "12:C:\a.png" is
            // frame 12 and the path "C:\a.png".
            const std::size_t colon = text.find(':');
            if (colon == std::string::npos || colon + 1 == text.size() ||
                !ParseNumber(text.substr(0, colon), 1, kMaxFrames, n)) {
                error = "--picture takes N:FILE, N a frame from 1 to " + std::to_string(kMaxFrames) + ", not \"" + text +
                        "\"";
                return std::nullopt;
            }
            o.pictures.push_back({static_cast<int>(n), text.substr(colon + 1)});
        } else if (a == "--compare") {
            o.compare = true;
        } else if (a == "--tolerance") {
            if (!number(0, 255, n)) return std::nullopt;
            o.tolerance = static_cast<int>(n);
            o.compareOption = true;
        } else if (a == "--max-outliers") {
            // The upper limit lies far above the 16384 * 16384 * 4 = 2^30 channels of the largest
            // picture ReadPng accepts, so a caller can allow every channel to differ.
            if (!number(0, 1LL << 40, n)) return std::nullopt;
            o.maxOutliers = n;
            o.compareOption = true;
        } else if (a == "--forgive-edges") {
            o.forgiveEdges = true;
            o.compareOption = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" does not get here; it counts as a positional argument.
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    // This mode returns before the movie checks below. Options for playing are still parsed and
    // can still be refused, but Compare does not use them.
    if (o.compare) {
        if (positional.size() != 2) {
            error = "--compare takes expected.png and actual.png";
            return std::nullopt;
        }
        o.expected = positional[0];
        o.actual = positional[1];
        return o;
    }
    // A flag is tested instead of the values, because "--tolerance 0" leaves the value at its
    // default and would go unnoticed.
    if (o.compareOption) {
        error = "--tolerance, --max-outliers and --forgive-edges go with --compare";
        return std::nullopt;
    }
    if (positional.size() != 1) {
        error = positional.empty() ? "no movie given" : "one movie at a time";
        return std::nullopt;
    }
    o.movie = positional[0];
    return o;
}

// Returns the exit status for bad usage, so a caller can report and leave in one statement; Fail
// does the same with status 1.
int Usage(const std::string& message) {
    std::fprintf(stderr, "swfplay: %s (see swfplay --help)\n", message.c_str());
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "swfplay: %s\n", message.c_str());
    return 1;
}

// Reads a file into memory, with its size checked before the buffer is allocated. Directories and
// pipes are refused by the regular-file test. An empty file is no error and gives an empty string,
// which the caller's parser then has to judge.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& error) {
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(path, code);
    if (code || size > maxBytes) {
        error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A read that ends early, for instance because the file shrank after its size was taken, sets
    // the stream's fail state and is refused instead of returning zero padding.
    if (!in || (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size)))) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

int Compare(const Options& o) {
    std::string error;
    std::optional<Picture> expected = ReadPng(o.expected, error);
    if (!expected) return Fail(error);
    std::optional<Picture> actual = ReadPng(o.actual, error);
    if (!actual) return Fail(error);
    const CompareResult result = ComparePictures(*expected, *actual, o.tolerance, o.forgiveEdges);
    // This has to come before the counts are used: for pictures of different sizes both counts
    // stay 0, which would pass as a match.
    if (!result.sameSize) {
        std::printf("size %dx%d, expected %dx%d\n", actual->width, actual->height, expected->width, expected->height);
        return 1;
    }
    std::printf("%zu channels differ by more than %d (at most %lld may); %zu forgiven at edges\n", result.outliers,
                o.tolerance, o.maxOutliers, result.forgiven);
    // The limit itself still passes: with --max-outliers 10, ten outliers return 0 and eleven
    // return 1. Forgiven channels are reported but do not count towards it.
    return static_cast<long long>(result.outliers) <= o.maxOutliers ? 0 : 1;
}

// Draws the player's present state without advancing it, so several pictures of one frame can be
// written. Play makes sure beforehand that both sides lie between 1 and kMaxSide.
bool WritePicture(swf::Player& player, int width, int height, const std::string& path) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    swf::Canvas canvas;
    // The canvas only borrows the vector's memory, so the vector must neither be resized nor go
    // away before Render returns. It starts as zeros, which is fully transparent.
    canvas.origin = reinterpret_cast<std::uint8_t*>(pixels.data());
    canvas.strideBytes = static_cast<std::ptrdiff_t>(width) * 4;
    canvas.width = width;
    canvas.height = height;
    player.Render(canvas, {0, 0, width, height}, true);
    return WritePng(path, FromPremultiplied(pixels, width, height));
}

// Runs in a fixed order: events file, movie file, host and player set-up, load, checks that need
// the loaded movie, then the frame loop. The events come first so that a bad events file ends with
// status 2 before the movie is touched. The host is declared before the player that points to it
// and is therefore destroyed after it.
int Play(const Options& o) {
    std::string error;
    std::vector<InputEvent> events;
    if (!o.input.empty()) {
        std::optional<std::string> text = ReadWholeFile(o.input, kMaxEventsFileBytes, error);
        if (!text) return Usage(error);
        std::optional<std::vector<InputEvent>> read = ReadInputEvents(*text, o.input, error);
        if (!read) {
            std::fprintf(stderr, "swfplay: %s\n", error.c_str());
            return 2;
        }
        events = std::move(*read);
    }
    std::optional<std::string> bytes = ReadWholeFile(o.movie, kMaxMovieBytes, error);
    if (!bytes) return Fail(error);

    const fs::path moviePath(o.movie);
    // A bare name such as "movie.swf" has an empty parent path, so the current folder stands in
    // for it.
    HeadlessHost host(MovieFolder(moviePath.has_parent_path() ? moviePath.parent_path() : fs::path(".")), stdout,
                      kMaxLogBytes);
    if (!o.clock.empty()) host.SetClock(*ParseClock(o.clock));
    if (!o.sharedObjects.empty()) host.SetSharedObjectFolder(o.sharedObjects);
    // The version is the fourth byte, outside the compressed part, so it can be read before
    // loading. SWF text is Unicode from version 6 on and in a system code page before that. The
    // unsigned cast keeps a byte of 128 or more from turning negative and passing as an old
    // version.
    host.SetCodePageText(bytes->size() > 3 && static_cast<unsigned char>((*bytes)[3]) < 6);  // the format's version
    swf::Player player(&host);
    // Only the file name goes in, so a script sees the same address whichever folder the movie
    // lies in.
    player.SetUrl("file:///" + moviePath.filename().string());
    player.SetQuality(o.quality);
    // A stage size given is the stage's from the first frame on (its scripts may ask for it).
    if (o.width > 0 && o.height > 0) player.SetViewport({0, 0, o.width, o.height});
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    // The span points into bytes, which lives until Play returns and so outlasts the player's use
    // of it.
    if (!player.Load(std::span<const std::uint8_t>(data, bytes->size()), &error)) return Fail(o.movie + ": " + error);

    // The clamp plays a movie that reports 0 frames for one frame, and one that reports 50000 for
    // 20000. A count from --frames was already held to the same range by the parser.
    const int frames = o.frames ? *o.frames : std::clamp(player.TotalFrames(), 1, kMaxFrames);
    int width = o.width, height = o.height;
    if (width == 0) {
        width = player.WidthPixels();
        height = player.HeightPixels();
    }
    // The check waits until here because the frame count may come from the movie. A request from
    // --out carries 0 and always passes.
    for (const PictureRequest& p : o.pictures)
        if (p.frame > frames)
            return Usage("--picture " + std::to_string(p.frame) + " lies past the " + std::to_string(frames) +
                         " frames played");
    // The stage size matters only when a picture is wanted; a movie with an unusable size can
    // still be played for its trace log.
    if (!o.pictures.empty() && (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide))
        return Fail(o.movie + ": the stage is " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels, which no picture can be (1 to " + std::to_string(kMaxSide) + " a side); give --size");
    // This follows the last check that can refuse the run and precedes the first event and tick. A
    // new check that returns early belongs above it.
    host.ReleaseLog();
    // The stage input positions are given in.
    if (width > 0 && height > 0) player.SetViewport({0, 0, width, height});

    InputReplay replay(player, o.input, stderr);
    // The whole list is searched before anything is delivered, so the player is told even when the
    // first KeyUp comes late in the list.
    if (std::any_of(events.begin(), events.end(), [](const InputEvent& e) { return e.type == InputEvent::Type::kKeyUp; }))
        player.TellsKeyReleases();
    std::size_t next = 0;
    bool written = true;
    // Each round handles one frame: events up to the next Wait, pictures, then a tick to the
    // following frame. Loading has already entered frame 1, so N frames take N - 1 ticks. With
    // MouseDown, Wait, MouseUp and three frames, MouseDown follows frame 1, MouseUp follows frame
    // 2 and frame 3 gets no input. Events beyond the last frame played are not delivered.
    for (int frame = 1;; ++frame) {
        while (next < events.size()) {
            const InputEvent& event = events[next++];
            // The Wait is already consumed at this point, so two in a row give one frame without
            // input.
            if (event.type == InputEvent::Type::kWait) break;
            replay.Deliver(event);
        }
        for (const PictureRequest& p : o.pictures)
            if (p.frame == frame || (p.frame == 0 && frame == frames)) {
                // A failed picture does not stop the run: the trace and the other pictures are
                // still produced, and the failure shows in the exit status.
                if (!WritePicture(player, width, height, p.path)) {
                    std::fprintf(stderr, "swfplay: cannot write %s\n", p.path.c_str());
                    written = false;
                }
            }
        // Leaving before the tick keeps scripts of a frame past the last from running and adding
        // to the log.
        if (frame >= frames) break;
        player.Tick();
    }
    // Standard output is fully buffered, so the log is pushed out before the note about its cut
    // goes to standard error.
    std::fflush(stdout);
    if (host.LogCut()) std::fprintf(stderr, "swfplay: the trace log passed %zu bytes; the rest is left out\n", kMaxLogBytes);
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for ahead of all parsing, so it works next to arguments that would be
    // refused. It also wins where the word was meant as another option's value.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    // The buffer is static because standard output is flushed once more at exit, after main's
    // locals are gone. It has to be set before anything is written to the stream.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::string error;
    std::optional<Options> options = ParseArguments(argc, argv, error);
    if (!options) return Usage(error);
    return options->compare ? Compare(*options) : Play(*options);
}
