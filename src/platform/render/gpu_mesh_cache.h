#pragma once
// Meshes uploaded to GL buffers, one upload per mesh however many objects share it. An entry
// whose mesh has been freed is dropped by purge(), so a new mesh at the same address uploads anew.
#include <memory>
#include <unordered_map>

#include "platform/render/gl.h"

#include "platform/render/mesh.h"

namespace engine {

struct GpuMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

class GpuMeshCache {
public:
    GpuMeshCache() = default;
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // Needs a current GL context.
    const GpuMesh& get(const std::shared_ptr<const Mesh>& mesh);
    void purge();

private:
    struct Entry {
        std::weak_ptr<const Mesh> mesh;
        GpuMesh gpu;
    };
    std::unordered_map<const Mesh*, Entry> entries_;

    static GpuMesh upload(const Mesh& mesh);
    static void release(GpuMesh& gpu);
};

}  // namespace engine
