// For tests: the game scene of the repository's data, loaded and started as the app does, played by
// injected keys, taps and drags. Header only, for the test executables that play the authored scene.
#pragma once

#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/city/NpcManager.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "platform/core/FloatMath.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputInjection.h"
#include "platform/physics/Physics.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/storage/Database.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/SceneTypes.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/GameText.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace Tollmere::Testing {

class PlayThroughTest : public ::testing::Test {
protected:
    using SceneObject = Engine::SceneObject;
    using Vector3 = Engine::Vector3;
    using InputInjection = Engine::Input::InputInjection;
    static bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
        return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(id);
    }
    void SetUp() override {
        Testing::PrepareAuthoredGameScene();
        StartGame();
    }
    // Loads the scene and runs its start-up, as the app does on every start.
    void StartGame() {
        ASSERT_NO_FATAL_FAILURE(Testing::StartAuthoredGameScene(host_));
        // A first run: the player goes through the controls intro, which covers the screen.
        UIManager* ui = UIManager::Instance();
        if (PanelShown(ui->controlsTutorialPopup)) {
            if (playControlsIntro_) {
                ASSERT_NO_FATAL_FAILURE(PlayControlsIntro());
            } else {
                ui->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup)->OnComplete.Raise();
            }
            host_.StepSeconds(1.5f, 0.02f);
        }
        ASSERT_FALSE(PanelShown(ui->controlsTutorialPopup));
        ASSERT_NE(PlayerManager::Instance(), nullptr);
        player_ = PlayerManager::Instance()->Player();
        ASSERT_NE(player_, nullptr);
    }
    // The controls intro played as a player does: the stick pushed forward, then back, past a unit
    // away from the start and back to it, and a look-around drag to the right and back, each
    // held for more than the intro asks. The player ends where and as it stood.
    void PlayControlsIntro() {
        UIManager* ui = UIManager::Instance();
        auto* intro = ui->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup);
        ASSERT_NE(intro, nullptr);
        PlayerController* walker = PlayerManager::Instance()->Player();
        ASSERT_NE(walker, nullptr);
        const Vector3 start = walker->transform().position();
        for (float push : {100.0f, -100.0f}) {
            InputInjection::TouchDown(5, kJoystick);
            host_.Step(1, 0.02f);
            InputInjection::TouchMove(5, kJoystick + Engine::Vector2(0, push));
            const bool away = push > 0.0f;
            ASSERT_TRUE(host_.StepUntil(
                [&] {
                    const float off = (walker->transform().position() - start).magnitude();
                    return away ? off >= 1.1f
                                : off < 0.05f || Engine::Vector3::Dot(walker->transform().position() - start,
                                                                      walker->transform().forward()) <= 0.0f;
                },
                500, 0.02f));
            InputInjection::TouchUp(5, kJoystick + Engine::Vector2(0, push));
            host_.Step(2, 0.02f);
        }
        EXPECT_TRUE(intro->isMoveDone);
        InputInjection::TouchDown(4, kLookArea);
        host_.Step(1, 0.02f);
        Engine::Vector2 finger = kLookArea;
        for (float step : {20.0f, -20.0f})
            for (int i = 0; i < 20; ++i) {
                finger += Engine::Vector2(step, 0);
                InputInjection::TouchMove(4, finger);
                host_.Step(1, 0.02f);
            }
        InputInjection::TouchUp(4, finger);
        host_.Step(2, 0.02f);
        EXPECT_TRUE(intro->isRotateDone);
        ASSERT_TRUE(host_.StepUntil([ui] { return !PanelShown(ui->controlsTutorialPopup); }, 200, 0.02f));
    }
    // A fresh save's controls intro is played by the stick and a drag, not answered by its event.
    bool playControlsIntro_ = false;
    // The interaction label writes its text in capitals.
    static std::string LabelText(const std::string& key) {
        std::string text = GameText::Localize(key);
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
    // Customers show once the tutorial has passed its customer steps; these tests start beyond them.
    static void PastTheCustomerSteps() {
        NpcManager::Instance()->ShowDeliveryNpc = true;
        NpcManager::Instance()->ShowPickupNpc = true;
        MinimapManager::Instance()->minTutorialStepToShowPickupPoints = {};
    }
    // Keys held for `seconds` of 50 fps frames.
    void Hold(std::string_view key, float seconds) {
        InputInjection::Key(key, true);
        host_.StepSeconds(seconds, 0.02f);
        InputInjection::Key(key, false);
        host_.Step(2, 0.02f);
    }
    // A quick tap somewhere on the screen.
    void Tap(Engine::Vector2 at) { Testing::TapScreen(host_, at); }
    // A drag over the look-around area, spread over frames.
    void Drag(Engine::Vector2 from, Engine::Vector2 by) { Testing::DragScreen(host_, from, by); }
    // Turns the player and its camera, by a drag of the look-around area, until the view's centre
    // points at `target`.
    void LookAt(const Vector3& target) { Drag(kLookArea, Testing::LookAroundDragTowards(*player_, target)); }
    // From 6 m off a customer spot, on the first open side of north, south, east and west, the
    // player walks 4 m towards it.
    void WalkUpTo(const NpcCityPoint& spot) {
        struct Side {
            Vector3 offset;
            float facing;
        };
        const Side sides[] = {{{0, 0, 6}, 180}, {{0, 0, -6}, 0}, {{6, 0, 0}, 270}, {{-6, 0, 0}, 90}};
        const Vector3 at = spot.transform().position();
        const Side* open = &sides[0];
        for (const Side& side : sides)
            if (!Engine::Physics::Raycast(at + Vector3(0, 1, 0), side.offset, 6.5f,
                                          Engine::Physics::DefaultRaycastLayers,
                                          Engine::QueryTriggerInteraction::Ignore)) {
                open = &side;
                break;
            }
        auto& approach = SceneObject::Create("Approach");
        approach.transform().SetPositionAndRotation(at + open->offset, Engine::Quaternion::Euler(0, open->facing, 0));
        player_->MoveToPoint(approach.transform(), true);
        Engine::Object::Destroy(&approach);
        host_.Step(2, 0.02f);
        EXPECT_FALSE(spot.IsNpcActive());
        Hold("w", 1.2f);
    }
    Interactable* Focused() const { return player_->interactionController->currentFocused.get(); }
    Vector3 Position() const { return player_->transform().position(); }
    // The slot the save store wrote last, read back from the disk.
    static Engine::Storage::Database NewestSlotOnDisk() {
        if (auto* saver = GameDataSaver::Instance()) {
            EXPECT_TRUE(saver->WaitForWrites(std::chrono::seconds(10)));
        }
        Engine::Storage::Database onDisk;
        const auto status = onDisk.LoadFile(GameDataSaver::GetPath(GameDataSaver::GetLastSaveIndex()));
        EXPECT_TRUE(status) << status.Error();
        return onDisk;
    }
    static std::size_t Count(std::string_view call) {
        const auto& calls = Engine::Services::GameAnalyticsPlugin::Record().Calls();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }

    static constexpr Engine::Vector2 kLookArea{1300, 700};
    static constexpr Engine::Vector2 kJoystick{300, 300};
    static constexpr Engine::Vector2 kThrowButton{1740, 360};
    static constexpr Engine::Vector2 kJumpButton{1510, 350};
    static constexpr Engine::Vector2 kSettingsButton{1840, 1000};
    static constexpr Engine::Vector2 kMenuButton{1700, 1000};
    static constexpr Engine::Vector2 kMapButton{1560, 1000};
    static constexpr Engine::Vector2 kHandsButton{1530, 830};
    static constexpr Engine::Vector2 kScannerButton{1730, 830};
    static constexpr Engine::Vector2 kLabel{960, 380};
    Engine::Testing::TestHost host_;
    PlayerController* player_ = nullptr;
};

}  // namespace Tollmere::Testing
