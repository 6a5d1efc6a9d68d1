#include "game/core/GraphicManager.h"

namespace Tollmere {

void GraphicManager::SetLowGraphic(bool value) {
    cameraLookDistance = value ? lowGraphicCameraLookDistance : defaultCameraLookDistance;
    qualityLevel = value ? LowQualityLevel : NormalQualityLevel;
    QualityChanged.Raise();
}

}  // namespace Tollmere
