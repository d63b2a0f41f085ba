// Build tool of the browser bundle, which has no SVG renderer: rasterizes every picture of the
// GUI into a PNG of four pixels per unit, with the same renderer the desktop draws them with.
//   zembra-pictures OUTDIR
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/identity.h"
#include "platform/core/paths.h"
#include "platform/render/picture_source.h"

namespace {

constexpr int kScale = 4;

// The source gives premultiplied pixels; a PNG holds straight alpha.
void unpremultiply(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        for (std::size_t c = 0; alpha > 0 && c < 3; ++c) {
            rgba[i + c] =
                static_cast<std::uint8_t>(std::min(255u, (rgba[i + c] * 255 + alpha / 2) / alpha));
        }
    }
}

bool write(const std::filesystem::path& path, std::vector<std::uint8_t> rgba, int width,
           int height) {
    unpremultiply(rgba);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&png);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zembra-pictures OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    engine::setAppIdentity(GameIdentity());
    const auto assets = engine::Paths::findAssets();
    if (const auto* message = std::get_if<std::string>(&assets)) {
        std::fprintf(stderr, "zembra-pictures: %s\n", message->c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::directory_iterator pictures(std::get<std::filesystem::path>(assets) / "gui",
                                                 error);
    if (error) {
        std::fprintf(stderr, "zembra-pictures: no pictures: %s\n", error.message().c_str());
        return 1;
    }
    engine::PictureSource source;
    int failures = 0;
    for (const auto& entry : pictures) {
        if (entry.path().extension() != ".svg") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        const auto size = source.size(name);
        const int width = size ? static_cast<int>(size->x * kScale + 0.5f) : 0;
        const int height = size ? static_cast<int>(size->y * kScale + 0.5f) : 0;
        if (width <= 0 || height <= 0 ||
            !write(out / (name + ".png"), source.pixels(name, width, height), width, height)) {
            std::fprintf(stderr, "zembra-pictures: cannot rasterize %s\n", name.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
