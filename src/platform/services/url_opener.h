#pragma once
// Opening a web link with the desktop's opener. The opener runs without a shell, the URL as its
// one argument, so nothing in a URL can change what runs. Store links of the form
// market://details?id=X and market://search?q=Y open as the store's web pages.
//
// Whether the page opened is known only when the opener has finished: xdg-open exits with an
// error when it finds no browser. An opener still running after the settling time (5 s) has a
// browser in the foreground, and the page counts as opened.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class UrlOutcome { Pending, Opened, Failed };

class UrlOpener {
public:
    // One opening, to ask about later; never 0.
    using Request = std::uint64_t;

    // Starts opening the link. A refused link or an opener that cannot start fails at once;
    // every failure writes a log line.
    static Request openUrl(const std::string& url);
    // How the opening has ended so far; asking also collects finished openers.
    static UrlOutcome outcome(Request request);

    // The web link a URL opens as, or nothing when it is not a web link after mapping.
    static std::optional<std::string> webLink(std::string_view url);

    // Log and record instead of starting the opener (each such opening has opened): the start
    // state, kept by headless runs and tests; the desktop backend turns it off.
    static void setRecordOnly(bool recordOnly);
    static const std::vector<std::string>& recorded();
    // The program started for each link, looked up in PATH ("xdg-open" by default).
    static void setOpenerProgram(std::string program);
    static void setSettleSeconds(double seconds);

    // Back to process start: recording, the default opener and settling time, nothing recorded.
    static void reset();
};

}  // namespace engine
