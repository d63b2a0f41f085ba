/*
 * Pins down how numbers are written and read, which languages are reported and how URL query
 * values are escaped, mostly through tables of input and expected text. Two kinds of number text
 * are kept apart: the invariant form, which must come out and read back the same under any user
 * locale tried here, and the shown form, which follows that locale. A test picks the locale with
 * setUserLocale() or through environment variables. The environment route needs a reset of the
 * statics afterwards, because the culture is taken from the environment again only then.
 */
#include "platform/services/culture.h"

#include <gtest/gtest.h>
#include <unicode/numberformatter.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/core/statics.h"
#include "support/scoped_environment.h"

namespace {

using engine::Culture;

// Every case starts and ends in the process's own culture.
class CultureTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Statics::resetAll(); }
    void TearDown() override { engine::Statics::resetAll(); }
};

TEST_F(CultureTest, InvariantN1IsTheStoredForm) {
    struct Case {
        float value;
        const char* text;
    };
    // The values sit where one-decimal rounding is easy to get wrong: 999.96 carries through every
    // digit and gains a separator to become 1,000.0, and 12.04 keeps its zero decimal.
    const std::vector<Case> cases = {
        {0.0f, "0.0"},        {123.46f, "123.5"},          {1234.56f, "1,234.6"},
        {999.96f, "1,000.0"}, {1234567.0f, "1,234,567.0"}, {0.05f, "0.1"},
        {0.25f, "0.3"},  // a tie rounds away from zero
        {12.04f, "12.0"},     {-1234.56f, "-1,234.6"},
    };
    // These locales differ in decimal mark, grouping or digits, so a formatter that leaked the
    // user's culture into the stored form would fail under at least one of them.
    for (const char* locale : {"C", "de_DE", "fr_FR", "ru_RU", "hi_IN", "ar_EG"}) {
        Culture::setUserLocale(locale);
        for (const Case& c : cases) {
            EXPECT_EQ(Culture::formatInvariantN1(c.value), c.text)
                << c.value << " with the user in " << locale;
        }
    }
}

TEST_F(CultureTest, N1FollowsTheUserCulture) {
    struct Case {
        const char* locale;
        float value;
        const char* text;
    };
    // The separators are written as escapes because they look alike in an editor: U+202F is the
    // narrow no-break space, U+00A0 the ordinary no-break space and U+2019 the right single
    // quotation mark. An ordinary space or apostrophe in their place would not match.
    const std::vector<Case> cases = {
        {"C", 1234.56f, "1,234.6"},           {"POSIX", 1234.56f, "1,234.6"},
        {"en_US.UTF-8", 1234.56f, "1,234.6"}, {"de_DE.UTF-8", 1234.56f, "1.234,6"},
        {"pt_BR", 123.46f, "123,5"},          {"pt_BR", 1234.56f, "1.234,6"},
        {"es_ES", 1234.56f, "1.234,6"},  // grouped from the first thousand, as "n1" is
        {"fr_FR", 1234.56f, "1\u202f234,6"},  {"ru_RU", 1234.56f, "1\u00a0234,6"},
        {"ja_JP", 1234.56f, "1,234.6"},       {"de_CH", 1234.56f, "1\u2019234.6"},
    };
    for (const Case& c : cases) {
        Culture::setUserLocale(c.locale);
        EXPECT_EQ(Culture::formatN1(c.value), c.text) << c.locale;
    }
}

// The shown distance is written without ICU where a culture's layout allows; it must read exactly
// as ICU writes it, ties and grouping included, and reuse the caller's storage.
TEST_F(CultureTest, N1WrittenWithoutIcuReadsAsIcuWritesIt) {
    // Hand-picked edges: both zeros, values at or near a tie, values around a carry into a new
    // digit such as 999.95, very large ones, and small negatives such as -0.04 that round to zero,
    // where the sign has to be treated as ICU treats it.
    std::vector<float> values = {0.0f,    -0.0f,    0.05f, 0.15f, 0.25f,  0.35f,  999.95f,
                                 1000.0f, 9999.95f, 1e9f,  3e12f, -0.04f, -0.05f, -1234.56f};
    // Each step multiplies and then adds a little, which gives about forty values with irregular
    // decimals from 0.01 up to 20000, dense at the small end and covering numbers with and without
    // a group separator.
    for (float v = 0.01f; v < 20000; v = v * 1.37f + 0.013f) {
        values.push_back(v);
    }
    // The last three are the awkward layouts: hi_IN groups by two digits above the first thousand,
    // as in 12,34,567.0, and ar_EG and fa_IR use their own digits by default.
    for (const char* locale : {"C", "en_US", "de_DE", "fr_FR", "ru_RU", "pt_BR", "es_ES", "ja_JP",
                               "de_CH", "hi_IN", "ar_EG", "fa_IR"}) {
        Culture::setUserLocale(locale);
        // "C" names no language, so the reference formatter uses ICU's root locale for it.
        const icu::Locale culture =
            std::string_view(locale) == "C" ? icu::Locale::getRoot() : icu::Locale(locale);
        // The reference must be set up by the same rules as the shown form: one decimal, ties away
        // from zero, and ON_ALIGNED grouping, which separates 1.234,6 even in Spanish, where the
        // locale's default would leave four digits ungrouped.
        const auto icu = icu::number::NumberFormatter::withLocale(culture)
                             .precision(icu::number::Precision::fixedFraction(1))
                             .grouping(UNUM_GROUPING_ON_ALIGNED)
                             .roundingMode(UNUM_ROUND_HALFUP);
        // Declared outside the loop on purpose: each call gets the text of the previous value, so
        // an overload that appended to its argument or left old characters behind would fail on
        // the second value.
        std::string into;
        for (const float v : values) {
            UErrorCode status = U_ZERO_ERROR;
            std::string expected;
            icu.formatDouble(v, status).toString(status).toUTF8String(expected);
            ASSERT_TRUE(U_SUCCESS(status));
            EXPECT_EQ(Culture::formatN1(v), expected) << v << " in " << locale;
            Culture::formatN1(v, into);
            EXPECT_EQ(into, expected) << v << " in " << locale;
        }
    }
}

// Checks the form used in file names: the shortest digits that identify the float, with the user's
// decimal mark and no grouping.
TEST_F(CultureTest, GeneralFormatForFileNames) {
    struct Case {
        const char* locale;
        float value;
        const char* text;
    };
    // As a float, 123456790 is really 123456792, and 1234.5678 is written 1234.5677, since the
    // shortest digits that read back to the same float are used. The exponent form begins between
    // 0.0001 and 0.00001 at the small end and between 123456790 and 1E+09 at the large end, and
    // pads the exponent to two digits.
    const std::vector<Case> cases = {
        {"C", 12.5f, "12.5"},     {"de_DE", 12.5f, "12,5"},      {"C", 0.0f, "0"},
        {"C", 3.0f, "3"},         {"C", 100000.0f, "100000"},    {"C", 0.1f, "0.1"},
        {"C", 0.0001f, "0.0001"}, {"C", 0.00001f, "1E-05"},      {"C", 123456790.0f, "123456790"},
        {"C", 1e9f, "1E+09"},     {"de_DE", 1.5e20f, "1,5E+20"}, {"C", 1234.5678f, "1234.5677"},
        {"C", -2.25f, "-2.25"},
    };
    for (const Case& c : cases) {
        Culture::setUserLocale(c.locale);
        EXPECT_EQ(Culture::formatGeneral(c.value), c.text) << c.locale << " " << c.value;
    }
}

TEST_F(CultureTest, ParsesInvariantFloats) {
    struct Case {
        const char* text;
        float value;
    };
    // Commas before the decimal point are skipped wherever they stand, so "1,2,3" reads as 123.
    // Blanks around the number are allowed, and digits may be absent on one side of the point.
    const std::vector<Case> cases = {
        {"123.5", 123.5f},           {"1,234.6", 1234.6f}, {"0.0", 0.0f},     {"  42 ", 42.0f},
        {"\t-1.5\n", -1.5f},         {"+7", 7.0f},         {"1,2,3", 123.0f}, {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},           {"1.5e+2", 150.0f},   {".5", 0.5f},      {"5.", 5.0f},
        {"1,234,567.0", 1234567.0f},
    };
    for (const Case& c : cases) {
        const std::optional<float> parsed = Culture::parseInvariantFloat(c.text);
        ASSERT_TRUE(parsed.has_value()) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(*parsed, c.value) << c.text;
    }
}

TEST_F(CultureTest, RefusesWhatIsNotAnInvariantFloat) {
    // Each text breaks one rule: a comma before the first digit or after the point, a second point
    // or sign, an exponent without digits, a blank inside, or words and hexadecimal. "1e99" is
    // well formed but exceeds the largest float, about 3.4e38, and is refused instead of becoming
    // infinity.
    for (const char* text :
         {"",    "   ", "abc", "1.234,6", ",5",  "1.2.3",    "1e",   "1e+",  "--1",  "+-1",
          "1 2", "12a", ".",   "-",       "NaN", "Infinity", "0x10", "1e99", "1.5.", "1,234.5,6"}) {
        EXPECT_EQ(Culture::parseInvariantFloat(text), std::nullopt) << '"' << text << '"';
    }
}

TEST_F(CultureTest, ParsingDoesNotDependOnTheUserCulture) {
    for (const char* locale : {"C", "de_DE", "fr_FR"}) {
        Culture::setUserLocale(locale);
        EXPECT_EQ(Culture::parseInvariantFloat("1,234.6"), 1234.6f) << locale;
        // German notation is refused even when the user is German: a comma after the point is an
        // error, not a decimal mark.
        EXPECT_EQ(Culture::parseInvariantFloat("1.234,6"), std::nullopt) << locale;
    }
}

TEST_F(CultureTest, InvariantN1ReadsBackToTheSameText) {
    for (const float value : {0.0f, 0.1f, 99.95f, 123.46f, 1234.56f, 98765.4f, 1e7f}) {
        const std::string text = Culture::formatInvariantN1(value);
        const std::optional<float> parsed = Culture::parseInvariantFloat(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        // The texts are compared, not the values, because the first formatting rounds: 123.46
        // becomes "123.5", which reads back as 123.5 and is written "123.5" again. A stored number
        // therefore does not drift when it is loaded and saved repeatedly.
        EXPECT_EQ(Culture::formatInvariantN1(*parsed), text);
    }
}

TEST_F(CultureTest, ParsesInvariantIntegers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Both ends of the int range are accepted, and 2147483648, one past the top, yields no value
    // instead of wrapping. Unlike the float parser, this one refuses group commas, so "1,000" is
    // no integer.
    const std::vector<Case> cases = {
        {"0", 0},
        {"1", 1},
        {" -12 ", -12},
        {"+3", 3},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"x1", std::nullopt},
        {"1x", std::nullopt},
        {"- 1", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Culture::parseInvariantInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST_F(CultureTest, SystemLanguageInEnglish) {
    struct Case {
        const char* locale;
        const char* name;
    };
    // The region does not matter, so pt_BR and pt_PT give the same name, and the locales without a
    // language, "C" and "POSIX", count as English.
    const std::vector<Case> cases = {
        {"pt_BR.UTF-8", "Portuguese"},
        {"pt_PT", "Portuguese"},
        {"zh_CN", "Chinese"},
        {"C", "English"},
        {"POSIX", "English"},
        {"en_GB", "English"},
        {"de_AT.UTF-8", "German"},
        {"ja_JP", "Japanese"},
        {"ru", "Russian"},
        {"es_MX", "Spanish"},
        {"fr_CA", "French"},
    };
    for (const Case& c : cases) {
        Culture::setUserLocale(c.locale);
        EXPECT_EQ(Culture::preferredLanguages(), std::vector<std::string>{c.name}) << c.locale;
    }
}

// The languages come from GNU LANGUAGE, then the messages locale; shown numbers from the numeric
// locale. LC_ALL overrides each category, and an empty variable counts as unset.
TEST_F(CultureTest, LanguagesAndNumbersFollowTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> languages;
        const char* shown;  // 1234.56 as a shown number
    };
    // Traced for the third case: LANGUAGE lists Italian and Portuguese, and LANG adds German at
    // the end and also sets the numbers, hence "1.234,6". LANGUAGE by itself changes no numbers,
    // and the empty entries in "::ru::" are skipped. In the LC_ALL case ru_RU wins over three
    // other variables for both languages and numbers.
    const std::vector<Case> cases = {
        {{}, {"English"}, "1,234.6"},
        {{{"LANGUAGE", "fr"}}, {"French", "English"}, "1,234.6"},
        {{{"LANGUAGE", "it:pt_BR"}, {"LANG", "de_DE.UTF-8"}},
         {"Italian", "Portuguese", "German"},
         "1.234,6"},
        {{{"LANGUAGE", "::ru::"}}, {"Russian", "English"}, "1,234.6"},
        {{{"LANGUAGE", ""}, {"LANG", "es_ES.UTF-8"}}, {"Spanish"}, "1.234,6"},
        {{{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, {"German"}, "1.234,6"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "pt_BR.UTF-8"}}, {"Portuguese"}, "1.234,6"},
        {{{"LC_ALL", "ru_RU.UTF-8"},
          {"LC_MESSAGES", "fr_FR"},
          {"LC_NUMERIC", "de_DE"},
          {"LANG", "ja_JP"}},
         {"Russian"},
         "1\u00a0234,6"},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}},
         {"Japanese"},
         "1.234,6"},
        {{{"LC_NUMERIC", ""}, {"LANG", "fr_FR.UTF-8"}}, {"French"}, "1\u202f234,6"},
        {{{"LANG", "C.UTF-8"}, {"LC_NUMERIC", "de_CH"}}, {"English"}, "1\u2019234.6"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment;
        // All five variables are cleared before the case sets its own, so the settings of the
        // machine running the tests cannot decide a result.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANG"}) {
            environment.unset(name);
        }
        // Collects the variables of the case for the failure message, since the cases have no
        // names.
        std::string described;
        for (const auto& [name, value] : c.environment) {
            environment.set(name, value);
            described += name + "=" + value + " ";
        }
        SCOPED_TRACE(described);
        // The reset in SetUp ran before these variables existed. Without this second one the
        // culture could still be the one from an earlier case.
        engine::Statics::resetAll();
        EXPECT_EQ(Culture::preferredLanguages(), c.languages);
        EXPECT_EQ(Culture::formatN1(1234.56f), c.shown);
        EXPECT_EQ(Culture::formatInvariantN1(1234.56f), "1,234.6") << "stored numbers stay fixed";
    }
}

TEST_F(CultureTest, ResetGoesBackToTheEnvironment) {
    // Remembered, not written as a constant, because it depends on the environment the tests are
    // started in.
    const std::string process = Culture::numbersLocaleName();
    Culture::setUserLocale("de_DE");
    EXPECT_EQ(Culture::numbersLocaleName(), "de_DE");
    engine::Statics::resetAll();
    EXPECT_EQ(Culture::numbersLocaleName(), process);
}

TEST_F(CultureTest, EscapesUrlQueryValues) {
    struct Case {
        // A std::string and not a plain C string, because one case holds a zero byte in the
        // middle; it is built with an explicit length of 3, as a C string would end after the "a".
        std::string text;
        const char* escaped;
    };
    // A blank becomes "+", so a real plus has to become %2B to stay distinguishable. Letters,
    // digits and "-_.~" pass unchanged, and other characters are escaped byte by byte from their
    // UTF-8 form in upper-case hexadecimal: "í" is the two bytes C3 AD and gives %C3%AD.
    const std::vector<Case> cases = {
        {"I have just walked 123.5 meters", "I+have+just+walked+123.5+meters"},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"123,5 incrível", "123%2C5+incr%C3%ADvel"},
        {"a&b=c?d/e#f+g%", "a%26b%3Dc%3Fd%2Fe%23f%2Bg%25"},
        {"Zembraで", "Zembra%E3%81%A7"},
        {"!*'()", "%21%2A%27%28%29"},
        {"\n\t", "%0A%09"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Culture::escapeUrlQuery(c.text), c.escaped);
    }
}

}  // namespace
