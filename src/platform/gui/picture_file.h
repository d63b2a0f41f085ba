#pragma once
// The file a GUI picture is read from: its SVG on the desktop; in the browser, which has no SVG
// renderer, the PNG the build rasterized from it.
#include <filesystem>
#include <string>

namespace engine {

inline std::filesystem::path pictureFile(const std::filesystem::path& dir,
                                         const std::string& name) {
#ifdef __EMSCRIPTEN__
    return dir / (name + ".png");
#else
    return dir / (name + ".svg");
#endif
}

}  // namespace engine
