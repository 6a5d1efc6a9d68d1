#pragma once

#include <cstdint>

namespace Engine {

// Frame deltas arrive as floats, and sums of them fall a little short of round totals (sixty frames
// of 1/60 s add up to 0.9999997 s): timed waits and tweens count a total as reached within this.
inline constexpr double kTimeSlack = 1e-6;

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

    // Frame loop side. The scaled delta is capped at maximumScaledDelta, so a stall (a stopped
    // process, a slow save) moves game time by one capped frame; unscaled and real time take it whole.
    static void BeginFrame(double realDeltaSeconds, double maximumScaledDelta = kNoDeltaCap);
    static constexpr double kNoDeltaCap = 1e300;
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();
};

}  // namespace Engine
