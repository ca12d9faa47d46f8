#include "runtime/draw/band_pool.h"

#include <algorithm>
#include <chrono>

namespace vorlane::swf {

BandPool::BandPool(int threads) {
    for (int i = 1; i < std::clamp(threads, 1, 64); ++i) workers_.emplace_back([this] { Serve(); });
}

BandPool::~BandPool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

int BandPool::DefaultThreads() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 8);
}

void BandPool::Work(const std::function<void(int)>& band, int bands) {
    for (int i = next_.fetch_add(1); i < bands; i = next_.fetch_add(1)) {
        band(i);
        std::lock_guard<std::mutex> lock(m_);
        if (++finished_ == bands_) done_.notify_all();
    }
}

void BandPool::Serve() {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        int bands = 0;
        // A frame's fills come one after another: a worker looks for the next one for a little while
        // before it sleeps, so a fill does not wait for threads to wake.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (published_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        {
            std::unique_lock<std::mutex> lock(m_);
            ++sleeping_;
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            --sleeping_;
            if (stop_) return;
            seen = generation_;
            // A worker that wakes after its fill is over finds no job and sleeps again.
            if (!job_) continue;
            job = job_;
            bands = bands_;
            ++active_;
        }
        Work(*job, bands);
        std::lock_guard<std::mutex> lock(m_);
        if (--active_ == 0) done_.notify_all();
    }
}

void BandPool::Run(int bands, const std::function<void(int)>& band) {
    std::unique_lock<std::mutex> caller(callers_, std::try_to_lock);
    if (workers_.empty() || bands <= 1 || !caller.owns_lock()) {
        for (int i = 0; i < bands; ++i) band(i);
        return;
    }
    int sleepers = 0;
    {
        std::lock_guard<std::mutex> lock(m_);
        job_ = &band;
        bands_ = bands;
        finished_ = 0;
        next_.store(0);
        ++generation_;
        published_.store(generation_, std::memory_order_release);
        sleepers = sleeping_;
    }
    if (sleepers) wake_.notify_all();
    Work(band, bands);
    std::unique_lock<std::mutex> lock(m_);
    // Every band drawn and every worker out of this job before the job (the caller's) goes.
    done_.wait(lock, [&] { return finished_ == bands_ && active_ == 0; });
    job_ = nullptr;
}

}  // namespace vorlane::swf
