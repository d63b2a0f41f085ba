#include "platform/render/picture_cache.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace engine {

namespace {
constexpr std::size_t kMaxTextures = 64;
constexpr int kMaxPixels = 4096;
}  // namespace

struct PictureCache::Impl {
    struct Document {
        RsvgHandle* handle = nullptr;
        Vector2 size{0, 0};
    };
    struct Texture {
        std::string name;
        int width;
        int height;
        GLuint id;
        long lastUse;
    };
    std::unordered_map<std::string, Document> documents;
    std::vector<Texture> textures;
    long clock = 0;

    ~Impl() {
        for (auto& [name, document] : documents) {
            if (document.handle) {
                g_object_unref(document.handle);
            }
        }
        for (const Texture& t : textures) {
            glDeleteTextures(1, &t.id);
        }
    }

    const Document& load(const std::string& name) {
        if (const auto found = documents.find(name); found != documents.end()) {
            return found->second;
        }
        Document document;
        const std::string path = (Paths::assets() / "gui" / (name + ".svg")).string();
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
        return documents.emplace(name, document).first->second;
    }

    GLuint rasterize(const Document& document, int width, int height) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, static_cast<float>(width) / document.size.x,
                    static_cast<float>(height) / document.size.y);
        const RsvgRectangle viewport{0, 0, document.size.x, document.size.y};
        GError* error = nullptr;
        if (!rsvg_handle_render_document(document.handle, cr, &viewport, &error)) {
            Log::error(std::string("render: cannot draw a picture: ") +
                       (error ? error->message : "unknown error"));
            if (error) {
                g_error_free(error);
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // Cairo keeps each pixel as one native-endian 32-bit ARGB word.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t argb = row[x];
                std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
                out[3] = static_cast<std::uint8_t>(argb >> 24);
            }
        }
        cairo_surface_destroy(surface);
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    }
};

PictureCache::PictureCache() : impl_(std::make_unique<Impl>()) {}

PictureCache::~PictureCache() = default;

std::optional<Vector2> PictureCache::size(const std::string& name) {
    const Impl::Document& document = impl_->load(name);
    if (!document.handle) {
        return std::nullopt;
    }
    return document.size;
}

GLuint PictureCache::texture(const std::string& name, int width, int height) {
    width = std::clamp(width, 1, kMaxPixels);
    height = std::clamp(height, 1, kMaxPixels);
    ++impl_->clock;
    auto& textures = impl_->textures;
    for (Impl::Texture& t : textures) {
        if (t.width == width && t.height == height && t.name == name) {
            t.lastUse = impl_->clock;
            return t.id;
        }
    }
    const Impl::Document& document = impl_->load(name);
    if (!document.handle) {
        return 0;
    }
    if (textures.size() >= kMaxTextures) {
        const auto oldest = std::min_element(
            textures.begin(), textures.end(),
            [](const Impl::Texture& a, const Impl::Texture& b) { return a.lastUse < b.lastUse; });
        glDeleteTextures(1, &oldest->id);
        textures.erase(oldest);
    }
    const GLuint id = impl_->rasterize(document, width, height);
    textures.push_back({name, width, height, id, impl_->clock});
    return id;
}

}  // namespace engine
