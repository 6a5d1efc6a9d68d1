/*
 * Holds the OpenGL function pointers, fills them through SDL and builds shader programs with them.
 * They start null, so Load has to succeed, with a context current, before BuildProgram or any
 * other call through them.
 */
#include "platform/window/GlApi.h"

#include "platform/core/Debug.h"

#include <SDL.h>

#include <string>

namespace Engine::Window::Gl {

#define TOLLMERE_GL_DEFINE(type, name) type name = nullptr;
TOLLMERE_GL_FUNCTIONS(TOLLMERE_GL_DEFINE)
#undef TOLLMERE_GL_DEFINE

bool Load(const char** missing) {
#define TOLLMERE_GL_LOAD(type, fn)                                \
    fn = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #fn)); \
    if (!fn) {                                                    \
        if (missing) *missing = "gl" #fn;                         \
        return false;                                             \
    }
    // Stops at the first name not found, which leaves the pointers after it as they were.
    TOLLMERE_GL_FUNCTIONS(TOLLMERE_GL_LOAD)
#undef TOLLMERE_GL_LOAD
    return true;
}

namespace {

unsigned CompiledShader(unsigned kind, const char* source, const char* owner) {
    unsigned shader = CreateShader(kind);
    // No lengths are given, so the source must end in a zero byte.
    ShaderSource(shader, 1, &source, nullptr);
    Gl::CompileShader(shader);
    int ok = 0;
    GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed shader is still returned; linking then fails too, so the log shows both messages.
    if (!ok) {
        char log[1024] = {};
        GetShaderInfoLog(shader, sizeof log, nullptr, log);
        Debug::LogError(std::string(owner) + ": shader not compiled: " + log);
    }
    return shader;
}

}  // namespace

unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, const char* owner) {
    const unsigned vs = CompiledShader(GL_VERTEX_SHADER, vertexSource, owner);
    const unsigned fs = CompiledShader(GL_FRAGMENT_SHADER, fragmentSource, owner);
    const unsigned program = CreateProgram();
    AttachShader(program, vs);
    AttachShader(program, fs);
    LinkProgram(program);
    // Attached shaders are only marked here; GL frees them once the program that holds them is
    // deleted.
    DeleteShader(vs);
    DeleteShader(fs);
    int linked = 0;
    GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        GetProgramInfoLog(program, sizeof log, nullptr, log);
        Debug::LogError(std::string(owner) + ": shaders not linked: " + log);
    }
    return program;
}

}  // namespace Engine::Window::Gl
