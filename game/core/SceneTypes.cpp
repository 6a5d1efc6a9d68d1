#include "game/core/SceneTypes.h"

#include "game/core/CoreManagersSceneTypes.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "studio/audio/Sound.h"

namespace Tollmere {

void RegisterGameCoreSceneTypes() {
    // The settings asset is named by its resource and loaded at start-up; sounds are read as the audio
    // module registers them.
    Engine::ComponentRegistry::Register<GameManager>("GameManager", [](auto& f) {
        f.Field("interstitialsSettings", &GameManager::interstitialsSettingsResource)
            .Field("completePaymentSound", &GameManager::completePaymentSound)
            .Field("wrongPaymentSound", &GameManager::wrongPaymentSound)
            .Field("ShowAdBannerInVehicle", &GameManager::showAdBannerInVehicle);
    });
    Engine::ComponentRegistry::Register<GameDataSaver>("GameDataSaver", [](auto& f) {
        f.Field("initialSaveFileName", &GameDataSaver::initialSaveFileName)
            .Field("saveTimeout", &GameDataSaver::saveTimeout);
    });
    RegisterCoreManagersSceneTypes();
}

}  // namespace Tollmere
