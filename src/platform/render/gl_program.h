#pragma once
// A linked GLSL program. Compile and link messages go to the log with the program's name.
#include <string_view>

#include "platform/render/gl.h"

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Needs a current GL context. False (and a log line) when either stage or the link fails.
    bool build(std::string_view name, const char* vertexSource, const char* fragmentSource);
    bool ok() const { return id_ != 0; }
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    // A lookup by name in the driver: for set-up, not for each draw.
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

}  // namespace engine
