#pragma once
// Opening a web link with the desktop's opener. The opener runs without a shell, the URL as its
// one argument, so nothing in a URL can change what runs. Store links of the form
// market://details?id=X and market://search?q=Y open as the store's web pages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
public:
    // Opens the link; false (and a log line) when it is refused or the opener cannot start.
    static bool openUrl(const std::string& url);

    // The web link a URL opens as, or nothing when it is not a web link after mapping.
    static std::optional<std::string> webLink(std::string_view url);

    // Log and record instead of starting the opener: the start state, kept by headless runs and
    // tests; the desktop backend turns it off.
    static void setRecordOnly(bool recordOnly);
    static const std::vector<std::string>& recorded();
    // The program started for each link, looked up in PATH ("xdg-open" by default).
    static void setOpenerProgram(std::string program);

    // Back to process start: recording, the default opener, nothing recorded.
    static void reset();
};

}  // namespace engine
