// What the runtime asks of whoever hosts it. The stand-in control routes these
// through the Windows calls the engine intercepts (text through ExtTextOutW,
// thin lines through MoveToEx/LineTo, sound through waveOutWrite, files
// through CreateFileA/ReadFile); tests record them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/draw/rasterizer.h"
#include "runtime/types.h"

namespace vorlane::swf {

// One line of a text field in a device font. The host draws it two pixels in
// from left, top and right (as a field's text sits inside its bounds): the
// line's room, its top the font's ascent above the baseline.
struct TextRun {
    double left = 0, top = 0, right = 0, bottom = 0;  // device pixels
    std::string text;                                 // UTF-8
    Rgba color;
    double fontHeight = 12;                           // device pixels
    std::string fontName;                             // as the movie names it ("_sans", "_serif", "_typewriter" too)
    bool bold = false, italic = false;
    enum Align { kLeft, kRight, kCenter } align = kLeft;  // within left..right
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // the field's box: nothing is drawn outside it
};

struct SoundBlock {
    enum Encoding { kPcm, kMp3 };
    int sampleRate = 11025;
    int channels = 1;
    int bitsPerSample = 16;
    std::span<const std::uint8_t> data;  // little-endian PCM (or MP3 frames); valid during the call
    Encoding encoding = kPcm;
    bool stream = false;  // a block of the timeline's sound stream
};

class Host {
public:
    virtual ~Host() = default;
    virtual void FsCommand(const std::string& command, const std::string& arguments) {}
    // The bytes of a file the movie loads variables from; nullopt when it cannot be read.
    virtual std::optional<std::string> ReadFile(const std::string& name) { return std::nullopt; }
    // True when the host reads the file in the background instead and hands
    // the text to Player::FinishLoadVariables with this serial later.
    virtual bool BeginReadFile(const std::string& name, std::uint64_t targetSerial) { return false; }
    // The bytes of a movie the movie loads into a clip or level (loadMovie); movies may be
    // larger than variable files.
    virtual std::optional<std::string> ReadMovieFile(const std::string& name) { return ReadFile(name); }
    // Shared objects (SharedObject.getLocal) kept between runs. `key` is "domain/movie path/name", its parts
    // checked by SharedObjectKey (shared_object_key.h): a host keeps each as a file of that relative path
    // with ".sol" added. A host that keeps none says so; the runtime then keeps them for the run only.
    virtual bool KeepsSharedObjects() const { return false; }
    // The file's bytes; nullopt when there is none or it cannot be read.
    virtual std::optional<std::string> ReadSharedObject(const std::string& key) { return std::nullopt; }
    // Replaces the file (empty bytes remove it); false when it cannot be written.
    virtual bool WriteSharedObject(const std::string& key, const std::string& bytes) { return false; }
    // A URL the runtime does not load itself.
    virtual void OpenUrl(const std::string& url, const std::string& target) {}
    // Return false to have the runtime draw the line itself.
    virtual bool DrawLine(const Canvas& canvas, Point from, Point to, Rgba color) { return false; }
    virtual void DrawText(const Canvas& canvas, const TextRun& run) {}
    // A sound starts (or a stream block plays), as the movie holds it; the
    // output itself is the player's mix (Player::MixSound).
    // Device-font measures in device pixels, for laying out lines. The defaults
    // are what a host that cannot measure gets: half the height per character,
    // four fifths of it above the baseline and one fifth below.
    // The run gives the font (its name, height, weight and slant); its text is the text measured.
    virtual double TextWidth(const TextRun& run);
    virtual void FontExtent(const TextRun& font, double& ascent, double& descent) {
        ascent = font.fontHeight * 0.8;
        descent = font.fontHeight * 0.2;
    }
    virtual void PlaySound(const SoundBlock& block) {}
    // 16-bit PCM for MP3 frames, through the system's codec; empty when there
    // is none or the frames do not decode. A stream's frames come in order,
    // so a decoder may carry its state from one call to the next.
    virtual std::vector<std::int16_t> DecodeMp3(std::span<const std::uint8_t> frames, int sampleRate, int channels,
                                                bool stream) {
        return {};
    }
    virtual void StopSounds() {}
    virtual void FrameEntered(int frameNumber) {}  // 1-based, main timeline
    virtual void Trace(const std::string& text) {}
    // The player's own warnings, in the words a debug player logs them ("Warning: Uncaught exception, ...").
    virtual void Warning(const std::string& text) {}
    // Minutes local time is ahead of universal time at that instant (ms since 1970 UTC): the
    // machine's time zone by default.
    virtual double LocalTimeOffsetMinutes(double utcMilliseconds);
    // What a new Date reads: ms since 1970 UTC, the machine's clock by default.
    virtual double NowMilliseconds();
};

}  // namespace vorlane::swf
