#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <deque>
#include <optional>
#include <set>

#include "platform/core/engine.h"
#include "platform/services/http_client.h"

namespace engine {

namespace {

// clang-format off
// One request through the page's fetch(); its answer comes back through zembra_http_answered
// with the status, 0 when the server could not be reached (a refused connection, a page offline,
// a cross-origin refusal) or did not answer within a minute.
EM_JS(void, js_fetch, (void* queue, const char* method, const char* url, const char* headers,
                       const char* body, int bodyLength), {
    var init = {method : UTF8ToString(method), headers : {"Content-Type" : "application/json"},
                cache : "no-store"};
    UTF8ToString(headers).split("\n").forEach(function(line) {
        var colon = line.indexOf(":");
        if (colon > 0) {
            init.headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
        }
    });
    if (init.method !== "GET") {
        init.body = UTF8ToString(body, bodyLength);
    }
    var abort = typeof AbortController === "function" ? new AbortController() : null;
    var timer = null;
    if (abort) {
        init.signal = abort.signal;
        timer = setTimeout(function() { abort.abort(); }, 60000);
    }
    fetch(UTF8ToString(url), init)
        .then(function(response) {
            return response.text().then(function(text) { return [response.status, text]; });
        })
        .catch(function() { return [0, ""]; })
        .then(function(answer) {
            clearTimeout(timer);
            var text = allocateUTF8(answer[1]);
            _zembra_http_answered(queue, answer[0], text);
            _free(text);
        });
});
// clang-format on

}  // namespace

struct HttpClient::Queue {
    explicit Queue(Engine& e) : engine(e) { live().insert(this); }
    ~Queue() {
        if (timer) {
            emscripten_clear_timeout(timer);
        }
        live().erase(this);
    }

    Engine& engine;
    std::deque<Job> jobs;
    std::optional<Job> current;  // the request in flight, or the wait running
    long timer = 0;

    // A fetch may answer after its queue is gone: only live queues take answers.
    static std::set<Queue*>& live() {
        static std::set<Queue*> queues;
        return queues;
    }

    void submit(Job job) {
        jobs.push_back(std::move(job));
        if (current && current->wait && !jobs.back().wait) {
            // A new request ends the wait early: the server may answer again.
            emscripten_clear_timeout(timer);
            timer = 0;
            finish({});
            return;
        }
        next();
    }

    void next() {
        if (current || jobs.empty()) {
            return;
        }
        current = std::move(jobs.front());
        jobs.pop_front();
        if (current->wait) {
            timer = emscripten_set_timeout(&Queue::waited,
                                           static_cast<double>(current->wait->count()), this);
            return;
        }
        std::string headers;
        for (const std::string& h : current->request.headers) {
            headers += h + "\n";
        }
        const HttpRequest& r = current->request;
        js_fetch(this, r.method.c_str(), r.url.c_str(), headers.c_str(), r.body.c_str(),
                 static_cast<int>(r.body.size()));
    }

    static void waited(void* queue) {
        auto* self = static_cast<Queue*>(queue);
        self->timer = 0;
        self->finish({});
    }

    void finish(HttpAnswer answer) {
        engine.post([this, answered = std::move(current->answered), answer] {
            if (live().count(this)) {
                answered(answer);
            }
        });
        current.reset();
        next();
    }
};

HttpClient::HttpClient(Engine& engine) : queue_(std::make_unique<Queue>(engine)) {}

HttpClient::~HttpClient() = default;

void HttpClient::submit(Job job) {
    queue_->submit(std::move(job));
}

// The page's thread cannot wait for the network; the engine's next frame delivers what has come.
void HttpClient::settle(std::chrono::milliseconds) {}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void zembra_http_answered(void* queue, int status,
                                                          const char* body) {
    using Queue = engine::HttpClient::Queue;
    auto* q = static_cast<Queue*>(queue);
    if (Queue::live().count(q) && q->current) {
        q->finish({status, body});
    }
}
