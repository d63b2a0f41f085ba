/*
 * Works through a queue of jobs on one worker thread, sending requests with libcurl and sitting
 * out pauses. submit() appends a job; work() takes them in order and stores each finished job's
 * callback, bound to its answer, in answers. deliver() then runs those callbacks, called either
 * through engine.post() or by settle(). One mutex guards jobs, answers, busy and stopping; the
 * worker sleeps on wake, settle() on idle.
 */
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/http_client.h"

namespace engine {

namespace {

// libcurl is opened when the first client is made, not linked: its TLS stack is megabytes of
// pages that a game with no server set would carry for nothing.
struct Curl {
    void* library = nullptr;
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;

    template <typename Function>
    bool find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }

    // Once per process; false (and one log line) when it cannot be had: then every request
    // is answered as unreachable.
    static const Curl* get() {
        // A failed open() is remembered as well, so loading is tried and logged once, not for each
        // request.
        static const std::optional<Curl> curl = open();
        return curl ? &*curl : nullptr;
    }

    static std::optional<Curl> open() {
        constexpr const char* kLibrary = "libcurl.so.4";
        Curl curl;
        curl.library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!curl.library) {
            const char* why = dlerror();
            Log::error(std::string("online: cannot load ") + kLibrary + " (" +
                       (why ? why : "unknown error") + "); nothing is sent to the server");
            return std::nullopt;
        }
        if (!(curl.find(curl.globalInit, "curl_global_init") &&
              curl.find(curl.easyInit, "curl_easy_init") &&
              curl.find(curl.easySetopt, "curl_easy_setopt") &&
              curl.find(curl.easyPerform, "curl_easy_perform") &&
              curl.find(curl.easyGetinfo, "curl_easy_getinfo") &&
              curl.find(curl.easyCleanup, "curl_easy_cleanup") &&
              curl.find(curl.slistAppend, "curl_slist_append") &&
              curl.find(curl.slistFreeAll, "curl_slist_free_all"))) {
            Log::error(std::string("online: ") + kLibrary +
                       " lacks a function the game needs; nothing is sent to the server");
            return std::nullopt;
        }
        if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log::error(std::string("online: ") + kLibrary +
                       " cannot start; nothing is sent to the server");
            return std::nullopt;
        }
        return curl;
    }
};

// libcurl may call this several times for one body, so it appends; returning anything but the size
// given would make the transfer fail.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Blocks until the transfer ends. The status is set only after a complete transfer, so a timeout
// halfway through a body leaves it 0, while an HTTP error such as 404 still arrives as 404.
HttpAnswer perform(const HttpRequest& request) {
    HttpAnswer answer;
    const Curl* api = Curl::get();
    CURL* curl = api ? api->easyInit() : nullptr;
    if (!curl) {
        return answer;
    }
    curl_slist* list = api->slistAppend(nullptr, "Content-Type: application/json");
    for (const std::string& h : request.headers) {
        list = api->slistAppend(list, h.c_str());
    }
    api->easySetopt(curl, CURLOPT_URL, request.url.c_str());
    // libcurl keeps only the pointer, so the list has to live until the transfer is over.
    api->easySetopt(curl, CURLOPT_HTTPHEADER, list);
    // Timeouts must not rely on signals, since the transfer runs on a worker thread.
    api->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 3L);
    api->easySetopt(curl, CURLOPT_TIMEOUT, 60L);
    api->easySetopt(curl, CURLOPT_WRITEFUNCTION, collect);
    api->easySetopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (request.method != "GET") {
        // POSTFIELDS makes this a POST, and CUSTOMREQUEST replaces only the verb, as for PATCH.
        // The body is not copied, and its explicit size keeps a zero byte from cutting it short.
        api->easySetopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        api->easySetopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        api->easySetopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    if (api->easyPerform(curl) == CURLE_OK) {
        api->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    }
    api->slistFreeAll(list);
    api->easyCleanup(curl);
    return answer;
}

}  // namespace

struct HttpClient::Queue {
    explicit Queue(Engine& e) : engine(e) {
        // Loaded before the worker starts, so the cost and any log line come when the client is
        // made, not at the first request.
        Curl::get();
        worker = std::thread([this] { work(); });
    }

    ~Queue() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // A transfer already running is finished first, which can take up to its 60 second limit;
        // a pause ends at once.
        worker.join();
    }

    Engine& engine;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::vector<std::function<void()>> answers;
    // True only while a request, not a pause, is being performed.
    bool busy = false;
    bool stopping = false;
    std::thread worker;

    void submit(Job job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Tested before the queue is read, so jobs still waiting are dropped on shutdown.
                if (stopping) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
                // Set under the lock that removes the job, so settle() cannot miss a request
                // between the queue and the transfer.
                busy = !job.wait;
            }
            HttpAnswer answer;
            if (job.wait) {
                std::unique_lock lock(mutex);
                // A new request ends the wait early: the server may answer again.
                wake.wait_for(lock, *job.wait, [this] { return stopping || !jobs.empty(); });
                if (stopping) {
                    return;
                }
            } else {
                answer = perform(job.request);
            }
            {
                std::lock_guard lock(mutex);
                answers.push_back(
                    [answered = std::move(job.answered), answer] { answered(answer); });
                busy = false;
            }
            idle.notify_all();
            engine.post([this] { deliver(); });
        }
    }

    // Takes the answers under the lock but calls them outside it, because a callback may submit()
    // again and that locks the same mutex. A posted call finds nothing when an earlier one took
    // its answers.
    void deliver() {
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex);
            ready.swap(answers);
        }
        for (const auto& answer : ready) {
            answer();
        }
    }
};

HttpClient::HttpClient(Engine& engine) : queue_(std::make_unique<Queue>(engine)) {}

HttpClient::~HttpClient() = default;

void HttpClient::submit(Job job) {
    queue_->submit(std::move(job));
}

// Callbacks run here can send more requests, and those are waited for too; pauses are not. Even a
// zero timeout delivers once what is ready.
void HttpClient::settle(std::chrono::milliseconds timeout) {
    Queue& q = *queue_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        q.deliver();
        std::unique_lock lock(q.mutex);
        const bool requestsLeft = q.busy || std::any_of(q.jobs.begin(), q.jobs.end(),
                                                        [](const Job& j) { return !j.wait; });
        if ((!requestsLeft && q.answers.empty()) || std::chrono::steady_clock::now() >= deadline) {
            return;
        }
        q.idle.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                       std::chrono::milliseconds(50)));
    }
}

}  // namespace engine
