#pragma once
// Saving the screen to a picture file. The pixels belong to the renderer, which installs the
// backend that reads and writes them; without one (headless) nothing is written.
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
public:
    // Writes the current screen as a PNG at superSize times its resolution in each direction.
    using Backend = std::function<bool(const std::filesystem::path& file, int superSize)>;

    static void setBackend(Backend backend);

    // Saves under a file name relative to the data folder. False (and a log line) when the
    // name leaves that folder, no renderer is there or the renderer fails.
    static bool capture(const std::string& relativeFileName, int superSize);

    static void reset();

    // The factor, at most `asked`, whose picture the driver's largest renderbuffer holds and
    // that stays within 8K (7680x4320, some 130 MB a buffer); at least 1.
    static int fittingSuperSize(int asked, int width, int height, int maxRenderbuffer);
    // Gives the memory of a picture's buffers back to the system; the C library would keep it.
    static void releaseFreedMemory();
};

}  // namespace engine
