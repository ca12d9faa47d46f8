// What a video instance shows: its embedded stream at the frame its
// placement's ratio names, kept as a bitmap for the drawing path.
#pragma once

#include <memory>

#include "runtime/draw/bitmap.h"
#include "runtime/video/embedded_video.h"

namespace vorlane::swf {

struct VideoSurface {
    std::unique_ptr<video::EmbeddedVideo> embedded;
    ScriptBitmap picture;  // the frame shown, at its own size
};

}  // namespace vorlane::swf
