/*
 * Moves pictures between memory and PNG files through libpng's simplified interface. Each call
 * starts from a zeroed png_image with its version set, which libpng requires. Reading converts to
 * four channels whatever the file holds, while writing drops alpha. Failures come back as false or
 * an empty optional.
 */
#include "platform/render/image.h"

#include <cstring>
#include <string>

#include <png.h>

#include "platform/core/log.h"

namespace engine {

Vector4 Image::pixel(int x, int y) const {
    // Coordinates outside the picture give transparent black, so callers may sample past the
    // edges.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return {0, 0, 0, 0};
    }
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return Vector4(p[0], p[1], p[2], p[3]) / 255.0f;
}

bool writePng(const Image& image, const std::filesystem::path& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::error("render: no picture to write to " + path.string());
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    // Alpha is skipped, not blended, so a transparent pixel is written with its stored colour.
    for (std::size_t i = 0, o = 0; i < image.rgba.size(); i += 4, o += 3) {
        rgb[o] = image.rgba[i];
        rgb[o + 1] = image.rgba[i + 1];
        rgb[o + 2] = image.rgba[i + 2];
    }
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        Log::error("render: cannot write " + path.string() + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    return true;
}

std::optional<Image> readPng(const std::filesystem::path& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return std::nullopt;
    }
    // Opening the file fills in its own format, so the wanted one is set afterwards, and before
    // PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<std::pair<int, int>> readPngSize(const std::filesystem::path& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return std::nullopt;
    }
    const std::pair<int, int> size{static_cast<int>(png.width), static_cast<int>(png.height)};
    // The read stops after the header, so libpng's state must be freed here; a finished read frees
    // it itself.
    png_image_free(&png);
    return size;
}

}  // namespace engine
