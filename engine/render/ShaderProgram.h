#pragma once
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/Gl.h"

namespace sky {

// A linked GLSL program. Sources are written against GLSL ES 3.00 features; the version line is added
// here so another platform can swap it.
class ShaderProgram {
  public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    // Compiles and links; on failure returns false with the driver's log in `error`.
    bool build(std::string_view name, std::string_view vertex, std::string_view fragment, std::string& error);
    void use() const { glUseProgram(program_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }

    void set(GLint at, float v) const { glUniform1f(at, v); }
    void set(GLint at, int v) const { glUniform1i(at, v); }
    void set(GLint at, Vec2 v) const { glUniform2f(at, v.x, v.y); }
    void set(GLint at, Vec3 v) const { glUniform3f(at, v.x, v.y, v.z); }
    void set(GLint at, Vec4 v) const { glUniform4f(at, v.x, v.y, v.z, v.w); }
    void set(GLint at, const Mat4& m) const { glUniformMatrix4fv(at, 1, GL_FALSE, &m[0][0]); }

  private:
    GLuint program_ = 0;
};

// The version line every shader starts with, for the current context.
std::string_view glslVersionLine();

} // namespace sky
