#include "platform/window/GlApi.h"

#include <SDL.h>

namespace Engine::Window::Gl {

#define TOLLMERE_GL_DEFINE(type, name) type name = nullptr;
TOLLMERE_GL_FUNCTIONS(TOLLMERE_GL_DEFINE)
#undef TOLLMERE_GL_DEFINE

bool Load(const char** missing) {
#define TOLLMERE_GL_LOAD(type, fn)                                              \
    fn = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #fn));              \
    if (!fn) {                                                                 \
        if (missing) *missing = "gl" #fn;                                      \
        return false;                                                          \
    }
    TOLLMERE_GL_FUNCTIONS(TOLLMERE_GL_LOAD)
#undef TOLLMERE_GL_LOAD
    return true;
}

}  // namespace Engine::Window::Gl
