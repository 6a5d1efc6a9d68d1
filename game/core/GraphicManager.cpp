/*
 * Switches between the low and the normal setting; distance and engine level are both set before
 * QualityChanged is raised, so handlers read the new values.
 */
#include "game/core/GraphicManager.h"

#include "platform/render/QualitySettings.h"

namespace Tollmere {

void GraphicManager::SetLowGraphic(bool value) {
    cameraLookDistance = value ? lowGraphicCameraLookDistance : defaultCameraLookDistance;
    Engine::Render::QualitySettings::SetQualityLevel(value ? LowQualityLevel : NormalQualityLevel);
    QualityChanged.Raise();
}

int GraphicManager::GetQualityLevel() const { return Engine::Render::QualitySettings::GetQualityLevel(); }

}  // namespace Tollmere
