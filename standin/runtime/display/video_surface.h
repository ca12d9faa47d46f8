// What a video instance shows: its embedded stream at the frame its
// placement's ratio names, or the stream a script attached (a NetStream's),
// kept as a bitmap for the drawing path.
#pragma once

#include <memory>

#include "runtime/draw/bitmap.h"
#include "runtime/video/embedded_video.h"
#include "runtime/video/flv_playback.h"

namespace vorlane::swf {

struct VideoSurface {
    std::unique_ptr<video::EmbeddedVideo> embedded;
    std::shared_ptr<video::FlvPlayback> attached;  // shown instead of the embedded frames when set
    std::uint64_t attachedPicture = 0;             // the attached stream's picture number last taken
    ScriptBitmap picture;                          // the frame shown, at its own size
    int smoothing = -1;                            // set by a script (0 or 1); -1: the definition's flag
    double deblocking = 0;                         // as a script set it; 0 until then
};

}  // namespace vorlane::swf
