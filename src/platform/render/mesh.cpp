/*
 * Takes over the vertices, keeps the triangles whose three indices are valid, then measures the
 * result: its box, its sphere and the bounds of each part.
 */
#include "platform/render/mesh.h"

#include <algorithm>

namespace engine {

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : vertices_(std::move(vertices)) {
    const auto count = static_cast<std::uint32_t>(vertices_.size());
    indices_.reserve(indices.size() - indices.size() % 3);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] < count && indices[i + 1] < count && indices[i + 2] < count) {
            indices_.insert(indices_.end(), {indices[i], indices[i + 1], indices[i + 2]});
        }
    }
    if (vertices_.empty()) {
        return;
    }
    min_ = max_ = vertices_.front().position;
    for (const Vertex& v : vertices_) {
        min_ = glm::min(min_, v.position);
        max_ = glm::max(max_, v.position);
    }
    // centre() reads min_ and max_, so the box must be finished first.
    const Vector3 c = centre();
    for (const Vertex& v : vertices_) {
        radius_ = std::max(radius_, glm::length(v.position - c));
    }
    // Rounded up to count a short last part: 25 triangles give (25 + 11) / 12 = 3.
    parts_.reserve((triangleCount() + kPartTriangles - 1) / kPartTriangles);
    for (std::size_t first = 0; first < indices_.size(); first += kPartTriangles * 3) {
        const std::size_t end = std::min(indices_.size(), first + kPartTriangles * 3);
        // Starts at a real corner, since a default box would pull the origin into every part.
        Box box{vertices_[indices_[first]].position, vertices_[indices_[first]].position};
        for (std::size_t i = first; i < end; ++i) {
            box.min = glm::min(box.min, vertices_[indices_[i]].position);
            box.max = glm::max(box.max, vertices_[indices_[i]].position);
        }
        parts_.push_back(box);
    }
}

}  // namespace engine
