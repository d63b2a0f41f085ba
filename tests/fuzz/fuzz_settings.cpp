// The settings database: any file opens as a sound database, the damaged one kept beside it,
// and takes a write.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace {

// The path is built on the first call and stays the same afterwards. The process id in it keeps
// fuzzers running side by side out of each other's folder.
std::filesystem::path& folder() {
    static std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                       ("zembra-fuzz-settings-" + std::to_string(::getpid()));
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setQuiet(true);
    std::atexit([] { std::filesystem::remove_all(folder()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Emptying the folder also removes what the previous input left beside the database, so each
    // input starts alone.
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    const std::filesystem::path file = folder() / "zembra.db";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // open reads the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    engine::Settings settings;
    if (!settings.open(file)) {
        std::abort();
    }
    settings.setInt("after", 1);
    // setInt gives no result here, so a write that fails has to show in flush.
    if (!settings.flush()) {
        std::abort();
    }
    engine::Log::clear();
    return 0;
}
