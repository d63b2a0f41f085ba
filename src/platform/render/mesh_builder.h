#pragma once
// Builds flat-shaded meshes from simple shapes: every face gets its own vertices and normal, the
// low-poly look. Faces are wound so that cross(b - a, c - a) points out of the shape; convex shapes
// are turned outwards from their own centre, so a mirroring placement keeps them right.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace engine {

// A faceted ellipsoid: an icosahedron split `detail` times (0 to 3), each corner pushed in or out
// by up to `roughness` of its radius (the same for the same seed). Corners lower than `floor`
// (in y radii from the centre) are raised to it, pressing the underside flat; -2 leaves it round.
struct Blob {
    Vector3 centre{0, 0, 0};
    Vector3 radii{1, 1, 1};
    int detail = 1;
    float roughness = 0;
    std::uint32_t seed = 0;
    float floor = -2;
};

class MeshBuilder {
public:
    // Colour of the faces added next.
    void setColour(Vector4 colour) { colour_ = colour; }
    void setColour(Vector3 rgb) { colour_ = Vector4(rgb, 1); }
    // Each face added next is made lighter or darker by up to this fraction, varying from face to
    // face (the same for the same sequence of faces).
    void setFaceVariation(float amount) { variation_ = amount; }

    // Places the shapes added next.
    void setTransform(const Matrix4& transform) { transform_ = transform; }
    void setPlacement(Vector3 offset, Quaternion rotation = identityRotation(),
                      Vector3 scale = {1, 1, 1});
    const Matrix4& transform() const { return transform_; }

    // One face, front where cross(b - a, c - a) points.
    void addTriangle(Vector3 a, Vector3 b, Vector3 c);
    // A flat convex polygon, corners in order (fan from the first).
    void addPolygon(std::span<const Vector3> corners);
    // A thin sheet seen from both sides (flags, kite sails).
    void addDoubleSidedPolygon(std::span<const Vector3> corners);

    void addBox(Vector3 centre, Vector3 size);
    // A ring of `sides` flat facets about the y axis from `base` up by `height`, radius changing
    // from bottom to top (0 makes a point), both ends closed.
    void addFrustum(Vector3 base, float bottomRadius, float topRadius, float height, int sides);
    // A faceted rod from one point to another (poles, ropes, limbs), its radius changing from
    // end to end.
    void addStrut(Vector3 from, Vector3 to, float fromRadius, float toRadius, int sides);
    void addBlob(const Blob& blob);
    // A solid of revolution about the y axis through `base`: profile points (radius, height) from
    // bottom to top; open ends are closed. Sector i takes sectorColours[i % size] when given.
    void addLathe(Vector3 base, std::span<const Vector2> profile, int sides,
                  std::span<const Vector4> sectorColours = {});
    // Another mesh's faces with their colours, placed by the current transform.
    void append(const Mesh& mesh);

    std::size_t triangleCount() const { return indices_.size() / 3; }
    Mesh build() const { return Mesh(vertices_, indices_); }

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    Vector4 colour_{1, 1, 1, 1};
    float variation_ = 0;
    Matrix4 transform_{1.0f};

    Vector3 place(Vector3 p) const { return Vector3(transform_ * Vector4(p, 1)); }
    bool mirrored() const;
    Vector4 faceColour(Vector4 colour) const;
    // Adds a face of placed corners turned to face along `outward`.
    void addPlacedFacing(Vector3 a, Vector3 b, Vector3 c, Vector3 outward, Vector4 colour);
    // Adds a face of local corners turned away from a local point inside the shape.
    void addFacingAway(Vector3 a, Vector3 b, Vector3 c, Vector3 inside);
    void emit(Vector3 a, Vector3 b, Vector3 c, Vector4 colour);
};

}  // namespace engine
