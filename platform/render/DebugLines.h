#pragma once

#include "platform/core/Color.h"
#include "platform/core/Vector3.h"

#include <cstdint>
#include <vector>

namespace Engine::Render {

// One line of the debug overlay, in world space.
struct DebugLine {
    Vector3 from;
    Vector3 to;
    Color color;
    float duration = 0;      // seconds of scaled time; 0 shows it for the frame it was drawn in
    double startTime = 0;    // scaled time when drawn
    std::int64_t frame = 0;  // the frame it was drawn in
};

// The engine's debug lines: recorded by every build (headless runs and tests read them), shown by the
// desktop window over the scene. Main thread only.
class DebugLines {
public:
    static void Draw(const Vector3& from, const Vector3& to, const Color& color, float duration = 0);
    // The lines still showing, oldest first: drawn in this frame, or their duration not yet run out.
    static std::vector<DebugLine> Active();
    static void Clear();
};

}  // namespace Engine::Render
