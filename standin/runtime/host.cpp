// The host's defaults that need more than an empty body.
#include "runtime/host.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/civil_days.h"
#include "runtime/text/text_layout.h"

namespace vorlane::swf {

// A 12 pixel font and five characters give 30. Decoding first counts characters, not bytes.
double Host::TextWidth(const TextRun& run) {
    return run.fontHeight * 0.5 * static_cast<double>(DecodeUtf8(run.text).size());
}

double Host::NowMilliseconds() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

double Host::LocalTimeOffsetMinutes(double utcMilliseconds) {
    // The limit is 100 million days either side of 1970, the range of a script's Date; NaN and
    // infinity are also stopped before the cast.
    if (!std::isfinite(utcMilliseconds) || std::fabs(utcMilliseconds) > 8.64e15) return 0;
    const std::time_t t = static_cast<std::time_t>(std::floor(utcMilliseconds / 1000));
    const std::tm* local = std::localtime(&t);  // the runtime's one thread is the only caller
    if (!local) return 0;
    // Reads the local clock fields as if they were UTC, so the difference from t is the offset:
    // 01:00 on 1 January 1970 at t = 0 gives 3600 seconds, or 60 minutes.
    const long long seconds = DaysFromCivil(local->tm_year + 1900LL, static_cast<unsigned>(local->tm_mon + 1),
                                            static_cast<unsigned>(local->tm_mday)) * 86400LL +
                              local->tm_hour * 3600LL + local->tm_min * 60LL + local->tm_sec;
    return static_cast<double>(seconds - static_cast<long long>(t)) / 60;
}

}  // namespace vorlane::swf
