#include "swfplay/headless_host.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "runtime/shared_object_key.h"

namespace vorlane::swfplay {

namespace {

// Larger than anything the player keeps (its variable files and loaded movies are capped below this).
constexpr std::size_t kMaxFileBytes = 64u << 20;

// A shared object's file larger than this is read as none (and replaced on the next flush).
constexpr std::uintmax_t kMaxSharedObjectBytes = 16u << 20;

// Windows-1252 0x80..0x9F; the rest of the upper half is Latin-1 (0 where the code page has no character).
constexpr std::uint16_t kCodePageHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string CodePageToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char byte : text) {
        std::uint32_t c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            out += byte;
            continue;
        }
        if (c < 0xA0) c = kCodePageHigh[c - 0x80] ? kCodePageHigh[c - 0x80] : c;
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

void HeadlessHost::Trace(const std::string& text) {
    if (logCut_) return;
    // Each carriage return ends a line as a line feed does, so "\r\n" leaves an empty line between.
    std::string line = (codePageText_ ? CodePageToUtf8(text) : text) + '\n';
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

std::optional<std::string> HeadlessHost::ReadSharedObject(const std::string& key) {
    if (sharedObjects_.empty() || !swf::SharedObjectKeyIsSafe(key)) return std::nullopt;
    const std::filesystem::path path = sharedObjects_ / (key + ".sol");
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > kMaxSharedObjectBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size)))) return std::nullopt;
    return bytes;
}

bool HeadlessHost::WriteSharedObject(const std::string& key, const std::string& bytes) {
    if (sharedObjects_.empty() || !swf::SharedObjectKeyIsSafe(key)) return false;
    const std::filesystem::path path = sharedObjects_ / (key + ".sol");
    std::error_code code;
    if (bytes.empty()) {
        std::filesystem::remove(path, code);
        return !code;
    }
    std::filesystem::create_directories(path.parent_path(), code);
    if (code) return false;
    // Written beside it and renamed over it, so a run cut short leaves the old file whole.
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) return false;
    }
    std::filesystem::rename(temporary, path, code);
    return !code;
}

double HeadlessHost::NowMilliseconds() { return clock_ ? clock_->utcMilliseconds : Host::NowMilliseconds(); }

double HeadlessHost::LocalTimeOffsetMinutes(double utcMilliseconds) {
    return clock_ ? clock_->offsetMinutes : Host::LocalTimeOffsetMinutes(utcMilliseconds);
}

}  // namespace vorlane::swfplay
