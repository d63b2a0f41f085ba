// The achievement catalogue: any text gives the nine achievements or nothing, never a crash.
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "social/ConquistasManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConquistasManager::Ler(std::string(reinterpret_cast<const char*>(data), size));
    engine::Log::clear();
    return 0;
}
