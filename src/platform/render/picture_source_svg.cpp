/*
 * Draws SVG pictures with librsvg on a cairo surface of exactly the size asked for. The first use
 * of a name parses the file and settles its size; the parsed document stays until the source is
 * destroyed, and each request draws it afresh. The result is then rearranged from cairo's words
 * into RGBA bytes. A null handle marks a file that could not be loaded, and both public methods
 * test for it first. The PNG version defines the same class, so a program can link only one of
 * them.
 */
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/gui/picture_file.h"
#include "platform/render/picture_source.h"

namespace engine {

struct PictureSource::Impl {
    struct Document {
        RsvgHandle* handle = nullptr;
        Vector2 size{0, 0};
    };
    std::unordered_map<std::string, Document> documents;

    // Each map entry owns the one reference its handle was created with. Copying a Document copies
    // the bare pointer without adding a reference, so copies must not be released.
    ~Impl() {
        for (auto& [name, document] : documents) {
            if (document.handle) {
                g_object_unref(document.handle);
            }
        }
    }

    const Document& load(const std::string& name) {
        if (const auto found = documents.find(name); found != documents.end()) {
            return found->second;
        }
        Document document;
        const std::string path = pictureFile(Paths::assets() / "gui", name).string();
        GError* error = nullptr;
        document.handle = rsvg_handle_new_from_file(path.c_str(), &error);
        if (!document.handle) {
            Log::error("render: cannot read the picture " + path + ": " +
                       (error ? error->message : "unknown error"));
            if (error) {
                g_error_free(error);
            }
        } else {
            double width = 0;
            double height = 0;
            // A document without a usable pixel size, such as one sized in percent, is measured by
            // the logical extent of everything it draws; a side that still has no length counts as
            // 100.
            if (!rsvg_handle_get_intrinsic_size_in_pixels(document.handle, &width, &height) ||
                width <= 0 || height <= 0) {
                RsvgRectangle ink{};
                RsvgRectangle logical{};
                rsvg_handle_get_geometry_for_layer(document.handle, nullptr, nullptr, &ink,
                                                   &logical, nullptr);
                width = logical.width > 0 ? logical.width : 100;
                height = logical.height > 0 ? logical.height : 100;
            }
            document.size = Vector2(static_cast<float>(width), static_cast<float>(height));
        }
        // A failed load is stored with its null handle, so it is tried and logged only once.
        return documents.emplace(name, document).first->second;
    }
};

PictureSource::PictureSource() : impl_(std::make_unique<Impl>()) {}

PictureSource::~PictureSource() = default;

std::optional<Vector2> PictureSource::size(const std::string& name) {
    const Impl::Document& document = impl_->load(name);
    if (!document.handle) {
        return std::nullopt;
    }
    return document.size;
}

std::vector<std::uint8_t> PictureSource::pixels(const std::string& name, int width, int height) {
    const Impl::Document& document = impl_->load(name);
    if (!document.handle) {
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The stretching is done by cairo, one factor per axis: a 24 x 24 document asked for at 48 x
    // 12 is scaled by 2 and 0.5. The viewport therefore stays in the document's own units; one of
    // the target's shape would by default make librsvg keep the proportions and leave margins.
    cairo_scale(cr, static_cast<float>(width) / document.size.x,
                static_cast<float>(height) / document.size.y);
    const RsvgRectangle viewport{0, 0, document.size.x, document.size.y};
    GError* error = nullptr;
    // After a drawing error the surface is still converted, so the result has its full size and is
    // not empty.
    if (!rsvg_handle_render_document(document.handle, cr, &viewport, &error)) {
        Log::error(std::string("render: cannot draw a picture: ") +
                   (error ? error->message : "unknown error"));
        if (error) {
            g_error_free(error);
        }
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing, so it must be flushed before its memory is read directly.
    cairo_surface_flush(surface);
    // Cairo keeps each pixel as one native-endian 32-bit ARGB word.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so they are stepped by the stride and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = row[x];
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // Shifting the whole word works on either byte order: 0x80402010 gives 0x40, 0x20,
            // 0x10 and the alpha 0x80. Cairo's colours are already premultiplied, so no such step
            // follows.
            out[0] = static_cast<std::uint8_t>(argb >> 16);
            out[1] = static_cast<std::uint8_t>(argb >> 8);
            out[2] = static_cast<std::uint8_t>(argb);
            out[3] = static_cast<std::uint8_t>(argb >> 24);
        }
    }
    cairo_surface_destroy(surface);
    return rgba;
}

}  // namespace engine
