/*
 * Turns a vertex and a fragment source into a linked program. Both stages are compiled behind a
 * version line chosen from the current context, then linked, and the id is stored only once
 * everything has succeeded. On failure the driver's log is reported, the GL objects made on the
 * way are deleted and id_ keeps its value.
 */
#include "platform/render/gl_program.h"

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace engine {

namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // GL counts the terminator in the length. With length 0 nothing is written, and the one zeroed
    // char yields an empty string.
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 1)));
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

// The sources keep to what GLSL 3.30 core and GLSL ES 3.00 share; the context says which of
// the two it takes (WebGL 2 and GLES contexts name themselves "OpenGL ES ...").
const char* versionLine() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The null test comes first because a string_view cannot be built from a null pointer.
    const bool es = version && std::string_view(version).starts_with("OpenGL ES");
    return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

GLuint compile(std::string_view name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    // GLSL wants #version ahead of any other code, so sources must not carry their own. GL joins
    // the two strings; null lengths mean both are null-terminated.
    const char* const parts[] = {versionLine(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        Log::error("render: the " + std::string(name) +
                   (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                   " shader does not compile: " + infoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_ != 0) {
        glDeleteProgram(id_);
    }
}

bool GlProgram::build(std::string_view name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Checked after both compiles, so one run logs the errors of both stages. glDeleteShader
    // ignores 0, which lets the same two calls free whichever stage did compile.
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        Log::error("render: the " + std::string(name) +
                   " program does not link: " + infoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

}  // namespace engine
