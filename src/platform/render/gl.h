#pragma once
// The GL the renderer draws with: desktop OpenGL 3.3 core through libepoxy, or WebGL 2 (GLES 3.0)
// in the browser. The renderer keeps to the calls both have.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
