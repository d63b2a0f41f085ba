/*
 * Writes a float with one decimal from a culture's three separators, working on a whole number of
 * tenths, and checks the result against the culture's own formatter on fixed samples.
 */
#include "platform/services/n1_layout.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace engine {

// Half away from zero, exactly: a float times 10 plus a half is exact in a double.
bool N1Layout::write(float value, std::string& out) const {
    const double tenths = std::floor(std::abs(static_cast<double>(value)) * 10 + 0.5);
    // Negated so that NaN, which fails every comparison, is turned away along with infinity and
    // huge values.
    if (!(tenths < 1e15)) {
        return false;
    }
    const auto whole = static_cast<unsigned long long>(tenths / 10);
    const auto decimalDigit = static_cast<char>('0' + static_cast<int>(std::fmod(tenths, 10)));
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    out.clear();
    // The sign bit survives rounding to zero: -0.04 gives "-0.0".
    if (std::signbit(value)) {
        out += minus;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // 1234.56 has 12346 tenths, so whole is 1234; at i = 1 three digits remain, giving
        // "1,234.6" with English separators.
        if (i > 0 && (count - i) % 3 == 0) {
            out += group;
        }
        out += digits[i];
    }
    out += decimal;
    out += decimalDigit;
    return true;
}

bool N1Layout::writesAs(const std::function<std::string(float)>& formatter) const {
    std::string mine;
    for (const float sample :
         {0.0f, 0.05f, 0.25f, 7.95f, 999.95f, 1234.56f, 123456.7f, 1234567.9f, -0.04f, -1234.56f}) {
        if (!write(sample, mine) || mine != formatter(sample)) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
