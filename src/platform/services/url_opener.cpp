/*
 * Turns a URL into a web link and hands it to a browser, through a child process on the desktop or
 * a new tab under Emscripten, or just records it. openUrl returns a request number at once, and
 * outcome() later tells how that request went. No thread or signal watches the children:
 * collectFinished polls them whenever openUrl, outcome or reset is called, so a pending request
 * settles only on such a call. All of this shares the one OpenerState.
 */
#include "platform/services/url_opener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/app_identity.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/services/culture.h"

extern char** environ;

namespace engine {

namespace {

constexpr std::string_view kMarketDetails = "market://details?";
constexpr std::string_view kMarketSearch = "market://search?q=";
constexpr const char* kDefaultOpener = "xdg-open";
constexpr double kDefaultSettleSeconds = 5;

// Recording is the start state so that no test or headless run ever starts a browser; the
// desktop backend switches the real opener on.
struct Opening {
    UrlOpener::Request request = 0;
    UrlOutcome outcome = UrlOutcome::Pending;
    // Kept apart from outcome, because a request can count as opened while its process still runs
    // and has to be collected.
    pid_t child = 0;  // 0 once collected
    std::chrono::steady_clock::time_point started;
    std::string link;
};

struct OpenerState {
    bool recordOnly = true;
    std::vector<std::string> recorded;
    std::string program = kDefaultOpener;
    double settleSeconds = kDefaultSettleSeconds;
    UrlOpener::Request lastRequest = 0;
    std::vector<Opening> openings;
};

// Built on first use, so it is ready even for a call made during static initialization.
OpenerState& state() {
    static OpenerState s;
    return s;
}

const StaticReset resetOpener([] { UrlOpener::reset(); });

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
               return std::tolower(static_cast<unsigned char>(t)) == p;
           });
}

// Blanks and control characters have no place in a link (and must not reach the log raw).
bool hasBlankOrControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
}

// Makes refused text fit for the log: each control byte becomes '?', so a line break cannot start
// a false log line. Blanks and bytes above 0x7F stay.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
    return out;
}

// Collects finished openers without waiting: an exit status of 0 opened the page. An opener
// that outlives the settling time counts as opened but is still collected later.
void collectFinished(OpenerState& s) {
    const auto now = std::chrono::steady_clock::now();
    for (Opening& o : s.openings) {
        if (o.child == 0) {
            continue;
        }
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs, which leads to the settling check
        // below.
        if (waitpid(o.child, &status, WNOHANG) == o.child) {
            // Once collected, the system may give the pid to another process, so it must not be
            // waited for again.
            o.child = 0;
            if (o.outcome == UrlOutcome::Pending) {
                const bool success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                o.outcome = success ? UrlOutcome::Opened : UrlOutcome::Failed;
                if (!success) {
                    Log::error("open url: " + s.program + " could not open " + o.link +
                               (WIFEXITED(status)
                                    ? " (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                    : std::string(" (it was stopped)")));
                }
            }
        } else if (o.outcome == UrlOutcome::Pending &&
                   std::chrono::duration<double>(now - o.started).count() >= s.settleSeconds) {
            // With the default 5 seconds, an opener still running at the first poll after that
            // counts as opened. If it later exits with status 1, it is collected but the outcome
            // stays Opened.
            o.outcome = UrlOutcome::Opened;
        }
    }
    // What has ended and been collected is forgotten once many have piled up.
    if (s.openings.size() > 64) {
        // Erases from the front up to the first entry still running or pending, so one long-lived
        // opener keeps everything after it in the list.
        s.openings.erase(s.openings.begin(),
                         std::find_if(s.openings.begin(), s.openings.end(), [](const Opening& o) {
                             return o.child != 0 || o.outcome == UrlOutcome::Pending;
                         }));
    }
}

// Files a request under the next number, whatever its outcome, Pending included. Numbers start at
// 1, so 0 never names a request.
UrlOpener::Request finish(OpenerState& s, std::string link, UrlOutcome outcome, pid_t child) {
    const UrlOpener::Request request = ++s.lastRequest;
    s.openings.push_back(
        {request, outcome, child, std::chrono::steady_clock::now(), std::move(link)});
    return request;
}

#ifdef __EMSCRIPTEN__
// clang-format off
EM_JS(int, openInNewTab, (const char* url), {
    var tab = window.open(UTF8ToString(url), "_blank");
    if (tab) {
        tab.opener = null;
    }
    return tab ? 1 : 0;
});
// clang-format on
#endif

}  // namespace

std::optional<std::string> UrlOpener::webLink(std::string_view url) {
    std::string link;
    if (url.substr(0, kMarketDetails.size()) == kMarketDetails) {
        link = std::string("https://") + appIdentity().storeWebHost + "/store/apps/details?" +
               std::string(url.substr(kMarketDetails.size()));
    } else if (url.substr(0, kMarketSearch.size()) == kMarketSearch) {
        link = std::string("https://") + appIdentity().storeWebHost +
               "/store/search?q=" + Culture::escapeUrlQuery(url.substr(kMarketSearch.size()));
    } else {
        link = url;
    }
    std::string_view rest;
    if (startsWithNoCase(link, "https://")) {
        rest = std::string_view(link).substr(8);
    } else if (startsWithNoCase(link, "http://")) {
        rest = std::string_view(link).substr(7);
    } else {
        return std::nullopt;
    }
    if (rest.empty() || rest.front() == '/' || hasBlankOrControl(link)) {
        return std::nullopt;
    }
    return link;
}

UrlOpener::Request UrlOpener::openUrl(const std::string& url) {
    OpenerState& s = state();
    collectFinished(s);
    const std::optional<std::string> link = webLink(url);
    if (!link) {
        Log::error("open url: refused, not a web link: " + printable(url));
        // A refused URL still gets a number, so callers can ask for its outcome like any other.
        return finish(s, printable(url), UrlOutcome::Failed, 0);
    }
    Log::info("open url: " + *link);
    if (s.recordOnly) {
        s.recorded.push_back(*link);
        return finish(s, *link, UrlOutcome::Opened, 0);
    }
#ifdef __EMSCRIPTEN__
    // The page stays: the link opens in a new tab, without a handle back to the game. Browsers
    // allow that for a while after the player's tap, which the button's release was.
    if (!openInNewTab(link->c_str())) {
        Log::error("open url: the browser kept " + *link + " from opening in a new tab");
        return finish(s, *link, UrlOutcome::Failed, 0);
    }
    // Opened means here that the browser created the tab, not that the page loaded.
    return finish(s, *link, UrlOutcome::Opened, 0);
#else
    // Local copies, because argv needs writable character pointers.
    std::string program = s.program;
    std::string argument = *link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH and passes the link as a single argument. No shell is involved,
    // so characters such as & or ; in it have no special meaning.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, so rc is used and not errno.
        Log::error("open url: cannot start " + program + ": " + std::strerror(rc));
        return finish(s, *link, UrlOutcome::Failed, 0);
    }
    return finish(s, *link, UrlOutcome::Pending, pid);
#endif
}

UrlOutcome UrlOpener::outcome(Request request) {
    OpenerState& s = state();
    collectFinished(s);
    for (const Opening& o : s.openings) {
        if (o.request == request) {
            return o.outcome;
        }
    }
    // A number never given out, or one whose entry has been forgotten, answers Failed.
    return UrlOutcome::Failed;
}

void UrlOpener::setRecordOnly(bool recordOnly) {
    state().recordOnly = recordOnly;
}

const std::vector<std::string>& UrlOpener::recorded() {
    return state().recorded;
}

void UrlOpener::setOpenerProgram(std::string program) {
    state().program = std::move(program);
}

void UrlOpener::setSettleSeconds(double seconds) {
    state().settleSeconds = seconds;
}

// Openings and the request counter are kept: children still running must be collected later, and
// an old number must not come to mean a new request.
void UrlOpener::reset() {
    OpenerState& s = state();
    collectFinished(s);
    s.recordOnly = true;
    s.recorded.clear();
    s.program = kDefaultOpener;
    s.settleSeconds = kDefaultSettleSeconds;
}

}  // namespace engine
