/*
 * Makes AdsManager known to the component registry under a text name and binds three of its
 * members to the field names that scene data uses.
 */
#include "studio/ads/SceneTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "studio/ads/AdsManager.h"

namespace VorlGames::VorlAds::Runtime {

void RegisterSceneTypes() {
    Engine::ComponentRegistry::Register<AdsManager>("AdsManager", [](auto& f) {
        f.Field("initializeOnStart", &AdsManager::initializeOnStart)
            .Field("bannersEnabled", &AdsManager::bannersEnabled)
            .Field("developmentRunShortcut", &AdsManager::developmentRunShortcut);
    });
}

}  // namespace VorlGames::VorlAds::Runtime
