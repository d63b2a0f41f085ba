#pragma once
// A triangle mesh built in code: per-vertex positions, normals and colours, and indices.
// A mesh is immutable once built, so many objects can share one and the renderer can upload it
// once.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace engine {

struct Vertex {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 1, 0};
    Vector4 colour{1, 1, 1, 1};
};

class Mesh {
public:
    Mesh() = default;
    // Indices that point past the vertices are dropped with their triangle.
    Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }
    bool empty() const { return indices_.empty(); }

    // Axis-aligned bounds and a sphere around them, in the mesh's own frame.
    Vector3 boundsMin() const { return min_; }
    Vector3 boundsMax() const { return max_; }
    Vector3 centre() const { return (min_ + max_) * 0.5f; }
    float radius() const { return radius_; }

    struct Box {
        Vector3 min{0, 0, 0};
        Vector3 max{0, 0, 0};
    };
    // Triangles of one part: a ring of a rope, a face or two of a box.
    static constexpr std::size_t kPartTriangles = 12;
    // Bounds of each run of kPartTriangles consecutive triangles. A mesh is built part after part
    // (a rope and the rock at its end), so together they hold it much closer than its one box does.
    const std::vector<Box>& parts() const { return parts_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    Vector3 min_{0, 0, 0};
    Vector3 max_{0, 0, 0};
    float radius_ = 0;
    std::vector<Box> parts_;
};

}  // namespace engine
