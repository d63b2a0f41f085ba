#pragma once
// A real GL 3.3 core or GLES 3.0 context without any display, for renderer tests and benchmarks:
// Mesa's software renderer through SDL's offscreen driver, rasterizing on the calling thread.
#include <SDL.h>

#include <cstdlib>
#include <string>

namespace render_testing {

// The desktop's GL, or the GLES 3.0 that WebGL 2 is.
enum class Api { Gl33Core, Gles30 };

// A hidden offscreen window with a current GL context.
class OffscreenContext {
public:
    OffscreenContext(int width, int height, Api api = Api::Gl33Core) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        // SDL would turn SIGTERM into a quit event nobody polls here; a runner's timeout must
        // still end the process.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (!videoLoaded()) {
            error_ = SDL_GetError();
            return;
        }
        const bool es = api == Api::Gles30;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("render test", 0, 0, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) {
            context_ = SDL_GL_CreateContext(window_);
        }
        if (!context_) {
            error_ = SDL_GetError();
        }
    }
    ~OffscreenContext() {
        if (context_) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
    }
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    // Video and the GL library stay loaded for the whole process: a driver unloaded at each
    // test's end would leave what it keeps for the process where the leak checker cannot tell
    // whose it is.
    static bool videoLoaded() {
        static const bool loaded =
            SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        return loaded;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

}  // namespace render_testing
