#pragma once

#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Ray.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tollmere {

// Clock texts, angles, list helpers and the pointer seen through the main camera.
struct Utils {
    // The engine's main camera, kept until it is destroyed; none when the scene has none.
    static Engine::Render::Camera* GetMainCamera();
    // The pointer in screen pixels (the first touch of this frame; (0, 0) while nothing touches),
    // with z the main camera's distance |z| (0 without a main camera).
    static Engine::Vector3 GetMousePos();
    // Through the main camera; none without one.
    static std::optional<Engine::Vector3> GetMouseWorldPos();
    static std::optional<Engine::Render::Ray> GetMouseRay();

    // Whether something under the pointer (GetMousePos) lies on a layer other than 13. False while no
    // event system is current: there is no UI to be over.
    static bool IsInputOverUI();

    // 12-hour clock of a time of day in seconds: 21600 -> "06:00 AM", 46800 -> "01:00 PM".
    static std::string GetHourTime(float time);
    // The time span of that many seconds in a time-span pattern ("hh\\:mm\\:ss").
    static std::string GetTimeStringFromSeconds(int seconds, std::string_view format);
    // Minutes without a leading zero, two-digit seconds: 75.9 -> "1:15".
    static std::string FormatTime(float time);
    // Not clamped; note the argument order.
    static float NormalizeValue(float value, float max, float min) { return (value - min) / (max - min); }
    // Into [-180, 180); 180 gives -180.
    static float GetEuler360Rotation(float angle);
    // Destroys every child's object at the end of the frame.
    static void CleanChildrens(Engine::Transform& transform);
    // A draw in [0, 100], lowered by luck, at most the rarity.
    static bool HandleRngDraw(float drawRarity, int luckModifier) {
        return Engine::Random::Range(0.0f, 100.0f) - 0.05f * static_cast<float>(luckModifier) <= drawRarity;
    }
    // Both ends included.
    static int RandomValue(int min, int max) { return Engine::Random::Range(min, max + 1); }
    // In place: for n from the count down to 2, swap item n - 1 with a draw in [0, n).
    template <class T>
    static void ShuffleList(std::vector<T>& list) {
        for (int n = static_cast<int>(list.size()); n > 1; --n) {
            const int j = Engine::Random::Range(0, n);
            using std::swap;
            swap(list[static_cast<std::size_t>(j)], list[static_cast<std::size_t>(n - 1)]);
        }
    }
};

}  // namespace Tollmere
