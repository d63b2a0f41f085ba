/*
 * Checks a requested file name, then hands the full path and scale to whichever backend is
 * installed, logging the outcome. The backend is one process-wide function, emptied again by the
 * static reset. The size helper is pure arithmetic and does not touch it.
 */
#include "platform/services/screen_capture.h"

#include <malloc.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

ScreenCapture::Backend& backend() {
    static ScreenCapture::Backend b;
    return b;
}

const StaticReset resetCapture([] { ScreenCapture::reset(); });

constexpr long long kMaxPicturePixels = 7680LL * 4320;

// A plain relative name: no root, no "..", so a capture never writes outside the data folder.
bool staysInside(const std::filesystem::path& name) {
    // An empty name would resolve to the data folder itself, and a rooted one would replace that
    // folder when joined with it.
    if (name.empty() || name.has_root_path()) {
        return false;
    }
    // Whole path parts are compared, so "a..b.png" passes while "shots/../x.png" is refused.
    return std::none_of(name.begin(), name.end(), [](const auto& part) { return part == ".."; });
}

}  // namespace

void ScreenCapture::setBackend(Backend b) {
    backend() = std::move(b);
}

bool ScreenCapture::capture(const std::string& relativeFileName, int superSize) {
    const std::filesystem::path name(relativeFileName);
    if (!staysInside(name)) {
        Log::error("screenshot: refused file name " + relativeFileName);
        return false;
    }
    // Calling an empty std::function would throw, so this test must come first.
    if (!backend()) {
        Log::info("screenshot: no renderer in headless mode, " + relativeFileName + " not written");
        return false;
    }
    const std::filesystem::path file = Paths::dataDir() / name;
    if (!backend()(file, std::max(1, superSize))) {
        Log::error("screenshot: " + file.string() + " could not be written");
        return false;
    }
    Log::info("screenshot: " + file.string());
    return true;
}

void ScreenCapture::reset() {
    backend() = nullptr;
}

int ScreenCapture::fittingSuperSize(int asked, int width, int height, int maxRenderbuffer) {
    int size = std::max(asked, 1);
    // The factor is long long so that the products cannot overflow int. For 1920x1080 with a limit
    // of 16384, factor 4 gives 7680x4320, exactly the maximum; with a limit of 4096 the answer
    // drops to 2.
    const auto fits = [&](long long s) {
        return width * s <= maxRenderbuffer && height * s <= maxRenderbuffer &&
               width * s * height * s <= kMaxPicturePixels;
    };
    // Stops at 1 even when that size does not fit either.
    while (size > 1 && !fits(size)) {
        --size;
    }
    return size;
}

void ScreenCapture::releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    // Other C libraries (the browser's) have no such call: their freed memory stays with them.
}

}  // namespace engine
