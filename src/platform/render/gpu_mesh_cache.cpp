/*
 * Uploads a mesh the first time it is drawn and hands back the same GL objects afterwards. get()
 * looks entries up by the mesh's address and uses a weak pointer to tell whether that address
 * still belongs to the same mesh. The weak pointer keeps no mesh alive, so purge() has to sweep
 * out the GL objects of those that were freed. The destructor releases whatever remains, which
 * also needs the GL context.
 */
#include "platform/render/gpu_mesh_cache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/vertex_layout.h"

namespace engine {

namespace {

// What one vertex takes on the GPU.
struct PackedVertex {
    // With the colour as bytes a vertex takes 12 + 12 + 4 = 28 bytes. The offsets in upload()
    // follow this layout.
    float position[3];
    float normal[3];
    std::uint8_t colour[4];
};

}  // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [key, entry] : entries_) {
        release(entry.gpu);
    }
}

const GpuMesh& GpuMeshCache::get(const std::shared_ptr<const Mesh>& mesh) {
    auto found = entries_.find(mesh.get());
    if (found != entries_.end()) {
        // A freed mesh locks to null and so differs from a live one at the same address; its
        // buffers are released before the new upload.
        if (found->second.mesh.lock() == mesh) {
            return found->second.gpu;
        }
        release(found->second.gpu);
        entries_.erase(found);
    }
    // The mesh must not be null, since it is dereferenced here. Rehashing does not move map
    // elements, so the returned reference holds until its entry is erased.
    auto [inserted, added] = entries_.emplace(mesh.get(), Entry{mesh, upload(*mesh)});
    return inserted->second.gpu;
}

void GpuMeshCache::purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.mesh.expired()) {
            release(it->second.gpu);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

GpuMesh GpuMeshCache::upload(const Mesh& mesh) {
    std::vector<PackedVertex> packed;
    packed.reserve(mesh.vertices().size());
    for (const Vertex& v : mesh.vertices()) {
        packed.push_back({{v.position.x, v.position.y, v.position.z},
                          {v.normal.x, v.normal.y, v.normal.z},
                          {colourByte(v.colour.r), colourByte(v.colour.g), colourByte(v.colour.b),
                           colourByte(v.colour.a)}});
    }
    GpuMesh gpu;
    gpu.indexCount = static_cast<GLsizei>(mesh.indices().size());
    glGenVertexArrays(1, &gpu.vertexArray);
    glBindVertexArray(gpu.vertexArray);
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
                 packed.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.indexBuffer);
    // The vertex array records this binding, so it must be made while that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                 mesh.indices().data(), GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
    vertexAttribute(0, 3, GL_FLOAT, stride, offsetof(PackedVertex, position));
    vertexAttribute(1, 3, GL_FLOAT, stride, offsetof(PackedVertex, normal));
    vertexAttribute(2, 4, GL_UNSIGNED_BYTE, stride, offsetof(PackedVertex, colour));
    glBindVertexArray(0);
    return gpu;
}

void GpuMeshCache::release(GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vertexArray);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    gpu = {};
}

}  // namespace engine
