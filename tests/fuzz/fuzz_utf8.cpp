// UTF-8 reading: every step moves on by one to four bytes and gives a Unicode scalar value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/gui/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
        const size_t before = at;
        const char32_t c = engine::nextCodepoint(text, at);
        if (at <= before || at > before + 4 || at > text.size() || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            std::abort();
        }
    }
    return 0;
}
