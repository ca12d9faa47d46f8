/*
 * Plays event sounds and timeline streams as voices in one list, on a 44.1 kHz clock whatever each
 * sound's own rate. Start and QueueStream add voices or samples; Mix moves every voice on, adds it
 * to the output and drops it once finished. Volume and pan sit in a separate map by key, so they
 * outlast the voices and take effect at the next Mix. Tokens of voices that play out collect until
 * TakeEnded, while stopping a voice reports nothing.
 */
#include "runtime/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace vorlane::swf {
namespace {

constexpr std::size_t kMaxVoices = 32;  // more at once are not started

// Rounds down: frame 10 at 22050 Hz is position 20. A rate of zero or less gives 0, so Mix sees an
// event sound of no length and ends it at once.
std::uint64_t Position44Of(std::uint64_t frame, int rate) {
    if (rate == 5512) return frame * 8;
    return rate > 0 ? frame * kMixRate / static_cast<std::uint64_t>(rate) : 0;
}

// Mono gives both sides the same sample. The index is not checked, so callers first compare frame
// with the frame count.
void SampleAt(const std::vector<std::int16_t>& samples, int channels, std::size_t frame, double& left, double& right) {
    const std::size_t at = frame * static_cast<std::size_t>(channels);
    left = samples[at];
    right = channels > 1 ? samples[at + 1] : left;
}

}  // namespace

// Rounds down, so a slower source repeats frames without interpolation: at 22050 Hz positions 20
// and 21 both give frame 10.
std::uint64_t SourceFrameAt(std::uint64_t position44, int rate) {
    if (rate == 5512) return position44 / 8;
    return position44 * static_cast<std::uint64_t>(std::max(rate, 0)) / kMixRate;
}

bool SoundMixer::Start(std::uint16_t id, std::shared_ptr<const SoundSource> source, const SoundInfo& info,
                       std::uint64_t key, std::uint64_t token) {
    if (info.syncStop) {
        StopSound(id);
        return false;
    }
    if (info.syncNoMultiple && IsPlaying(id)) return false;
    if (!source || source->Frames() == 0 || source->channels < 1 || source->channels > 2 || voices.size() >= kMaxVoices)
        return false;
    Voice v;
    v.id = id;
    v.key = key;
    v.token = token;
    v.source = std::move(source);
    v.info = info;
    // An in point past the sound's end is not refused here: Mix limits it to the length and ends
    // the voice at once.
    v.position = info.hasIn ? info.inPoint : 0;
    v.loopsLeft = std::max<std::uint32_t>(info.loops, 1);
    voices.push_back(std::move(v));
    return true;
}

void SoundMixer::StopSound(std::uint16_t id) {
    // Streams carry id 0, so without the stream test stopping sound 0 would cut them too.
    std::erase_if(voices, [&](const Voice& v) { return !v.stream && v.id == id; });
}

void SoundMixer::StopKey(std::uint64_t key) {
    // Voices started without a clip have key 0, so passing 0 stops those and not every sound.
    std::erase_if(voices, [&](const Voice& v) { return v.key == key; });
}

void SoundMixer::StopStream(std::uint64_t key) {
    std::erase_if(voices, [&](const Voice& v) { return v.stream && v.key == key; });
}

void SoundMixer::StopAll() { voices.clear(); }

bool SoundMixer::HasToken(std::uint64_t token) const {
    return std::any_of(voices.begin(), voices.end(), [&](const Voice& v) { return v.token == token; });
}

bool SoundMixer::IsPlaying(std::uint16_t id) const {
    return std::any_of(voices.begin(), voices.end(), [&](const Voice& v) { return !v.stream && v.id == id; });
}

void SoundMixer::QueueStream(std::uint64_t key, const SoundSource& block) {
    const std::size_t blockFrames = block.Frames();
    if (blockFrames == 0 || block.channels < 1 || block.channels > 2) return;
    auto it = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) { return v.stream && v.key == key; });
    // One queue holds one sample format, so a block in another format drops the old voice with
    // whatever it still held.
    if (it != voices.end() && (it->streamRate != block.rate || it->streamChannels != block.channels)) {
        voices.erase(it);
        it = voices.end();
    }
    if (it == voices.end()) {
        if (voices.size() >= kMaxVoices) return;
        Voice v;
        v.stream = true;
        v.key = key;
        v.streamRate = block.rate;
        v.streamChannels = block.channels;
        voices.push_back(std::move(v));
        it = voices.end() - 1;
    }
    Voice& v = *it;
    const std::size_t channels = static_cast<std::size_t>(v.streamChannels);
    // What has played is let go. When more than half a block still waits, the
    // output has fallen a frame behind the timeline: the stream skips to this block.
    std::size_t played = std::min<std::size_t>(SourceFrameAt(v.streamPosition, v.streamRate), v.queued.size() / channels);
    // With blocks of 1000 frames, 600 waiting are dropped, while 400 are kept and play before the
    // new block.
    const std::size_t waiting = v.queued.size() / channels - played;
    if (waiting > blockFrames / 2) played += waiting;
    v.queued.erase(v.queued.begin(), v.queued.begin() + static_cast<std::ptrdiff_t>(played * channels));
    // Only whole source frames leave the queue, so the rest of the position is kept to avoid
    // drift: at 22050 Hz position 21 has played 10 frames, worth 20, and 1 remains.
    v.streamPosition = v.streamPosition > Position44Of(played, v.streamRate) ? v.streamPosition - Position44Of(played, v.streamRate) : 0;
    if (v.queued.empty()) v.streamPosition = 0;
    // Copies whole frames only; an odd last sample in a stereo block would otherwise swap the
    // sides of all that follows.
    v.queued.insert(v.queued.end(), block.samples.begin(), block.samples.begin() + static_cast<std::ptrdiff_t>(blockFrames * channels));
}

std::optional<std::uint64_t> SoundMixer::StreamFramesLeft() const {
    std::optional<std::uint64_t> least;
    for (const Voice& v : voices) {
        if (!v.stream) continue;
        const std::uint64_t total = Position44Of(v.queued.size() / static_cast<std::size_t>(v.streamChannels), v.streamRate);
        const std::uint64_t left = total > v.streamPosition ? total - v.streamPosition : 0;
        least = least ? std::min(*least, left) : left;
    }
    return least;
}

std::optional<std::uint64_t> SoundMixer::PositionOf(std::uint64_t token) const {
    // Token 0 is shared by streams and unreported voices, so it never matches. The position
    // returns to the in point with each loop and is no running total.
    for (const Voice& v : voices)
        if (token != 0 && v.token == token) return v.position;
    return std::nullopt;
}

double SoundMixer::Volume(std::uint64_t key) const {
    auto it = transforms.find(key);
    return it == transforms.end() ? 100 : it->second.volume;
}

void SoundMixer::SetPan(std::uint64_t key, double pan) {
    Channels& c = transforms[key].channels;
    // Starting from the default also clears any crossover that SetChannels had put there.
    c = Channels{};
    // A pan past 100 either way turns the far side negative (it plays as silent).
    if (pan > 0) c.ll = 100 - pan;
    if (pan < 0) c.rr = 100 + pan;
}

double SoundMixer::Pan(std::uint64_t key) const {
    // Read back from the transform; a negative side counts by its size.
    const Channels c = ChannelsOf(key);
    // Pan 30 leaves ll at 70 and reads back as 30; pan -30 leaves rr at 70 and reads back as -30;
    // pan 150 makes ll -50 and reads back as 50.
    return c.ll != 100 ? 100 - std::abs(c.ll) : std::abs(c.rr) - 100;
}

SoundMixer::Channels SoundMixer::ChannelsOf(std::uint64_t key) const {
    auto it = transforms.find(key);
    return it == transforms.end() ? Channels{} : it->second.channels;
}

SoundMixer::Gain SoundMixer::Gains(std::uint64_t key) const {
    Gain g;
    // Chains one transform onto g, which starts as plain stereo. In c, lr is the share of the
    // right input sent to the left speaker and rl the reverse. A key without a transform changes
    // nothing; global volume 50 and clip volume 50 give 0.25.
    auto apply = [&](std::uint64_t k) {
        auto it = transforms.find(k);
        if (it == transforms.end()) return;
        // A volume that is not finite counts as 100, but a channel percentage that is not finite
        // counts as 0.
        const double volume = std::isfinite(it->second.volume) ? std::max(it->second.volume, 0.0) / 100 : 1;
        auto part = [&](double percent) { return std::isfinite(percent) ? volume * std::max(percent, 0.0) / 100 : 0.0; };
        const Channels& c = it->second.channels;
        const Gain before = g;
        // This transform takes what the one before gave each speaker as its input.
        g.leftFromLeft = part(c.ll) * before.leftFromLeft + part(c.lr) * before.rightFromLeft;
        g.leftFromRight = part(c.ll) * before.leftFromRight + part(c.lr) * before.rightFromRight;
        g.rightFromLeft = part(c.rl) * before.leftFromLeft + part(c.rr) * before.rightFromLeft;
        g.rightFromRight = part(c.rl) * before.leftFromRight + part(c.rr) * before.rightFromRight;
    };
    apply(0);
    // Key 0 is the global transform itself; applying it twice would square its volume.
    if (key != 0) apply(key);
    return g;
}

// Holds the first point's levels before it and the last point's after it, with straight lines
// between. Full at 0 and silent at 100 gives 0.75 at position 25. No envelope means full level.
void SoundMixer::EnvelopeAt(const std::vector<EnvelopePoint>& envelope, std::uint64_t position, double& left,
                            double& right) {
    left = right = 1;
    if (envelope.empty()) return;
    const EnvelopePoint* before = &envelope.front();
    if (position <= before->position) {
        left = before->left / 32768.0;
        right = before->right / 32768.0;
        return;
    }
    for (const EnvelopePoint& next : envelope) {
        if (next.position < before->position) continue;  // out of order: skipped
        if (position < next.position) {
            // The divisor cannot be zero: position is past before and short of next. Of two points
            // at the same position the later one wins, which makes a jump.
            const double t = static_cast<double>(position - before->position) / static_cast<double>(next.position - before->position);
            left = (before->left + (next.left - before->left) * t) / 32768.0;
            right = (before->right + (next.right - before->right) * t) / 32768.0;
            return;
        }
        before = &next;
    }
    left = before->left / 32768.0;
    right = before->right / 32768.0;
}

std::size_t SoundMixer::Mix(std::span<std::int16_t> out) {
    const std::size_t frames = out.size() / 2;
    // Voices add up as doubles and are clamped once at the end, so loud voices can cancel out
    // before anything clips.
    std::vector<double> sum(frames * 2, 0.0);
    std::size_t reached = 0;
    for (Voice& v : voices) {
        const Gain g = Gains(v.key);
        std::size_t i = 0;
        if (v.stream) {
            const std::size_t total = v.queued.size() / static_cast<std::size_t>(v.streamChannels);
            for (; i < frames; ++i, ++v.streamPosition) {
                const std::uint64_t f = SourceFrameAt(v.streamPosition, v.streamRate);
                if (f >= total) break;
                double l, r;
                SampleAt(v.queued, v.streamChannels, static_cast<std::size_t>(f), l, r);
                sum[2 * i] += l * g.leftFromLeft + r * g.leftFromRight;
                sum[2 * i + 1] += l * g.rightFromLeft + r * g.rightFromRight;
            }
        } else {
            const SoundSource& s = *v.source;
            const std::uint64_t length = Position44Of(s.Frames(), s.rate);
            const std::uint64_t start = v.info.hasIn ? std::min<std::uint64_t>(v.info.inPoint, length) : 0;
            const std::uint64_t end = v.info.hasOut ? std::min<std::uint64_t>(v.info.outPoint, length) : length;
            while (i < frames && v.loopsLeft > 0) {
                // The start >= end test ends a voice with an empty range, which would otherwise go
                // through its loops without giving a frame.
                if (v.position >= end || start >= end) {
                    // A loop ends: the next one starts at the in point.
                    if (--v.loopsLeft == 0 || start >= end) {
                        v.loopsLeft = 0;
                        break;
                    }
                    v.position = start;
                    continue;
                }
                const std::uint64_t f = SourceFrameAt(v.position, s.rate);
                if (f >= s.Frames()) {
                    v.position = end;
                    continue;
                }
                double l, r, envLeft, envRight;
                SampleAt(s.samples, s.channels, static_cast<std::size_t>(f), l, r);
                // Read at the position in the sound, so the envelope runs again with each loop.
                EnvelopeAt(v.info.envelope, v.position, envLeft, envRight);
                sum[2 * i] += (l * g.leftFromLeft + r * g.leftFromRight) * envLeft;
                sum[2 * i + 1] += (l * g.rightFromLeft + r * g.rightFromRight) * envRight;
                ++v.position;
                ++i;
            }
            // A voice that ends exactly with the buffer is retired now; otherwise its token would
            // wait for the next Mix. With more loops left, the next call does the rewind.
            if (v.loopsLeft == 1 && v.position >= end) v.loopsLeft = 0;  // ended with this block
        }
        reached = std::max(reached, i);
    }
    // A stream that has run dry is dropped without a token, and the next QueueStream for its key
    // makes a new voice. The predicate runs once per voice, so each token is pushed once.
    std::erase_if(voices, [this](const Voice& v) {
        if (v.stream) return SourceFrameAt(v.streamPosition, v.streamRate) >= v.queued.size() / static_cast<std::size_t>(v.streamChannels);
        if (v.loopsLeft != 0) return false;
        if (v.token) ended.push_back(v.token);
        return true;
    });
    // Adds to what out already holds, so the caller fills it with silence or other audio first.
    for (std::size_t i = 0; i < frames * 2; ++i) {
        const double mixed = std::clamp(std::round(out[i] + sum[i]), -32768.0, 32767.0);
        out[i] = static_cast<std::int16_t>(mixed);
    }
    return reached;
}

}  // namespace vorlane::swf
