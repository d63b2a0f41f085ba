/*
 * Makes a picture of the size asked for from PNG files stored at several scales. The first use of
 * a name records the pixel size of each readable scale; after that a request picks a level,
 * decodes its file, premultiplies it and resamples it unless the size already fits. The decoding
 * is repeated for each request, so a caller that wants the pixels again has to keep them. An empty
 * level list marks a picture as unreadable for the life of the source, and both public methods
 * test for it first.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/gui/picture_file.h"
#include "platform/render/image.h"
#include "platform/render/picture_source.h"

namespace engine {

namespace {

// Straight alpha in the file, premultiplied for the renderer (and for resampling without dark
// fringes).
void premultiply(Image& image) {
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned alpha = image.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: 201 at alpha 128 is 25728 / 255 = 100.9 and
            // becomes 101, where plain division would give 100.
            image.rgba[i + c] = static_cast<std::uint8_t>((image.rgba[i + c] * alpha + 127) / 255);
        }
    }
}

// The source pixels each target pixel of one axis takes, and their weights: the area a target
// pixel covers when shrinking, the two nearest pixels interpolated when enlarging.
struct Taps {
    // Per target pixel: its first source pixel, how many it takes, where its weights start.
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> start;
    std::vector<float> weights;
};

// Both branches give each target pixel weights that sum to 1, so a flat colour keeps its value.
// Shrinking 5 pixels to 2 has the ratio 2.5: target 0 takes pixels 0, 1 and 2 with the weights
// 0.4, 0.4 and 0.2, and target 1 takes pixels 2, 3 and 4 with 0.2, 0.4 and 0.4.
Taps taps(int from, int to) {
    Taps t;
    const double ratio = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        t.start.push_back(static_cast<int>(t.weights.size()));
        if (ratio > 1) {
            const double begin = i * ratio;
            const double end = (i + 1) * ratio;
            const int j0 = static_cast<int>(begin);
            // Rounding up takes in the last pixel when it is only partly covered; the minimum
            // keeps a rounding error in `end` from reaching past the source.
            const int j1 = std::min(from, static_cast<int>(std::ceil(end)));
            t.first.push_back(j0);
            t.count.push_back(j1 - j0);
            for (int j = j0; j < j1; ++j) {
                const double covered = std::min<double>(end, j + 1) - std::max<double>(begin, j);
                t.weights.push_back(static_cast<float>(covered / ratio));
            }
        } else {
            // Maps the centre of the target pixel to source pixel centres, held within the first
            // and last of them. Enlarging 2 pixels to 4 gives -0.25, 0.25, 0.75 and 1.25, clamped
            // to 0, 0.25, 0.75 and 1.
            const double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, from - 1.0);
            // Stopping at the last but one pixel leaves a second one to blend with; the far edge
            // then has f = 1. A source one pixel wide has a single tap of weight 1.
            const int j0 = std::min(static_cast<int>(centre), std::max(0, from - 2));
            const float f = static_cast<float>(centre - j0);
            t.first.push_back(j0);
            t.count.push_back(std::min(2, from - j0));
            t.weights.push_back(from - j0 >= 2 ? 1 - f : 1);
            if (from - j0 >= 2) {
                t.weights.push_back(f);
            }
        }
    }
    return t;
}

std::uint8_t toByte(float value) {
    // The clamp comes before the cast because weights summing to slightly over 1 can push the
    // value past 255, and converting an out-of-range float to a byte is undefined.
    return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// Resampled in two passes, rows then columns.
std::vector<std::uint8_t> resample(const Image& from, int width, int height) {
    // This pass changes only the width, leaving an image of the new width and the old height for
    // the second pass.
    const Taps across = taps(from.width, width);
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(width) * from.height * 4);
    for (int y = 0; y < from.height; ++y) {
        const std::uint8_t* row = from.rgba.data() + static_cast<std::size_t>(y) * from.width * 4;
        std::uint8_t* out = wide.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < across.count[x]; ++k) {
                const float w = across.weights[across.start[x] + k];
                const std::uint8_t* p = row + static_cast<std::size_t>(across.first[x] + k) * 4;
                for (int c = 0; c < 4; ++c) {
                    sum[c] += w * p[c];
                }
            }
            for (int c = 0; c < 4; ++c) {
                out[x * 4 + c] = toByte(sum[c]);
            }
        }
    }
    const Taps down = taps(from.height, height);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* o = out.data() + y * rowBytes;
        // One target row has the same weights throughout, so pixels and channels need no telling
        // apart here and the row is summed byte by byte.
        for (std::size_t i = 0; i < rowBytes; ++i) {
            float sum = 0;
            for (int k = 0; k < down.count[y]; ++k) {
                sum += down.weights[down.start[y] + k] * wide[(down.first[y] + k) * rowBytes + i];
            }
            o[i] = toByte(sum);
        }
    }
    return out;
}

}  // namespace

struct PictureSource::Impl {
    struct Level {
        int scale;
        int width;
        int height;
    };
    struct Picture {
        std::vector<Level> levels;  // smallest first; empty when there is no readable file
        Vector2 size{0, 0};
    };
    std::unordered_map<std::string, Picture> pictures;

    static std::filesystem::path file(const std::string& name, int scale) {
        return pictureFile(Paths::assets() / "gui", name, scale);
    }

    // Failures are stored as well, so a missing picture is looked for and logged once. The
    // reference stays valid while other names are added, since an unordered_map does not move its
    // elements.
    Picture& load(const std::string& name) {
        if (const auto found = pictures.find(name); found != pictures.end()) {
            return found->second;
        }
        Picture picture;
        for (const int scale : kPictureScales) {
            if (const auto size = readPngSize(file(name, scale))) {
                picture.levels.push_back({scale, size->first, size->second});
            }
        }
        if (picture.levels.empty()) {
            Log::error("render: cannot read the picture " + file(name, 1).string());
        } else {
            // The largest level gives the finest measure of the size, as its whole-pixel rounding
            // is divided by the largest scale: 45 pixels at scale 4 are 11.25 units.
            const Level& largest = picture.levels.back();
            picture.size =
                Vector2(static_cast<float>(largest.width), static_cast<float>(largest.height)) /
                static_cast<float>(largest.scale);
        }
        return pictures.emplace(name, std::move(picture)).first->second;
    }
};

PictureSource::PictureSource() : impl_(std::make_unique<Impl>()) {}

PictureSource::~PictureSource() = default;

std::optional<Vector2> PictureSource::size(const std::string& name) {
    const Impl::Picture& picture = impl_->load(name);
    if (picture.levels.empty()) {
        return std::nullopt;
    }
    return picture.size;
}

std::vector<std::uint8_t> PictureSource::pixels(const std::string& name, int width, int height) {
    Impl::Picture& picture = impl_->load(name);
    if (picture.levels.empty()) {
        return {};
    }
    // Both sides must be covered, so that neither is enlarged: with levels of 24 x 24 and 48 x 48,
    // a request for 30 x 20 takes the second. When none is large enough, the last level is
    // enlarged.
    const auto larger = std::find_if(
        picture.levels.begin(), picture.levels.end(),
        [&](const Impl::Level& level) { return level.width >= width && level.height >= height; });
    const Impl::Level& level = larger != picture.levels.end() ? *larger : picture.levels.back();
    const std::filesystem::path path = Impl::file(name, level.scale);
    std::optional<Image> image = readPng(path);
    if (!image || image->width != level.width || image->height != level.height) {
        // A damaged file is not read again, and the picture is not drawn.
        Log::error("render: cannot read the picture " + path.string());
        // This also destroys the element `level` refers to, so `level` cannot be used from here
        // on.
        picture.levels.clear();
        return {};
    }
    premultiply(*image);
    if (image->width == width && image->height == height) {
        // The move is needed: a member of a local object is not moved implicitly, and the pixels
        // would be copied.
        return std::move(image->rgba);
    }
    return resample(*image, width, height);
}

}  // namespace engine
