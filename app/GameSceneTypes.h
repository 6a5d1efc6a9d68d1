#pragma once

// Every component type the game scene's data names, registered once before the scene loads. Shared by
// the app and the benchmarks that load the game scene.

#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/world/SceneTypes.h"
#include "platform/input/SceneTypes.h"
#include "platform/render/SceneTypes.h"
#include "platform/ui/SceneTypes.h"
#include "sdk/crosspromo/CrossPromoSceneTypes.h"
#include "sdk/foundation/core/EventCommands.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

namespace Tollmere {

inline void RegisterGameSceneTypes() {
    Engine::Render::RegisterSceneTypes();
    Engine::UI::RegisterSceneTypes();
    Engine::Input::RegisterSceneTypes();
    Vantorin::RegisterFoundationSceneTypes();  // the SDK commands scene events may name
    VorlGames::Common::RegisterSceneTypes();
    VorlGames::VorlAnalytics::Scripts::RegisterSceneTypes();
    VorlGames::VorlAds::Runtime::RegisterSceneTypes();
    VorlGames::VorlReview::Runtime::RegisterSceneTypes();
    VorlGames::VorlLocalization::Runtime::RegisterSceneTypes();
    VorlGames::VorlUI::Runtime::Scripts::RegisterSceneTypes();
    RegisterGameCoreSceneTypes();
    RegisterGameUISceneTypes();
    RegisterGameWorldSceneTypes();
    Vantorin::CrossPromo::RegisterCrossPromoSceneTypes();  // the house-ad icons scene data may place
}

}  // namespace Tollmere
