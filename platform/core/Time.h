#pragma once

#include <cstdint>

namespace Engine {

// Frame deltas arrive as floats, and sums of them fall a little short of round totals (sixty frames
// of 1/60 s add up to 0.9999997 s): timed waits and tweens count a total as reached within this.
inline constexpr double kTimeSlack = 1e-6;

// The engine's three clocks. Scaled time follows timeScale (0 stops it); unscaled and real time
// always run; fixed time advances in steps of fixedDeltaTime. The frame loop is the only writer.
// The clocks are doubles: a float's step passes a frame's length after about three days, so a
// long-running process would time waits and cooldowns coarsely. A caller that keeps a time in a
// float takes its float view by assignment; deltas stay float, as they are short.
class Time {
public:
    static float deltaTime();
    static double time();
    static double timeAsDouble();
    static float unscaledDeltaTime();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    static float fixedDeltaTime();
    static double fixedTime();
    static std::int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float step);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // True while fixed updates run, so deltaTime reads the fixed step as the engine does.
    static bool inFixedTimeStep();

    // Frame loop side. The real delta is capped at maximumDelta before the time scale applies, so a
    // stall (a stopped process, a slow save) moves game time by one capped frame times the scale,
    // while a fast-forward scale holds at any frame rate; unscaled and real time take the stall whole.
    static void BeginFrame(double realDeltaSeconds, double maximumDelta = kNoDeltaCap);
    static constexpr double kNoDeltaCap = 1e300;
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();
};

}  // namespace Engine
