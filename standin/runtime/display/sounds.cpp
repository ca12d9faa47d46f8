// The stage's sounds: defined sounds decoded once and started as their info
// records say, the timeline's sound streams, button sounds.
#include "runtime/display/stage.h"
#include "runtime/sound/sound_decode.h"

namespace vorlane::swf {

namespace {

// 8-bit PCM is unsigned, 16-bit little-endian; a trailing partial frame is left out.
std::shared_ptr<SoundSource> PcmSource(std::span<const std::uint8_t> data, int rate, int channels, bool sixteenBit) {
    auto source = std::make_shared<SoundSource>();
    source->rate = rate;
    source->channels = channels;
    // A frame is one sample for each channel, so 16-bit stereo takes 4 bytes: 10 bytes of data
    // give 2 frames, or 4 samples, and the last 2 bytes are dropped. The channel count must not be
    // zero, since it divides here.
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels) * (sixteenBit ? 2 : 1);
    const std::size_t frames = data.size() / bytesPerFrame;
    source->samples.reserve(frames * static_cast<std::size_t>(channels));
    // The index counts single samples, not frames. In 16-bit data the bytes 0x34 0x12 become
    // 0x1234; in 8-bit data 128 is silence and becomes 0, while 0 becomes -32768 and 255 becomes
    // 32512.
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i)
        source->samples.push_back(sixteenBit ? static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8))
                                             : static_cast<std::int16_t>((data[i] - 128) << 8));
    return source;
}

std::shared_ptr<SoundSource> SamplesSource(std::vector<std::int16_t> samples, int rate, int channels) {
    auto source = std::make_shared<SoundSource>();
    source->rate = rate;
    source->channels = channels;
    source->samples = std::move(samples);
    // Trims to whole frames, so that interleaved channels stay paired. The samples must be moved
    // in first, because the frame count is taken from them.
    source->samples.resize(source->Frames() * static_cast<std::size_t>(channels));
    return source;
}

// The result is a view that owns nothing: the vector must outlive it and must not be resized
// meanwhile.
std::span<const std::uint8_t> BytesOf(const std::vector<std::int16_t>& samples) {
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
}

std::vector<std::int16_t> AdpcmSamples(std::span<const std::uint8_t> data, bool stereo, std::size_t maxFrames) {
    const std::vector<std::uint8_t> pcm = DecodeAdpcm(data, stereo, maxFrames);
    std::vector<std::int16_t> out(pcm.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    return out;
}

}  // namespace

// Decodes on first use and answers from the cache afterwards. The key is the definition's address,
// not the id, so sounds of different movies that share an id stay apart.
std::shared_ptr<const SoundSource> Stage::SourceOf(std::uint16_t id, const SoundDef& s) {
    auto it = decodedSounds.find(&s);
    if (it != decodedSounds.end()) return it->second;
    const int channels = s.stereo ? 2 : 1;
    std::shared_ptr<SoundSource> source;
    switch (s.format) {
    case 0:
    case 3: source = PcmSource(s.data, s.rate, channels, s.sixteenBit); break;
    case 1:
        // The count the definition states is capped by the limit, so a huge stated count cannot
        // ask for more than that many frames.
        source = SamplesSource(AdpcmSamples(s.data, s.stereo, std::min<std::size_t>(s.sampleCount, limits.maxDecodedSoundSamples)),
                               s.rate, channels);
        break;
    case 2: {
        // MP3: the samples the encoder put before the sound (to be skipped), then the frames.
        if (s.data.size() <= 2) break;
        std::vector<std::int16_t> pcm = host->DecodeMp3(std::span<const std::uint8_t>(s.data).subspan(2), s.rate, channels, false);
        const auto seek = static_cast<std::int16_t>(s.data[0] | (s.data[1] << 8));
        // The skip is counted in frames, so 1000 in stereo removes 2000 values; a skip longer than
        // the sound empties it. Zero or a negative value removes nothing.
        if (seek > 0) pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(std::min(pcm.size(), static_cast<std::size_t>(seek) * static_cast<std::size_t>(channels))));
        // Only ever shrinks. It comes after the skip, so the skipped samples don't use up the
        // limit.
        pcm.resize(std::min<std::size_t>(pcm.size(), limits.maxDecodedSoundSamples * static_cast<std::size_t>(channels)));
        source = SamplesSource(std::move(pcm), s.rate, channels);
        break;
    }
    default: break;  // Nellymoser and Speex are not played
    }
    if (source && source->samples.empty()) source.reset();
    // A null result is kept too, so a sound that can't be decoded isn't tried again at each start.
    decodedSounds.emplace(&s, source);
    return source;
}

// A stop request wins over everything else in the record and returns false, as nothing was
// started. A true result means that the mixer took the sound.
bool Stage::PlayDefinedSound(std::uint16_t id, const SoundInfo& info, std::uint64_t key, std::uint64_t token) {
    const Character* c = Dict().Find(id);
    if (!c || c->kind != Character::kSound) return false;
    if (info.syncStop) {
        mixer.StopSound(id);
        return false;
    }
    if (info.syncNoMultiple && mixer.IsPlaying(id)) return false;
    const SoundDef& s = c->sound;
    const int channels = s.stereo ? 2 : 1;
    // The MP3 branch below cuts off the first two bytes, which needs more than two to be there.
    if (s.format == 2 && s.data.size() <= 2) return false;
    if (s.format != 0 && s.format != 1 && s.format != 2 && s.format != 3) return false;
    std::shared_ptr<const SoundSource> source = SourceOf(id, s);
    switch (s.format) {
    case 0:
    case 3: host->PlaySound({s.rate, channels, s.sixteenBit ? 16 : 8, s.data}); break;
    case 1:
        if (source) host->PlaySound({s.rate, channels, 16, BytesOf(source->samples)});
        break;
    default: {
        // The host gets the MP3 frames still encoded; the seek samples are removed only from the
        // decoded copy that the mixer plays.
        SoundBlock block{s.rate, channels, 16, std::span<const std::uint8_t>(s.data).subspan(2)};
        block.encoding = SoundBlock::kMp3;
        host->PlaySound(block);
        break;
    }
    }
    return source && mixer.Start(id, std::move(source), info, key, token);
}

void Stage::RunSoundCompletions() {
    machine->SoundsEnded(mixer.TakeEnded());
}

// The timeline must have a stream head, which gives the format for each block.
void Stage::PlayStreamBlock(const Instance& inst, const Frame& frame) {
    const SoundDef& s = *inst.timeline->stream;
    const int channels = s.stereo ? 2 : 1;
    std::span<const std::uint8_t> data(frame.streamBlock);
    SoundBlock block{s.rate, channels, s.sixteenBit ? 16 : 8, data};
    block.stream = true;
    std::shared_ptr<SoundSource> source;
    switch (s.format) {
    case 0:
    case 3: source = PcmSource(data, s.rate, channels, s.sixteenBit); break;
    case 1:
        // Each block is an ADPCM stream of its own, holding the head's samples per frame.
        source = SamplesSource(AdpcmSamples(data, s.stereo,
                                            std::min<std::size_t>(limits.maxDecodedSoundSamples, s.sampleCount ? s.sampleCount : 44100)),
                               s.rate, channels);
        if (source->samples.empty()) return;
        block.bitsPerSample = 16;
        // This views the samples held by source, which therefore has to live until the host call
        // below.
        block.data = BytesOf(source->samples);
        break;
    case 2:
        // MP3: sample count and seek samples, then the frames.
        if (data.size() <= 4) return;
        block.bitsPerSample = 16;
        block.data = data.subspan(4);
        block.encoding = SoundBlock::kMp3;
        source = SamplesSource(host->DecodeMp3(block.data, s.rate, channels, true), s.rate, channels);
        break;
    default: return;
    }
    host->PlaySound(block);
    // Queued under the clip's serial, so blocks from successive frames of one clip join the same
    // stream.
    if (source) mixer.QueueStream(inst.serial, *source);
}

void Stage::StopAllSounds() {
    // Sounds go both to the mixer and to the host, so both have to be silenced.
    mixer.StopAll();
    host->StopSounds();
}

void Stage::PlayButtonSound(const Instance& button, int transition) {
    if (!button.IsButton()) return;
    // Sound ids belong to the movie that defined the button, so its dictionary must be in force
    // before PlayDefinedSound looks the id up.
    DictScope dictionary(dict_, button.def);
    const ButtonDef& def = button.character->button;
    // An id of 0 means no sound for this transition. The index isn't checked here, so callers must
    // keep it in range. The sound is keyed to the parent clip, or to 0 without one.
    if (std::uint16_t id = def.sounds[transition]) PlayDefinedSound(id, def.soundInfo[transition], button.parent ? button.parent->serial : 0);
}

}  // namespace vorlane::swf
