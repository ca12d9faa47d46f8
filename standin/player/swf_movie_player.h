#pragma once
// The movie side of the stand-in built on the portable SWF runtime. Every
// system call it makes for the movie (file reading, sound, text and line
// drawing, the context menu, the cursor, the host's name, URLs) goes through
// this module's own imports, so a host that patches them sees the player's use.

#include <memory>

#include "movie_player.h"

namespace standin {

std::unique_ptr<MoviePlayer> CreateSwfMoviePlayer(MovieEvents& events);

// The context menu's items (the quality items and About are our own ids).
namespace menu_id {
inline constexpr UINT kZoomIn = 20042;
inline constexpr UINT kZoomOut = 20030;
inline constexpr UINT kShowAll = 20046;
inline constexpr UINT kQualityLow = 20035;
inline constexpr UINT kQualityMedium = 20036;
inline constexpr UINT kQualityHigh = 20037;
inline constexpr UINT kPlay = 20039;
inline constexpr UINT kLoop = 20043;
inline constexpr UINT kRewind = 20025;
inline constexpr UINT kForward = 20040;
inline constexpr UINT kBack = 20041;
inline constexpr UINT kAbout = 20000;
}  // namespace menu_id

}  // namespace standin
