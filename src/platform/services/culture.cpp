/*
 * Turns numbers into text and back, and escapes text for URLs. Formatting takes its locale
 * conventions from culture_backend, whose locale setUserLocale() changes. Parsing ignores that
 * locale: the text is trimmed, one sign is taken off, and the rest must convert completely or the
 * result is empty. The character tests are plain ASCII comparisons, so the C locale has no say
 * either.
 */
#include "platform/services/culture.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/numbers.h"
#include "platform/core/statics.h"
#include "platform/services/culture_backend.h"

namespace engine {

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's text, empty when that is all blanks.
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
    // At most one sign goes: "--5" leaves "-5", which both parsers refuse because no digit leads.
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
    std::string out;
    culture_backend::formatN1(value, false, out);
    return out;
}

void Culture::formatN1(float value, std::string& out) {
    culture_backend::formatN1(value, false, out);
}

std::string Culture::formatInvariantN1(float value) {
    std::string out;
    culture_backend::formatN1(value, true, out);
    return out;
}

std::string Culture::formatGeneral(float value) {
    // Shortest round-trip digits, then laid out fixed for exponents -4..8 and scientific beyond.
    if (!std::isfinite(value)) {
        return numbers::shortest(value);
    }
    const numbers::Digits shortest = numbers::shortestDigits(value);
    const bool negative = shortest.negative;
    const std::string& digits = shortest.digits;
    // The power of ten of the first digit: 1234.5 has the digits "12345" and exponent 3.
    const int exponent = shortest.exponent;
    const std::string separator = culture_backend::decimalSeparator();

    std::string out = negative ? "-" : "";
    if (exponent >= 9 || exponent < -4) {
        // The digits "15" with exponent 10 give "1.5E+10"; a single digit gets no separator, and
        // the exponent is padded to two places, as in "1E+09".
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += separator + digits.substr(1);
        }
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "E-" : "E+";
        out += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    } else if (exponent < 0) {
        // The digits "123" with exponent -3 need two zeros after the separator: "0.00123".
        out += "0" + separator + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // With exponent 3 the whole part has four places: "12" is filled up to "1200", while
        // "12345" is split into "1234" and "5".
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
    // "1,234.5" becomes "1234.5" and counts 5. Group sizes are not checked, so "1,23" reads as
    // 123; a comma before the first digit ends the copy with a count of 0.
    int digits = 0;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            clean += text[i];
            ++digits;
        } else if (text[i] != ',' || digits == 0) {
            break;
        }
    }
    // Digits on either side of the point are enough for the count, so ".5" and "5." pass while "."
    // alone gives 0. A comma in the fraction stops the copy.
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
    // "1e" and "1e+" end here without digits and make the whole number invalid.
    return i != exponentStart;
}

}  // namespace

std::optional<float> Culture::parseInvariantFloat(std::string_view text) {
    text = trim(text);
    const bool negative = takeSign(text);
    // Rebuild the number without group separators for the locale-free conversion.
    std::string clean = negative ? "-" : "";
    size_t i = 0;
    // The order matters, as each call moves i on for the next; the last test refuses leftovers,
    // such as the "px" of "12px".
    if (copyMantissa(text, i, clean) == 0 || !copyExponent(text, i, clean) || i != text.size()) {
        return std::nullopt;
    }
    return numbers::parseFloat(clean);
}

std::optional<int> Culture::parseInvariantInt(std::string_view text) {
    text = trim(text);
    const bool negative = takeSign(text);
    // Needed because from_chars accepts a minus itself: "+-5" would otherwise pass as -5.
    if (text.empty() || !isDigit(text.front())) {
        return std::nullopt;
    }
    // The minus goes back on before converting, so that -2147483648 fits though its magnitude does
    // not. A plus stays off, since from_chars refuses it.
    const std::string clean = (negative ? "-" : "") + std::string(text);
    int value = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    // The whole text must be used up: "1,000" stops at the comma and gives nothing.
    if (error != std::errc() || end != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> Culture::preferredLanguages() {
    return culture_backend::preferredLanguages();
}

std::string Culture::numbersLocaleName() {
    return culture_backend::numbersLocaleName();
}

void Culture::setUserLocale(const std::string& id) {
    culture_backend::setLocale(id);
}

std::string Culture::escapeUrlQuery(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Room for the worst case, three characters for each byte.
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Unsigned, because a negative char would give a negative index into kHex. The two bytes
        // of "é" become "%C3%A9"; a literal "+" becomes "%2B", distinct from a blank.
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
