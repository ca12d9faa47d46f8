// What swfplay's player reaches outside itself: the trace log written as a
// debug player writes it, the files of the movie's folder, and the clock.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "runtime/host.h"
#include "swfplay/fixed_clock.h"
#include "swfplay/movie_folder.h"

namespace vorlane::swfplay {

class HeadlessHost : public swf::Host {
public:
    // log: where traces go (not owned); after maxLogBytes the rest is left out, so that a movie tracing
    // without end cannot fill the disk.
    HeadlessHost(MovieFolder folder, std::FILE* log, std::size_t maxLogBytes)
        : folder_(std::move(folder)), log_(log), maxLogBytes_(maxLogBytes) {}

    // Movies before format 6 hold text in the system's code page, one byte a character: their traces are
    // read as Windows-1252 (the code page the movies were made under) and written as UTF-8, as a debug
    // player's log is.
    void SetCodePageText(bool codePage) { codePageText_ = codePage; }
    // The clock Date reads; the machine's own until one is set.
    void SetClock(const FixedClock& clock) { clock_ = clock; }
    bool LogCut() const { return logCut_; }
    // The log is held back until the run is known to go ahead (the movie's first frame runs as it
    // loads, before the options that depend on the movie are checked), then written as it comes.
    void ReleaseLog();

    // One line per trace; each carriage return or line feed inside the text starts a new line.
    void Trace(const std::string& text) override;
    // The player's warnings go into the log among the traces, as a debug player writes them.
    void Warning(const std::string& text) override { Trace(text); }
    std::optional<std::string> ReadFile(const std::string& name) override;
    std::optional<std::string> ReadMovieFile(const std::string& name) override;
    // Shared objects are kept as .sol files under that folder (made when first written); without one
    // they last the run only.
    void SetSharedObjectFolder(std::filesystem::path folder) { sharedObjects_ = std::move(folder); }
    bool KeepsSharedObjects() const override { return !sharedObjects_.empty(); }
    std::optional<std::string> ReadSharedObject(const std::string& key) override;
    bool WriteSharedObject(const std::string& key, const std::string& bytes) override;
    double NowMilliseconds() override;
    double LocalTimeOffsetMinutes(double utcMilliseconds) override;

private:
    MovieFolder folder_;
    std::FILE* log_;
    std::size_t maxLogBytes_;
    std::size_t logBytes_ = 0;
    bool logCut_ = false;
    bool codePageText_ = false;
    bool holding_ = true;
    std::string held_;
    std::optional<FixedClock> clock_;
    std::filesystem::path sharedObjects_;
};

}  // namespace vorlane::swfplay
