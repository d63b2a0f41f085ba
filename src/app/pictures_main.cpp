// Build tool: rasterizes every SVG picture of the GUI into PNGs of 1, 2, 4... pixels a unit, the
// files the game draws its pictures from.
//   zembra-pictures [--max-scale N] SVGDIR OUTDIR
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/svg_picture.h"
#include "platform/gui/picture_file.h"

namespace {

// The game's textures are at most this many pixels a side.
constexpr float kLargestSide = 4096;

bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, int width,
           int height) {
    png_image png;
    // libpng's simplified API needs a zeroed structure with its version set before a write.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    // The second zero is the stride and means rows packed without gaps, so rgba must hold width *
    // height * 4 bytes: 512 for a picture of 16 by 8. The first asks for no conversion to 8 bits,
    // as the samples are bytes already.
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&png);
    return ok;
}

// Every scale up to maxScale whose picture fits a texture (the first one always); false when a
// file cannot be made.
bool rasterize(const std::filesystem::path& svg, const std::filesystem::path& out, int maxScale) {
    const auto opened = SvgPicture::open(svg);
    if (const auto* message = std::get_if<std::string>(&opened)) {
        std::fprintf(stderr, "zembra-pictures: cannot read %s: %s\n", svg.c_str(),
                     message->c_str());
        return false;
    }
    const SvgPicture& picture = std::get<SvgPicture>(opened);
    const std::string name = svg.stem().string();
    for (const int scale : engine::kPictureScales) {
        const engine::Vector2 size = picture.size() * static_cast<float>(scale);
        // Stops rather than skips, which relies on kPictureScales growing. A picture of 1500 by
        // 900 units makes 3000 pixels at scale 2 and 6000 at scale 4, so it ends after 2. Scale 1
        // is exempt from the size limit but not from maxScale, which main keeps at 1 or more.
        if (scale > maxScale || (scale > 1 && std::max(size.x, size.y) > kLargestSide)) {
            break;
        }
        // A side of 0.3 units would round to 0 and leave an empty image, hence the minimum of one
        // pixel.
        const int width = std::max(1, static_cast<int>(std::lround(size.x)));
        const int height = std::max(1, static_cast<int>(std::lround(size.y)));
        const auto pixels = picture.pixels(width, height);
        const std::filesystem::path file = engine::pictureFile(out, name, scale);
        if (const auto* message = std::get_if<std::string>(&pixels)) {
            std::fprintf(stderr, "zembra-pictures: cannot draw %s: %s\n", svg.c_str(),
                         message->c_str());
            return false;
        }
        if (!write(file, std::get<std::vector<std::uint8_t>>(pixels), width, height)) {
            std::fprintf(stderr, "zembra-pictures: cannot write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int maxScale = engine::kPictureScales[std::size(engine::kPictureScales) - 1];
    int first = 1;
    // The option counts only as the first of exactly four arguments. Then first is 3 and argc -
    // first is 2, the same as for two plain folders with argc 3 and first 1.
    if (argc == 5 && std::strcmp(argv[1], "--max-scale") == 0) {
        maxScale = std::atoi(argv[2]);
        first = 3;
    }
    // atoi turns text that is no number into 0, which this test refuses along with negative
    // scales.
    if (argc - first != 2 || maxScale < 1) {
        std::fprintf(stderr, "usage: zembra-pictures [--max-scale N] SVGDIR OUTDIR\n");
        return 2;
    }
    const std::filesystem::path in = argv[first];
    const std::filesystem::path out = argv[first + 1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    // Sets error afresh, so the test below speaks of SVGDIR alone.
    std::filesystem::directory_iterator pictures(in, error);
    if (error) {
        std::fprintf(stderr, "zembra-pictures: no pictures in %s: %s\n", in.c_str(),
                     error.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const auto& entry : pictures) {
        // Takes only entries directly in the folder with a lower-case .svg extension. A failure is
        // counted and the loop goes on, so one bad picture does not hold back the rest.
        if (entry.path().extension() == ".svg" && !rasterize(entry.path(), out, maxScale)) {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
