#include "platform/services/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

// Recording is the start state so that no test or headless run ever starts a browser; the
// desktop backend switches the real opener on.
struct OpenerState {
    bool recordOnly = true;
    std::vector<std::string> recorded;
    std::string program = kDefaultOpener;
    std::vector<pid_t> children;
};

OpenerState& state() {
    static OpenerState s;
    return s;
}

const StaticReset resetOpener([] { UrlOpener::reset(); });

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

std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
    return out;
}

void reapFinishedChildren(OpenerState& s) {
    s.children.erase(std::remove_if(s.children.begin(), s.children.end(),
                                    [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                     s.children.end());
}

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

bool UrlOpener::openUrl(const std::string& url) {
    const std::optional<std::string> link = webLink(url);
    if (!link) {
        Log::error("open url: refused, not a web link: " + printable(url));
        return false;
    }
    OpenerState& s = state();
    Log::info("open url: " + *link);
    if (s.recordOnly) {
        s.recorded.push_back(*link);
        return true;
    }
    reapFinishedChildren(s);
    std::string program = s.program;
    std::string argument = *link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::error("open url: cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    s.children.push_back(pid);
    return true;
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

void UrlOpener::reset() {
    OpenerState& s = state();
    reapFinishedChildren(s);
    s.recordOnly = true;
    s.recorded.clear();
    s.program = kDefaultOpener;
}

}  // namespace engine
