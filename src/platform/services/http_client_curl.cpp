#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/engine.h"
#include "platform/services/http_client.h"

namespace engine {

namespace {

size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

HttpAnswer perform(const HttpRequest& request) {
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        return answer;
    }
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    for (const std::string& h : request.headers) {
        list = curl_slist_append(list, h.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace

struct HttpClient::Queue {
    explicit Queue(Engine& e) : engine(e) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        worker = std::thread([this] { work(); });
    }

    ~Queue() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    Engine& engine;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    std::vector<std::function<void()>> answers;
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
                if (stopping) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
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
