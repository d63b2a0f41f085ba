// Animation clip files: any text gives a clip or an error, never a crash.
#include <cstdint>
#include <string_view>

#include "platform/animation/clip_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::parseClip(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
