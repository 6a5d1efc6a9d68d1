/*
 * Turns linear progress into eased progress with a closed formula per curve, picked by a switch.
 * Evaluate first settles t at or beyond 0 and 1, so the formulas work strictly between them. Out
 * curves mirror their In curve as 1 - f(1 - t), and InOut curves run a half-size In, then a
 * half-size Out, that meet at 0.5. Nothing is stored, so a result depends on the arguments alone.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace Engine::Tweening {
namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of one steepness, each dipping less than the one before. The offsets make
// neighbours touch at 1: at t = 1/2.75 the first gives 7.5625 * 0.1322 = 1, and the second starts
// from 0.75 + 7.5625 * (0.5/2.75)^2 = 1 too.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Elastic(float t, float amplitude, float period) {
    // In-curve: a growing oscillation that ends exactly on 1.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // asin takes at most 1, so an amplitude between 0 and 1 would make s NaN.
    float a = amplitude < 1.0f ? 1.0f : amplitude;
    // The phase shift that lands the sine term on 1 at t = 1. With a = 1 it is a quarter period:
    // 0.075 for a period of 0.3.
    float s = period / (2.0f * kPi) * std::asin(1.0f / a);
    float u = t - 1.0f;
    return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * (2.0f * kPi) / period));
}
}  // namespace

float Evaluate(Ease ease, float t, float overshoot, float period) {
    // Not all formulas hit the ends by themselves: InExpo would give 2^-10, about 0.001, at t = 0.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    const float s = overshoot;
    switch (ease) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1.0f;
            // An even power loses the sign of u, so it is subtracted here, while the cubic and
            // quintic curves add theirs.
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1.0f;
            return 1.0f + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u * u * u + 1.0f;
        }
        case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::InElastic: return Elastic(t, s, period > 0.0f ? period : 0.3f);
        case Ease::OutElastic: return 1.0f - Elastic(1.0f - t, s, period > 0.0f ? period : 0.3f);
        case Ease::InOutElastic: {
            float p = period > 0.0f ? period : 0.45f;
            if (t < 0.5f) return 0.5f * Elastic(2.0f * t, s, p);
            return 1.0f - 0.5f * Elastic(2.0f - 2.0f * t, s, p);
        }
        case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
        case Ease::InOutBack: {
            // Widens the overshoot for the half-length swings: 1.70158 becomes about 2.595. Both
            // halves still give 0.5 at t = 0.5.
            float k = s * 1.525f;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * (u * u * ((k + 1.0f) * u - k));
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
            return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    }
    // Reached just by a value outside the enumerators, which then runs linear.
    return t;
}

}  // namespace Engine::Tweening
