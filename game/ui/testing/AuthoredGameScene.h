#pragma once

// For tests that load the shipped game scene ("Game"): every scene type it names is registered, and
// what an earlier scene of the same process left in static state is cleared. Header only, so that
// only test executables carry it.

#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/PlayerInteractionController.h"
#include "game/world/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/SceneTypes.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

namespace Tollmere::Testing {

inline void PrepareAuthoredGameScene() {
    Engine::Render::RegisterSceneTypes();
    Engine::UI::RegisterSceneTypes();
    VorlGames::VorlUI::Runtime::Scripts::RegisterSceneTypes();
    VorlGames::Common::RegisterSceneTypes();
    VorlGames::VorlAnalytics::Scripts::RegisterSceneTypes();
    VorlGames::VorlAds::Runtime::RegisterSceneTypes();
    VorlGames::VorlReview::Runtime::RegisterSceneTypes();
    VorlGames::VorlLocalization::Runtime::RegisterSceneTypes();
    RegisterGameCoreSceneTypes();
    RegisterGameUISceneTypes();
    RegisterGameWorldSceneTypes();
    ClearPanelLists();
    PlayerInteractionController::CurrentActions.clear();
    PlayerInteractionController::DefaultOutlineSetting.reset();
    PlayerMovementController::moveSpeedLevelSource = nullptr;
    Engine::SceneLoader::RegisterScene("Game");
}

}  // namespace Tollmere::Testing
