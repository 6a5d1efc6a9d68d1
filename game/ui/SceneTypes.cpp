#include "game/ui/SceneTypes.h"

#include "game/ui/UIManager.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

void RegisterGameUISceneTypes() {
    Engine::ComponentRegistry::Register<UIManager>("UIManager",
                                                   [](auto& f) { f.Field("InitializeOrder", &UIManager::initializeOrder); });
}

}  // namespace Tollmere
