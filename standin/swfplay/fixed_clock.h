// The clock a movie's Date reads when swfplay is given one: an instant and the
// local time zone's offset from universal time, written as
// 2001-02-03T04:05:06+05:45 (local time, then the offset; Z for universal time).
#pragma once

#include <optional>
#include <string_view>

namespace vorlane::swfplay {

struct FixedClock {
    double utcMilliseconds = 0;  // since 1970 in universal time
    int offsetMinutes = 0;       // local time ahead of universal time
};

std::optional<FixedClock> ParseClock(std::string_view text);

}  // namespace vorlane::swfplay
