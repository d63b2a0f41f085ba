#pragma once
// GLSL sources of the renderer, in the subset that GLES 3.0 shares with GL 3.3 core.
namespace engine::shaders {

// Meshes: light, highlight and fog per vertex (flat faces need no more), colour per fragment.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// The sky gradient and the sun's glow on a coarse grid of screen points, drawn first: a
// per-pixel sky costs a software rasterizer several times more.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// The sun's disc on a small quad.
extern const char* const kSunVertex;
extern const char* const kSunFragment;
// Flat quads, glyph coverage and pictures in screen pixels.
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

}  // namespace engine::shaders
