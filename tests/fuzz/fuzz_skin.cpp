// Skin files: any text gives a skin, its bad lines logged.
#include <cstdint>
#include <string_view>

#include "platform/core/log.h"
#include "platform/gui/skin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Skin::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    engine::Log::clear();
    return 0;
}
