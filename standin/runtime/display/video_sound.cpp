// A video file's sound: each packet as it comes due is handed to the host
// and queued on the mixer as a stream, so the pictures and the sound keep
// the same clock (the stream's). PCM and ADPCM are decoded here, MP3 by the host.
#include <algorithm>

#include "runtime/display/stage.h"
#include "runtime/sound/sound_decode.h"
#include "runtime/video/flv.h"

namespace vorlane::swf {

void Stage::PlayVideoSound(std::uint64_t key, const video::FlvAudioPacket& packet) {
    const int channels = packet.stereo ? 2 : 1;
    SoundSource source;
    source.rate = static_cast<int>(packet.rate);
    source.channels = channels;
    SoundBlock block{source.rate, channels, 16, packet.data};
    block.stream = true;
    std::vector<std::uint8_t> decoded;
    switch (packet.format) {
    case 0:
    case 3:
        // Uncompressed: 8-bit samples are unsigned; 16-bit ones little-endian (the format's 0 is the
        // platform's order, little-endian on every player that wrote these files).
        if (packet.sixteenBit) {
            for (std::size_t i = 0; i + 1 < packet.data.size(); i += 2)
                source.samples.push_back(static_cast<std::int16_t>(packet.data[i] | (packet.data[i + 1] << 8)));
        } else {
            block.bitsPerSample = 8;
            for (std::uint8_t sample : packet.data) source.samples.push_back(static_cast<std::int16_t>((sample - 128) << 8));
        }
        break;
    case 1:
        // Each packet is an ADPCM stream of its own.
        decoded = DecodeAdpcm(packet.data, packet.stereo, std::min<std::size_t>(limits.maxDecodedSoundSamples, 44100));
        for (std::size_t i = 0; i + 1 < decoded.size(); i += 2)
            source.samples.push_back(static_cast<std::int16_t>(decoded[i] | (decoded[i + 1] << 8)));
        block.data = decoded;
        break;
    case 2:
        if (!host) return;
        block.encoding = SoundBlock::kMp3;
        source.samples = host->DecodeMp3(packet.data, source.rate, channels, true);
        break;
    default: return;  // Nellymoser, Speex and AAC are not played
    }
    source.samples.resize(source.Frames() * static_cast<std::size_t>(channels));
    if (source.samples.empty()) return;
    if (host) host->PlaySound(block);
    mixer.QueueStream(key, source);
}

}  // namespace vorlane::swf
