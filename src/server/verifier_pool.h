#pragma once
// Checks posted replays in worker processes (the game keeps class-wide state, so one process
// plays one replay at a time): a fixed number of workers take jobs from a bounded queue. A worker
// that takes too long is killed and started again, its replay refused. One that dies is started
// again and plays the replay once more: only a replay that kills it twice is refused, as a
// worker may also die of something else (killed, short of memory).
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

    // What a check gives: nothing when no worker could check it (the replay is not to blame).
    using Verdict = std::optional<CheckedRun>;

    // Null when the queue is full.
    std::optional<std::future<Verdict>> submit(std::string replay);

    // The worker process's side: answers requests on standard input until it closes.
    static int serveWorker();

private:
    struct Job {
        std::string replay;
        std::promise<Verdict> result;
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
    Verdict check(Worker& worker, const std::string& replay);
};

}  // namespace server
