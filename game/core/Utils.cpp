#include "game/core/Utils.h"

#include "platform/core/GameObject.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TimeSpan.h"

#include <cmath>

namespace Tollmere {

std::string Utils::GetHourTime(float time) {
    float clock = time;
    if (clock > 46799) clock -= 43200;
    const Engine::TimeSpan span = Engine::TimeSpan::FromSeconds(clock);
    std::string text = span.ToString("hh\\:mm");
    text += time < 43200 ? " AM" : " PM";
    return text;
}

std::string Utils::GetTimeStringFromSeconds(int seconds, std::string_view format) {
    return Engine::TimeSpan::FromSeconds(seconds).ToString(format);
}

std::string Utils::FormatTime(float time) {
    const int minutes = static_cast<int>(time) / 60;
    const int seconds = static_cast<int>(std::fmod(time, 60.0f));
    std::string text = Engine::Number::ToString(minutes);
    text += ':';
    if (seconds < 10) text += '0';
    text += Engine::Number::ToString(seconds);
    return text;
}

float Utils::GetEuler360Rotation(float angle) {
    float wrapped = std::fmod(angle + 180.0f, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    return wrapped - 180.0f;
}

void Utils::CleanChildrens(Engine::Transform& transform) {
    for (int i = 0; i < transform.childCount(); ++i) Engine::Object::Destroy(transform.GetChild(i)->gameObject());
}

}  // namespace Tollmere
