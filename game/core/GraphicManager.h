#pragma once

#include "platform/core/Event.h"
#include "studio/common/Singleton.h"

namespace Tollmere {

// Applies the graphics setting: the engine's rendering quality level (0 low, 1 normal) and the camera
// look distance that the camera rig's look-distance updater copies into its camera's far clip.
class GraphicManager final : public VorlGames::Common::PersistentSingleton<GraphicManager> {
public:
    static constexpr int LowQualityLevel = 0;
    static constexpr int NormalQualityLevel = 1;

    // Scene settings.
    float defaultCameraLookDistance = 100;
    float lowGraphicCameraLookDistance = 70;

    static inline Engine::Event<> QualityChanged;

    void SetLowGraphic(bool value);
    float GetCameraLookDistance() const { return cameraLookDistance; }
    // The engine's current quality level.
    int GetQualityLevel() const;

private:
    float cameraLookDistance = 0;
};

}  // namespace Tollmere
