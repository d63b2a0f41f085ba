#include "platform/render/shaders.h"

// What every program of the scene reads, set once a frame. Only vec4 and mat4 members, so the
// std140 layout is the C++ struct's without padding.
#define FRAME_BLOCK                    \
    "layout(std140) uniform Frame {\n" \
    "    mat4 uViewProjection;\n"      \
    "    mat4 uInverseOrientation;\n"  \
    "    vec4 uCameraPosition;\n"      \
    "    vec4 uZenith;\n"              \
    "    vec4 uHorizon;\n"             \
    "    vec4 uBelow;\n"               \
    "    vec4 uSunDirection;\n"        \
    "    vec4 uSunColour;\n"           \
    "    vec4 uSkyLight;\n"            \
    "    vec4 uGroundLight;\n"         \
    "    vec4 uFog;\n"                 \
    "};\n"

// The sky's colour in a direction, shared by the sky and the fog so far things fade exactly
// into the sky behind them.
#define SKY_FUNCTION                                                               \
    "vec3 skyColour(vec3 dir) {\n"                                                 \
    "    vec3 c = mix(uHorizon.rgb, uZenith.rgb, smoothstep(0.0, 0.45, dir.y));\n" \
    "    c = mix(c, uBelow.rgb, smoothstep(0.0, 0.3, -dir.y));\n"                  \
    "    float s = max(dot(dir, uSunDirection.xyz), 0.0);\n"                       \
    "    c += uSunColour.rgb * (pow(s, 6.0) * 0.1 + pow(s, 40.0) * 0.24);\n"       \
    "    return c;\n"                                                              \
    "}\n"

namespace engine::shaders {

// A face square to the sun gets wrap 1, one edge-on 0.5, squared to 0.25, and one turned away 0.
// With uMaterial.w at 0.6 these become 1, 0.7 and 0.6. The highlight is added without the albedo,
// so it keeps the sun's colour. Fog comes after the material mix, so unlit meshes fade too. The
// 1e-4 floor avoids dividing by zero for a vertex at the eye.
const char* const kMeshVertex =
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec4 aColour;\n"
    "uniform mat4 uModel;\n"
    "uniform mat3 uNormalMatrix;\n" FRAME_BLOCK
    // x: how much light applies (0 unlit), y: highlight strength, z: highlight sharpness,
    // w: how far light wraps into the shadowed side
    "uniform vec4 uMaterial;\n"
    "uniform vec4 uTint;\n" SKY_FUNCTION
    "out vec4 vColour;\n"
    "void main() {\n"
    "    vec4 world = uModel * vec4(aPosition, 1.0);\n"
    "    vec3 n = normalize(uNormalMatrix * aNormal);\n"
    "    vec3 albedo = aColour.rgb * uTint.rgb;\n"
    "    float wrap = dot(n, uSunDirection.xyz) * 0.5 + 0.5;\n"
    "    vec3 ambient = mix(uGroundLight.rgb, uSkyLight.rgb, n.y * 0.5 + 0.5);\n"
    "    vec3 lit = albedo * (ambient + uSunColour.rgb * mix(wrap * wrap, 1.0, uMaterial.w));\n"
    "    vec3 toEye = uCameraPosition.xyz - world.xyz;\n"
    "    float distance = length(toEye);\n"
    "    vec3 halfway = normalize(toEye / max(distance, 1e-4) + uSunDirection.xyz);\n"
    "    lit += uSunColour.rgb * (uMaterial.y * pow(max(dot(n, halfway), 0.0), uMaterial.z));\n"
    "    vec3 colour = mix(albedo, lit, uMaterial.x);\n"
    "    float fog = smoothstep(uFog.x, uFog.y, distance);\n"
    "    vec3 air = skyColour(-toEye / max(distance, 1e-4));\n"
    "    vColour = vec4(mix(colour, air, fog), 1.0);\n"
    "    gl_Position = uViewProjection * world;\n"
    "}\n";

// Only copies the blended colour, so a highlight can be no finer than the mesh's vertices.
const char* const kMeshFragment =
    "in vec4 vColour;\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "    outColour = vColour;\n"
    "}\n";

const char* const kSkyVertex =
    "layout(location = 0) in vec2 aScreen;\n" FRAME_BLOCK SKY_FUNCTION
    "out vec3 vColour;\n"
    "void main() {\n"
    // Only where the camera looks: the sky is the same wherever the camera stands.
    "    vec4 far = uInverseOrientation * vec4(aScreen, 1.0, 1.0);\n"
    "    vColour = skyColour(normalize(far.xyz / far.w));\n"
    "    gl_Position = vec4(aScreen, 1.0, 1.0);\n"
    "}\n";

// Opaque over the whole screen, which matters because ScenePass::render clears depth but not
// colour.
const char* const kSkyFragment =
    "in vec3 vColour;\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "    outColour = vec4(vColour, 1.0);\n"
    "}\n";

// Equal z and w give depth 1, the cleared value, so the quad passes GL_LEQUAL only where no mesh
// was drawn.
const char* const kSunVertex =
    "layout(location = 0) in vec2 aCorner;\n"
    // xy: centre on the screen, zw: half size, in normalised device units
    "uniform vec4 uQuad;\n"
    "out vec2 vLocal;\n"
    "void main() {\n"
    "    vLocal = aCorner;\n"
    "    gl_Position = vec4(uQuad.xy + aCorner * uQuad.zw, 1.0, 1.0);\n"
    "}\n";

// Solid up to 0.8 of the quad's half size, then fading to nothing at 1, so the corners stay clear.
// The 1.25 in drawSun makes the solid part match sunSize. Colour is multiplied by alpha to suit
// the GL_ONE blend: at 0.9, a is 0.5.
const char* const kSunFragment =
    "in vec2 vLocal;\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "    float a = 1.0 - smoothstep(0.8, 1.0, length(vLocal));\n"
    "    vec3 c = vec3(1.0, 0.98, 0.9);\n"
    "    outColour = vec4(c * a, a);\n"
    "}\n";

// Positions run from the top left with y down: on an 800 by 600 uScreen, (200, 150) lands at
// (-0.5, 0.5). aMode is interpolated, so a triangle's corners must share one value: 0 plain
// colour, 1 glyph, 2 picture.
const char* const kOverlayVertex =
    "layout(location = 0) in vec2 aPosition;\n"
    "layout(location = 1) in vec2 aUv;\n"
    "layout(location = 2) in vec4 aColour;\n"
    "layout(location = 3) in float aMode;\n"
    "uniform vec2 uScreen;\n"
    "out vec2 vUv;\n"
    "out vec4 vColour;\n"
    "out float vMode;\n"
    "void main() {\n"
    "    vUv = aUv;\n"
    "    vColour = aColour;\n"
    "    vMode = aMode;\n"
    "    vec2 p = aPosition / uScreen;\n"
    "    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);\n"
    "}\n";

// Output is premultiplied; pictures arrive premultiplied from cairo.
const char* const kOverlayFragment =
    "in vec2 vUv;\n"
    "in vec4 vColour;\n"
    "in float vMode;\n"
    "uniform sampler2D uGlyphs;\n"
    "uniform sampler2D uPicture;\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "    vec4 c = vec4(vColour.rgb * vColour.a, vColour.a);\n"
    "    if (vMode > 1.5) {\n"
    "        outColour = texture(uPicture, vUv) * c;\n"
    "    } else if (vMode > 0.5) {\n"
    "        outColour = c * texture(uGlyphs, vUv).r;\n"
    "    } else {\n"
    "        outColour = c;\n"
    "    }\n"
    "}\n";

}  // namespace engine::shaders

#undef SKY_FUNCTION
#undef FRAME_BLOCK
