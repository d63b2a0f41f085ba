/*
 * Reads numbers with fast_float and writes them either in a given format or in the shortest form
 * that survives a round trip. The shortest form comes from printing with growing precision and
 * parsing each attempt back, so writer and parser depend on each other. The public functions are
 * thin wrappers that pick the type or the format.
 */
#include "platform/core/numbers.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine::numbers {

namespace {

template <typename T>
std::optional<T> parse(std::string_view text) {
    T value = 0;
    const char* end = text.data() + text.size();
    const auto result = fast_float::from_chars(text.data(), end, value);
    // The parser stops at the first character it cannot use, so "1.5x" is refused because the
    // pointer falls short of the end. It also accepts "inf" and "nan", which the finite test turns
    // away.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// printf rounds correctly from the exact binary value; the first precision whose text reads back
// as the value is the shortest.
template <typename T>
Digits shortestOf(T value) {
    char text[64];
    // The precision counts digits after the point, so the last try for a float, 8, prints 9
    // significant digits, enough for any finite float to read back exactly. Reading back as T
    // matters: 0.1f already matches at "1e-01", which it would not as a double.
    for (int precision = 0; precision < std::numeric_limits<T>::max_digits10; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        if (parse<T>(text) == value) {
            break;
        }
    }
    Digits out;
    const std::string_view all(text);
    const size_t e = all.find('e');
    // "-1.2345e+03" leaves the digits "12345" and the negative flag; the point is skipped, as the
    // exponent places it.
    for (const char c : all.substr(0, e)) {
        if (c == '-') {
            out.negative = true;
        } else if (c >= '0' && c <= '9') {
            out.digits += c;
        }
    }
    out.exponent = std::atoi(text + e + 1);
    return out;
}

template <typename T>
std::string shortestText(T value) {
    // NaN and infinity must leave here: their text has no exponent to split at, and parse()
    // refuses them.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    const Digits d = shortestOf(value);
    const std::string sign = d.negative ? "-" : "";
    const int count = static_cast<int>(d.digits.size());
    std::string fixedText;
    // Three places for the point: digits "123" with exponent -3 give "0.00123", "1" with 2 gives
    // "100", and "12345" with 3 gives "1234.5".
    if (d.exponent < 0) {
        fixedText = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    } else if (d.exponent + 1 >= count) {
        fixedText = d.digits + std::string(static_cast<size_t>(d.exponent + 1 - count), '0');
    } else {
        fixedText = d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
    }
    const int magnitude = std::abs(d.exponent);
    const std::string scientific =
        d.digits.substr(0, 1) + (count > 1 ? "." + d.digits.substr(1) : "") +
        (d.exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    // A tie goes to the fixed form: 10000 stays "10000", as long as "1e+04", while 100000 becomes
    // "1e+05". The sign lengthens both alike, so it stays out of the comparison.
    return sign + (scientific.size() < fixedText.size() ? scientific : fixedText);
}

// A double's largest fixed form and its decimals fit. Where the standard library has
// floating-point to_chars it writes the same digits as printf, without its cost.
// `conversion` is printf's: 'f' fixed, 'g' general.
void append(std::string& out, double value, char conversion, int precision) {
    // The largest double has 309 digits before the point, which with a sign, the point and
    // printf's closing zero leaves room for 88 decimals.
    char text[400];
#ifdef __EMSCRIPTEN__
    const char pattern[] = {'%', '.', '*', conversion, '\0'};
    out.append(text,
               static_cast<size_t>(std::snprintf(text, sizeof text, pattern, precision, value)));
#else
    const std::chars_format format =
        conversion == 'f' ? std::chars_format::fixed : std::chars_format::general;
    // to_chars writes no closing zero, so the text ends at the pointer it returns.
    out.append(text, std::to_chars(text, text + sizeof text, value, format, precision).ptr);
#endif
}

}  // namespace

std::optional<float> parseFloat(std::string_view text) {
    return parse<float>(text);
}

std::optional<double> parseDouble(std::string_view text) {
    return parse<double>(text);
}

Digits shortestDigits(float value) {
    return shortestOf(value);
}

Digits shortestDigits(double value) {
    return shortestOf(value);
}

std::string shortest(float value) {
    return shortestText(value);
}

std::string shortest(double value) {
    return shortestText(value);
}

std::string fixed(double value, int decimals) {
    std::string out;
    appendFixed(out, value, decimals);
    return out;
}

void appendFixed(std::string& out, double value, int decimals) {
    append(out, value, 'f', decimals);
}

void appendGeneral(std::string& out, double value, int precision) {
    append(out, value, 'g', precision);
}

}  // namespace engine::numbers
