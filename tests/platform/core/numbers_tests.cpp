/*
 * Checks how numbers are read from text and written to it. Tables fix which texts parse and which
 * strings come out, and floats go through shortest and back through parseFloat to show that no
 * bits are lost. The last test holds appendFixed and appendGeneral against snprintf, over listed
 * edge values and a generated set that is the same on every run. The tests share no state, so
 * their order does not matter.
 */
#include "platform/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace numbers = engine::numbers;

TEST(NumbersTest, ParsesWholeDecimalTextsOnly) {
    struct Case {
        const char* text;
        // Empty means the text must be refused; two empty optionals compare equal.
        std::optional<double> value;
    };
    const std::vector<Case> cases = {
        {"1.5", 1.5},
        {"-2e3", -2000.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"0", 0.0},
        {"1E-2", 0.01},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5x", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numbers::parseDouble(c.text), c.value);
        const std::optional<float> asFloat = numbers::parseFloat(c.text);
        EXPECT_EQ(asFloat.has_value(), c.value.has_value());
        if (asFloat && c.value) {
            EXPECT_EQ(*asFloat, static_cast<float>(*c.value));
        }
    }
    EXPECT_EQ(numbers::parseFloat("1e39"), std::nullopt) << "beyond a float, though a double";
}

TEST(NumbersTest, ShortestTextReadsBackAsTheSameValue) {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {100.0, "100"},
        {1e9, "1e+09"},
        {1.5e-7, "1.5e-07"},
        {0.016666666666666666, "0.016666666666666666"},
        {-2.25, "-2.25"},
        {123456.0, "123456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Compared as text because -0.0 == 0.0: a comparison of values would not notice a lost
        // sign.
        EXPECT_EQ(numbers::shortest(c.value), c.text);
    }
    for (const float value : {0.1f, 1.0f / 3.0f, 1234.5677f, 3.4e38f, 1e-40f, -7.25f}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(numbers::parseFloat(numbers::shortest(value)), value);
    }
    EXPECT_EQ(numbers::shortest(0.1f), "0.1") << "a float's own shortest digits, not a double's";
    // Infinity can be written but not read back: the parsers refuse "inf" in the first table.
    EXPECT_EQ(numbers::shortest(std::numeric_limits<double>::infinity()), "inf");
}

TEST(NumbersTest, ShortestDigitsAndExponent) {
    const numbers::Digits d = numbers::shortestDigits(-1234.5f);
    EXPECT_TRUE(d.negative);
    EXPECT_EQ(d.digits, "12345");
    // The exponent belongs to the first digit, with the point right after it: 12345 with 3 is
    // 1.2345 x 10^3, and 0.001f is 1 x 10^-3.
    EXPECT_EQ(d.exponent, 3);
    EXPECT_EQ(numbers::shortestDigits(0.001f).exponent, -3);
}

TEST(NumbersTest, FixedRoundsTheExactBinaryValue) {
    EXPECT_EQ(numbers::fixed(2.45f, 1), "2.5");  // 2.45f is a little above 2.45
    EXPECT_EQ(numbers::fixed(1.05f, 1), "1.0");  // and 1.05f a little below 1.05
    EXPECT_EQ(numbers::fixed(-3.0, 2), "-3.00");
}

// The trace's numbers: the same text as printf's %.Nf and %g, at ties (0.0078125 = 2^-7 is
// exactly halfway at six decimals), signs of zero, the smallest and the largest magnitudes.
TEST(NumbersTest, FixedAndGeneralWriteWhatPrintfWrites) {
    // 999999.5 is a tie at six significant digits and goes to the even neighbour, so %g gives
    // 1e+06; -1e-9 keeps its sign as -0.000000 at six decimals. 2^53 + 1 has no double of its own
    // and is stored as 9007199254740992.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.0078125,
                                  -0.0078125,
                                  0.0234375,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -1e-9,
                                  0.9999995,
                                  999999.5,
                                  1.0 / 3.0,
                                  0.400000006,
                                  1024.0166666,
                                  123456789.123456789,
                                  1e15 + 0.3,
                                  9007199254740993.0,
                                  1.8e13,
                                  1.9e13,
                                  1e300,
                                  -1e300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max()};
    // Values of every magnitude the game's clocks, positions and forces take, with all their bits.
    unsigned long long state = 12345;
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps modulo 2^64, which the generator relies on. The shift keeps
        // the top 53 bits, as many as a double's significand holds, so dividing by 2^53 is exact
        // and unit lies in [0, 1).
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        values.push_back((i % 2 ? -1 : 1) * std::ldexp(unit, i % 60 - 30));
        values.push_back(std::round(unit * 2e6) / 2e6);  // near the ties of six decimals
    }
    for (const double v : values) {
        for (const int decimals : {0, 1, 6, 9}) {
            // The longest text is the largest double with nine decimals: 309 digits, the point,
            // the decimals and the terminator make 320 characters.
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            std::string written;
            numbers::appendFixed(written, v, decimals);
            ASSERT_EQ(written, expected) << "%." << decimals << "f of " << v;
        }
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        std::string written;
        numbers::appendGeneral(written, v, 6);
        ASSERT_EQ(written, expected) << "%g of " << v;
        // appendGeneral adds to the end of the string, so the earlier text has to go first.
        written.clear();
        // The largest double times 1000 overflows, so this also compares how infinity is written.
        numbers::appendGeneral(written, std::round(v * 1000), 6);
        std::snprintf(expected, sizeof expected, "%g", std::round(v * 1000));
        ASSERT_EQ(written, expected) << "%g of " << std::round(v * 1000);
    }
}

}  // namespace
