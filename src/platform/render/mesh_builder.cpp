/*
 * Turns simple shapes into separate flat-shaded triangles, placed by the current transform as they
 * are added. Closed shapes work out which way is outwards and go through addPlacedFacing(), while
 * addTriangle() and append() keep the winding they are given. Both routes end in emit(), which
 * computes the normal and stores three fresh vertices. Colour, variation and transform are state
 * that affects later calls, so they must be set before the shape they are meant for.
 */
#include "platform/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace engine {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// A small integer hash, so shapes look the same in every run.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Keeps 24 bits, which a float holds exactly, and divides by their largest value, so the result
// runs from 0 to 1 with both ends possible.
float unitNoise(std::uint32_t a, std::uint32_t b) {
    return static_cast<float>(hash(a * 0x9e3779b9U + hash(b)) & 0xffffff) / 16777215.0f;
}

// Angle 0 lies on +z and a quarter turn on +x.
Vector3 ringPoint(Vector3 base, float radius, float height, float angle) {
    return base + Vector3(radius * std::sin(angle), height, radius * std::cos(angle));
}

struct Icosphere {
    std::vector<Vector3> points;
    std::vector<std::array<std::uint32_t, 3>> faces;
};

// Each level splits a face into four, so detail 0 to 3 gives 20, 80, 320 or 1280 faces. Values
// outside that range are clamped.
Icosphere icosphere(int detail) {
    // The golden ratio: with it the twelve corners below form a regular icosahedron, which is then
    // scaled to radius 1.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    Icosphere s;
    s.points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    s.faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (Vector3& p : s.points) {
        p = glm::normalize(p);
    }
    for (int level = 0; level < std::clamp(detail, 0, 3); ++level) {
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
        // Neighbouring faces meet the same edge in opposite directions. The sorted pair gives both
        // the same midpoint, so addBlob() moves a shared corner once and no crack opens between
        // the faces.
        auto middle = [&](std::uint32_t a, std::uint32_t b) {
            const auto key = std::minmax(a, b);
            if (const auto found = middles.find(key); found != middles.end()) {
                return found->second;
            }
            s.points.push_back(glm::normalize(s.points[a] + s.points[b]));
            const auto index = static_cast<std::uint32_t>(s.points.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::array<std::uint32_t, 3>> finer;
        finer.reserve(s.faces.size() * 4);
        for (const auto& [a, b, c] : s.faces) {
            const std::uint32_t ab = middle(a, b);
            const std::uint32_t bc = middle(b, c);
            const std::uint32_t ca = middle(c, a);
            // The three corner triangles and the middle one keep the winding of the face they
            // replace.
            finer.push_back({a, ab, ca});
            finer.push_back({b, bc, ab});
            finer.push_back({c, ca, bc});
            finer.push_back({ab, bc, ca});
        }
        s.faces = std::move(finer);
    }
    return s;
}

}  // namespace

// Scaling the columns of the rotation makes the scale act first, along the shape's own axes, then
// the rotation and last the offset.
void MeshBuilder::setPlacement(Vector3 offset, Quaternion rotation, Vector3 scale) {
    Matrix4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(offset, 1);
    transform_ = m;
}

// A negative determinant means the transform reflects, which reverses the winding of the triangles
// it places.
bool MeshBuilder::mirrored() const {
    return glm::determinant(glm::mat3(transform_)) < 0;
}

Vector4 MeshBuilder::faceColour(Vector4 colour) const {
    if (variation_ <= 0) {
        return colour;
    }
    // The number of triangles so far serves as the face's number, so the same sequence gets the
    // same shades. With a variation of 0.1 the factor runs from 0.9 to 1.1. Alpha is left alone.
    const float shade =
        1 + variation_ * (2 * unitNoise(static_cast<std::uint32_t>(triangleCount()), 17) - 1);
    return Vector4(glm::clamp(Vector3(colour) * shade, Vector3(0), Vector3(1)), colour.a);
}

// Corners arrive already placed, so the normal is right under uneven scaling too. The cross
// product's length is twice the triangle's area; near zero there is no direction to normalize, and
// the face is dropped.
void MeshBuilder::emit(Vector3 a, Vector3 b, Vector3 c, Vector4 colour) {
    const Vector3 n = glm::cross(b - a, c - a);
    const float length = glm::length(n);
    if (length < 1e-10f) {
        return;
    }
    const Vector3 normal = n / length;
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    vertices_.push_back({a, normal, colour});
    vertices_.push_back({b, normal, colour});
    vertices_.push_back({c, normal, colour});
    indices_.insert(indices_.end(), {first, first + 1, first + 2});
}

void MeshBuilder::addPlacedFacing(Vector3 a, Vector3 b, Vector3 c, Vector3 outward,
                                  Vector4 colour) {
    // Only the sign matters here, so outward need not have unit length or be the exact normal.
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0) {
        std::swap(b, c);
    }
    emit(a, b, c, faceColour(colour));
}

// The direction from the inside point to one corner is enough to tell the outer side of a convex
// shape. It is taken after placement, so reflections need no special case.
void MeshBuilder::addFacingAway(Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
    const Vector3 pa = place(a);
    addPlacedFacing(pa, place(b), place(c), pa - place(inside), colour_);
}

void MeshBuilder::addTriangle(Vector3 a, Vector3 b, Vector3 c) {
    // Swapping two corners undoes the reversal of a reflecting transform and keeps the intended
    // side in front.
    if (mirrored()) {
        std::swap(b, c);
    }
    emit(place(a), place(b), place(c), faceColour(colour_));
}

void MeshBuilder::addPolygon(std::span<const Vector3> corners) {
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three give none.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        addTriangle(corners[0], corners[i], corners[i + 1]);
    }
}

void MeshBuilder::addDoubleSidedPolygon(std::span<const Vector3> corners) {
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        addTriangle(corners[0], corners[i], corners[i + 1]);
        // The reversed copy gets its own vertices and normal, and with face variation its own
        // shade as well.
        addTriangle(corners[0], corners[i + 1], corners[i]);
    }
}

void MeshBuilder::addBox(Vector3 centre, Vector3 size) {
    const Vector3 h = size * 0.5f;
    // The bits of the corner number choose the sides: 5 is binary 101, so +x, -y, +z.
    auto corner = [&](int i) {
        return centre + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    };
    // Each face as four corner numbers in order around it.
    static constexpr std::array<std::array<int, 4>, 6> kFaces{
        {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}}};
    for (const auto& f : kFaces) {
        addFacingAway(corner(f[0]), corner(f[1]), corner(f[2]), centre);
        addFacingAway(corner(f[0]), corner(f[2]), corner(f[3]), centre);
    }
}

void MeshBuilder::addFrustum(Vector3 base, float bottomRadius, float topRadius, float height,
                             int sides) {
    // The first and last points lie on the axis, so the profile closes both ends itself. A zero
    // radius repeats a point, and the collapsed faces that result are dropped in emit().
    const Vector2 profile[] = {{0, 0}, {bottomRadius, 0}, {topRadius, height}, {0, height}};
    addLathe(base, profile, sides);
}

void MeshBuilder::addStrut(Vector3 from, Vector3 to, float fromRadius, float toRadius, int sides) {
    const Vector3 along = to - from;
    const float length = glm::length(along);
    if (length <= 0) {
        return;
    }
    // The strut is built as an upright frustum in a frame whose y axis runs along it. That frame
    // is applied before the caller's transform, which is put back afterwards so that later shapes
    // are unaffected.
    const Matrix4 outer = transform_;
    Matrix4 local = glm::mat4_cast(Quaternion(Vector3(0, 1, 0), along / length));
    local[3] = Vector4(from, 1);
    transform_ = outer * local;
    addFrustum({0, 0, 0}, fromRadius, toRadius, length, sides);
    transform_ = outer;
}

void MeshBuilder::addLathe(Vector3 base, std::span<const Vector2> profile, int sides,
                           std::span<const Vector4> sectorColours) {
    if (profile.size() < 2 || sides < 3) {
        return;
    }
    // Ends off the axis get a point on it: (2, 0), (1, 3) becomes (0, 0), (2, 0), (1, 3), (0, 3),
    // adding a bottom and a top disc.
    std::vector<Vector2> closed(profile.begin(), profile.end());
    if (closed.front().x > 0) {
        closed.insert(closed.begin(), Vector2(0, closed.front().y));
    }
    if (closed.back().x > 0) {
        closed.emplace_back(0, closed.back().y);
    }
    const Vector4 own = colour_;
    for (int s = 0; s < sides; ++s) {
        const float a0 = kTwoPi * static_cast<float>(s) / static_cast<float>(sides);
        const float a1 = kTwoPi * static_cast<float>(s + 1) / static_cast<float>(sides);
        const float mid = (a0 + a1) * 0.5f;
        const Vector4 colour =
            sectorColours.empty()
                ? own
                : sectorColours[static_cast<std::size_t>(s) % sectorColours.size()];
        for (std::size_t i = 0; i + 1 < closed.size(); ++i) {
            const Vector2 p0 = closed[i];
            const Vector2 p1 = closed[i + 1];
            // The profile runs bottom to top along the outside, so the outside of a segment is
            // its direction turned clockwise in the (radius, height) plane.
            const Vector2 out2(p1.y - p0.y, p0.x - p1.x);
            const Vector3 outward = glm::mat3(transform_) *
                                    Vector3(out2.x * std::sin(mid), out2.y, out2.x * std::cos(mid));
            const Vector3 q00 = place(ringPoint(base, p0.x, p0.y, a0));
            const Vector3 q01 = place(ringPoint(base, p0.x, p0.y, a1));
            const Vector3 q10 = place(ringPoint(base, p1.x, p1.y, a0));
            const Vector3 q11 = place(ringPoint(base, p1.x, p1.y, a1));
            // Where one end of the segment lies on the axis, two of the four corners coincide. One
            // of these triangles then has no area and emit() drops it, leaving a single triangle.
            addPlacedFacing(q00, q01, q11, outward, colour);
            addPlacedFacing(q00, q11, q10, outward, colour);
        }
    }
}

void MeshBuilder::addBlob(const Blob& blob) {
    Icosphere sphere = icosphere(blob.detail);
    for (std::size_t i = 0; i < sphere.points.size(); ++i) {
        // A roughness of 0.2 scales the corner by 0.8 to 1.2. The noise depends on the point's
        // index and the seed, so it repeats between runs.
        const float bump =
            1 + blob.roughness * (2 * unitNoise(static_cast<std::uint32_t>(i), blob.seed) - 1);
        Vector3 p = sphere.points[i] * bump;
        // The floor is applied after the bump, so no corner ends up below it, and before the
        // radii: -0.5 with a y radius of 4 flattens the blob 2 units below its centre.
        p.y = std::max(p.y, blob.floor);
        sphere.points[i] = blob.centre + p * blob.radii;
    }
    for (const auto& [a, b, c] : sphere.faces) {
        addFacingAway(sphere.points[a], sphere.points[b], sphere.points[c], blob.centre);
    }
}

void MeshBuilder::append(const Mesh& mesh) {
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vector3 a = v[idx[i]].position;
        Vector3 b = v[idx[i + 1]].position;
        Vector3 c = v[idx[i + 2]].position;
        if (mirrored()) {
            std::swap(b, c);
        }
        // The first corner's colour goes to the whole face, without the builder's own colour or
        // variation. The normal is computed anew from the placed corners.
        emit(place(a), place(b), place(c), v[idx[i]].colour);
    }
}

}  // namespace engine
