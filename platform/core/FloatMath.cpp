/*
 * Advances a value towards a target by one step of a damped spring, with the velocity kept by the
 * caller between calls.
 */
#include "platform/core/FloatMath.h"

#include "platform/core/Time.h"

namespace Engine {

float FloatMath::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    if (deltaTime < 0.0f) deltaTime = Time::deltaTime();
    // With no time passed the velocity stays untouched, and the division by deltaTime below is
    // never reached with zero.
    if (deltaTime <= 0.0f) return current;
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the distance the spring sees, which limits its speed; the real target is kept apart
    // for the overshoot test.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float result = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
        result = originalTarget;
        currentVelocity = (result - originalTarget) / deltaTime;
    }
    return result;
}

}  // namespace Engine
