/*
 * Hands replays to child processes and turns their answers into verdicts. Each pool thread owns
 * one Worker, takes jobs from the shared queue under the mutex and talks to its process over two
 * pipes. A request is a line with the byte count followed by the replay; an answer is one line of
 * JSON. The child runs serveWorker, which greets first and then answers requests in order, so one
 * request is under way per worker at a time.
 */
#include "server/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

extern char** environ;

namespace server {

namespace {

// A pipe may take only part of the data at once, so the loop goes on from the first unsent byte.
// False means the request did not get through whole.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

nlohmann::json toJson(const CheckedRun& run) {
    return {{"unplayable", run.unplayable}, {"fell", run.fell},
            {"distance", run.distance},     {"balancingTime", run.balancingTime},
            {"level", run.level},           {"achievements", run.achievements}};
}

// The keys must match those of toJson. A missing key or a wrong type throws a JSON exception,
// which check treats like a failed worker.
CheckedRun fromJson(const nlohmann::json& j) {
    CheckedRun run;
    run.unplayable = j.at("unplayable").get<std::string>();
    run.fell = j.at("fell").get<bool>();
    run.distance = j.at("distance").get<float>();
    run.balancingTime = j.at("balancingTime").get<float>();
    run.level = j.at("level").get<std::string>();
    run.achievements = j.at("achievements").get<std::vector<std::string>>();
    return run;
}

// A worker's first line: it is up and takes replays.
constexpr std::string_view kReady = "ready";

// A verdict against the replay, unlike an empty Verdict, which says that no worker could be had.
CheckedRun refused(std::string why) {
    CheckedRun run;
    run.unplayable = std::move(why);
    return run;
}

}  // namespace

// One worker process and the pipes to it.
struct VerifierPool::Worker {
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
    // Bytes read beyond the last line handed out; start clears them so that nothing of an earlier
    // process is taken for an answer.
    std::string pending;

    // Started and ready: a worker that cannot come up (no assets, a broken install) fails here,
    // so its replays are not blamed for it.
    bool start(const std::string& executable, std::chrono::steady_clock::time_point deadline) {
        // Close-on-exec: a worker holding another's pipe ends would keep it from ever seeing its
        // input end, and both would outlive the server.
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0) {
            return false;
        }
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copies made by dup2 do not inherit close-on-exec, so the child keeps these pipe ends
        // as its standard input and output while the originals close.
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(executable.c_str()), const_cast<char*>("--verify-worker"),
                        nullptr};
        const int status = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child's ends must be closed here: while this process held the writing end of the
        // answer pipe, a dead worker would never show as end of file.
        close(in[0]);
        close(out[1]);
        toWorker = in[1];
        fromWorker = out[0];
        pending.clear();
        if (status != 0) {
            // After a failed spawn the value of pid is unspecified, and stop must not signal
            // whatever process has that number.
            pid = -1;
            stop();
            return false;
        }
        const auto greeting = readLine(deadline);
        if (!greeting || *greeting != kReady) {
            stop();
            return false;
        }
        return true;
    }

    // Kills before waiting, so that waitpid does not hang on a stuck worker, and waits so that no
    // zombie is left. With the fields back at -1 a second call does nothing, and check knows that
    // it has to start a new process.
    void stop() {
        if (toWorker >= 0) {
            close(toWorker);
        }
        if (fromWorker >= 0) {
            close(fromWorker);
        }
        toWorker = fromWorker = -1;
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    // One answer line, or nothing when the worker died or the time ran out.
    std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline) {
        char buffer[4096];
        for (;;) {
            const size_t eol = pending.find('\n');
            if (eol != std::string::npos) {
                std::string line = pending.substr(0, eol);
                pending.erase(0, eol + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            pollfd p{fromWorker, POLLIN, 0};
            // A timeout and an interrupted wait both go back to the top, where the time left is
            // worked out afresh; the deadline therefore covers the whole line, not each piece of
            // it.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            const ssize_t n = ::read(fromWorker, buffer, sizeof buffer);
            if (n <= 0) {
                return std::nullopt;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
    }
};

VerifierPool::VerifierPool(std::string executable, int workers, size_t queueCapacity,
                           std::chrono::milliseconds timeout)
    : executable_(std::move(executable)), capacity_(queueCapacity), timeout_(timeout) {
    for (int i = 0; i < std::max(1, workers); ++i) {
        threads_.emplace_back([this] { run(); });
    }
}

VerifierPool::~VerifierPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

std::optional<std::future<VerifierPool::Verdict>> VerifierPool::submit(std::string replay) {
    std::lock_guard lock(mutex_);
    // The capacity counts waiting jobs only; those a thread has already taken are not in the
    // queue.
    if (queue_.size() >= capacity_) {
        return std::nullopt;
    }
    queue_.push_back({std::move(replay), {}});
    auto future = queue_.back().result.get_future();
    ready_.notify_one();
    return future;
}

void VerifierPool::run() {
    Worker worker;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping alone does not end the thread: it leaves once the queue is empty, so jobs
            // accepted before the shutdown still get their verdict and the destructor waits for
            // them.
            if (queue_.empty()) {
                break;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so other threads can take jobs and submit can add them during a
        // check.
        job.result.set_value(check(worker, job.replay));
    }
    worker.stop();
}

VerifierPool::Verdict VerifierPool::check(Worker& worker, const std::string& replay) {
    for (int attempt = 0;; ++attempt) {
        // Starting has a deadline of its own, so a slow start does not eat into the time of the
        // replay.
        if (worker.pid < 0 &&
            !worker.start(executable_, std::chrono::steady_clock::now() + timeout_)) {
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout_;
        std::optional<std::string> answer;
        // The size goes first because a replay may itself hold line breaks: the three bytes "a",
        // newline, "b" are sent after a line "3".
        if (writeAll(worker.toWorker, std::to_string(replay.size()) + "\n" + replay)) {
            answer = worker.readLine(deadline);
        }
        if (answer) {
            try {
                return fromJson(nlohmann::json::parse(*answer));
            } catch (const nlohmann::json::exception&) {
                answer.reset();
            }
        }
        // A crashed, stuck or confused worker is replaced before anything else is checked.
        worker.stop();
        // Time is looked at before the attempt count: a replay that used up its time is refused at
        // once, while an early failure on attempt 0 leads to one more try with a new worker.
        if (std::chrono::steady_clock::now() >= deadline) {
            return refused("the replay could not be played to its end in time");
        }
        if (attempt == 1) {
            return refused("the replay stops the game that plays it");
        }
    }
}

// Standard output carries the protocol, so anything else printed there would be read as an answer.
// Returns 0 when the input closes and 2 when a request is malformed or cut short.
int VerifierPool::serveWorker() {
    // A server killed outright takes its workers along, even in the middle of a check.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::ios::sync_with_stdio(false);
    std::cout << kReady << '\n' << std::flush;
    for (std::string header; std::getline(std::cin, header);) {
        size_t size = 0;
        try {
            size = std::stoul(header);
        } catch (const std::exception&) {
            return 2;
        }
        std::string replay(size, '\0');
        if (!std::cin.read(replay.data(), static_cast<std::streamsize>(size))) {
            return 2;
        }
        const CheckedRun run = CheckReplay(replay);
        // dump without indentation keeps the JSON on one line, as readLine expects, and the flush
        // is needed because the pool waits for this answer before it sends more.
        std::cout << toJson(run).dump() << '\n' << std::flush;
    }
    return 0;
}

}  // namespace server
