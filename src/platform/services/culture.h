#pragma once
// Numbers and language in the user's culture, and the fixed culture of stored numbers.
// Shown numbers follow the user's locale through ICU; stored numbers are always written and read
// in the invariant culture, so a change of the desktop's locale never corrupts saved data.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Culture {
public:
    // --- Shown numbers, in the user's culture
    // One decimal, grouped thousands ("n1"): 1234.56 gives "1,234.6", "1.234,6" or "1 234,6".
    static std::string formatN1(float value);
    // The same into out, reusing its storage: no allocation once out is large enough.
    static void formatN1(float value, std::string& out);
    // The shortest text that reads back as the same float, without grouping, with the culture's
    // decimal separator (12.5 gives "12.5" or "12,5"); scientific ("1E+09") for very large or
    // small values.
    static std::string formatGeneral(float value);

    // --- Stored numbers, in the invariant culture
    // "n1" of the invariant culture: "1,234.6", "123.5", "0.0".
    static std::string formatInvariantN1(float value);
    // Accepts white space around, a leading sign, "," between the digits of the integer part,
    // "." before the fraction and an exponent. Nothing when the text is not such a number or the
    // value does not fit a float.
    static std::optional<float> parseInvariantFloat(std::string_view text);
    // Accepts white space around and a leading sign. Nothing when the value does not fit.
    static std::optional<int> parseInvariantInt(std::string_view text);

    // --- The user's culture, as the environment names it
    // English names of the user's languages, most wanted first: each entry of GNU LANGUAGE (a
    // colon-separated list), then the messages locale (LC_ALL, else LC_MESSAGES, else LANG; empty
    // ones are unset, as POSIX has it). "Portuguese" for pt_BR.UTF-8, "English" for C and POSIX.
    static std::vector<std::string> preferredLanguages();
    // ICU's id of the locale of shown numbers (LC_ALL, else LC_NUMERIC, else LANG): "de_DE", or
    // "en_US_POSIX" for C and POSIX.
    static std::string numbersLocaleName();
    // Chooses the user's culture, languages and numbers alike, by locale id ("de_DE",
    // "pt_BR.UTF-8", "C"); an empty id goes back to what the environment names. Tests use it.
    static void setUserLocale(const std::string& id);

    // --- URLs
    // A text as a URL query value: UTF-8 bytes; A-Z a-z 0-9 - _ . ~ stay, a blank becomes "+",
    // every other byte becomes "%" and two upper-case hexadecimal digits.
    static std::string escapeUrlQuery(std::string_view text);
};

}  // namespace engine
