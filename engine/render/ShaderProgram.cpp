/*
 * Builds GLSL programs for the current GL context: each stage is compiled behind the context's
 * version line, then both are linked. The program held is replaced only after the new one links,
 * so a failed build leaves it usable.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

namespace sky {

std::string_view glslVersionLine() {
    // The context decides, so the same sources run on desktop GL 3.3 core and on GL ES 3.0.
    return glIsDesktop() ? "#version 330 core\n" : "#version 300 es\n";
}

namespace {

GLuint compile(GLenum stage, std::string_view source, std::string& log) {
    std::string full(glslVersionLine());
    full += source;
    // GL reads up to a terminating zero when given no lengths, which a string_view need not have;
    // `full` does.
    const char* text = full.c_str();
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The length is 0 when there is no log; one zeroed char still makes an empty string.
    std::vector<char> buf(size_t(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, buf.data());
    log = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buf.data();
    glDeleteShader(s);
    return 0;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    // An object never built makes no GL call here.
    if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment,
                          std::string& error) {
    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = "shader " + std::string(name) + " does not compile: " + log;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion and go with the program, whether or not it
    // linked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::vector<char> buf(1024);
        glGetProgramInfoLog(p, GLsizei(buf.size()), nullptr, buf.data());
        error = "shader " + std::string(name) + " does not link: " + buf.data();
        glDeleteProgram(p);
        return false;
    }
    // Locations from uniform() belong to the old program: query them again after a rebuild.
    if (program_) glDeleteProgram(program_);
    program_ = p;
    return true;
}

} // namespace sky
