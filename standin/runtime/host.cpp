// The host's defaults that need more than an empty body.
#include "runtime/host.h"

#include <cmath>
#include <ctime>

namespace vorlane::swf {
namespace {

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

double Host::LocalTimeOffsetMinutes(double utcMilliseconds) {
    if (!std::isfinite(utcMilliseconds) || std::fabs(utcMilliseconds) > 8.64e15) return 0;
    const std::time_t t = static_cast<std::time_t>(std::floor(utcMilliseconds / 1000));
    const std::tm* local = std::localtime(&t);  // the runtime's one thread is the only caller
    if (!local) return 0;
    const long long seconds = DaysFromCivil(local->tm_year + 1900LL, static_cast<unsigned>(local->tm_mon + 1),
                                            static_cast<unsigned>(local->tm_mday)) * 86400LL +
                              local->tm_hour * 3600LL + local->tm_min * 60LL + local->tm_sec;
    return static_cast<double>(seconds - static_cast<long long>(t)) / 60;
}

}  // namespace vorlane::swf
