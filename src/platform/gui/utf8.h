#pragma once
// Reading UTF-8 one character at a time. Malformed bytes read as U+FFFD, one per byte, so a
// corrupt text still shows where it is broken.
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character starting at text[at]; at moves past it.
char32_t nextCodepoint(std::string_view text, size_t& at);

}  // namespace engine
