// The browser has no SVG renderer of ours: each picture arrives as a PNG rasterized at build time
// at kPngScale pixels per unit of the SVG, and is resampled to the size it is drawn at.
#include <algorithm>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/gui/picture_file.h"
#include "platform/render/image.h"
#include "platform/render/picture_source.h"

namespace engine {

namespace {

constexpr float kPngScale = 4.0f;

// Straight alpha in the file, premultiplied for the renderer.
void premultiply(Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
        }
    }
}

// Each target pixel averages the source pixels under it (at least the nearest one).
std::vector<std::uint8_t> resample(const Image& from, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    const float sx = static_cast<float>(from.width) / static_cast<float>(width);
    const float sy = static_cast<float>(from.height) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        const int y0 = std::min(static_cast<int>(y * sy), from.height - 1);
        const int y1 = std::clamp(static_cast<int>((y + 1) * sy), y0 + 1, from.height);
        for (int x = 0; x < width; ++x) {
            const int x0 = std::min(static_cast<int>(x * sx), from.width - 1);
            const int x1 = std::clamp(static_cast<int>((x + 1) * sx), x0 + 1, from.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int v = y0; v < y1; ++v) {
                const std::uint8_t* p =
                    from.rgba.data() + (static_cast<std::size_t>(v) * from.width + x0) * 4;
                for (int u = x0; u < x1; ++u, p += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                o[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
            }
        }
    }
    return out;
}

}  // namespace

struct PictureSource::Impl {
    std::unordered_map<std::string, std::optional<Image>> pictures;

    const std::optional<Image>& load(const std::string& name) {
        if (const auto found = pictures.find(name); found != pictures.end()) {
            return found->second;
        }
        const auto path = pictureFile(Paths::assets() / "gui", name);
        std::optional<Image> image = readPng(path);
        if (image) {
            premultiply(*image);
        } else {
            Log::error("render: cannot read the picture " + path.string());
        }
        return pictures.emplace(name, std::move(image)).first->second;
    }
};

PictureSource::PictureSource() : impl_(std::make_unique<Impl>()) {}

PictureSource::~PictureSource() = default;

std::optional<Vector2> PictureSource::size(const std::string& name) {
    const std::optional<Image>& image = impl_->load(name);
    if (!image) {
        return std::nullopt;
    }
    return Vector2(static_cast<float>(image->width), static_cast<float>(image->height)) / kPngScale;
}

std::vector<std::uint8_t> PictureSource::pixels(const std::string& name, int width, int height) {
    const std::optional<Image>& image = impl_->load(name);
    if (!image) {
        return {};
    }
    return resample(*image, width, height);
}

}  // namespace engine
