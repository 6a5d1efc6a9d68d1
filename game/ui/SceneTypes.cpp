#include "game/ui/SceneTypes.h"

#include "game/ui/UIManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

void RegisterGameUISceneTypes() {
    Engine::ComponentRegistry::Register<UIManager>("UIManager",
                                                   [](auto& f) {
                                                       f.Field("InitializeOrder", &UIManager::initializeOrder)
                                                           .Field("nightBackgroundShowDuration", &UIManager::nightBackgroundShowDuration);
                                                   });
    Engine::ComponentRegistry::Register<WaitingScreenSystem>("WaitingScreenSystem");
    Engine::ComponentRegistry::Register<AnimationScaleUI>(
        "AnimationScaleUI", [](auto& f) { f.Field("scale", &AnimationScaleUI::scale).Field("duration", &AnimationScaleUI::duration); });
}

}  // namespace Tollmere
