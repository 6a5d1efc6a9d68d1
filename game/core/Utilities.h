#pragma once

#include "platform/core/Bounds.h"
#include "platform/core/Random.h"
#include "platform/core/Vector3.h"

#include <cstddef>
#include <vector>

namespace Tollmere {

// Small numeric and random helpers of the game.
struct Utilities {
    // Zero matches either sign.
    static bool SameSigns(float a, float b) { return (a >= 0 && b >= 0) || (a <= 0 && b <= 0); }
    // 0.5 for an empty range; otherwise the position of value in [min, max], clamped to [0, 1].
    static float CalculateProgress01(float value, float min, float max);
    static float Evaluate(float value, float rangeMin, float rangeMax, float resultMin, float resultMax) {
        return resultMin + (resultMax - resultMin) * CalculateProgress01(value, rangeMin, rangeMax);
    }
    // Not clamped.
    static float Evaluate(float progress, float resultMin, float resultMax) {
        return resultMin + (resultMax - resultMin) * progress;
    }
    static float RandomValue(float min, float max) { return Engine::Random::Range(min, max); }
    // Both ends included.
    static int RandomValue(int min, int max) { return Engine::Random::Range(min, max + 1); }
    static char RandomLetter(char min, char max) {
        return static_cast<char>(Engine::Random::Range(static_cast<int>(min), static_cast<int>(max) + 1));
    }
    // A point on the top face of the box: x drawn first, then z.
    static Engine::Vector3 RandomPosition(const Engine::Bounds& worldBounds);
    // Whether the screen point (x, y) of `position` is over an object on the "UI" layer. True while no
    // event system is current, so that touches reach nothing of the world until one exists.
    static bool IsPositionOverUI(const Engine::Vector3& position);

    // Ascending distance, stable: each hit moves in front of the first earlier hit that is strictly farther.
    template <class Hit>
    static std::vector<Hit> SortRaycastHitsByDistance(const std::vector<Hit>& hits) {
        std::vector<Hit> sorted;
        sorted.reserve(hits.size());
        for (const Hit& hit : hits) {
            std::size_t at = sorted.size();
            for (std::size_t i = 0; i < sorted.size(); ++i)
                if (sorted[i].distance > hit.distance) {
                    at = i;
                    break;
                }
            sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), hit);
        }
        return sorted;
    }
};

}  // namespace Tollmere
