// Video instances draw their picture as a bitmap stretched over the stream's
// declared size, so masks, colour transforms, filters and blends apply as
// they do to any bitmap.
#include "runtime/display/stage.h"
#include "runtime/display/video_surface.h"

namespace vorlane::swf {

// Refreshes the picture kept in the instance's surface from whichever source is in use, then draws
// that kept picture, so a call that brings no new frame still draws the last one.
void Stage::RenderVideo(const Canvas& canvas, const ClipRect& clip, const Character& c, const Instance* owner,
                        const Matrix& m, const ColorTransform& cx) {
    if (owner == nullptr || c.video.width <= 0 || c.video.height <= 0) return;
    if (!owner->video) owner->video = std::make_shared<VideoSurface>();
    VideoSurface& surface = *owner->video;
    auto take = [&](const video::VideoImage& image) {
        surface.picture.image.width = image.width;
        surface.picture.image.height = image.height;
        surface.picture.image.pixels = image.pixels;
        surface.picture.transparent = false;
    };
    if (surface.attached) {
        // The number last taken starts at 0, so an attached stream still at picture 0 counts as
        // already taken.
        if (surface.attached->PictureNumber() != surface.attachedPicture) {
            surface.attachedPicture = surface.attached->PictureNumber();
            video::VideoImage image;
            // A failed fetch empties the image, so nothing is drawn until the picture number
            // changes again.
            if (surface.attached->Picture(image)) take(image);
            else surface.picture.image = {};
        }
    } else {
        if (!surface.embedded) surface.embedded = std::make_unique<video::EmbeddedVideo>(c.video);
        // When ShowFrame returns false the kept picture stays as it was.
        if (surface.embedded->ShowFrame(owner->ratio)) take(surface.embedded->Image());
    }
    const PixelImage& image = surface.picture.image;
    if (image.width <= 0 || image.height <= 0) return;
    // The check above keeps these divisors above zero; 320 declared over 160 decoded scales by 2.
    const Matrix toDeclared{static_cast<double>(c.video.width) / image.width, 0, 0,
                            static_cast<double>(c.video.height) / image.height, 0, 0};
    const bool smoothing = surface.smoothing < 0 ? c.video.smoothing : surface.smoothing != 0;
    RenderBitmap(canvas, clip, surface.picture, smoothing, m * toDeclared, cx);
}

}  // namespace vorlane::swf
