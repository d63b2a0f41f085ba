#pragma once
// Numbers to and from text in the C locale, the same under every toolchain the game builds with
// (the browser's standard library has no floating-point from_chars or to_chars).
#include <optional>
#include <string>
#include <string_view>

namespace engine::numbers {

// The whole text as a decimal number ("1.5", "-2e3", ".5"); nothing for anything else, for a
// leading "+" or white space, and for a value beyond the type's finite range.
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

// The fewest significant digits that read back as the same value: 0.1f gives digits "1" and
// exponent -1 (0.1 = 1 x 10^-1); 1234.5f gives "12345" and 3. For finite values only.
struct Digits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
Digits shortestDigits(float value);
Digits shortestDigits(double value);

// The shortest text that reads back as the same value, fixed or scientific, whichever is
// shorter ("0.1", "100", "1e+09", "inf").
std::string shortest(float value);
std::string shortest(double value);

// Exactly `decimals` decimals, rounded from the exact binary value ("2.5" for 2.45f): the digits
// of printf's %.Nf.
std::string fixed(double value, int decimals);
// The same, and printf's %.Ng, appended to `out` without a copy (the trace writes many a frame).
void appendFixed(std::string& out, double value, int decimals);
void appendGeneral(std::string& out, double value, int precision);

}  // namespace engine::numbers
