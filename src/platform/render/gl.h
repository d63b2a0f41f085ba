#pragma once
// The GL the renderer draws with: desktop OpenGL 3.3 core through libepoxy, or WebGL 2 (GLES 3.0)
// in the browser. The renderer keeps to the calls both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

// Several ranges of one bound index buffer (32-bit indices) drawn in one call where GL has it;
// WebGL 2 has no multi-draw, so there they are drawn one by one.
inline void drawIndexRanges(const GLsizei* counts, const void* const* starts, GLsizei ranges) {
#ifdef __EMSCRIPTEN__
    for (GLsizei i = 0; i < ranges; ++i) {
        glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, starts[i]);
    }
#else
    glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, starts, ranges);
#endif
}
