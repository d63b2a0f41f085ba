#pragma once
// What the passes share in laying out interleaved vertex buffers.
#include <cstddef>
#include <cstdint>

#include "platform/render/gl.h"

#include "platform/core/math.h"

namespace engine {

// A colour channel as a normalized byte: colours as bytes keep the buffers small.
inline std::uint8_t colourByte(float v) {
    return static_cast<std::uint8_t>(glm::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Attribute `index` of the bound vertex array: `size` floats, or normalized bytes, at `offset` in
// a vertex of `stride` bytes.
inline void vertexAttribute(GLuint index, GLint size, GLenum type, GLsizei stride,
                            std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, type == GL_UNSIGNED_BYTE ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

}  // namespace engine
