#pragma once
// Requests to a web server that never block the game: they go out one at a time, in the order
// given, and each answer is handed to the main thread through the engine's post(). On the
// desktop a worker thread sends them through libcurl; in the browser, the page's fetch().
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

struct HttpRequest {
    std::string method;  // GET, POST, PATCH
    std::string url;
    std::string body;                  // JSON, sent unless the method is GET
    std::vector<std::string> headers;  // "Name: value"
};

// One answer of the server: status 0 when it could not be reached.
struct HttpAnswer {
    long status = 0;
    std::string body;
};

class HttpClient {
public:
    using Answered = std::function<void(const HttpAnswer&)>;

    explicit HttpClient(Engine& engine);
    // Requests not yet sent are dropped; answers not yet delivered are not delivered.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request, Answered answered);
    // Calls `then` on the main thread after `wait`, or as soon as another request is sent (the
    // server may answer again): a pause between retries that new work cuts short.
    void after(std::chrono::milliseconds wait, std::function<void()> then);
    // Waits (on the main thread) until every request sent has been answered and its answer
    // delivered, or the time is up. The browser cannot wait: there it returns at once.
    void settle(std::chrono::milliseconds timeout);

    // A request, or a wait when `wait` is set.
    struct Job {
        HttpRequest request;
        std::optional<std::chrono::milliseconds> wait;
        Answered answered;
    };
    struct Queue;  // each backend's own

private:
    std::unique_ptr<Queue> queue_;

    void submit(Job job);
};

}  // namespace engine
