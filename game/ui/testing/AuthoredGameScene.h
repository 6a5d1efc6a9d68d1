#pragma once

// For tests that load the shipped game scene ("Game"): every scene type it names is registered, and
// what an earlier scene of the same process left in static state is cleared; and the touches that
// play it. Header only, so that only test executables carry it.

#include "game/core/GameManager.h"
#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "platform/core/FloatMath.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputInjection.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/SceneTypes.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

#include <gtest/gtest.h>

#include <cmath>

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

// Loads the prepared scene and runs frames of `frame` seconds until the game manager has started.
// Call through ASSERT_NO_FATAL_FAILURE.
inline void StartAuthoredGameScene(Engine::Testing::TestHost& host, float frame = 0.02f) {
    ASSERT_TRUE(Engine::SceneManager::LoadScene("Game"));
    ASSERT_TRUE(
        host.StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); }, 600, frame));
}

// A quick tap by finger 3, over frames of 50 fps.
inline void TapScreen(Engine::Testing::TestHost& host, Engine::Vector2 at) {
    Engine::Input::InputInjection::TouchDown(3, at);
    host.Step(1, 0.02f);
    Engine::Input::InputInjection::TouchUp(3, at);
    host.Step(2, 0.02f);
}

// A drag by `finger` from `from` by `by`, spread over ten frames of 50 fps.
inline void DragScreen(Engine::Testing::TestHost& host, Engine::Vector2 from, Engine::Vector2 by, int finger = 4) {
    Engine::Input::InputInjection::TouchDown(finger, from);
    host.Step(1, 0.02f);
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::InputInjection::TouchMove(finger, from + by * (static_cast<float>(i) / 10.0f));
        host.Step(1, 0.02f);
    }
    Engine::Input::InputInjection::TouchUp(finger, from + by);
    host.Step(2, 0.02f);
}

// The drag of the look-around area, in pixels, that turns the player and its camera until the
// view's centre points at `target`.
inline Engine::Vector2 LookAroundDragTowards(PlayerController& player, const Engine::Vector3& target) {
    const Engine::Vector3 eye = player.cameraController->transform().position();
    const Engine::Vector3 to = target - eye;
    const Engine::Vector3 forward = player.cameraController->transform().forward();
    auto yaw = [](const Engine::Vector3& v) { return std::atan2(v.x, v.z) * Engine::FloatMath::Rad2Deg; };
    auto down = [](const Engine::Vector3& v) {
        return std::atan2(-v.y, std::hypot(v.x, v.z)) * Engine::FloatMath::Rad2Deg;
    };
    float turn = yaw(to) - yaw(forward);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    auto* movement = player.MovementController();
    const float perPixel = movement->rotationSpeed * movement->rotationSensitivity;
    return {turn / perPixel, -(down(to) - down(forward)) / perPixel};
}

}  // namespace Tollmere::Testing
