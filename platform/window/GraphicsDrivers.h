#pragma once

namespace Engine::Window {

// In sanitizer builds, marks the OpenGL driver libraries loaded so far as never to be unloaded: Mesa's
// drivers unloaded at exit leave their allocations unreachable, which the leak checker reports as
// leaks of ours. Does nothing in other builds.
void KeepGraphicsDriversLoaded();

}  // namespace Engine::Window
