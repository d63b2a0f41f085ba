#pragma once
// Draws a shared mesh at its object's world pose while the component is active and enabled.
#include <memory>

#include "platform/core/component.h"
#include "platform/render/mesh.h"

namespace engine {

enum class Material {
    Matte,   // diffuse light only
    Glossy,  // diffuse plus a highlight of the sun
    Soft,    // light wraps all the way round, the shadowed side stays bright (clouds)
    Unlit,   // its own colours, untouched by light (sky props, glows)
};

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<const Mesh> shown, Material look = Material::Matte)
        : mesh(std::move(shown)), material(look) {}

    std::shared_ptr<const Mesh> mesh;
    Material material = Material::Matte;
    // Multiplies the mesh's vertex colours.
    Vector4 tint{1, 1, 1, 1};
};

}  // namespace engine
