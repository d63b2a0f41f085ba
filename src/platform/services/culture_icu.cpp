#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/numbers.h"
#include "platform/services/culture_backend.h"
#include "platform/services/n1_layout.h"

namespace engine::culture_backend {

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
    return numbers::fixed(value, 1);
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

// How one culture writes "n1": ICU allocates on every call, and the overlay shows a number every
// frame, so the common layout is written directly where it matches ICU.
struct N1Culture {
    icu::number::LocalizedNumberFormatter formatter;
    N1Layout layout;
    bool direct = false;

    explicit N1Culture(const Locale& culture) : formatter(n1FormatterOf(culture)) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::DecimalFormatSymbols symbols(culture, status);
        if (U_FAILURE(status)) {
            return;
        }
        using S = icu::DecimalFormatSymbols;
        layout.minus = utf8(symbols.getConstSymbol(S::kMinusSignSymbol));
        layout.group = utf8(symbols.getConstSymbol(S::kGroupingSeparatorSymbol));
        layout.decimal = utf8(symbols.getConstSymbol(S::kDecimalSeparatorSymbol));
        direct = layout.writesAs([this](float sample) { return icuN1(formatter, sample); });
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
    if (!it->second.direct || !it->second.layout.write(value, out)) {
        out = icuN1(it->second.formatter, value);
    }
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

}  // namespace

void formatN1(float value, bool invariant, std::string& out) {
    formatN1In(invariant ? Locale::getRoot() : userLocale(), value, out);
}

std::string decimalSeparator() {
    return decimalSeparatorOf(userLocale());
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> names;
    for (const Locale& locale : userCulture().languages) {
        // C and POSIX speak English, as ICU would name it, without reading ICU's display names
        // (about 1 MB of its pages at start).
        if (std::string_view(locale.getName()) == "en_US_POSIX") {
            names.emplace_back("English");
            continue;
        }
        icu::UnicodeString name;
        locale.getDisplayLanguage(Locale::getEnglish(), name);
        names.push_back(utf8(name));
    }
    return names;
}

std::string numbersLocaleName() {
    return userLocale().getName();
}

void setLocale(const std::string& id) {
    if (id.empty()) {
        userCulture() = fromEnvironment();
        return;
    }
    const Locale locale = fromPosixName(id);
    userCulture() = {{locale}, locale};
}

}  // namespace engine::culture_backend
