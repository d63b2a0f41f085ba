/*
 * Covers three process-wide services: the random generator, the reset of static fields and the log
 * with its files. All of them keep static state, so tests seed the generator, clear the captured
 * lines or set the log file before they look at results. The log file tests work in a folder of
 * their own and count and read the files left there.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/statics.h"
#include "support/engine_test.h"

using namespace engine;

namespace {

TEST(RandomTest, IntegerRangesExcludeTheTopAndCoverTheRest) {
    Random::seed(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::range(4, 10);
        ASSERT_GE(v, 4);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    // The top is excluded, so range(4, 10) can give 4 to 9, six values. An empty range such as (5,
    // 5) returns its bound.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(Random::range(5, 5), 5);
}

TEST(RandomTest, FloatRangesStayInsideBothEnds) {
    Random::seed(7);
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::range(-3.0f, 3.0f);
        ASSERT_GE(v, -3.0f);
        // Unlike the integer range, the float range may return its upper end.
        ASSERT_LE(v, 3.0f);
    }
    EXPECT_EQ(Random::range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random::seed(99);
    // An integer and a float are drawn in turn, so both kinds must follow from the seed and from
    // the same order of calls.
    const int a = Random::range(0, 1000000);
    const float b = Random::value();
    Random::seed(99);
    EXPECT_EQ(Random::range(0, 1000000), a);
    EXPECT_EQ(Random::value(), b);
}

int s_counter = 3;
// Constructing this object at namespace scope registers the function before main runs; resetAll()
// later calls it.
const StaticReset resetCounter([] { s_counter = 3; });

TEST(StaticsTest, ResetAllPutsClassWideFieldsBack) {
    s_counter = 10;
    Statics::resetAll();
    EXPECT_EQ(s_counter, 3);
}

TEST(LogTest, LinesAreCapturedWithTheirLevel) {
    Log::setQuiet(true);
    Log::clear();
    Log::info("Sem dados salvos");
    Log::error("broken");
    ASSERT_EQ(Log::lines().size(), 2u);
    EXPECT_EQ(Log::lines()[1].level, LogLine::Level::Error);
    EXPECT_TRUE(Log::contains("Sem dados salvos"));
    // A message has to match as a whole; the beginning of one is not enough.
    EXPECT_FALSE(Log::contains("Sem dados"));
}

class LogFileTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::filesystem::path file;
    void SetUp() override {
        Log::setQuiet(true);
        dir = std::filesystem::temp_directory_path() /
              ("zembra-log-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        file = dir / "zembra.log";
    }
    void TearDown() override {
        // An empty path detaches the log from its file before the folder is deleted.
        Log::setFile({});
        std::filesystem::remove_all(dir);
    }
    // 0 reads the current file and n the one with the suffix ".n", older as n grows. A missing
    // file reads as empty text.
    std::string read(int n) const {
        std::ifstream in(n == 0 ? file
                                : std::filesystem::path(file.string() + "." + std::to_string(n)));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t files() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                 std::filesystem::directory_iterator()));
    }
};

TEST_F(LogFileTest, EachSessionWritesATimedFileAndOnlyTheLastFiveAreKept) {
    for (int session = 1; session <= 7; ++session) {
        // Each call starts a new session: the former file moves to ".1" and the older ones move up
        // by one.
        Log::setFile(file);
        Log::info("session " + std::to_string(session));
        Log::error("trouble");
    }
    Log::setFile({});
    EXPECT_EQ(files(), 5u);
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[info\] session (\d)\n)"
                          R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[error\] trouble\n)");
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        std::smatch match;
        const std::string text = read(n);
        // The whole file has to match, so lines from another session would fail here. With seven
        // sessions, file 0 holds session 7 and file 4 holds session 3.
        ASSERT_TRUE(std::regex_match(text, match, line)) << text;
        EXPECT_EQ(match[1], std::to_string(7 - n)) << "newest first";
    }
}

TEST_F(LogFileTest, ASessionThatWritesMegabytesGoesOnInAFreshFile) {
    Log::setFile(file);
    const std::string text(1000, 'x');
    // A line takes 1033 bytes with its time, level and line end, so 6000 of them make about 6.2
    // million. One full file of 4 MiB leaves about 2.0 million for the current one, just below 2
    // MiB.
    for (int i = 0; i < 6000; ++i) {
        Log::info(text);
    }
    Log::info("last");
    Log::setFile({});
    EXPECT_EQ(files(), 2u);
    EXPECT_LT(std::filesystem::file_size(file), 2u * 1024 * 1024);
    // The 2000 extra bytes allow for a line that crosses the 4 MiB mark.
    EXPECT_LT(std::filesystem::file_size(file.string() + ".1"), 4u * 1024 * 1024 + 2000);
    EXPECT_NE(read(0).find("[info] last\n"), std::string::npos);
}

}  // namespace
