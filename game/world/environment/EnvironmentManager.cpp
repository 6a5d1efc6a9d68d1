/*
 * Blends the scene's lighting between its day and night values by the clock's day factor.
 * Initialize subscribes to the clock and forces one first pass; after that each clock event goes
 * through DayTimeChanged to UpdateLights, which drops small changes, and on to Apply, which writes
 * to the light and the sky material. SetDayLights and SetNightLights go straight to Apply and
 * leave lastUpdateLightsTime alone, so the next clock change that is large enough replaces what
 * they set.
 */
#include "game/world/environment/EnvironmentManager.h"

#include "game/core/GameTimeManager.h"
#include "platform/render/Shader.h"

#include <algorithm>
#include <cmath>

namespace Tollmere {

int EnvironmentManager::Exposure() {
    static const int id = Engine::Render::Shader::PropertyToID("_Exposure");
    return id;
}

void EnvironmentManager::Initialize() {
    auto* clock = GameTimeManager::Instance();
    if (clock && !subscribed_) {
        clock->OnDayTimeChanged.Add(this, &EnvironmentManager::DayTimeChanged);
        subscribed_ = true;
    }
    // Forced because lastUpdateLightsTime starts at 0: an opening factor of 0.005 would otherwise
    // be skipped and the lights left unset.
    UpdateLights(clock ? clock->GetTimeFactor() : 0.0f, true);
}

void EnvironmentManager::OnDestroy() {
    if (subscribed_)
        if (auto* clock = GameTimeManager::Instance())
            clock->OnDayTimeChanged.Remove(this, &EnvironmentManager::DayTimeChanged);
}

void EnvironmentManager::DayTimeChanged(float factor) { UpdateLights(factor, false); }

void EnvironmentManager::UpdateLights(float dayFactor, bool force) {
    // Compares with the last applied factor, not the last received one, so small steps add up:
    // after 0.500, 0.506 is skipped but 0.512 is applied.
    if (!force && std::abs(dayFactor - lastUpdateLightsTime) <= 0.01f) return;
    lastUpdateLightsTime = dayFactor;
    // The first half of the day is fully lit; the light then fades to the night values.
    const float t = std::clamp((dayFactor - 0.5f) * 2.0f, 0.0f, 1.0f);
    // With the default settings a factor of 0.75 gives t = 0.5, so temperature 4000, intensity
    // 1.75 and exposure 0.65.
    Apply(dayLightTemp + t * (nightLightTemp - dayLightTemp),
          dayLightIntense + t * (nightLightIntense - dayLightIntense),
          daySkyboxExposure + t * (nightSkyboxExposure - daySkyboxExposure));
}

void EnvironmentManager::Apply(float temperature, float intensity, float exposure) {
    if (Engine::Render::Light* light = mainLight.get()) {
        light->colorTemperature = temperature;
        light->intensity = intensity;
    }
    if (skyboxMaterial) skyboxMaterial->SetFloat(Exposure(), exposure);
}

void EnvironmentManager::SetDayLights() { Apply(dayLightTemp, dayLightIntense, daySkyboxExposure); }
void EnvironmentManager::SetNightLights() { Apply(nightLightTemp, nightLightIntense, nightSkyboxExposure); }

bool EnvironmentManager::IsPositionUnderZeroPoint(const Engine::Vector3& position) const {
    const Engine::Transform* point = zeroYPoint.get();
    return point && position.y <= point->position().y;
}

}  // namespace Tollmere
