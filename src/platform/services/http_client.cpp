/*
 * Turns requests and pauses alike into jobs for submit(); a pause's callback ignores the answer it
 * is given.
 */
#include "platform/services/http_client.h"

namespace engine {

void HttpClient::send(HttpRequest request, Answered answered) {
    submit({std::move(request), std::nullopt, std::move(answered)});
}

void HttpClient::after(std::chrono::milliseconds wait, std::function<void()> then) {
    submit({{}, wait, [then = std::move(then)](const HttpAnswer&) { then(); }});
}

}  // namespace engine
