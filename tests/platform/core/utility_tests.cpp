#include <set>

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
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(Random::range(5, 5), 5);
}

TEST(RandomTest, FloatRangesStayInsideBothEnds) {
    Random::seed(7);
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::range(-3.0f, 3.0f);
        ASSERT_GE(v, -3.0f);
        ASSERT_LE(v, 3.0f);
    }
    EXPECT_EQ(Random::range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random::seed(99);
    const int a = Random::range(0, 1000000);
    const float b = Random::value();
    Random::seed(99);
    EXPECT_EQ(Random::range(0, 1000000), a);
    EXPECT_EQ(Random::value(), b);
}

int s_counter = 3;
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
    EXPECT_FALSE(Log::contains("Sem dados"));
}

}  // namespace
