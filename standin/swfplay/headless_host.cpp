#include "swfplay/headless_host.h"

#include <algorithm>

namespace vorlane::swfplay {

namespace {

// Larger than anything the player keeps (its variable files and loaded movies are capped below this).
constexpr std::size_t kMaxFileBytes = 64u << 20;

}  // namespace

void HeadlessHost::Trace(const std::string& text) {
    if (logCut_) return;
    // Each carriage return ends a line as a line feed does, so "\r\n" leaves an empty line between.
    std::string line = text + '\n';
    std::replace(line.begin(), line.end(), '\r', '\n');
    if (logBytes_ + line.size() > maxLogBytes_) {
        logCut_ = true;
        return;
    }
    logBytes_ += line.size();
    if (holding_) {
        held_ += line;
    } else {
        std::fwrite(line.data(), 1, line.size(), log_);
    }
}

void HeadlessHost::ReleaseLog() {
    holding_ = false;
    std::fwrite(held_.data(), 1, held_.size(), log_);
    held_ = std::string();
}

std::optional<std::string> HeadlessHost::ReadFile(const std::string& name) { return folder_.Read(name, kMaxFileBytes); }

std::optional<std::string> HeadlessHost::ReadMovieFile(const std::string& name) {
    return folder_.Read(name, kMaxFileBytes);
}

double HeadlessHost::NowMilliseconds() { return clock_ ? clock_->utcMilliseconds : Host::NowMilliseconds(); }

double HeadlessHost::LocalTimeOffsetMinutes(double utcMilliseconds) {
    return clock_ ? clock_->offsetMinutes : Host::LocalTimeOffsetMinutes(utcMilliseconds);
}

}  // namespace vorlane::swfplay
