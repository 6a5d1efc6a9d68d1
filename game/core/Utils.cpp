/*
 * Turns the first touch and the main camera into screen, world and ray positions, and turns
 * seconds and angles into clock texts and wrapped values. The pointer methods build on each other:
 * the camera lookup feeds the pointer's depth, and the world point and the ray send that pointer
 * back through the same camera. The camera reference is kept between calls.
 */
#include "game/core/Utils.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Ref.h"
#include "platform/input/EventSystem.h"
#include "platform/input/Touchscreen.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TimeSpan.h"

#include <cmath>

namespace Tollmere {

namespace {
Engine::Ref<Engine::Render::Camera>& CachedMainCamera() {
    static Engine::Ref<Engine::Render::Camera> camera;
    return camera;
}
}  // namespace

Engine::Render::Camera* Utils::GetMainCamera() {
    Engine::Ref<Engine::Render::Camera>& cached = CachedMainCamera();
    // A failed lookup stores nothing, so the next call searches again. While the kept camera
    // lives, a change of main camera goes unnoticed.
    if (!cached.get())
        if (Engine::Render::Camera* found = Engine::Render::Camera::main()) cached = *found;
    return cached.get();
}

Engine::Vector3 Utils::GetMousePos() {
    const auto& touches = Engine::Input::Touchscreen::touches();
    const Engine::Vector2 pointer = touches.empty() ? Engine::Vector2() : touches.front().position;
    const Engine::Render::Camera* camera = GetMainCamera();
    const float z = camera ? std::fabs(camera->transform().position().z) : 0.0f;
    return Engine::Vector3(pointer.x, pointer.y, z);
}

std::optional<Engine::Vector3> Utils::GetMouseWorldPos() {
    const Engine::Render::Camera* camera = GetMainCamera();
    if (!camera) return std::nullopt;
    return camera->ScreenToWorldPoint(GetMousePos());
}

std::optional<Engine::Render::Ray> Utils::GetMouseRay() {
    const Engine::Render::Camera* camera = GetMainCamera();
    if (!camera) return std::nullopt;
    return camera->ScreenPointToRay(GetMousePos());
}

std::string Utils::GetHourTime(float time) {
    // A damaged clock value must still print: anything outside a day is taken into the day.
    if (!std::isfinite(time)) time = 0.0f;
    if (time < 0.0f || time >= 86400.0f) {
        // 90000 becomes 3600, and -3600 becomes 82800 after the next step.
        time = std::fmod(time, 86400.0f);
        if (time < 0.0f) time += 86400.0f;
        // A tiny negative remainder plus 86400 can round to exactly 86400 in float, which is
        // outside the day again.
        if (time >= 86400.0f) time = 0.0f;
    }
    float clock = time;
    // From 13:00 on; a fraction of a second before it is still 12:59 PM.
    if (clock >= 46800) clock -= 43200;
    const Engine::TimeSpan span = Engine::TimeSpan::FromSeconds(clock);
    std::string text = span.ToString("hh\\:mm");
    // Decided from time, because clock has already lost the half of the day: 46800 left it at
    // 3600.
    text += time < 43200 ? " AM" : " PM";
    return text;
}

std::string Utils::GetTimeStringFromSeconds(int seconds, std::string_view format) {
    return Engine::TimeSpan::FromSeconds(seconds).ToString(format);
}

std::string Utils::FormatTime(float time) {
    // Hours stay in the minutes: 3675 gives "61:15".
    const int minutes = static_cast<int>(time) / 60;
    const int seconds = static_cast<int>(std::fmod(time, 60.0f));
    std::string text = Engine::Number::ToString(minutes);
    text += ':';
    if (seconds < 10) text += '0';
    text += Engine::Number::ToString(seconds);
    return text;
}

float Utils::GetEuler360Rotation(float angle) {
    // 270 goes to 450, then 90, and comes out as -90.
    float wrapped = std::fmod(angle + 180.0f, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped - 180.0f;
}

void Utils::CleanChildrens(Engine::Transform& transform) {
    // Counting up relies on the children staying attached until the frame ends; removal at once
    // would shift the indices and skip every second child.
    for (int i = 0; i < transform.childCount(); ++i) Engine::Object::Destroy(transform.GetChild(i)->sceneObject());
}

bool Utils::IsInputOverUI() {
    const auto* eventSystem = Engine::Input::EventSystem::current();
    if (!eventSystem) return false;
    constexpr int kExcludedLayer = 13;
    const Engine::Vector3 pointer = GetMousePos();
    for (const auto& hit : eventSystem->RaycastAll({pointer.x, pointer.y}))
        if (hit.object->layer() != kExcludedLayer) return true;
    return false;
}

}  // namespace Tollmere
