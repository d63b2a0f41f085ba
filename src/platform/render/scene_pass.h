#pragma once
// The 3D part of a frame: the sky, then every visible mesh of the scene from the active camera,
// lit by the scene's environment and fogged towards the sky, then the sun where nothing stands.
#include <optional>
#include <vector>

#include "platform/render/gl.h"

#include "platform/core/math.h"
#include "platform/core/systems.h"
#include "platform/render/environment.h"
#include "platform/render/gl_program.h"
#include "platform/render/gpu_mesh_cache.h"

namespace engine {

class Engine;
class MeshRenderer;

class ScenePass {
public:
    ScenePass() = default;
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // Needs a current GL context.
    bool init();
    // Draws into the bound framebuffer, whose size is given: prepare, then render.
    void draw(const Engine& engine, int width, int height);
    // Finds the view, the light and the visible meshes of the scene as it is now.
    void prepare(const Engine& engine, int width, int height);
    // Draws what prepare found; given an area (under a scissor set to it), only the meshes
    // described as showing there.
    void render(std::optional<PixelArea> within = std::nullopt);
    // Describes the prepared picture for pictureKey(), and with withAreas for meshAreas() and
    // changedArea(); only frames that may be skipped or drawn in part need it.
    void describe(int width, int height, bool withAreas);
    // What the described picture looks like, to a pixel: equal keys show the same picture
    // (meshes that moved by less than a pixel count as still). The eye's position is in it only
    // through the meshes: the sky and the sun depend on where the camera looks, not where it is.
    const std::vector<double>& pictureKey() const { return key_; }
    // Where on the screen each described mesh can show, in the order of pictureKey().
    const std::vector<PixelArea>& meshAreas() const { return areas_; }
    // Adds to `changed` the parts of the screen where the prepared picture differs from the one
    // of an earlier pictureKey() and meshAreas(): where meshes came, went or moved. False when it
    // may differ everywhere (the camera turned, the projection, the light or the screen changed).
    bool changedAreas(const std::vector<double>& shownKey, const std::vector<PixelArea>& shownAreas,
                      std::vector<PixelArea>& changed);
    std::size_t meshesDrawn() const { return drawn_; }

private:
    struct Item {
        const MeshRenderer* renderer;
        Matrix4 model;
        float distance;
    };
    struct View {
        Matrix4 viewProjection{1.0f};
        // The view-projection without the eye's position: what the sky and the sun are drawn by.
        Matrix4 orientation{1.0f};
        Vector3 eye{0, 0, 0};
        float fieldOfView = 60;
        float aspect = 1;
    };

    // The scene programs' uniform block, filled once a frame (vec4 and mat4 only: std140 as is).
    struct FrameBlock {
        Matrix4 viewProjection{1.0f};
        Matrix4 inverseOrientation{1.0f};
        Vector4 cameraPosition{0};
        Vector4 zenith{0};
        Vector4 horizon{0};
        Vector4 below{0};
        Vector4 sunDirection{0};
        Vector4 sunColour{0};
        Vector4 skyLight{0};
        Vector4 groundLight{0};
        Vector4 fog{0};
    };
    // Locations of what changes from mesh to mesh, looked up once.
    struct MeshUniforms {
        GLint model = -1;
        GLint normalMatrix = -1;
        GLint material = -1;
        GLint tint = -1;
    };

    GlProgram meshProgram_;
    GlProgram skyProgram_;
    GlProgram sunProgram_;
    MeshUniforms meshUniforms_;
    GLint sunQuad_ = -1;
    GLuint frameBuffer_ = 0;
    GpuMeshCache meshes_;
    GLuint skyArray_ = 0;
    GLuint skyBuffer_ = 0;
    GLuint skyIndices_ = 0;
    GLsizei skyIndexCount_ = 0;
    GLuint sunArray_ = 0;
    GLuint sunBuffer_ = 0;
    std::vector<Item> items_;
    View view_;
    EnvironmentSettings env_;
    Vector3 sunDirection_{0, 1, 0};
    std::vector<double> key_;
    std::size_t keyHeader_ = 0;
    std::vector<PixelArea> areas_;
    // Where each part of each described mesh can show, the mesh's first at partsStart_.
    std::vector<PixelArea> partAreas_;
    std::vector<std::size_t> partsStart_;
    std::vector<GLsizei> runCounts_;
    std::vector<const void*> runStarts_;
    std::vector<bool> matched_;
    std::size_t drawn_ = 0;
    long framesSincePurge_ = 0;
    int width_ = 1;
    int height_ = 1;
    bool warnedNoCamera_ = false;
    bool frameBlockSet_ = false;

    View findView(const Engine& engine, int width, int height);
    void collect(const Engine& engine, const View& view);
    PixelArea screenArea(const Item& item, int width, int height);
    void drawParts(std::size_t item, GLsizei indexCount, const PixelArea& within);
    void setFrameBlock() const;
    void drawMeshes(std::optional<PixelArea> within);
    void drawSky(std::optional<PixelArea> within);
    void drawSun(std::optional<PixelArea> within);
};

}  // namespace engine
