#pragma once
// Checks posted replays in worker processes (the game keeps class-wide state, so one process
// plays one replay at a time): a fixed number of workers take jobs from a bounded queue; a worker
// that crashes or takes too long is killed and started again, its replay refused.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/replay_check.h"

namespace server {

class VerifierPool {
public:
    VerifierPool(std::string executable, int workers, size_t queueCapacity,
                 std::chrono::milliseconds timeout);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // Null when the queue is full.
    std::optional<std::future<CheckedRun>> submit(std::string replay);

    // The worker process's side: answers requests on standard input until it closes.
    static int serveWorker();

private:
    struct Job {
        std::string replay;
        std::promise<CheckedRun> result;
    };
    struct Worker;

    std::string executable_;
    size_t capacity_;
    std::chrono::milliseconds timeout_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;

    void run();
};

}  // namespace server
