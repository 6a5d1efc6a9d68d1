#include "platform/window/VideoLibraries.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>
#endif

namespace Engine::Window {

#if defined(__SANITIZE_ADDRESS__)
namespace {

// The GL dispatch, Mesa's drivers and what they pull in (LLVM for llvmpipe, the X and DRM clients), and
// D-Bus, which SDL opens itself under X11.
bool IsGraphicsLibrary(std::string_view path) {
    std::string_view file = path.substr(path.rfind('/') + 1);
    for (std::string_view prefix : {"libGL", "libEGL", "libOpenGL", "libGLX", "libGLdispatch", "libgallium", "libglapi",
                                    "libLLVM", "libdrm", "libdbus", "libX", "libxcb", "libwayland", "libgbm"})
        if (file.starts_with(prefix)) return true;
    return file.find("_dri.so") != std::string_view::npos;
}

}  // namespace

void KeepVideoLibrariesLoaded() {
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && IsGraphicsLibrary(info->dlpi_name))
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &loaded);
    // RTLD_NOLOAD only touches what is already there; the handle is kept on purpose.
    for (const std::string& name : loaded) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace Engine::Window

// D-Bus keeps memory for the life of the process unless told to shut down, which SDL 2.26 never does;
// only what that library allocated is let off.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace Engine::Window {
#else
void KeepVideoLibrariesLoaded() {}
#endif

}  // namespace Engine::Window
