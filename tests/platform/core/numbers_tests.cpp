/*
 * Checks the number conversions: text to double and float, the shortest text that reads back to
 * the same value, its bare digits and exponent, and text with a fixed count of decimals. Tables
 * pair an input with the exact result, and the float cases go through both directions, from value
 * to text and back.
 */
#include "platform/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

namespace numbers = engine::numbers;

TEST(NumbersTest, ParsesWholeDecimalTextsOnly) {
    struct Case {
        const char* text;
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
    // parseFloat has to accept and refuse the same texts as parseDouble here. "1e999" is too large
    // for either type, so it gives no value rather than infinity.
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
    // Comparing texts keeps the sign of zero visible: 0.0 == -0.0 holds for doubles, while "0" and
    // "-0" differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numbers::shortest(c.value), c.text);
    }
    // 3.4e38f lies close to the largest float and 1e-40f is subnormal, so the round trip covers
    // both ends of the range.
    for (const float value : {0.1f, 1.0f / 3.0f, 1234.5677f, 3.4e38f, 1e-40f, -7.25f}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(numbers::parseFloat(numbers::shortest(value)), value);
    }
    EXPECT_EQ(numbers::shortest(0.1f), "0.1") << "a float's own shortest digits, not a double's";
    EXPECT_EQ(numbers::shortest(std::numeric_limits<double>::infinity()), "inf");
}

TEST(NumbersTest, ShortestDigitsAndExponent) {
    const numbers::Digits d = numbers::shortestDigits(-1234.5f);
    EXPECT_TRUE(d.negative);
    // The digits carry no decimal point. The exponent belongs to the first digit: 1234.5 is 1.2345
    // times 10 to the 3rd, and 0.001 is 1 times 10 to the -3rd.
    EXPECT_EQ(d.digits, "12345");
    EXPECT_EQ(d.exponent, 3);
    EXPECT_EQ(numbers::shortestDigits(0.001f).exponent, -3);
}

TEST(NumbersTest, FixedRoundsTheExactBinaryValue) {
    EXPECT_EQ(numbers::fixed(2.45f, 1), "2.5");  // 2.45f is a little above 2.45
    EXPECT_EQ(numbers::fixed(1.05f, 1), "1.0");  // and 1.05f a little below 1.05
    EXPECT_EQ(numbers::fixed(-3.0, 2), "-3.00");
}

}  // namespace
