// The least a window on this GL stack costs: SDL2, an OpenGL 3.3 core context, one triangle a
// frame at 60 frames a second. The game's window figures are compared with this program's, run
// the same way.
//
//   LP_NUM_THREADS=0 xvfb-run -a ./build/bench/bare/bare_triangle 12
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The returned name belongs to the caller, which attaches it to the program.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the run lasts 10 seconds. Text that is not a number makes atof return 0,
    // so the loop ends after a single frame.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_triangle: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare triangle", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_OPENGL);
    // A null window skips context creation, so one check and one message cover both failures.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bare_triangle: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    const GLuint program = glCreateProgram();
    // The corners are constants picked by gl_VertexID, so no vertex buffer or attribute is needed.
    // The text starts right after the parenthesis because #version must come first.
    glAttachShader(program, compile(GL_VERTEX_SHADER, R"(#version 330 core
        const vec2 corners[3] = vec2[3](vec2(-0.6, -0.5), vec2(0.6, -0.5), vec2(0.0, 0.6));
        void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); })"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, R"(#version 330 core
        out vec4 colour;
        void main() { colour = vec4(0.9, 0.5, 0.2, 1.0); })"));
    glLinkProgram(program);
    // The core profile refuses to draw without a bound vertex array, even one with no attributes.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    long frames = 0;
    for (bool running = true; running;) {
        for (SDL_Event e; SDL_PollEvent(&e);) {
            // Quitting is remembered while the remaining events are still drained, and the current
            // frame is drawn to its end.
            running = running && e.type != SDL_QUIT;
        }
        glClearColor(0.4f, 0.6f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
        ++frames;
        // Paced at 60 frames a second like the game, whether or not the swap waits.
        const double due = static_cast<double>(frames) / 60;
        // Due times count from the start, so a late or early wake-up does not add up over frames.
        // If the first frame ends at 4 ms, it is due at 16.67 ms and the delay is 12 ms, the
        // fraction being dropped.
        const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
        if (due > now) {
            SDL_Delay(static_cast<Uint32>((due - now) * 1000));
        }
        // The time was taken before the delay, so the check does not include this frame's wait.
        running = running && now < seconds;
    }
    std::printf("%ld frames\n", frames);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
