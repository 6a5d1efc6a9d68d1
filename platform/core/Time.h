#pragma once

#include <cstdint>

namespace Engine {

// The engine's three clocks. Scaled time follows timeScale (0 stops it); unscaled and real time
// always run; fixed time advances in steps of fixedDeltaTime. The frame loop is the only writer.
class Time {
public:
    static float deltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedDeltaTime();
    static float fixedTime();
    static std::int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float step);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // True while fixed updates run, so deltaTime reads the fixed step as the engine does.
    static bool inFixedTimeStep();

    // Frame loop side.
    static void BeginFrame(double realDeltaSeconds);
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();
};

}  // namespace Engine
