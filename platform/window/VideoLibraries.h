#pragma once

namespace Engine::Window {

// In sanitizer builds, marks the OpenGL driver libraries and the desktop libraries SDL opened (D-Bus)
// as never to be unloaded: unloaded at exit, their still-held allocations become unreachable, which
// the leak checker reports as leaks of ours. Does nothing in other builds.
void KeepVideoLibrariesLoaded();

}  // namespace Engine::Window
