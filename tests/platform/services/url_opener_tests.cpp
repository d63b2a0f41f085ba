/*
 * Follows an address from request to outcome: webLink turns it into a web link or refuses it,
 * openUrl acts on the result, and outcome reports how that request went. The recording test only
 * logs and keeps the link. The two tests that start a process first switch record-only mode off
 * and install small shell scripts as the opener, then poll until the outcome is no longer Pending.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/app_identity.h"
#include "platform/services/url_opener.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

class UrlOpenerTest : public ::testing::Test, private testing_support::CleanProcess {
protected:
    // Polls every 10 ms for at most 500 rounds, about five seconds, so an opener that never
    // settles fails the test instead of hanging it. The final read covers an outcome that settled
    // during the last sleep.
    static UrlOutcome WaitForTheOpener(UrlOpener::Request request) {
        for (int i = 0; i < 500 && UrlOpener::outcome(request) == UrlOutcome::Pending; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return UrlOpener::outcome(request);
    }
};

TEST_F(UrlOpenerTest, StoreLinksOpenAsTheStoresWebPages) {
    const std::string host = engine::appIdentity().storeWebHost;
    const struct {
        const char* url;
        std::string link;
    } cases[] = {
        {"market://details?id=com.varuto.zembra",
         "https://" + host + "/store/apps/details?id=com.varuto.zembra"},
        {"market://search?q=pub:Varuto Games",
         "https://" + host + "/store/search?q=pub%3AVaruto+Games"},
        {"market://search?q=a&b=c", "https://" + host + "/store/search?q=a%26b%3Dc"},
        {"https://twitter.com/intent/tweet?text=I+walked&hashtags=Zembra",
         "https://twitter.com/intent/tweet?text=I+walked&hashtags=Zembra"},
        {"http://example.org/", "http://example.org/"},
        {"HTTPS://example.org/x", "HTTPS://example.org/x"},
    };
    // A market search is encoded again as one form value: in "pub:Varuto Games" the colon becomes
    // %3A and the space a plus, and "a&b=c" becomes a%26b%3Dc, so it cannot split into further
    // parameters. Web links come back unchanged, an upper-case scheme included.
    for (const auto& c : cases) {
        EXPECT_EQ(UrlOpener::webLink(c.url), c.link) << c.url;
    }
}

TEST_F(UrlOpenerTest, AnythingButAWebLinkIsRefused) {
    for (const char* url : {"", "file:///etc/passwd", "market://dev?id=1", "javascript:alert(1)",
                            "https://", "https:///path", "-https://x", "https://a b",
                            "https://x/\nrm -rf", "ftp://example.org/", "xdg-open"}) {
        EXPECT_FALSE(UrlOpener::webLink(url)) << url;
        // Cleared for each address, so the count below covers this refusal alone.
        Log::clear();
        // A refused address still yields a request, and its outcome is Failed at once, without
        // polling.
        EXPECT_EQ(UrlOpener::outcome(UrlOpener::openUrl(url)), UrlOutcome::Failed) << url;
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_EQ(Log::lines()[0].level, LogLine::Level::Error);
        // One address contains a line break. Copied as it is into the message, it would spread one
        // error over two log lines.
        EXPECT_EQ(Log::lines()[0].text.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(UrlOpener::recorded().empty());
}

TEST_F(UrlOpenerTest, RecordingLogsAndKeepsTheLinkWithoutStartingAnything) {
    EXPECT_EQ(UrlOpener::outcome(UrlOpener::openUrl("market://details?id=X")), UrlOutcome::Opened);
    const std::string link =
        std::string("https://") + engine::appIdentity().storeWebHost + "/store/apps/details?id=X";
    // What is kept is the translated web link, not the market address that was asked for.
    EXPECT_EQ(UrlOpener::recorded(), std::vector<std::string>{link});
    EXPECT_TRUE(Log::contains("open url: " + link));
}

// The opener is started directly: what a shell would act on reaches it as one plain argument.
TEST_F(UrlOpenerTest, TheOpenerGetsTheLinkAsItsOneArgumentWithoutAShell) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zembra-opener-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path opener = dir / "fake-opener";
    const std::filesystem::path out = dir / "argv";
    const std::filesystem::path marker = dir / "pwned";
    {
        // The enclosing block closes the stream before the script is started, because Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream script(opener);
        // The script writes the argument count and then the arguments, one per line, to a
        // temporary file and renames it last, so argv appears under its own name only when
        // complete.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out.string() << ".tmp'\nmv '"
               << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    ::chmod(opener.c_str(), 0755);
    UrlOpener::setRecordOnly(false);
    UrlOpener::setOpenerProgram(opener.string());

    const std::string url = "https://example.org/?q=$(touch%20" + marker.string() +
                            ")&x=`id`;touch%20" + marker.string() + "|'\"";
    const UrlOpener::Request request = UrlOpener::openUrl(url);
    EXPECT_EQ(WaitForTheOpener(request), UrlOutcome::Opened);
    std::ifstream in(out);
    std::string count, argument;
    std::getline(in, count);
    std::getline(in, argument);
    // A count of 1 and an unchanged text show that the link was neither split nor expanded on its
    // way.
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, url);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(UrlOpener::recorded().empty());
    std::filesystem::remove_all(dir);
}

// No opener, or one that finds no browser (xdg-open then exits with status 3): the opening
// fails and says why. One that stays running has a browser in the foreground: opened.
TEST_F(UrlOpenerTest, TheOutcomeFollowsTheOpener) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zembra-outcome-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto opener = [&](const char* name, const char* body) {
        const std::filesystem::path file = dir / name;
        // The unnamed stream is closed at the end of this statement, before the script can be run.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        ::chmod(file.c_str(), 0755);
        return file.string();
    };
    struct Case {
        std::string program;
        UrlOutcome outcome;
        const char* logged;  // the error line begins so, or null
    };
    const Case cases[] = {
        {"zembra-no-such-opener", UrlOutcome::Failed,
         "open url: cannot start zembra-no-such-opener"},
        {opener("no-browser", "exit 3"), UrlOutcome::Failed, "open url: "},
        {opener("opens", "exit 0"), UrlOutcome::Opened, nullptr},
        {opener("stays", "sleep 2"), UrlOutcome::Opened, nullptr},
    };
    UrlOpener::setRecordOnly(false);
    // An opener still running after 0.3 seconds counts as opened. The "sleep 2" script outlasts
    // that limit, so its case does not depend on an exit status.
    UrlOpener::setSettleSeconds(0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Log::clear();
        UrlOpener::setOpenerProgram(c.program);
        EXPECT_EQ(WaitForTheOpener(UrlOpener::openUrl("https://example.org/")), c.outcome);
        const bool error =
            !Log::lines().empty() && Log::lines().back().level == LogLine::Level::Error;
        EXPECT_EQ(error, c.logged != nullptr);
        if (c.logged && error) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(Log::lines().back().text.rfind(c.logged, 0), 0u) << Log::lines().back().text;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
