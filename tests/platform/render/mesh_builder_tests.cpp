/*
 * Builds meshes from primitive solids, sheets and a copied part, then judges them by geometry
 * alone, without a GL context. Solids pass through a table of shapes crossed with a table of
 * placements, and the signed volume of each result shows whether its faces look outwards. Later
 * tests check colours, the repeatability of face shading, and how a mesh treats bad indices and
 * measures its bounds.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/mesh_builder.h"

using engine::Mesh;
using engine::MeshBuilder;
using engine::Vector3;

namespace {

// Six times the enclosed volume, positive when every face is wound outwards.
float signedVolume(const Mesh& mesh) {
    float volume = 0;
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    // Each term is six times the signed volume of the tetrahedron from the origin to one triangle.
    // On a closed mesh the parts outside the solid cancel, so the sum doesn't depend on where the
    // mesh stands.
    for (std::size_t i = 0; i < idx.size(); i += 3) {
        volume += glm::dot(v[idx[i]].position,
                           glm::cross(v[idx[i + 1]].position, v[idx[i + 2]].position));
    }
    return volume;
}

struct Shape {
    const char* name;
    std::function<void(MeshBuilder&)> add;
    float volume;  // the solid's true volume, roughly
};

// Volumes follow the faceted solid, not the round one: the six-sided cone has a base of 2.598,
// times height 3 over 3, about 2.6, where a true cone has 3.14.
const Shape kShapes[] = {
    {"box",
     [](MeshBuilder& b) {
         b.addBox({1, 2, 3}, {2, 1, 0.5f});
     },
     1.0f},
    {"frustum",
     [](MeshBuilder& b) {
         b.addFrustum({0, -1, 0}, 1, 0.5f, 2, 8);
     },
     3.4f},
    {"cone",
     [](MeshBuilder& b) {
         b.addFrustum({0, 0, 0}, 1, 0, 3, 6);
     },
     2.6f},
    {"strut",
     [](MeshBuilder& b) {
         b.addStrut({1, 0, 0}, {1, 3, 4}, 0.5f, 0.5f, 8);
     },
     3.54f},
    {"blob",
     [](MeshBuilder& b) {
         b.addBlob({{0, 1, 0}, {2, 1, 1}, 2, 0.2f, 7, -0.5f});
     },
     7.5f},
    {"lathe",
     [](MeshBuilder& b) {
         const engine::Vector2 profile[] = {{0.5f, 0}, {1, 1}, {0.8f, 2}, {0, 2.5f}};
         b.addLathe({0, 0, 0}, profile, 10);
     },
     5.0f},
};

// An odd number of negative scale factors turns the winding inside out unless the builder swaps it
// back. The last row also scales unevenly, which tilts slanted faces, so their normals can't
// simply be scaled along with the positions.
const struct Placement {
    const char* name;
    engine::Quaternion rotation;
    Vector3 scale;
} kPlacements[] = {
    {"as built", engine::identityRotation(), {1, 1, 1}},
    {"turned", engine::quaternionFromEuler({30, 70, -20}), {1, 1, 1}},
    {"mirrored", engine::identityRotation(), {-1, 1, 1}},
    {"squashed and mirrored", engine::quaternionFromEuler({0, 45, 0}), {2, -0.5f, 1}},
};

}  // namespace

// Culling keeps the faces whose winding looks outwards, so every shape must be wound that way,
// under any placement, mirrors included, and its normals must agree with its winding.
TEST(MeshBuilder, ShapesAreClosedWoundOutwardsAndNormalsFollowTheWinding) {
    for (const Shape& shape : kShapes) {
        for (const Placement& p : kPlacements) {
            MeshBuilder b;
            b.setPlacement({5, -3, 2}, p.rotation, p.scale);
            shape.add(b);
            const Mesh mesh = b.build();
            SCOPED_TRACE(std::string(shape.name) + ", " + p.name);
            ASSERT_FALSE(mesh.empty());
            const float scale = std::abs(p.scale.x * p.scale.y * p.scale.z);
            // The 30% margin absorbs the rough table values, yet an inside-out solid still fails
            // because its volume comes out negative.
            EXPECT_NEAR(signedVolume(mesh) / 6, shape.volume * scale, shape.volume * scale * 0.3f);
            const auto& v = mesh.vertices();
            const auto& idx = mesh.indices();
            for (std::size_t i = 0; i < idx.size(); i += 3) {
                const Vector3 a = v[idx[i]].position;
                // A triangle without area has no direction to normalize and gives NaN, which fails
                // the check below, so degenerate faces aren't tolerated either.
                const Vector3 n = glm::normalize(
                    glm::cross(v[idx[i + 1]].position - a, v[idx[i + 2]].position - a));
                ASSERT_NEAR(glm::dot(n, v[idx[i]].normal), 1, 1e-3) << "face " << i / 3;
            }
        }
    }
}

TEST(MeshBuilder, DoubleSidedSheetsShowBothSidesAndEncloseNothing) {
    MeshBuilder b;
    const Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    b.addDoubleSidedPolygon(corners);
    const Mesh mesh = b.build();
    ASSERT_EQ(mesh.triangleCount(), 4u);
    EXPECT_NEAR(signedVolume(mesh), 0, 1e-6);
    // Four triangles with three vertices of their own make twelve, of which six must have normals
    // towards +z.
    int towards = 0;
    for (const engine::Vertex& v : mesh.vertices()) {
        towards += v.normal.z > 0;
    }
    EXPECT_EQ(towards, 6) << "half the faces look each way";
}

TEST(MeshBuilder, AppendKeepsColoursAndPlacesTheOtherMesh) {
    MeshBuilder part;
    part.setColour(Vector3(0.2f, 0.4f, 0.6f));
    part.addBox({0, 0, 0}, {1, 1, 1});
    const Mesh piece = part.build();
    MeshBuilder whole;
    whole.setPlacement({10, 0, 0}, engine::identityRotation(), {-1, 1, 1});
    whole.append(piece);
    const Mesh mesh = whole.build();
    EXPECT_EQ(mesh.triangleCount(), piece.triangleCount());
    EXPECT_GT(signedVolume(mesh), 0) << "a mirrored copy still faces outwards";
    EXPECT_NEAR(mesh.centre().x, 10, 1e-5);
    EXPECT_EQ(mesh.vertices()[0].colour, engine::Vector4(0.2f, 0.4f, 0.6f, 1));
}

TEST(MeshBuilder, FaceVariationShadesFacesWithinItsRangeTheSameEveryTime) {
    auto build = [] {
        MeshBuilder b;
        b.setColour(Vector3(0.5f, 0.5f, 0.5f));
        b.setFaceVariation(0.1f);
        b.addBlob({{0, 0, 0}, {1, 1, 1}, 1, 0, 0, -2});
        return b.build();
    };
    const Mesh first = build();
    const Mesh second = build();
    // Starting the extremes crossed over makes an empty mesh fail the last check, since 0 - 1
    // isn't above 0.02.
    float lowest = 1;
    float highest = 0;
    for (std::size_t i = 0; i < first.vertices().size(); ++i) {
        const float r = first.vertices()[i].colour.r;
        EXPECT_EQ(r, second.vertices()[i].colour.r);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GE(lowest, 0.45f - 1e-5f);
    EXPECT_LE(highest, 0.55f + 1e-5f);
    EXPECT_GT(highest - lowest, 0.02f);
}

TEST(Mesh, DropsTrianglesWithIndicesPastTheVerticesAndMeasuresItsBounds) {
    std::vector<engine::Vertex> vertices(3);
    vertices[0].position = {-1, 0, 0};
    vertices[1].position = {1, 0, 0};
    vertices[2].position = {0, 2, 0};
    // Index 7 points past three vertices, so its whole triangle goes; the trailing 2, 1 is no full
    // triangle and goes too.
    const Mesh mesh(vertices, {0, 1, 2, 0, 1, 7, 2, 1});
    EXPECT_EQ(mesh.indices(), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh.boundsMin(), Vector3(-1, 0, 0));
    EXPECT_EQ(mesh.boundsMax(), Vector3(1, 2, 0));
    // The bounds centre on (0, 1, 0), and the corner (-1, 0, 0) lies sqrt(1 + 1) from it.
    EXPECT_NEAR(mesh.radius(), std::sqrt(2.0f), 1e-5);
}
