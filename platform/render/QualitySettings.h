#pragma once

#include <string>
#include <vector>

namespace Engine::Render {

// One rendering quality: what the renderer will turn down on weak devices.
struct QualityLevel {
    std::string name;
    float shadowDistance;
    int antiAliasing;  // samples: 0, 2, 4 or 8
    float lodBias;
    int pixelLightCount;
};

// The engine's quality levels: 0 "Low" and 1 "Normal" (the start-up level).
class QualitySettings {
public:
    static const std::vector<QualityLevel>& levels();
    static std::vector<std::string> names();
    static int GetQualityLevel();
    // An index outside the levels is refused with an error line; the level stays.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static const QualityLevel& current();
    static void Reset();
};

}  // namespace Engine::Render
