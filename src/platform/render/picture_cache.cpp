/*
 * Keeps GL textures of pictures, one for each name and pixel size asked for. A request scans the
 * list; on a miss the source makes the pixels, the least recently used texture gives way if the
 * list is full, and the new one is uploaded. A counter raised at each request orders the entries
 * by use. Textures are deleted on eviction or with the cache, so destroying it needs the GL
 * context too.
 */
#include "platform/render/picture_cache.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/render/picture_source.h"

namespace engine {

namespace {
constexpr std::size_t kMaxTextures = 64;
constexpr int kMaxPixels = 4096;
}  // namespace

struct PictureCache::Impl {
    struct Texture {
        std::string name;
        int width;
        int height;
        GLuint id;
        long lastUse;
    };
    PictureSource source;
    std::vector<Texture> textures;
    long clock = 0;

    ~Impl() {
        for (const Texture& t : textures) {
            glDeleteTextures(1, &t.id);
        }
    }

    static GLuint upload(const std::vector<std::uint8_t>& rgba, int width, int height) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // With the default repeat mode, linear filtering at a border would blend in the opposite
        // edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    }
};

PictureCache::PictureCache() : impl_(std::make_unique<Impl>()) {}

PictureCache::~PictureCache() = default;

std::optional<Vector2> PictureCache::size(const std::string& name) {
    return impl_->source.size(name);
}

GLuint PictureCache::texture(const std::string& name, int width, int height) {
    // The clamped size is the key, so requests 5000 and 6000 wide share the 4096 entry, and 0
    // becomes 1.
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
    const std::vector<std::uint8_t> rgba = impl_->source.pixels(name, width, height);
    // A failure is not stored here: the next request for this picture asks the source again.
    if (rgba.empty()) {
        return 0;
    }
    if (textures.size() >= kMaxTextures) {
        const auto oldest = std::min_element(
            textures.begin(), textures.end(),
            [](const Impl::Texture& a, const Impl::Texture& b) { return a.lastUse < b.lastUse; });
        // An id returned by an earlier call dies here with its entry, so callers cannot hold ids
        // across later requests.
        glDeleteTextures(1, &oldest->id);
        textures.erase(oldest);
    }
    const GLuint id = Impl::upload(rgba, width, height);
    textures.push_back({name, width, height, id, impl_->clock});
    return id;
}

}  // namespace engine
