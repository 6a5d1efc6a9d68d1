#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

// Where in a frame a hook runs, in frame order. Object lifecycle calls (Update, LateUpdate, ...)
// happen between these; systems that are not scene objects (task waits, tweens, physics, input)
// register here instead.
enum class FramePhase {
    BeginFrame,   // after Time advanced, before anything else (input sampling)
    FixedUpdate,  // once per fixed step, after the objects' FixedUpdate (physics simulation)
    Update,       // after the objects' Update (task and routine waits resume here, then tweens run)
    LateUpdate,   // after the objects' LateUpdate
    Gui,          // before the objects' immediate-mode GUI callbacks (the GUI pass starts its frame)
    EndOfFrame,   // after rendering state is final and after deferred destruction
};

class FrameHooks {
public:
    using Id = std::uint64_t;
    // Lower order runs first; equal orders keep registration order.
    static Id Add(FramePhase phase, std::function<void()> hook, int order = 0);
    static void Remove(Id id);
    // Frame loop side. A hook may add or remove hooks while running.
    static void Run(FramePhase phase);
};

}  // namespace Engine
