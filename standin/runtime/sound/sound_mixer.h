// The movie's sounds mixed into one output: 44.1 kHz, 16-bit, stereo.
// Every sound the movie starts is a voice over its decoded samples, shaped
// by its info record (in and out points, loops, envelope) and by the volume
// and pan the scripts set; the timeline's sound streams are voices fed a
// block per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "runtime/sound/sound_info.h"

namespace vorlane::swf {

constexpr int kMixRate = 44100;

// Decoded samples: 16-bit, interleaved when stereo.
struct SoundSource {
    int rate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

class SoundMixer {
public:
    // key: whose volume and pan apply besides the global one (a clip's serial; 0 for none).
    // token: reported by TakeEnded when the voice plays to its end (0: not reported).
    // False when no voice was started.
    bool Start(std::uint16_t id, std::shared_ptr<const SoundSource> source, const SoundInfo& info, std::uint64_t key,
               std::uint64_t token = 0);
    void StopSound(std::uint16_t id);
    void StopKey(std::uint64_t key);  // the voices started for that clip (streams included)
    void StopStream(std::uint64_t key);
    void StopAll();
    bool IsPlaying(std::uint16_t id) const;
    bool HasToken(std::uint64_t token) const;
    // How far (44.1 kHz frames) the voice of that token has played into its sound; none when it is not playing.
    std::optional<std::uint64_t> PositionOf(std::uint64_t token) const;
    // The tokens of the voices that played to their end since the last call, in the order they ended.
    std::vector<std::uint64_t> TakeEnded() { return std::exchange(ended, {}); }
    bool Active() const { return !voices.empty(); }
    std::size_t VoiceCount() const { return voices.size(); }
    // How far (44.1 kHz frames) the least-fed stream can still be mixed before it runs out; none without a stream.
    std::optional<std::uint64_t> StreamFramesLeft() const;

    // A block of a timeline's stream, played after what the stream still holds,
    // unless that is more than half a block: then the output is behind the
    // timeline and the rest is dropped, so each frame's block plays with its frame.
    void QueueStream(std::uint64_t key, const SoundSource& block);

    // Volume 0..100 (more amplifies), pan -100 (left) .. 100 (right). Key 0 is every sound.
    // The pan is kept as the channel transform it makes (the far side turned down, nothing crossing over).
    void SetVolume(std::uint64_t key, double volume) { transforms[key].volume = volume; }
    void SetPan(std::uint64_t key, double pan);
    double Volume(std::uint64_t key) const;
    double Pan(std::uint64_t key) const;
    // How much (percent) of each input channel each speaker plays: left to left, left to right, and so on.
    struct Channels {
        double ll = 100, lr = 0, rr = 100, rl = 0;
    };
    void SetChannels(std::uint64_t key, const Channels& channels) { transforms[key].channels = channels; }
    Channels ChannelsOf(std::uint64_t key) const;

    // Adds the next frames of every voice into out (interleaved stereo,
    // frames * 2 values), clamped; voices that end are dropped. Returns how
    // many frames at the start of out any voice reached.
    std::size_t Mix(std::span<std::int16_t> out);

private:
    struct Voice {
        std::uint16_t id = 0;  // 0 for a stream
        std::uint64_t key = 0;
        std::uint64_t token = 0;
        std::shared_ptr<const SoundSource> source;
        SoundInfo info;
        std::uint64_t position = 0;  // 44.1 kHz frames into the sound
        std::uint32_t loopsLeft = 1;
        // Streams: the queued samples and how far into them the voice is.
        bool stream = false;
        std::vector<std::int16_t> queued;
        std::size_t streamFrame = 0;
        int streamRate = 44100, streamChannels = 1;
        std::uint64_t streamPosition = 0;  // 44.1 kHz frames into the queue
    };
    struct Transform {
        double volume = 100;
        Channels channels;
    };
    // What a voice's input channels give each speaker, the global transform and the clip's together.
    struct Gain {
        double leftFromLeft = 1, leftFromRight = 0, rightFromLeft = 0, rightFromRight = 1;
    };

    Gain Gains(std::uint64_t key) const;
    static void EnvelopeAt(const std::vector<EnvelopePoint>& envelope, std::uint64_t position, double& left, double& right);

    std::vector<Voice> voices;
    std::map<std::uint64_t, Transform> transforms;
    std::vector<std::uint64_t> ended;
};

// The source frame that plays at a 44.1 kHz position (the format's 5.5 kHz is exactly an eighth).
std::uint64_t SourceFrameAt(std::uint64_t position44, int rate);

}  // namespace vorlane::swf
