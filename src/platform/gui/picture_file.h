#pragma once
// The files a GUI picture is read from. The build rasterizes each SVG picture into PNGs of 1, 2,
// 4... pixels a unit ("logo.png", "logo@2x.png"), up to the largest a texture takes; the game
// resamples the smallest one that is large enough to the size it draws.
#include <filesystem>
#include <string>

namespace engine {

inline constexpr int kPictureScales[] = {1, 2, 4, 8, 16};

inline std::filesystem::path pictureFile(const std::filesystem::path& dir, const std::string& name,
                                         int scale = 1) {
    return dir / (scale == 1 ? name + ".png" : name + "@" + std::to_string(scale) + "x.png");
}

}  // namespace engine
