// A small pool of threads that draws one fill's rows in horizontal bands.
// Each band touches only its own rows (of the coverage cells and of the
// canvas) and reads the paint, so the pixels are those of one thread. The
// host that owns a pool lends it to a stage; without one everything draws on
// the caller's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlane::swf {

class BandPool {
public:
    // threads draw, the caller included: 1 adds no thread.
    explicit BandPool(int threads);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }
    // The machine's cores less one (its user's other work keeps one), at most 8; one on a one-core machine.
    static int DefaultThreads();

    // Runs band(i) for i 0..bands-1 over the threads, the caller taking its share, and returns when all
    // are done. While another caller has the pool, this one runs every band itself.
    void Run(int bands, const std::function<void(int)>& band);

private:
    void Work(const std::function<void(int)>& band, int bands);
    void Serve();

    std::vector<std::thread> workers_;
    std::mutex callers_;  // one frame's fill at a time
    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;  // guarded by m_
    int bands_ = 0, finished_ = 0, active_ = 0;     // guarded by m_
    std::uint64_t generation_ = 0;                    // guarded by m_
    bool stop_ = false;                               // guarded by m_
    std::atomic<int> next_{0};
    std::atomic<std::uint64_t> published_{0};  // generation_, for workers that wait without the lock
    int sleeping_ = 0;                          // guarded by m_
};

}  // namespace vorlane::swf
