#include "platform/core/numbers.h"

#include <fast_float/fast_float.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// printf's %.Nf of a value under 2^64 / 10^N, from its exact binary value v = m x 2^e: v x 10^N
// is m x 10^N x 2^e, rounded to a whole number half to even as printf rounds, and the point set
// N digits from the right. The trace writes several numbers a frame, and the general formatters
// cost about ten times as much. False where the value is too large for it.
constexpr std::array<std::uint64_t, 16> kPowersOfTen = [] {
    std::array<std::uint64_t, 16> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> digits{};
    for (size_t i = 0; i < 100; ++i) {
        digits[2 * i] = static_cast<char>('0' + i / 10);
        digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return digits;
}();

bool appendSmallFixed(std::string& out, double value, int decimals) {
    constexpr int kMaxDecimals = 9;
    if (decimals < 0 || decimals > kMaxDecimals) {
        return false;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    if (exponent > 0) {
        return false;
    }
    // Under 2^53 x 10^9 < 2^83.
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(mantissa) * kPowersOfTen[static_cast<size_t>(decimals)];
    const int shift = -exponent;
    unsigned __int128 whole = 0;
    if (shift == 0) {
        whole = scaled;
    } else if (shift < 84) {
        whole = scaled >> shift;
        const unsigned __int128 rest = scaled - (whole << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
    }  // else below half of the last decimal: 0
    if (whole >> 64 != 0) {
        return false;
    }
    auto rounded = static_cast<std::uint64_t>(whole);
    // Written from the last digit back, two at a time.
    char text[32];
    char* const end = text + sizeof text;
    char* p = end;
    // The last `count` digits, taken off the number.
    const auto takeDigits = [&](int count) {
        for (; count >= 2; count -= 2) {
            p -= 2;
            std::memcpy(p, &kDigitPairs[2 * (rounded % 100)], 2);
            rounded /= 100;
        }
        if (count == 1) {
            *--p = static_cast<char>('0' + rounded % 10);
            rounded /= 10;
        }
    };
    if (decimals > 0) {
        takeDigits(decimals);
        *--p = '.';
    }
    while (rounded >= 100) {
        takeDigits(2);
    }
    takeDigits(rounded >= 10 ? 2 : 1);
    if ((bits >> 63) != 0) {
        *--p = '-';
    }
    out.append(p, end);
    return true;
}

// printf's %.Ng of a whole number of at most N digits is that number.
bool appendSmallWhole(std::string& out, double value, int precision) {
    if (precision < 1 || precision >= static_cast<int>(kPowersOfTen.size()) ||
        value != std::trunc(value) ||
        std::abs(value) >= static_cast<double>(kPowersOfTen[static_cast<size_t>(precision)])) {
        return false;
    }
    return appendSmallFixed(out, value, 0);
}

// A double's largest fixed form and its decimals fit. Where the standard library has
// floating-point to_chars it writes the same digits as printf, without its cost.
// `conversion` is printf's: 'f' fixed, 'g' general.
void append(std::string& out, double value, char conversion, int precision) {
    if (std::isfinite(value) && (conversion == 'f' ? appendSmallFixed(out, value, precision)
                                                   : appendSmallWhole(out, value, precision))) {
        return;
    }
    char text[400];
#ifdef __EMSCRIPTEN__
    const char pattern[] = {'%', '.', '*', conversion, '\0'};
    out.append(text,
               static_cast<size_t>(std::snprintf(text, sizeof text, pattern, precision, value)));
#else
    const std::chars_format format =
        conversion == 'f' ? std::chars_format::fixed : std::chars_format::general;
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
