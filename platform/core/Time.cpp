/*
 * Holds one process-wide set of clock values that the static readers draw on. BeginFrame advances
 * the real, unscaled and scaled clocks once per frame; BeginFixedStep and EndFixedStep bracket a
 * fixed update, and between them the delta and time readers switch to the fixed clock. There is no
 * locking here.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace Engine {
namespace {
struct Clocks {
    double scaledDelta = 0, scaledTime = 0;
    double unscaledDelta = 0, unscaledTime = 0;
    double realTime = 0;
    double fixedStep = 0.02, fixedTime = 0;
    std::int64_t frames = 0;
    float scale = 1.0f;
    int targetFps = -1;
    bool inFixed = false;
};
Clocks& C() {
    static Clocks c;
    return c;
}
}  // namespace

// A fixed step covers fixedDeltaTime of scaled time (steps come less often when time runs slower).
float Time::deltaTime() {
    return C().inFixed ? static_cast<float>(C().fixedStep) : static_cast<float>(C().scaledDelta);
}
double Time::time() { return C().inFixed ? C().fixedTime : C().scaledTime; }
double Time::timeAsDouble() { return C().inFixed ? C().fixedTime : C().scaledTime; }
float Time::unscaledDeltaTime() { return static_cast<float>(C().unscaledDelta); }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::realtimeSinceStartup() { return C().realTime; }
double Time::realtimeSinceStartupAsDouble() { return C().realTime; }
float Time::fixedDeltaTime() { return static_cast<float>(C().fixedStep); }
double Time::fixedTime() { return C().fixedTime; }
std::int64_t Time::frameCount() { return C().frames; }
float Time::timeScale() { return C().scale; }
void Time::SetTimeScale(float scale) { C().scale = std::max(0.0f, scale); }
void Time::SetFixedDeltaTime(float step) {
    // A step of zero or less is ignored and the previous one stays, so fixed time moves forward
    // with each step.
    if (step > 0) C().fixedStep = step;
}
int Time::targetFrameRate() { return C().targetFps; }
void Time::SetTargetFrameRate(int fps) { C().targetFps = fps; }
bool Time::inFixedTimeStep() { return C().inFixed; }

void Time::BeginFrame(double realDeltaSeconds, double maximumDelta) {
    auto& c = C();
    realDeltaSeconds = std::max(0.0, realDeltaSeconds);
    c.frames++;
    c.realTime += realDeltaSeconds;
    c.unscaledDelta = realDeltaSeconds;
    c.unscaledTime += realDeltaSeconds;
    // With a 2 s delta, a cap of 0.1 and a scale of 2, scaled time gains 0.2 s.
    c.scaledDelta = std::min(realDeltaSeconds, std::max(0.0, maximumDelta)) * c.scale;
    c.scaledTime += c.scaledDelta;
}

void Time::BeginFixedStep() {
    C().inFixed = true;
    // Time moves before the updates run, so the first default step reads 0.02, not 0.
    C().fixedTime += C().fixedStep;
}

void Time::EndFixedStep() { C().inFixed = false; }

void Time::Reset() { C() = Clocks{}; }

}  // namespace Engine
