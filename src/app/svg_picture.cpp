/*
 * Loads an SVG through librsvg and draws it with Cairo into plain RGBA bytes. open settles the
 * picture's size once, and pixels later divides by that size to find its scale, so open makes sure
 * both sides are above zero. The object owns the librsvg handle, passes it on when moved and
 * releases it when destroyed. Failures come back as text in the variant's second alternative.
 */
#include "app/svg_picture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <utility>

namespace {

// Turns an error into text and frees it, so the caller must not use the pointer afterwards; a null
// error gives a fixed text.
std::string takeMessage(GError* error) {
    std::string message = error ? error->message : "unknown error";
    if (error) {
        g_error_free(error);
    }
    return message;
}

}  // namespace

std::variant<SvgPicture, std::string> SvgPicture::open(const std::filesystem::path& path) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle) {
        return takeMessage(error);
    }
    double width = 0;
    double height = 0;
    // A picture may state no size in pixels, or a zero one. The logical extent of its drawing then
    // stands in, and 100 for a side that has none.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width <= 0 ||
        height <= 0) {
        RsvgRectangle ink{};
        RsvgRectangle logical{};
        rsvg_handle_get_geometry_for_layer(handle, nullptr, nullptr, &ink, &logical, nullptr);
        width = logical.width > 0 ? logical.width : 100;
        height = logical.height > 0 ? logical.height : 100;
    }
    return SvgPicture(handle,
                      engine::Vector2(static_cast<float>(width), static_cast<float>(height)));
}

// The moved-from picture is left with a null handle, so that its destructor does not release the
// handle a second time.
SvgPicture::SvgPicture(SvgPicture&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), size_(other.size_) {}

SvgPicture::~SvgPicture() {
    if (handle_) {
        g_object_unref(handle_);
    }
}

std::variant<std::vector<std::uint8_t>, std::string> SvgPicture::pixels(int width,
                                                                        int height) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The two axes scale separately: a 50 x 50 picture asked for at 200 x 100 is drawn 4 times
    // wider and 2 times taller.
    cairo_scale(cr, width / static_cast<double>(size_.x), height / static_cast<double>(size_.y));
    const RsvgRectangle viewport{0, 0, size_.x, size_.y};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle_, cr, &viewport, &error);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface);
    std::variant<std::vector<std::uint8_t>, std::string> result;
    if (!drawn) {
        result = takeMessage(error);
    } else if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        result = cairo_status_to_string(cairo_surface_status(surface));
    } else {
        // Cairo keeps each pixel as one native-endian, premultiplied 32-bit ARGB word.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Cairo's rows may end in padding, so they are stepped by stride, while the output rows
        // are packed.
        const int stride = cairo_image_surface_get_stride(surface);
        auto& rgba =
            result.emplace<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t argb = row[x];
                const unsigned alpha = argb >> 24;
                std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                for (int c = 0; c < 3; ++c) {
                    const unsigned value = (argb >> (16 - 8 * c)) & 0xff;
                    // Undoes the premultiplication with rounding: value 64 at alpha 128 gives
                    // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, and the cap keeps
                    // the result within a byte.
                    out[c] = static_cast<std::uint8_t>(
                        alpha == 0 ? 0 : std::min(255u, (value * 255 + alpha / 2) / alpha));
                }
                out[3] = static_cast<std::uint8_t>(alpha);
            }
        }
    }
    cairo_surface_destroy(surface);
    return result;
}
