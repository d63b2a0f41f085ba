#pragma once
// How a culture writes "n1" (exactly one decimal, half away from zero, grouped at every thousand)
// when it writes it the common way: ASCII digits, a minus sign in front, groups of three. The
// culture's own formatter is slow to ask (ICU allocates on every call; the browser's Intl is a
// trip through the page) and a run's distance is written many times a second, so the layout is
// learnt from it once and kept only where it writes a set of samples exactly as the formatter does.
#include <functional>
#include <string>

namespace engine {

struct N1Layout {
    std::string minus;
    std::string group;
    std::string decimal;

    // False (out unspecified) for a number too large to write this way.
    bool write(float value, std::string& out) const;
    // Whether write() gives what `formatter` gives for every sample.
    bool writesAs(const std::function<std::string(float)>& formatter) const;
};

}  // namespace engine
