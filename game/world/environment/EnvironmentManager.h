#pragma once

#include "game/core/GameInitializables.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <memory>

namespace Tollmere {

// Day and night lighting from the game clock (the sun's colour temperature and intensity, the sky's
// exposure), and the lowest valid height of the world.
class EnvironmentManager final : public VorlGames::Common::Singleton<EnvironmentManager>,
                                 public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // The sky material's exposure property.
    static int Exposure();

    // Scene settings.
    Engine::Ref<Engine::Transform> zeroYPoint;
    Engine::Ref<Engine::Render::Light> mainLight;
    float dayLightTemp = 5000.0f;
    float nightLightTemp = 3000.0f;
    float dayLightIntense = 3.0f;
    float nightLightIntense = 0.5f;
    std::shared_ptr<Engine::Render::Material> skyboxMaterial;
    float daySkyboxExposure = 1.0f;
    float nightSkyboxExposure = 0.3f;

    float lastUpdateLightsTime = 0.0f;

    int InitializeOrder() const override { return GameInitializables::ENVIRONMENT_MANAGER; }
    void Initialize() override;
    // Unless forced, changes of 0.01 of the day or less are skipped.
    void UpdateLights(float dayFactor, bool force);
    void DayTimeChanged(float factor);
    void SetDayLights();
    void SetNightLights();
    bool IsPositionUnderZeroPoint(const Engine::Vector3& position) const;

protected:
    void OnDestroy() override;

private:
    void Apply(float temperature, float intensity, float exposure);
    bool subscribed_ = false;
};

}  // namespace Tollmere
