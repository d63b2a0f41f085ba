#include "platform/render/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders.h"
#include "platform/render/vertex_layout.h"

namespace engine {
namespace {

constexpr int kSkyColumns = 12;
constexpr int kSkyRows = 8;
constexpr long kFramesBetweenPurges = 300;
// A mesh's part of the picture key: its mesh, material, tint, four points on the screen and its
// distance.
constexpr std::size_t kItemKeySize = 15;
// Steps of a mesh's distance in its key: the fog and the highlight change with it, and over a
// quarter of a unit by less than a colour step.
constexpr float kDistanceSteps = 4;
// Pixels added round a mesh's area, for the rounding of its edges.
constexpr int kAreaMargin = 2;

// Which planes of the view volume (left, right, bottom, top, near, far) a clip-space point is
// outside of, a bit each.
int outsideOf(const Vector4& c) {
    return static_cast<int>(c.x < -c.w) | static_cast<int>(c.x > c.w) << 1 |
           static_cast<int>(c.y < -c.w) << 2 | static_cast<int>(c.y > c.w) << 3 |
           static_cast<int>(c.z < -c.w) << 4 | static_cast<int>(c.z > c.w) << 5;
}

// How far inside a plane of the view volume (numbered as in outsideOf) a clip-space point is.
float inside(const Vector4& c, int plane) {
    const float along = plane < 2 ? c.x : plane < 4 ? c.y : c.z;
    return plane % 2 == 0 ? c.w + along : c.w - along;
}

// The six faces of a box, by corner numbers (bit 0: x, 1: y, 2: z at their most), each round
// its edge.
constexpr int kBoxFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

// A face of a box cut down to the view volume in clip space, plane after plane: each cut adds at
// most one point to a convex face, so a face keeps at most ten. Rounding could bend one enough to
// give more: those are lost, and the face may then be anywhere.
struct ClippedPolygon {
    std::array<Vector4, 10> points;
    int count = 0;
    bool lost = false;

    void push(const Vector4& p) {
        if (count < static_cast<int>(points.size())) {
            points[count++] = p;
        } else {
            lost = true;
        }
    }

    ClippedPolygon cut(int plane) const {
        ClippedPolygon kept;
        kept.lost = lost;
        for (int i = 0; i < count; ++i) {
            const Vector4& a = points[i];
            const Vector4& b = points[(i + 1) % count];
            const float da = inside(a, plane);
            const float db = inside(b, plane);
            if (da >= 0) {
                kept.push(a);
            }
            if ((da >= 0) != (db >= 0)) {
                kept.push(glm::mix(a, b, da / (da - db)));
            }
        }
        return kept;
    }
};

// The planes of the view volume, each as (normal, offset) with the inside positive.
std::array<Vector4, 6> frustumPlanes(const Matrix4& m) {
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    std::array<Vector4, 6> planes{row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vector4& p : planes) {
        p /= glm::length(Vector3(p));
    }
    return planes;
}

float largestScale(const Matrix4& m) {
    return std::max(
        {glm::length(Vector3(m[0])), glm::length(Vector3(m[1])), glm::length(Vector3(m[2]))});
}

// How much light applies, the highlight's strength and sharpness, and how far the light wraps
// round into the shadowed side.
Vector4 materialUniform(Material material) {
    switch (material) {
        case Material::Glossy:
            return {1, 0.35f, 40, 0};
        case Material::Soft:
            return {1, 0, 1, 0.6f};
        case Material::Unlit:
            return {0, 0, 1, 0};
        case Material::Matte:
            break;
    }
    return {1, 0, 1, 0};
}

// The cofactor matrix of the model's rotation and scale: its inverse transpose times its
// determinant, which the shader's normalize divides out. The sign is put back so that a mirrored
// mesh keeps its normals outwards.
glm::mat3 normalMatrix(const Matrix4& model) {
    const Vector3 x(model[0]);
    const Vector3 y(model[1]);
    const Vector3 z(model[2]);
    const glm::mat3 cofactors(glm::cross(y, z), glm::cross(z, x), glm::cross(x, y));
    return glm::dot(x, cofactors[0]) < 0 ? -cofactors : cofactors;
}

constexpr GLuint kFrameBinding = 0;

// Binds the program's Frame block to the frame's buffer; false (logged) when it has none.
bool bindFrameBlock(const GlProgram& program, const char* name) {
    const GLuint index = glGetUniformBlockIndex(program.id(), "Frame");
    if (index == GL_INVALID_INDEX) {
        Log::error(std::string("render: the ") + name + " program has no Frame block");
        return false;
    }
    glUniformBlockBinding(program.id(), index, kFrameBinding);
    return true;
}

// The pixels of a rectangle in normalised device units, with the margin, on the screen; a
// rectangle of no points is empty, one of points far off the screen or not finite is all of it.
PixelArea pixelArea(Vector2 low, Vector2 high, int width, int height) {
    const PixelArea whole{0, 0, width, height};
    if (low.x > high.x) {
        return {};
    }
    if (!std::isfinite(low.x + low.y + high.x + high.y)) {
        return whole;
    }
    // Clamped first, so that a corner far off the screen stays within int.
    const Vector2 half(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    const Vector2 limit = Vector2(width, height) + 1.0f;
    const Vector2 first = glm::clamp((low + 1.0f) * half, Vector2(-1), limit);
    const Vector2 last = glm::clamp((high + 1.0f) * half, Vector2(-1), limit);
    const int x0 = static_cast<int>(std::floor(first.x)) - kAreaMargin;
    const int y0 = static_cast<int>(std::floor(first.y)) - kAreaMargin;
    const int x1 = static_cast<int>(std::ceil(last.x)) + kAreaMargin;
    const int y1 = static_cast<int>(std::ceil(last.y)) + kAreaMargin;
    return PixelArea{x0, y0, x1 - x0, y1 - y0}.intersected(whole);
}

}  // namespace

ScenePass::~ScenePass() {
    glDeleteBuffers(1, &frameBuffer_);
    glDeleteVertexArrays(1, &skyArray_);
    glDeleteBuffers(1, &skyBuffer_);
    glDeleteBuffers(1, &skyIndices_);
    glDeleteVertexArrays(1, &sunArray_);
    glDeleteBuffers(1, &sunBuffer_);
}

bool ScenePass::init() {
    if (!meshProgram_.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment) ||
        !skyProgram_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment) ||
        !sunProgram_.build("sun", shaders::kSunVertex, shaders::kSunFragment) ||
        !bindFrameBlock(meshProgram_, "mesh") || !bindFrameBlock(skyProgram_, "sky")) {
        return false;
    }
    meshUniforms_ = {meshProgram_.uniform("uModel"), meshProgram_.uniform("uNormalMatrix"),
                     meshProgram_.uniform("uMaterial"), meshProgram_.uniform("uTint")};
    sunQuad_ = sunProgram_.uniform("uQuad");
    glGenBuffers(1, &frameBuffer_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // A coarse grid: fine enough for the smooth gradient and glow, few triangles to set up.
    std::vector<Vector2> grid;
    for (int r = 0; r <= kSkyRows; ++r) {
        for (int c = 0; c <= kSkyColumns; ++c) {
            grid.emplace_back(-1 + 2.0f * static_cast<float>(c) / kSkyColumns,
                              -1 + 2.0f * static_cast<float>(r) / kSkyRows);
        }
    }
    std::vector<GLuint> indices;
    for (int r = 0; r < kSkyRows; ++r) {
        for (int c = 0; c < kSkyColumns; ++c) {
            const GLuint a = r * (kSkyColumns + 1) + c;
            const GLuint b = a + kSkyColumns + 1;
            indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }
    skyIndexCount_ = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &skyArray_);
    glBindVertexArray(skyArray_);
    glGenBuffers(1, &skyBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(Vector2)),
                 grid.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &skyIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    vertexAttribute(0, 2, GL_FLOAT, sizeof(Vector2), 0);

    const Vector2 corners[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    glGenVertexArrays(1, &sunArray_);
    glBindVertexArray(sunArray_);
    glGenBuffers(1, &sunBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, sunBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    vertexAttribute(0, 2, GL_FLOAT, sizeof(Vector2), 0);
    glBindVertexArray(0);
    return true;
}

ScenePass::View ScenePass::findView(const Engine& engine, int width, int height) {
    View view;
    view.aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    for (const auto& object : engine.objects()) {
        const Camera* camera = object->getComponent<Camera>();
        if (camera && camera->isActiveAndEnabled()) {
            const Matrix4 projection = camera->projection(view.aspect);
            view.viewProjection = projection * camera->view();
            // The rotation's columns of the world matrix do not depend on its position, so the
            // orientation is the same to the bit while the camera only moves.
            Matrix4 turned = object->worldMatrix();
            turned[3] = Vector4(0, 0, 0, 1);
            view.orientation =
                projection * glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(turned);
            view.eye = object->position();
            view.fieldOfView = camera->fieldOfView;
            return view;
        }
    }
    if (!warnedNoCamera_) {
        warnedNoCamera_ = true;
        Log::info("render: no active camera, drawing the sky from the origin");
    }
    Camera fallback;
    view.viewProjection =
        fallback.projection(view.aspect) * glm::scale(Matrix4(1.0f), Vector3(1, 1, -1));
    view.orientation = view.viewProjection;
    return view;
}

void ScenePass::collect(const Engine& engine, const View& view) {
    items_.clear();
    const auto planes = frustumPlanes(view.viewProjection);
    for (const auto& object : engine.objects()) {
        for (const auto& component : object->components()) {
            const auto* renderer = dynamic_cast<const MeshRenderer*>(component.get());
            if (!renderer || !renderer->isActiveAndEnabled() || !renderer->mesh ||
                renderer->mesh->empty()) {
                continue;
            }
            const Matrix4 model = object->worldMatrix();
            const Vector3 centre = Vector3(model * Vector4(renderer->mesh->centre(), 1));
            const float radius = renderer->mesh->radius() * largestScale(model);
            const bool outside = std::any_of(planes.begin(), planes.end(), [&](Vector4 p) {
                return glm::dot(Vector3(p), centre) + p.w < -radius;
            });
            if (!outside) {
                items_.push_back({renderer, model, glm::length(centre - view.eye)});
            }
        }
    }
    // Near to far, so the depth test spares the shading of hidden faces.
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.distance < b.distance; });
}

void ScenePass::setFrameBlock() const {
    auto colour = [](Vector3 c) { return Vector4(c, 0); };
    FrameBlock block;
    block.viewProjection = view_.viewProjection;
    block.inverseOrientation = glm::inverse(view_.orientation);
    block.cameraPosition = Vector4(view_.eye, 1);
    block.zenith = colour(env_.zenith);
    block.horizon = colour(env_.horizon);
    block.below = colour(env_.below);
    block.sunDirection = colour(sunDirection_);
    block.sunColour = colour(env_.sunColour);
    block.skyLight = colour(env_.skyLight);
    block.groundLight = colour(env_.groundLight);
    block.fog = Vector4(env_.fogStart, std::max(env_.fogEnd, env_.fogStart), 0, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffer_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameBuffer_);
}

void ScenePass::draw(const Engine& engine, int width, int height) {
    prepare(engine, width, height);
    render();
}

void ScenePass::prepare(const Engine& engine, int width, int height) {
    env_ = EnvironmentSettings{};
    for (const auto& object : engine.objects()) {
        const Environment* found = object->getComponent<Environment>();
        if (found && found->isActiveAndEnabled()) {
            env_ = found->settings;
            break;
        }
    }
    const float sunLength = glm::length(env_.sunDirection);
    sunDirection_ = sunLength > 0 ? env_.sunDirection / sunLength : Vector3(0, 1, 0);
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    view_ = findView(engine, width, height);
    collect(engine, view_);
    frameBlockSet_ = false;
    if (++framesSincePurge_ >= kFramesBetweenPurges) {
        framesSincePurge_ = 0;
        meshes_.purge();
    }
}

// Where the camera looks and the light, exactly; each mesh by what it is, where its centre and the
// ends of its three axes (at its radius) land on the screen, to the pixel, and its distance.
void ScenePass::describe(int width, int height, bool withAreas) {
    static_assert(sizeof(EnvironmentSettings) % sizeof(float) == 0);
    key_.clear();
    key_.push_back(width);
    key_.push_back(height);
    const float* matrix = glm::value_ptr(view_.orientation);
    key_.insert(key_.end(), matrix, matrix + 16);
    const auto* light = reinterpret_cast<const float*>(&env_);
    key_.insert(key_.end(), light, light + sizeof(EnvironmentSettings) / sizeof(float));
    keyHeader_ = key_.size();
    areas_.clear();
    partAreas_.clear();
    partsStart_.clear();
    const Vector2 half(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    for (const Item& item : items_) {
        const MeshRenderer& r = *item.renderer;
        // Addresses are below 2^48, exact in a double.
        key_.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(r.mesh.get())));
        key_.push_back(static_cast<double>(r.material));
        key_.insert(key_.end(), glm::value_ptr(r.tint), glm::value_ptr(r.tint) + 4);
        const Vector3 centre = r.mesh->centre();
        const float radius = r.mesh->radius();
        for (const Vector3 point :
             {centre, centre + Vector3(radius, 0, 0), centre + Vector3(0, radius, 0),
              centre + Vector3(0, 0, radius)}) {
            const Vector4 clip = view_.viewProjection * (item.model * Vector4(point, 1));
            if (clip.w <= 0) {
                key_.insert(key_.end(), {-1e9, -1e9});
                continue;
            }
            const Vector2 pixel = (Vector2(clip) / clip.w + 1.0f) * half;
            key_.push_back(std::round(pixel.x));
            key_.push_back(std::round(pixel.y));
        }
        key_.push_back(std::round(item.distance * kDistanceSteps));
        if (withAreas) {
            partsStart_.push_back(partAreas_.size());
            areas_.push_back(screenArea(item, width, height));
        }
    }
}

// The screen rectangle of the mesh's part boxes within the view volume: the mesh shows nowhere
// else. Each part's own rectangle goes to partAreas_.
PixelArea ScenePass::screenArea(const Item& item, int width, int height) {
    const Matrix4 toClip = view_.viewProjection * item.model;
    const PixelArea whole{0, 0, width, height};
    PixelArea area;
    std::array<Vector4, 8> corners;
    for (const Mesh::Box& box : item.renderer->mesh->parts()) {
        Vector2 low(std::numeric_limits<float>::max());
        Vector2 high(std::numeric_limits<float>::lowest());
        auto add = [&](const Vector4& c) {
            const Vector2 ndc = Vector2(c) / c.w;
            low = glm::min(low, ndc);
            high = glm::max(high, ndc);
        };
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 point(corner & 1 ? box.max.x : box.min.x,
                                corner & 2 ? box.max.y : box.min.y,
                                corner & 4 ? box.max.z : box.min.z);
            corners[corner] = toClip * Vector4(point, 1);
        }
        // Wholly outside one plane of the view volume, the part shows nowhere; wholly inside
        // all, its corners bound it; else its faces are cut to the volume.
        int outsideAll = 0x3f;
        int outsideAny = 0;
        for (const Vector4& c : corners) {
            const int outside = outsideOf(c);
            outsideAll &= outside;
            outsideAny |= outside;
        }
        bool lost = false;
        if (outsideAny == 0) {
            std::for_each(corners.begin(), corners.end(), add);
        } else if (outsideAll == 0) {
            for (const auto& face : kBoxFaces) {
                ClippedPolygon polygon;
                for (const int corner : face) {
                    polygon.push(corners[corner]);
                }
                for (int plane = 0; plane < 6 && polygon.count > 0; ++plane) {
                    if ((outsideAny & (1 << plane)) != 0) {
                        polygon = polygon.cut(plane);
                    }
                }
                lost = lost || polygon.lost;
                std::for_each(polygon.points.begin(), polygon.points.begin() + polygon.count, add);
            }
        }
        const PixelArea part = lost ? whole : pixelArea(low, high, width, height);
        partAreas_.push_back(part);
        area = area.united(part);
    }
    return area;
}

bool ScenePass::changedAreas(const std::vector<double>& shownKey,
                             const std::vector<PixelArea>& shownAreas,
                             std::vector<PixelArea>& changed) {
    const auto header = static_cast<std::ptrdiff_t>(keyHeader_);
    if (shownKey.size() < keyHeader_ ||
        !std::equal(key_.begin(), key_.begin() + header, shownKey.begin()) ||
        (shownKey.size() - keyHeader_) / kItemKeySize != shownAreas.size()) {
        return false;
    }
    // Meshes are matched by their whole part of the key: one that shows just as before, wherever
    // it stands in the order, changes nothing.
    auto part = [header](const std::vector<double>& key, std::size_t i) {
        return key.begin() + header + static_cast<std::ptrdiff_t>(i * kItemKeySize);
    };
    matched_.assign(shownAreas.size(), false);
    for (std::size_t i = 0; i < areas_.size(); ++i) {
        bool found = false;
        for (std::size_t j = 0; j < shownAreas.size() && !found; ++j) {
            if (!matched_[j] && std::equal(part(key_, i), part(key_, i + 1), part(shownKey, j))) {
                matched_[j] = true;
                found = true;
            }
        }
        if (!found && !areas_[i].empty()) {
            changed.push_back(areas_[i]);
        }
    }
    for (std::size_t j = 0; j < shownAreas.size(); ++j) {
        if (!matched_[j] && !shownAreas[j].empty()) {
            changed.push_back(shownAreas[j]);
        }
    }
    return true;
}

void ScenePass::render(std::optional<PixelArea> within) {
    // Once a frame: rewriting a buffer the frame's earlier draws read makes the driver finish them.
    if (!frameBlockSet_) {
        setFrameBlock();
        frameBlockSet_ = true;
    }
    // The sky first, over everything and without testing depth: it covers most of the screen,
    // and testing depth for it costs more than the meshes it would skip (measured: a run frame
    // on llvmpipe costs more with the sky last behind the depth test). A whole frame clears the
    // depth buffer, which is quickest whole; a part writes the far plane's depth with the sky,
    // since a clear under a scissor is one more pass over its pixels.
    glDepthMask(GL_TRUE);
    if (within) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        drawSky(within);
    } else {
        glDisable(GL_DEPTH_TEST);
        drawSky(within);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDepthFunc(GL_LESS);
    drawMeshes(within);
    drawSun(within);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void ScenePass::drawMeshes(std::optional<PixelArea> within) {
    drawn_ = items_.size();
    if (items_.empty()) {
        return;
    }
    const bool someAreas = within && areas_.size() == items_.size();
    // Faces are wound clockwise as seen from outside in the scene's left-handed frame.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    meshProgram_.use();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (someAreas && areas_[i].intersected(*within).empty()) {
            continue;
        }
        const Item& item = items_[i];
        const GpuMesh& gpu = meshes_.get(item.renderer->mesh);
        const glm::mat3 normals = normalMatrix(item.model);
        glUniformMatrix4fv(meshUniforms_.model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix3fv(meshUniforms_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normals));
        glUniform4fv(meshUniforms_.material, 1,
                     glm::value_ptr(materialUniform(item.renderer->material)));
        glUniform4fv(meshUniforms_.tint, 1, glm::value_ptr(item.renderer->tint));
        glBindVertexArray(gpu.vertexArray);
        if (someAreas) {
            drawParts(i, gpu.indexCount, *within);
        } else {
            glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        }
    }
    glDisable(GL_CULL_FACE);
}

// Only the runs of parts that reach the area: the driver shades the vertices and sets up the
// triangles of all it is given, scissored away or not.
void ScenePass::drawParts(std::size_t item, GLsizei indexCount, const PixelArea& within) {
    constexpr auto kPartIndices = static_cast<GLsizei>(Mesh::kPartTriangles * 3);
    const std::size_t first = partsStart_[item];
    const std::size_t end =
        item + 1 < partsStart_.size() ? partsStart_[item + 1] : partAreas_.size();
    runCounts_.clear();
    runStarts_.clear();
    bool inRun = false;
    for (std::size_t part = first; part < end; ++part) {
        if (partAreas_[part].intersected(within).empty()) {
            inRun = false;
            continue;
        }
        const auto start = static_cast<GLsizei>(part - first) * kPartIndices;
        const GLsizei count = std::min(kPartIndices, indexCount - start);
        if (inRun) {
            runCounts_.back() += count;
        } else {
            runCounts_.push_back(count);
            runStarts_.push_back(
                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start) * sizeof(GLuint)));
            inRun = true;
        }
    }
    if (runCounts_.size() == 1 && runCounts_[0] == indexCount) {
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    } else if (!runCounts_.empty()) {
        drawIndexRanges(runCounts_.data(), runStarts_.data(),
                        static_cast<GLsizei>(runCounts_.size()));
    }
}

// Within an area, only the grid's cells that reach it (and one more round them, for the rounding
// of their corners): the driver sets up every triangle it is given, scissored away or not.
void ScenePass::drawSky(std::optional<PixelArea> within) {
    skyProgram_.use();
    glBindVertexArray(skyArray_);
    if (!within) {
        glDrawElements(GL_TRIANGLES, skyIndexCount_, GL_UNSIGNED_INT, nullptr);
        return;
    }
    auto cells = [](int from, int length, int size, int count) {
        auto cell = [&](int pixel) { return static_cast<int>(std::int64_t{pixel} * count / size); };
        return std::pair(std::clamp(cell(from) - 1, 0, count - 1),
                         std::clamp(cell(from + length - 1) + 1, 0, count - 1));
    };
    const auto [firstColumn, lastColumn] = cells(within->x, within->width, width_, kSkyColumns);
    const auto [firstRow, lastRow] = cells(within->y, within->height, height_, kSkyRows);
    std::array<GLsizei, kSkyRows> counts{};
    std::array<const void*, kSkyRows> starts{};
    const int rows = lastRow - firstRow + 1;
    for (int i = 0; i < rows; ++i) {
        const int first = ((firstRow + i) * kSkyColumns + firstColumn) * 6;
        counts[i] = (lastColumn - firstColumn + 1) * 6;
        starts[i] =
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * sizeof(GLuint));
    }
    drawIndexRanges(counts.data(), starts.data(), rows);
}

void ScenePass::drawSun(std::optional<PixelArea> within) {
    const Vector4 clip = view_.viewProjection * Vector4(sunDirection_, 0);
    if (clip.w <= 0 || env_.sunSize <= 0) {
        return;
    }
    const Vector2 centre = Vector2(clip) / clip.w;
    const float halfHeight =
        1.25f * std::tan(env_.sunSize) / std::tan(glm::radians(view_.fieldOfView) * 0.5f);
    const Vector4 quad(centre, halfHeight / view_.aspect, halfHeight);
    if (std::abs(centre.x) > 1 + quad.z || std::abs(centre.y) > 1 + quad.w) {
        return;
    }
    const Vector2 half(quad.z, quad.w);
    if (within &&
        pixelArea(centre - half, centre + half, width_, height_).intersected(*within).empty()) {
        return;
    }
    // Only where no mesh stands: the sun sits on the far plane.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    sunProgram_.use();
    glUniform4fv(sunQuad_, 1, glm::value_ptr(quad));
    glBindVertexArray(sunArray_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisable(GL_BLEND);
}

}  // namespace engine
