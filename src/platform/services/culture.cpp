#include "platform/services/culture.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/core/log.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

using icu::Locale;

// C and POSIX come out of ICU as en_US_POSIX; both, and the root locale, mean the invariant
// culture.
bool isInvariant(const Locale& locale) {
    return std::string_view(locale.getLanguage()).empty() ||
           std::string_view(locale.getName()) == "en_US_POSIX";
}

// A POSIX locale name ("de_DE.UTF-8", "sr_RS@latin", "C") as ICU's locale; C and POSIX are
// en_US_POSIX.
Locale fromPosixName(std::string_view name) {
    const std::string_view base = name.substr(0, name.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") {
        return Locale("en_US_POSIX");
    }
    return Locale::createCanonical(std::string(name).c_str());
}

// An environment variable that is set and not empty.
std::optional<std::string_view> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        return std::nullopt;
    }
    return std::string_view(value);
}

// The locale of one category: LC_ALL wins over the category's own variable, which wins over LANG.
Locale categoryLocale(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        if (const auto value = variable(name)) {
            return fromPosixName(*value);
        }
    }
    return fromPosixName("C");
}

std::vector<Locale> languagesFromEnvironment() {
    std::vector<Locale> languages;
    if (const auto list = variable("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            if (const std::string_view entry = rest.substr(0, colon); !entry.empty()) {
                languages.push_back(fromPosixName(entry));
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    languages.push_back(categoryLocale("LC_MESSAGES"));
    return languages;
}

struct UserCulture {
    std::vector<Locale> languages;
    Locale numbers;
};

UserCulture fromEnvironment() {
    return {languagesFromEnvironment(), categoryLocale("LC_NUMERIC")};
}

UserCulture& userCulture() {
    static UserCulture culture = fromEnvironment();
    return culture;
}

const Locale& userLocale() {
    return userCulture().numbers;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

void logFailure(const char* what, UErrorCode status) {
    Log::error(std::string("culture: ") + what + " failed: " + u_errorName(status));
}

// Without ICU's answer a number is still written, plainly, so nothing shown or stored is lost.
std::string plainN1(float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

icu::number::LocalizedNumberFormatter n1FormatterOf(const Locale& culture) {
    return icu::number::NumberFormatter::withLocale(culture)
        .precision(icu::number::Precision::fixedFraction(1))
        .grouping(UNUM_GROUPING_ON_ALIGNED)
        .roundingMode(UNUM_ROUND_HALFUP);
}

std::string icuN1(const icu::number::LocalizedNumberFormatter& formatter, float value) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted = formatter.formatDouble(value, status);
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) {
        logFailure("number formatting", status);
        return plainN1(value);
    }
    return utf8(text);
}

// How one culture writes "n1". ICU allocates on every call, and the overlay shows a number every
// frame, so the common layout (ASCII digits, a minus sign in front, groups of three) is learnt
// from ICU once and then written directly; a culture ICU writes otherwise stays with ICU.
struct N1Culture {
    icu::number::LocalizedNumberFormatter formatter;
    std::string minus;
    std::string group;
    std::string decimal;
    bool direct = false;

    // Half away from zero, exactly: a float times 10 plus a half is exact in a double.
    bool writeDirect(float value, std::string& out) const {
        const double tenths = std::floor(std::abs(static_cast<double>(value)) * 10 + 0.5);
        if (!(tenths < 1e15)) {
            return false;
        }
        const auto whole = static_cast<unsigned long long>(tenths / 10);
        const auto decimalDigit = static_cast<char>('0' + static_cast<int>(std::fmod(tenths, 10)));
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        const auto count = static_cast<size_t>(end - digits);
        out.clear();
        if (std::signbit(value)) {
            out += minus;
        }
        for (size_t i = 0; i < count; ++i) {
            if (i > 0 && (count - i) % 3 == 0) {
                out += group;
            }
            out += digits[i];
        }
        out += decimal;
        out += decimalDigit;
        return true;
    }

    explicit N1Culture(const Locale& culture) : formatter(n1FormatterOf(culture)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::DecimalFormatSymbols symbols(culture, status);
        if (U_FAILURE(status)) {
            return;
        }
        using S = icu::DecimalFormatSymbols;
        minus = utf8(symbols.getConstSymbol(S::kMinusSignSymbol));
        group = utf8(symbols.getConstSymbol(S::kGroupingSeparatorSymbol));
        decimal = utf8(symbols.getConstSymbol(S::kDecimalSeparatorSymbol));
        // The learnt layout stands only if it writes these exactly as ICU does.
        direct = true;
        std::string mine;
        for (const float sample : {0.0f, 0.05f, 0.25f, 7.95f, 999.95f, 1234.56f, 123456.7f,
                                   1234567.9f, -0.04f, -1234.56f}) {
            direct = writeDirect(sample, mine) && mine == icuN1(formatter, sample);
            if (!direct) {
                return;
            }
        }
    }
};

// "n1": exactly one decimal, rounded half away from zero, grouped at every thousand.
void formatN1In(const Locale& locale, float value, std::string& out) {
    thread_local std::map<std::string, N1Culture, std::less<>> cultures;
    const Locale& culture = isInvariant(locale) ? Locale::getRoot() : locale;
    const std::string_view name = culture.getName();
    auto it = cultures.find(name);
    if (it == cultures.end()) {
        it = cultures.emplace(std::string(name), N1Culture(culture)).first;
    }
    if (!it->second.direct || !it->second.writeDirect(value, out)) {
        out = icuN1(it->second.formatter, value);
    }
}

std::string formatN1In(const Locale& locale, float value) {
    std::string out;
    formatN1In(locale, value, out);
    return out;
}

std::string decimalSeparatorOf(const Locale& locale) {
    if (isInvariant(locale)) {
        return ".";
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) {
        logFailure("decimal symbols", status);
        return ".";
    }
    return utf8(symbols.getConstSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
}

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Moves past a leading sign; true when it was a minus.
bool takeSign(std::string_view& text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

const StaticReset s_resetUserLocale([] { Culture::setUserLocale(""); });

}  // namespace

std::string Culture::formatN1(float value) {
    return formatN1In(userLocale(), value);
}

void Culture::formatN1(float value, std::string& out) {
    formatN1In(userLocale(), value, out);
}

std::string Culture::formatInvariantN1(float value) {
    return formatN1In(Locale::getRoot(), value);
}

std::string Culture::formatGeneral(float value) {
    // Shortest round-trip digits, then laid out fixed for exponents -4..8 and scientific beyond.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    if (text == "inf" || text == "-inf" || text == "nan" || text == "-nan") {
        return std::string(text);
    }
    const size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (isDigit(c)) {
            digits += c;
        }
    }
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const std::string separator = decimalSeparatorOf(userLocale());

    std::string out = negative ? "-" : "";
    if (exponent >= 9 || exponent < -4) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += separator + digits.substr(1);
        }
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        out += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    } else if (exponent < 0) {
        out += "0" + separator + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t integerDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            out += digits + std::string(integerDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, integerDigits) + separator + digits.substr(integerDigits);
        }
    }
    return out;
}

namespace {

// Copies the digits of the whole part (dropping group commas after the first digit) and of the
// fraction from text at i into clean; the number of digits copied.
int copyMantissa(std::string_view text, size_t& i, std::string& clean) {
    int digits = 0;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            clean += text[i];
            ++digits;
        } else if (text[i] != ',' || digits == 0) {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        clean += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            clean += text[i];
            ++digits;
        }
    }
    return digits;
}

// Copies an exponent, when one follows at i; false when its digits are missing.
bool copyExponent(std::string_view text, size_t& i, std::string& clean) {
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) {
        return true;
    }
    clean += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        clean += text[i];
        ++i;
    }
    const size_t exponentStart = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        clean += text[i];
    }
    return i != exponentStart;
}

}  // namespace

std::optional<float> Culture::parseInvariantFloat(std::string_view text) {
    text = trim(text);
    const bool negative = takeSign(text);
    // Rebuild the number without group separators for the locale-free conversion.
    std::string clean = negative ? "-" : "";
    size_t i = 0;
    if (copyMantissa(text, i, clean) == 0 || !copyExponent(text, i, clean) || i != text.size()) {
        return std::nullopt;
    }
    float value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (error != std::errc() || end != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> Culture::parseInvariantInt(std::string_view text) {
    text = trim(text);
    const bool negative = takeSign(text);
    if (text.empty() || !isDigit(text.front())) {
        return std::nullopt;
    }
    const std::string clean = (negative ? "-" : "") + std::string(text);
    int value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (error != std::errc() || end != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> Culture::preferredLanguages() {
    std::vector<std::string> names;
    for (const Locale& locale : userCulture().languages) {
        icu::UnicodeString name;
        locale.getDisplayLanguage(Locale::getEnglish(), name);
        names.push_back(utf8(name));
    }
    return names;
}

std::string Culture::numbersLocaleName() {
    return userLocale().getName();
}

void Culture::setUserLocale(const std::string& id) {
    if (id.empty()) {
        userCulture() = fromEnvironment();
        return;
    }
    const Locale locale = fromPosixName(id);
    userCulture() = {{locale}, locale};
}

std::string Culture::escapeUrlQuery(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || isDigit(c) ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace engine
