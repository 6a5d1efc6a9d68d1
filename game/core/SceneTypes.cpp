#include "game/core/SceneTypes.h"

#include "game/core/CoreManagersSceneTypes.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "platform/scene/ComponentRegistry.h"

namespace Tollmere {

void RegisterGameCoreSceneTypes() {
    Engine::ComponentRegistry::Register<GameManager>(
        "GameManager", [](auto& f) { f.Field("interstitialsSettings", &GameManager::interstitialsSettingsResource); });
    Engine::ComponentRegistry::Register<GameDataSaver>("GameDataSaver", [](auto& f) {
        f.Field("initialSaveFileName", &GameDataSaver::initialSaveFileName).Field("saveTimeout", &GameDataSaver::saveTimeout);
    });
    RegisterCoreManagersSceneTypes();
}

}  // namespace Tollmere
