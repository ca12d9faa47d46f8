#include "runtime/video/flv_playback.h"

#include <algorithm>
#include <cmath>

namespace vorlane::swf::video {

void FlvPlayback::Play(std::vector<std::uint8_t> bytes) {
    Close();
    file = std::move(bytes);
    const auto header = ReadFlvHeader(file);
    if (!header) {
        file.clear();
        pending.push_back(StreamNotice{StreamNotice::Kind::Error, "NetStream.Play.StreamNotFound", {}});
        return;
    }
    FlvTagReader reader(file, *header);
    while (auto tag = reader.Next()) {
        Entry entry{tag->type, tag->timestamp, tag->body};
        if (tag->type == FlvTagType::Video) {
            const auto packet = ReadVideoPacket(tag->body);
            if (!packet) continue;
            if (codec == 0xFF) {
                codec = packet->codec;
                decoder = MakeVideoDecoder(codec, 0, 0, limits);
            }
            if (packet->codec != codec) continue;  // a stream switching codecs keeps its first
            entry.body = packet->data;
            entry.key = packet->kind == VideoFrameKind::Key || packet->kind == VideoFrameKind::GeneratedKey;
            if (width == 0 && codec == static_cast<std::uint8_t>(VideoCodec::SorensonH263)) {
                H263Header picture;
                if (ReadH263Header(entry.body, picture)) {
                    width = picture.width;
                    height = picture.height;
                }
            }
        }
        entries.push_back(entry);
    }
    scriptDelivered.assign(entries.size(), false);
    open = true;
    Status("NetStream.Play.Start");
}

void FlvPlayback::Seek(double seconds) {
    if (!open) return;
    const double target = std::isfinite(seconds) ? std::max(0.0, seconds * 1000.0) : 0.0;
    // The last key frame at or before the target; the file's start when there is none.
    std::size_t from = 0;
    double at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].timestamp > target) break;
        if (entries[i].type == FlvTagType::Video && entries[i].key) {
            from = i;
            at = entries[i].timestamp;
        }
    }
    next = from;
    clockMs = at;
    audio.clear();
    ended = false;
    if (decoder) decoder->Reset();
    Status("NetStream.Seek.Notify");
}

void FlvPlayback::Close() {
    file.clear();
    entries.clear();
    scriptDelivered.clear();
    audio.clear();
    decoder.reset();
    codec = 0xFF;
    next = 0;
    clockMs = 0;
    open = paused = ended = started = false;
    ++pictureNumber;  // the picture is gone
    width = height = 0;
}

std::vector<StreamNotice> FlvPlayback::Advance(double milliseconds) {
    if (open && !ended) {
        if (!started) {
            // The whole file is held: the buffer is full at once.
            started = true;
            Status("NetStream.Buffer.Full");
        } else if (!paused && std::isfinite(milliseconds) && milliseconds > 0) {
            clockMs += milliseconds;
        }
        // Everything due by now, in file order; frames before the last one due only feed the decoder.
        // So many frames at once (timestamps that do not move) carry over to the next tick.
        int budget = std::max(1, limits.maxFramesPerStep);
        while (next < entries.size() && entries[next].timestamp <= clockMs && budget > 0) {
            Entry& entry = entries[next];
            if (entry.type == FlvTagType::Video && decoder) {
                --budget;
                if (decoder->Decode(entry.body) != DecodeStatus::Dropped) ++pictureNumber;
            } else if (entry.type == FlvTagType::Audio) {
                if (auto packet = ReadAudioPacket(entry.body); packet && !packet->data.empty()) audio.push_back(*packet);
            } else if (entry.type == FlvTagType::Script && !scriptDelivered[next]) {
                scriptDelivered[next] = true;  // a seek back does not deliver it again
                if (auto call = ReadScriptTag(entry.body))
                    pending.push_back(StreamNotice{StreamNotice::Kind::Script, {}, std::move(*call)});
            }
            ++next;
        }
        if (next >= entries.size() && !paused) {
            const double last = entries.empty() ? 0.0 : static_cast<double>(entries.back().timestamp);
            clockMs = std::min(clockMs, last);
            ended = true;
            Status("NetStream.Buffer.Flush");
            Status("NetStream.Play.Stop");
            Status("NetStream.Buffer.Empty");
        }
    }
    std::vector<StreamNotice> out;
    out.swap(pending);
    return out;
}

}  // namespace vorlane::swf::video
