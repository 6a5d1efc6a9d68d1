// The driving HUD, its gauges and the van's emergency and repair popups, on the authored game scene,
// played by injected touches.
#include "game/core/GameCurrencies.h"
#include "game/core/GameManager.h"
#include "game/core/GameplaySetting.h"
#include "game/core/SceneTypes.h"
#include "game/ui/DrivingVehicleUIView.h"
#include "game/ui/EmergencyPopups.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/UIManager.h"
#include "game/ui/VehicleGaugesUI.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/ForkliftVehicle.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputInjection.h"
#include "platform/localization/Localization.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "platform/vehicles/CarController.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/foundation/core/Core.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/GameText.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::Vector2;
using Engine::Vector3;
using Engine::Input::InputInjection;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

// Asks by identifier, so a test can check a popup that it holds no pointer to. It already answers
// false while a closing popup's hide still runs, which is why tests check it straight after a
// close and call Settle only before going on.
bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
    return UIPanel::IsVisible(id);
}

// The started game scene with a scripted ads service, a van with a 40-litre tank and 100 premium units.
class DrivingHudTest : public ::testing::Test {
protected:
    // The order matters. The ads service is registered before the scene starts, so the scene
    // starts with the scripted one in place. The values set further down need the managers that
    // the started scene provides.
    void SetUp() override {
        Testing::PrepareAuthoredGameScene();
        Vantorin::Core::SetServices({ads_});
        // A fatal failure inside a helper ends only that helper. The macro passes it on, so SetUp
        // stops here instead of going on to use managers of a scene that did not start.
        ASSERT_NO_FATAL_FAILURE(Testing::StartAuthoredGameScene(host_));
        ui_ = UIManager::Instance();
        if (PanelShown(ui_->controlsTutorialPopup)) {
            // Raising the event ends the tutorial as if the player had completed it. The 1.5 s let
            // its hide run out before a test sends touches to the screen.
            ui_->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui_->controlsTutorialPopup)->OnComplete.Raise();
            host_.StepSeconds(1.5f, 0.02f);
        }
        game_ = GameManager::Instance();
        players_ = PlayerManager::Instance();
        vehicles_ = VehiclesManager::Instance();
        ASSERT_NE(players_, nullptr);
        ASSERT_NE(vehicles_, nullptr);
        van_ = vehicles_->GetDeliveryCar();
        ASSERT_NE(van_, nullptr);
        // The capacity is set before the fill, because the fill goes up to the capacity. With 40
        // litres and a full price of 10, a half-empty tank costs 5, the number the quick-buy tests
        // count on.
        van_->SetFuelCapacity(40);
        van_->SetMaxFuelAmount();
        van_->SetDamage(0);
        ASSERT_TRUE(vehicles_->fuelRefillSettings);
        // Saved before a test can change it, so that TearDown can put it back.
        shippedRefillAmount_ = vehicles_->fuelRefillSettings->EmergencyRefillAmount;
        // Points into the live settings, so a test can change a price while a popup is open and
        // see whether the popup notices.
        prices_ = &GameplaySetting::Instance()->Premium;
        prices_->PremiumCostForBuyFuelEmergency = 10;
        prices_->PremiumCostForBuyAutoVehicleRepairEmergency = 20;
        SetPremium(100);
        hud_ = Engine::Object::FindFirstComponent<DrivingVehicleUIView>(true);
        ASSERT_NE(hud_, nullptr);
        *PlayerVehicleController::Inputs() = {};
    }
    // GoogleTest calls this even when SetUp stopped at a failed assertion, so the managers are
    // fetched again and tested for null rather than taken from the fixture's pointers.
    void TearDown() override {
        // The settings asset is shared by every load of the scene.
        if (VehiclesManager* v = VehiclesManager::Instance(); v && v->fuelRefillSettings)
            v->fuelRefillSettings->EmergencyRefillAmount = shippedRefillAmount_;
        // Whether a banner is active is asked of the class, not of one manager, so a banner left
        // up could still count as active in the next test. It is hidden while the services are
        // still registered.
        if (auto* g = GameManager::Instance(); g && GameManager::BannerAdActive()) g->HideBannerAd();
        *PlayerVehicleController::Inputs() = {};
        Vantorin::Core::ClearServices();
    }

    // Replaces the balance instead of adding to it, so each expected balance can be worked out
    // from the last amount set here.
    void SetPremium(int amount) { GameCurrencies::Instance()->Set(GameCurrencies::PremiumCurrency.get(), amount); }
    double Premium() const { return GameCurrencies::Instance()->GetAmount(GameCurrencies::PremiumCurrency.get()); }
    // Puts the player into the vehicle through the manager, without walking up to it. The half
    // second, 25 frames, gives the driving panel time to come up before a test touches it.
    void Drive(Vehicle& vehicle) {
        players_->EnterVehicle(vehicle);
        host_.StepSeconds(0.5f, 0.02f);
        ASSERT_TRUE(PanelShown(ui_->playerVehicleInputs));
    }
    // The centre of an object under a panel, in screen pixels.
    static Vector2 At(const Engine::Component* panel, const std::string& path) {
        // A null panel and a wrong path both end as null here, and the failure message names the
        // path. It is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value.
        Engine::Transform* found = panel ? panel->transform().Find(path) : nullptr;
        EXPECT_NE(found, nullptr) << path;
        return Testing::ScreenCentreOf(found);
    }
    // Names are relative to the HUD's panel: "Throttle" is looked up as "Panel/Throttle".
    Vector2 Hud(const std::string& name) const { return At(hud_, "Panel/" + name); }
    // The frame after the touch lets the UI handle it before the test looks at the result. The
    // finger stays down until Release is called with the same number, so several controls can be
    // held together.
    void Press(int finger, Vector2 at) {
        InputInjection::TouchDown(finger, at);
        host_.Step(1, 0.02f);
    }
    void Release(int finger, Vector2 at) {
        InputInjection::TouchUp(finger, at);
        host_.Step(1, 0.02f);
    }
    // Uses finger 7, apart from fingers 0 and 1 that hold the pedals and the steering, so a tap
    // can be made while those stay down. A tap takes three frames, 0.06 s, during which the game
    // runs on and the HUD works out its prices again.
    void Tap(Vector2 at) {
        Press(7, at);
        Release(7, at);
        host_.Step(1, 0.02f);
    }
    // Also takes deeper paths, such as "FuelButton/Highlight".
    Engine::SceneObject& HudObject(const std::string& name) const {
        return hud_->transform().Find("Panel/" + name)->sceneObject();
    }
    // Gives an empty string when there is no view or no label, so a comparison with the expected
    // text fails with a readable message instead of a crash.
    static std::string QuickInfo() {
        auto* view = Engine::Object::FindFirstComponent<QuickInfoView>(true);
        return view && view->label ? view->label->text : std::string();
    }
    // Counts the recorded calls that equal the whole text, so an event recorded with anything
    // after its name is not counted. Tests take the count beforehand and compare the difference,
    // which keeps earlier events out of the result.
    static long Reported(const std::string& event) {
        const auto& calls = Engine::Services::GameAnalyticsPlugin::Record().Calls();
        return std::count(calls.begin(), calls.end(), "NewDesignEvent " + event);
    }
    // Null when the popup is not visible, even if its object exists. One check against null
    // therefore proves that it is open and also gives the pointer for its labels and buttons.
    template <class P>
    P* Shown(const UIManager::PopupId& id) const {
        return PanelShown(id) ? ui_->mainMasterCanvas->GetPopup<P>(id) : nullptr;
    }
    // Lets a popup's hide run out.
    void Settle() { host_.StepSeconds(1.5f, 0.02f); }

    Engine::Testing::TestHost host_;
    // Shared with the service registry. The fixture keeps its own reference so that a test can
    // decide how the rewarded ad ends and count how often it was shown.
    std::shared_ptr<Vantorin::Advertisements::Testing::ScriptedAdsService> ads_ =
        std::make_shared<Vantorin::Advertisements::Testing::ScriptedAdsService>();
    // These pointers are borrowed from the scene and filled by SetUp; the fixture deletes none of
    // them.
    UIManager* ui_ = nullptr;
    GameManager* game_ = nullptr;
    PlayerManager* players_ = nullptr;
    VehiclesManager* vehicles_ = nullptr;
    DeliveryCarVehicle* van_ = nullptr;
    GameplaySetting::PremiumValues* prices_ = nullptr;
    DrivingVehicleUIView* hud_ = nullptr;
    float shippedRefillAmount_ = 0.0f;
};

// ---- driving ----

TEST_F(DrivingHudTest, PedalsAndSteeringSetTheInputsWhileHeldAndAWreckDoesNotDrive) {
    Drive(*van_);
    // A reference to the live inputs, so each check below reads the current values without
    // fetching them again.
    const auto& inputs = *PlayerVehicleController::Inputs();
    Press(0, Hud("Throttle"));
    EXPECT_EQ(inputs.throttleInput, 1.0f);
    Press(1, Hud("Left"));  // steering with the other hand
    EXPECT_EQ(inputs.steerInput, -1.0f);
    // Finger 0 is still on the throttle. Letting go of the steering must clear the steering alone,
    // which the later throttle check confirms.
    Release(1, Hud("Left"));
    EXPECT_EQ(inputs.steerInput, 0.0f);
    Press(1, Hud("Right"));
    EXPECT_EQ(inputs.steerInput, 1.0f);
    Release(1, Hud("Right"));
    EXPECT_EQ(inputs.steerInput, 0.0f);
    EXPECT_EQ(inputs.throttleInput, 1.0f) << "still held";
    Release(0, Hud("Throttle"));
    EXPECT_EQ(inputs.throttleInput, 0.0f);

    // The brake runs the throttle-down check too: with an empty tank it offers the emergency refill.
    van_->SetFuelAmount(0);
    Press(0, Hud("Brake"));
    EXPECT_EQ(inputs.brakeInput, 1.0f);
    auto* fuel = Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency);
    ASSERT_NE(fuel, nullptr);
    // An empty tank is the greatest need, so the popup asks the full emergency price set in SetUp.
    EXPECT_EQ(fuel->premiumCost, 10);
    // The popup opened while the brake was held. Lifting the finger must still reach the brake, or
    // the input would stay at 1.
    Release(0, Hud("Brake"));
    EXPECT_EQ(inputs.brakeInput, 0.0f);
    // The popup is closed and the tank filled before the wreck check, so that the next popup can
    // come from the damage alone.
    Tap(At(fuel, "Content/Panel/CloseButton"));
    Settle();
    van_->SetMaxFuelAmount();

    van_->SetDamage(van_->maxDamage);
    // Unlike the empty tank, where the brake input was still set, full damage keeps the throttle
    // at 0 while the finger is down.
    Press(0, Hud("Throttle"));
    EXPECT_EQ(inputs.throttleInput, 0.0f) << "a wreck does not drive";
    EXPECT_NE(Shown<BuyCarRepairEmergencyPopup>(ui_->buyCarRepairEmergency), nullptr);
    Release(0, Hud("Throttle"));
}

TEST_F(DrivingHudTest, TheExitAndMinimapButtonsGetOutAndOpenTheMap) {
    Drive(*van_);
    EXPECT_TRUE(HudObject("ResetButton").activeSelf()) << "the van may be reset";
    Tap(Hud("ResetButton"));
    auto* reset = Shown<ResetCarPositionPopup>(ui_->resetCar);
    ASSERT_NE(reset, nullptr);
    // Closed and settled before the pedals are pressed, so that the popup no longer lies over the
    // HUD.
    Tap(At(reset, "Content/Panel/CloseButton"));
    Settle();
    // The map opened with the throttle held: the pedals are let go with the screen.
    Press(0, Hud("Throttle"));
    Press(1, Hud("Right"));
    Tap(Hud("Minimap"));
    host_.StepSeconds(0.5f, 0.02f);
    EXPECT_TRUE(PanelShown(ui_->menu));
    // The menu has several tabs, so its being open is not enough: the minimap must lead to tab 2.
    EXPECT_EQ(ui_->GetMenuView()->ActiveTab(), 2);
    // Checked while both fingers are still down, so the zeros come from the HUD going away and not
    // from a release.
    EXPECT_EQ(PlayerVehicleController::Inputs()->throttleInput, 0.0f);
    EXPECT_EQ(PlayerVehicleController::Inputs()->steerInput, 0.0f);
    // Ends the two injected touches, so that they are not still held when the HUD comes back.
    Release(0, Hud("Throttle"));
    Release(1, Hud("Right"));
    ui_->HideMenu();
    host_.StepSeconds(1.0f, 0.02f);
    // Leaving the menu must bring the driving panel back by itself. Without it the exit button
    // could not be tapped.
    ASSERT_TRUE(PanelShown(ui_->playerVehicleInputs));
    Tap(Hud("ExitButton"));
    host_.StepSeconds(0.5f, 0.02f);
    EXPECT_FALSE(players_->Player()->InVehicle());
    EXPECT_FALSE(PanelShown(ui_->playerVehicleInputs));
}

TEST_F(DrivingHudTest,
       TheMinimapShowsThePlayersOwnCameraFollowingThePlayerWithItsMarkerAndTheFullMapShowsTheMarkerToo) {
    PlayerController* player = players_->Player();
    Engine::Minimap::MinimapCamera* follower = player->MinimapCamera();
    ASSERT_NE(follower, nullptr);
    // Compares addresses: the camera must follow this player's own transform, not another object
    // at the same place.
    EXPECT_EQ(follower->target(), &player->transform());
    GameMinimapItem* marker = player->GameMinimapItem();
    ASSERT_NE(marker, nullptr);
    EXPECT_NE(marker->sprite, nullptr) << "a marker without a picture is not drawn";

    Drive(*van_);
    auto* map = HudObject("Minimap").GetComponent<Engine::Minimap::MinimapRenderer>();
    ASSERT_NE(map, nullptr);
    // The HUD must draw through the very camera that follows the player. A second camera with the
    // same settings would not pass.
    ASSERT_EQ(map->mapCamera.get(), follower->GetComponent<Engine::Render::Camera>());
    // Its picture has the square's shape, so what a tap there finds is what is drawn there.
    EXPECT_EQ(map->viewRect, dynamic_cast<Engine::UI::RectTransform&>(map->transform()).screenRect());
    EXPECT_NEAR(map->mapCamera->aspect(), 1.0f, 1e-4f);
    // Viewport positions run from 0 to 1, so 0.5 is the middle. The flag starts as true, so a
    // false afterwards must have been written by the call.
    auto expectMarkerInTheMiddle = [&] {
        Engine::Vector2 at;
        bool pinned = true;
        ASSERT_TRUE(map->TryGetViewportPosition(*marker, at, pinned));
        EXPECT_FALSE(pinned);
        EXPECT_NEAR(at.x, 0.5f, 1e-3f);
        EXPECT_NEAR(at.y, 0.5f, 1e-3f);
    };
    expectMarkerInTheMiddle();
    // Carried along with the van.
    van_->transform().SetPosition(van_->transform().position() + Vector3(30, 0, -20));
    host_.Step(2, 0.02f);
    const Vector3 camera = follower->transform().position(), at = player->transform().position();
    EXPECT_NEAR(camera.x, at.x, 1e-3f);
    EXPECT_NEAR(camera.z, at.z, 1e-3f);
    // The camera looks from high above: it shares the player's x and z but stays more than 50
    // units over the player.
    EXPECT_GT(camera.y, at.y + 50.0f);
    expectMarkerInTheMiddle();

    // The menu's map: the marker inside the full-screen map's view, not pinned to its border.
    ui_->ShowMap();
    host_.StepSeconds(0.5f, 0.02f);
    auto* fullMap = Engine::Object::FindFirstComponent<MenuViewMapScreen>();
    ASSERT_NE(fullMap, nullptr);
    ASSERT_NE(fullMap->minimapRenderer.get(), nullptr);
    Engine::Vector2 onMap;
    // Starts as true for the same reason as above: only the call can turn it to false.
    bool pinned = true;
    EXPECT_TRUE(fullMap->minimapRenderer->TryGetViewportPosition(*marker, onMap, pinned));
    EXPECT_FALSE(pinned);
}

// ---- quick-buy ----

TEST_F(DrivingHudTest, TheQuickBuyPricesFollowTheNeedAndTheOverlaysPulseOnlyWhenItIsHigh) {
    Drive(*van_);
    auto& fuelButton = HudObject("FuelButton");
    auto& fuelOverlay = HudObject("FuelButton/Highlight");
    // The need is the missing part of the tank. A full tank gives a price of 0, and a price of 0
    // hides the button.
    EXPECT_EQ(hud_->fuelPremiumCost, 0) << "a full tank";
    EXPECT_FALSE(fuelButton.activeSelf());
    EXPECT_FALSE(fuelOverlay.activeSelf());
    EXPECT_FALSE(HudObject("RepairButton").activeSelf());

    // 20 of 40 litres are missing, a need of 0.5, and 0.5 of the full price of 10 is 5.
    van_->SetFuelAmount(20);
    host_.Step(1, 0.02f);
    EXPECT_EQ(hud_->fuelPremiumCost, 5);
    EXPECT_TRUE(fuelButton.activeSelf());
    EXPECT_EQ(HudObject("FuelButton/Price").GetComponent<Engine::UI::Text>()->text, "5 <sprite=1>");
    EXPECT_FALSE(fuelOverlay.activeSelf()) << "half a tank is not a high need";

    // Under 35 % of the tank left: the overlay comes up and pulses with a period of 1 s.
    van_->SetFuelAmount(12);
    auto* overlay = fuelOverlay.GetComponent<Engine::UI::Image>();
    host_.Step(1, 0.02f);
    ASSERT_TRUE(fuelOverlay.activeSelf());
    // The pulse starts from transparent when the overlay comes up, so its first frame shows next
    // to nothing.
    EXPECT_NEAR(overlay->color.a, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(overlay->color.r, 1.0f) << "its colour stays";
    // 24 frames after the first, about half a period, the alpha is 0.5. The 25 frames after that
    // reach the end of the period, where it is back near 0.
    host_.StepSeconds(0.48f, 0.02f);
    EXPECT_NEAR(overlay->color.a, 0.5f, 0.01f);
    host_.StepSeconds(0.5f, 0.02f);
    EXPECT_NEAR(overlay->color.a, 0.0f, 0.01f);
    // 30 of 40 litres leave a need of 0.25, so the overlay must go off again without a purchase.
    van_->SetFuelAmount(30);
    host_.Step(1, 0.02f);
    EXPECT_FALSE(fuelOverlay.activeSelf());

    // Damage: the ratio itself is the need; 0.65 is not above the threshold.
    auto& repairOverlay = HudObject("RepairButton/Highlight");
    // The price is the ratio times 20 with the fraction dropped: 0.66 gives 13.2 and costs 13, and
    // 0.04 gives 0.8 and costs 0, where rounding would give 1. The first two rows share a price
    // but differ in the pulse, so the pulse depends on the ratio and not on the price.
    const struct {
        float ratio;
        int price;
        bool pulses;
    } cases[] = {{0.65f, 13, false}, {0.66f, 13, true}, {0.5f, 10, false}, {0.04f, 0, false}};
    for (const auto& c : cases) {
        // SetDamage takes an absolute amount, so the ratio is scaled by the van's maximum.
        van_->SetDamage(c.ratio * van_->maxDamage);
        host_.Step(1, 0.02f);
        EXPECT_EQ(hud_->repairPremiumCost, c.price) << c.ratio;
        // Slight damage at a price of 0 offers no repair, although the van is not quite whole.
        EXPECT_EQ(HudObject("RepairButton").activeSelf(), c.price > 0) << c.ratio;
        EXPECT_EQ(repairOverlay.activeSelf(), c.pulses) << c.ratio;
    }
}

TEST_F(DrivingHudTest, TappingAQuickBuyPaysTheLastFramesPriceOrOpensTheEmergencyWhenTheVanCannotGo) {
    Drive(*van_);
    van_->SetFuelAmount(20);
    host_.Step(1, 0.02f);
    ASSERT_EQ(hud_->fuelPremiumCost, 5);
    const long fuelReports = Reported("PREMIUM_SPEND_BUY_FUEL_FOR_PREMIUM");
    Tap(Hud("FuelButton"));
    // The tolerance covers the little fuel that the running engine burns during the frames of the
    // tap.
    EXPECT_NEAR(van_->GetFuelTankAmount(), 40.0f, 0.01f) << "full, the engine running since";
    EXPECT_TRUE(van_->CarController()->engineRunning());
    // 100 less the 5 shown on the button.
    EXPECT_EQ(Premium(), 95.0);
    EXPECT_EQ(QuickInfo(), GameText::Localize("UI_NO_FUEL_DONE_INFO"));
    EXPECT_EQ(Reported("PREMIUM_SPEND_BUY_FUEL_FOR_PREMIUM"), fuelReports + 1);

    const long repairReports = Reported("PREMIUM_SPEND_BUY_REPAIR_FOR_PREMIUM");
    van_->SetDamage(van_->maxDamage / 2);
    host_.Step(1, 0.02f);
    ASSERT_EQ(hud_->repairPremiumCost, 10);
    van_->SetDamage(van_->maxDamage * 0.9f);  // the frame's price stands until the next frame
    // Called directly because Tap would step frames, and the first of them would raise the price
    // to 18. Without a frame the price is still 10, so 95 falls to 85.
    hud_->OnRepairButtonClick();
    EXPECT_EQ(van_->GetDamage(), 0.0f);
    EXPECT_EQ(Premium(), 85.0);
    EXPECT_EQ(QuickInfo(), GameText::Localize("UI_DAMAGED_DELIVERY_CAR_DONE_INFO"));
    EXPECT_EQ(Reported("PREMIUM_SPEND_BUY_REPAIR_FOR_PREMIUM"), repairReports + 1);

    // Too little premium: nothing changes.
    SetPremium(2);
    // The empty tank is there to bring the price to 10 in the next frame, well above the balance
    // of 2.
    van_->SetFuelAmount(0);
    van_->RunEngine();
    host_.Step(1, 0.02f);
    ASSERT_EQ(hud_->fuelPremiumCost, 10) << "an empty tank: the full price";
    // One litre back and no frame in between: the price stays at 10, but the tank is no longer
    // empty, so the click tries to buy instead of opening the emergency popup. With no frame run
    // the litre can be compared exactly.
    van_->SetFuelAmount(1);
    hud_->OnFuelButtonClick();
    EXPECT_EQ(van_->GetFuelTankAmount(), 1.0f);
    EXPECT_EQ(Premium(), 2.0);

    // An empty tank or a wreck: the emergency popup at the price shown.
    van_->SetFuelAmount(0);
    host_.Step(1, 0.02f);
    Tap(Hud("FuelButton"));
    auto* fuel = Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency);
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(fuel->premiumCost, 10);
    fuel->OnCloseClick();
    Settle();
    // The tank is filled first, so that the damage alone keeps the van from going and the repair
    // popup is the one expected.
    van_->SetMaxFuelAmount();
    van_->SetDamage(van_->maxDamage);
    host_.Step(1, 0.02f);
    Tap(Hud("RepairButton"));
    auto* repair = Shown<BuyCarRepairEmergencyPopup>(ui_->buyCarRepairEmergency);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->premiumCost, 20);
    // Opening a popup costs nothing, and both opened with a balance of 2, below their prices. The
    // balance matters only once the player accepts.
    EXPECT_EQ(Premium(), 2.0);
    Tap(At(repair, "Content/Panel/CloseButton"));
    EXPECT_FALSE(PanelShown(ui_->buyCarRepairEmergency));
    EXPECT_EQ(van_->GetDamage(), van_->maxDamage);
}

// ---- what the HUD shows ----

TEST_F(DrivingHudTest, GaugesCargoCountsAndLayoutFollowTheVehicleTheLanguageAndTheBanner) {
    // Two parcels out to customers and one picked up in the van's hold of 6.
    auto* storage = van_->GetPackagesStorage();
    ASSERT_NE(storage, nullptr);
    // The hold is filled before the player gets in, because the cargo labels are not redrawn
    // during the drive.
    storage->SetMaxStorage(6);
    std::vector<Package*> parcels;
    for (auto type :
         {DeliveryOrderType::DeliveryToCity, DeliveryOrderType::PickupFromCity, DeliveryOrderType::DeliveryToCity}) {
        auto& package = host_.CreateObject("Parcel").AddComponent<Package>();
        package.DeliveryOrder = DeliveryOrder();
        package.DeliveryOrder->Type = type;
        parcels.push_back(&package);
    }
    // Cleared first, so that the counts come from these three parcels alone.
    storage->packages.clear();
    for (Package* p : parcels) storage->packages.emplace_back(p);
    // 12.5 of 40 litres is a ratio of 0.3125. The 0.8 of damage on the next line leaves a
    // condition of 0.2.
    van_->SetFuelAmount(12.5f);
    van_->SetDamage(van_->maxDamage * 0.8f);
    auto* fuelGauge = HudObject("FuelGauge").GetComponent<VehicleFuelElementUI>();
    auto* damageGauge = HudObject("DamageGauge").GetComponent<VehicleDamageElementUI>();
    // Two sprites made for this test and given to both gauges, so that the picture in use can be
    // told by comparing pointers.
    const auto normal = Engine::Render::Sprite::Create("Normal"), low = Engine::Render::Sprite::Create("Low");
    for (auto* gauge : {&fuelGauge->defaultFillRatioSprite, &damageGauge->defaultFillRatioSprite}) *gauge = normal;
    for (auto* gauge : {&fuelGauge->warningFillRatioSprite, &damageGauge->warningFillRatioSprite}) *gauge = low;
    Drive(*van_);

    EXPECT_EQ(fuelGauge->fillRatioText->text, "12.5 / 40");
    EXPECT_FLOAT_EQ(fuelGauge->FillRatio(), 0.3125f);
    EXPECT_FLOAT_EQ(fuelGauge->fillRatioImage->fillAmount(), 0.3125f);
    // 0.3125 is already under the 35 % at which the quick-buy overlay pulses, yet the gauge does
    // not warn. The two have thresholds of their own.
    EXPECT_FALSE(fuelGauge->fuelUpWarning->activeSelf());
    EXPECT_NEAR(damageGauge->Condition(), 0.2f, 1e-6f);
    EXPECT_EQ(fuelGauge->fillRatioImage->sprite, normal);
    EXPECT_TRUE(damageGauge->warning->activeSelf()) << "below its warning ratio";
    EXPECT_EQ(damageGauge->fillRatioImage->sprite, low);
    // More than the tank holds (the car keeps its tank in bounds while it runs): the ratio is not clamped.
    van_->CarController()->SetEnabled(false);
    // Written straight to the car while it is switched off, so that nothing pulls it back: 50 of
    // 40 litres gives 1.25.
    van_->CarController()->fuelTank = 50;
    van_->SetDamage(0);
    host_.Step(1, 0.02f);
    EXPECT_FLOAT_EQ(fuelGauge->FillRatio(), 1.25f);
    EXPECT_EQ(fuelGauge->fillRatioText->text, "50 / 40");
    van_->CarController()->SetEnabled(true);
    EXPECT_FLOAT_EQ(damageGauge->Condition(), 1.0f);
    EXPECT_FALSE(damageGauge->warning->activeSelf());
    EXPECT_EQ(damageGauge->fillRatioImage->sprite, normal);
    // 2 of 40 litres is a ratio of 0.05, low enough for the gauge's own warning and its other
    // sprite.
    van_->SetFuelAmount(2);
    host_.Step(1, 0.02f);
    EXPECT_TRUE(fuelGauge->fuelUpWarning->activeSelf());
    EXPECT_EQ(fuelGauge->fillRatioImage->sprite, low);

    // Looks the label up on each call, so it returns the text of that moment.
    auto text = [this](const char* name) {
        return HudObject(std::string("Cargo/") + name).GetComponent<Engine::UI::Text>()->text;
    };
    EXPECT_EQ(text("Capacity"), GameText::Localize("UI_CAPACITY") + " 3/6");
    EXPECT_EQ(text("Deliveries"), GameText::Localize("UI_DELIVERIES") + " 2");
    EXPECT_EQ(text("Pickups"), GameText::Localize("UI_PICKUPS") + " 1");
    // Takes out the last parcel, a delivery. The true count is now 1 while the label still says 2.
    storage->packages.pop_back();
    host_.Step(1, 0.02f);
    EXPECT_EQ(text("Deliveries"), GameText::Localize("UI_DELIVERIES") + " 2") << "not redrawn while driving";
    // The selected language is shared by the whole program, so the current one is kept and put
    // back after the German check.
    const Engine::Localization::Locale* english = Engine::Localization::LocalizationSettings::SelectedLocale();
    Engine::Localization::LocalizationSettings::SetSelectedLocale(
        Engine::Localization::LocalizationSettings::FindLocale("de"));
    EXPECT_TRUE(text("Capacity").starts_with(GameText::Localize("UI_CAPACITY") + " ")) << "redrawn in German";
    // Guards the check above: if the German word were the same as the English one, that check
    // would pass without any change of language.
    EXPECT_NE(GameText::Localize("UI_CAPACITY"), "Capacity");
    Engine::Localization::LocalizationSettings::SetSelectedLocale(english);

    // The banner that came with the van moves the panel; hiding it moves it back.
    auto* panel = dynamic_cast<Engine::UI::RectTransform*>(hud_->transform().Find("Panel"));
    // The layout checks that follow mean something only while a banner is up.
    ASSERT_TRUE(GameManager::BannerAdActive());
    EXPECT_EQ(panel->anchoredPosition(), Vector2(hud_->bannerActivePanelRectTransformAnchoredPosition.x,
                                                 hud_->bannerActivePanelRectTransformAnchoredPosition.y));
    // The banner takes 160 units off the panel's height.
    EXPECT_EQ(panel->sizeDelta(), Vector2(0, -160));
    game_->HideBannerAd();
    // No frame is stepped after hiding or showing the banner, so the panel must react to the
    // change at once and not on its next update.
    EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(panel->sizeDelta(), Vector2(0, 0));
    game_->ShowBannerAd();
    EXPECT_EQ(panel->sizeDelta(), Vector2(0, -160));

    // In the forklift: no quick-buy, gauges by its own flags, and still the van's cargo.
    ASSERT_TRUE(players_->TryExitCurrentVehicle());
    host_.StepSeconds(0.5f, 0.02f);
    ForkliftVehicle* forklift = vehicles_->GetForklift();
    ASSERT_NE(forklift, nullptr);
    // The flags are set before getting in, so that the HUD meets them when it sets up for this
    // vehicle.
    forklift->useFuel = false;
    forklift->useDamage = true;
    // An empty van would bring up a fuel price if the HUD still looked at the van, so this makes
    // the hidden quick-buy buttons a real check.
    van_->SetFuelAmount(0);
    Drive(*forklift);
    host_.Step(2, 0.02f);
    EXPECT_FALSE(HudObject("FuelButton").activeSelf());
    EXPECT_FALSE(HudObject("RepairButton").activeSelf());
    EXPECT_FALSE(HudObject("FuelGauge").activeSelf());
    EXPECT_TRUE(HudObject("DamageGauge").activeSelf());
    // Two of the three parcels are left after the removal above; getting into a vehicle redraws
    // the labels.
    EXPECT_EQ(text("Capacity"), GameText::Localize("UI_CAPACITY") + " 2/6");
    // Compared with the forklift's own answer, so the check holds whether or not it may be reset.
    EXPECT_EQ(HudObject("ResetButton").activeSelf(), forklift->CanResetPosition());
}

// ---- the popups ----

TEST_F(DrivingHudTest, TheFuelEmergencyRefillsForPremiumOrAnAdAndEveryOutcomeCloses) {
    vehicles_->fuelRefillSettings->EmergencyRefillAmount = 10;
    van_->SetFuelAmount(0);
    // Stopped on purpose, so that the running engine checked after the payment proves that the
    // refill starts it again.
    van_->CarController()->KillEngine();
    // The price is handed in by the caller. 7 differs from the 10 in the settings, so the label
    // shows which of the two is used.
    ui_->ShowBuyFuelEmergency(7);
    auto* popup = Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mainLabel->text, GameText::Localize("UI_NO_FUEL_MESSAGE"));
    EXPECT_EQ(popup->premiumValueLabel->text, "7 <sprite=1>");

    // Paid: refill, quick info, close, then the report.
    struct {
        // Start values that a real close would not leave behind, so a handler that did not run
        // makes the checks fail.
        float fuel = -1;
        std::string info;
        long reports = -1;
    } atClose;
    const long before = Reported("PREMIUM_SPEND_BUY_EMERGENCY_FUEL");
    // Runs at the moment the popup starts to hide and keeps what was already done by then. Read
    // the values before the popup is opened and closed again, since a further hide can overwrite
    // them.
    popup->OnHideStart.Add(popup, [&] {
        atClose = {van_->GetFuelTankAmount(), QuickInfo(), Reported("PREMIUM_SPEND_BUY_EMERGENCY_FUEL")};
    });
    Tap(At(Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency), "Content/Panel/AcceptButton"));
    EXPECT_EQ(atClose.fuel, 10.0f) << "10 litres into the empty 40-litre tank";
    EXPECT_EQ(atClose.info, GameText::Localize("UI_NO_FUEL_DONE_INFO"));
    EXPECT_EQ(atClose.reports, before) << "reported after the close";
    EXPECT_EQ(Reported("PREMIUM_SPEND_BUY_EMERGENCY_FUEL"), before + 1);
    // 100 less the 7 passed to the popup, not the 10 of the settings.
    EXPECT_EQ(Premium(), 93.0);
    EXPECT_TRUE(van_->CarController()->engineRunning());
    // Lets this hide finish before the same popup is opened again.
    Settle();

    // An ad: a completed one refills without a spend report; a failed one only closes.
    vehicles_->fuelRefillSettings->EmergencyRefillAmount = -1;
    van_->SetFuelAmount(0);
    ui_->ShowBuyFuelEmergency(7);
    Tap(At(Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency), "Content/Panel/WatchButton"));
    // The scripted ad stays open until the test ends it, which gives room to check the popup in
    // the meantime.
    ASSERT_EQ(ads_->rewarded->shows, 1);
    EXPECT_TRUE(PanelShown(ui_->buyFuelEmergency)) << "open while the ad plays";
    // Ending the ad must refill and close within this call. No frame follows, so the engine burns
    // nothing and 40 can be compared exactly.
    ads_->rewarded->Finish(true);
    EXPECT_EQ(van_->GetFuelTankAmount(), 40.0f) << "-1 fills the tank";
    EXPECT_FALSE(PanelShown(ui_->buyFuelEmergency));
    EXPECT_EQ(Premium(), 93.0);
    // Still one more than at the start: the paid refill counts, the one for an ad does not.
    EXPECT_EQ(Reported("PREMIUM_SPEND_BUY_EMERGENCY_FUEL"), before + 1);
    Settle();
    van_->SetFuelAmount(0);
    ui_->ShowBuyFuelEmergency(7);
    Tap(At(Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency), "Content/Panel/WatchButton"));
    ads_->rewarded->Finish(false);
    EXPECT_FALSE(PanelShown(ui_->buyFuelEmergency));
    EXPECT_EQ(van_->GetFuelTankAmount(), 0.0f);
    Settle();

    // Too little premium: closed, nothing else.
    SetPremium(3);
    ui_->ShowBuyFuelEmergency(7);
    Tap(At(Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency), "Content/Panel/AcceptButton"));
    EXPECT_FALSE(PanelShown(ui_->buyFuelEmergency));
    EXPECT_EQ(van_->GetFuelTankAmount(), 0.0f);
    EXPECT_EQ(Premium(), 3.0);
}

TEST_F(DrivingHudTest, TheRepairEmergencyAndTheMechanicRepairInTheirOrderAndCloseOnEveryOutcome) {
    const long before = Reported("PREMIUM_SPEND_BUY_EMERGENCY_REPAIR");
    van_->SetDamage(van_->maxDamage);
    // 9 is again a price from the caller and differs from the 20 in the settings.
    ui_->ShowBuyCarRepairEmergency(9);
    auto* emergency = Shown<BuyCarRepairEmergencyPopup>(ui_->buyCarRepairEmergency);
    ASSERT_NE(emergency, nullptr);
    EXPECT_EQ(emergency->premiumValueLabel->text, "9 <sprite=1>");
    struct {
        float damage = -1;
        std::string info;
        long reports = -1;
    } atClose;
    // Takes the same snapshot as in the fuel test: the repair and the message must be done when
    // the hide starts, the report must not.
    emergency->OnHideStart.Add(emergency, [&] {
        atClose = {van_->GetDamage(), QuickInfo(), Reported("PREMIUM_SPEND_BUY_EMERGENCY_REPAIR")};
    });
    Tap(At(Shown<BuyCarRepairEmergencyPopup>(ui_->buyCarRepairEmergency), "Content/Panel/AcceptButton"));
    EXPECT_EQ(atClose.damage, 0.0f);
    EXPECT_EQ(atClose.info, GameText::Localize("UI_DAMAGED_DELIVERY_CAR_DONE_INFO"));
    EXPECT_EQ(atClose.reports, before) << "reported after the close";
    EXPECT_EQ(Reported("PREMIUM_SPEND_BUY_EMERGENCY_REPAIR"), before + 1) << "a premium spend";
    // 100 less 9.
    EXPECT_EQ(Premium(), 91.0);
    Settle();

    van_->SetDamage(van_->maxDamage);
    ui_->ShowBuyCarRepairEmergency(9);
    Tap(At(Shown<BuyCarRepairEmergencyPopup>(ui_->buyCarRepairEmergency), "Content/Panel/WatchButton"));
    ads_->rewarded->Finish(true);
    EXPECT_EQ(van_->GetDamage(), 0.0f);
    EXPECT_FALSE(PanelShown(ui_->buyCarRepairEmergency));
    EXPECT_EQ(Reported("PREMIUM_SPEND_BUY_EMERGENCY_REPAIR"), before + 1);
    Settle();
    van_->SetDamage(van_->maxDamage);
    ui_->ShowBuyCarRepairEmergency(9);
    Tap(At(Shown<BuyCarRepairEmergencyPopup>(ui_->buyCarRepairEmergency), "Content/Panel/WatchButton"));
    // Another bad ending than the unfinished ad of the fuel test: here the ad itself fails. Both
    // must close the popup without giving anything.
    ads_->rewarded->Fail();
    EXPECT_FALSE(PanelShown(ui_->buyCarRepairEmergency));
    EXPECT_EQ(van_->GetDamage(), van_->maxDamage);
    Settle();

    // The mechanic: damage ratio 0.5 with a repair cap of 100 costs 50 money.
    GameplaySetting::Instance()->Money.MoneyMaxRepairVehicle = 100;
    auto* currencies = GameCurrencies::Instance();
    // 80 covers the 50 that the repair costs and leaves 30, too little for the full repair tried
    // later.
    currencies->Set(GameCurrencies::MoneyCurrency.get(), 80);
    van_->SetDamage(van_->maxDamage / 2);
    ui_->ShowBuyCarRepair();
    auto* mechanic = Shown<BuyCarRepairPopup>(ui_->buyCarRepair);
    ASSERT_NE(mechanic, nullptr);
    EXPECT_FLOAT_EQ(mechanic->moneyCost, 50.0f);
    EXPECT_EQ(mechanic->valueLabel->text, "50 <sprite=0>");
    long spendAtClose = -1;
    std::string infoAtClose;
    // The mechanic works in another order than the emergency popups: its spend is reported before
    // the close, so the count taken here must already be one higher.
    mechanic->OnHideStart.Add(mechanic, [&] {
        spendAtClose = Reported("SC_SPEND_DELIVERY_CAR_REPAIR");
        infoAtClose = QuickInfo();
    });
    const long spends = Reported("SC_SPEND_DELIVERY_CAR_REPAIR");
    Tap(At(Shown<BuyCarRepairPopup>(ui_->buyCarRepair), "Content/Panel/AcceptButton"));
    EXPECT_EQ(van_->GetDamage(), 0.0f);
    EXPECT_EQ(spendAtClose, spends + 1) << "reported before the quick info and the close";
    EXPECT_EQ(infoAtClose, GameText::Localize("UI_DAMAGED_DELIVERY_CAR_DONE_INFO"));
    EXPECT_EQ(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()), 30.0);
    Settle();

    // Too little money closes; a van that takes no damage costs nothing.
    van_->SetDamage(van_->maxDamage);
    ui_->ShowBuyCarRepair();
    Tap(At(Shown<BuyCarRepairPopup>(ui_->buyCarRepair), "Content/Panel/AcceptButton"));
    EXPECT_FALSE(PanelShown(ui_->buyCarRepair));
    EXPECT_EQ(van_->GetDamage(), van_->maxDamage);
    Settle();
    // The damage is still at its maximum, so a cost of 0 can come only from the flag.
    van_->useDamage = false;
    ui_->ShowBuyCarRepair();
    EXPECT_EQ(Shown<BuyCarRepairPopup>(ui_->buyCarRepair)->moneyCost, 0.0f);
    Tap(At(Shown<BuyCarRepairPopup>(ui_->buyCarRepair), "Content/Panel/CloseButton"));
    EXPECT_FALSE(PanelShown(ui_->buyCarRepair));
}

TEST_F(DrivingHudTest, ResettingMovesTheVanBackToItsRouteForFreeAndALanguageChangeKeepsTheOpeningPrice) {
    // A route to the first customer spot, and the van far off the road.
    auto* minimap = MinimapManager::Instance();
    auto* spot = Engine::Object::FindFirstComponent<NpcCityPoint>(true);
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(minimap->OnRouteDestinationMinimapClick(spot->GetGameMinimapItem()));
    Drive(*van_);
    // Gives the minimap a few frames to build the route before it is looked at.
    host_.Step(5, 0.02f);
    ASSERT_FALSE(minimap->activeMinimapRoutes.empty());
    vehicles_->MoveVehicleTo(*van_, Vector3(150, 0.5f, 150));
    // These frames let the route adapt to the van's new place, so that the target is read from the
    // current route.
    host_.Step(5, 0.02f);
    const auto* route = minimap->activeMinimapRoutes[0]->currentRoute();
    // Makes sure that the route has a second point to read and is more than a straight line
    // between two ends.
    ASSERT_TRUE(route && route->points.size() >= 4);
    // A copy, since the route can change once the van moves.
    const Vector3 target = route->points[1];

    // Set before the popup opens, because its label takes the price at that moment. The label
    // shows 4, but accepting must leave the 100 premium untouched.
    prices_->PremiumCostForDeliveryCarResetPosition = 4;
    Tap(Hud("ResetButton"));
    auto* popup = Shown<ResetCarPositionPopup>(ui_->resetCar);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mainLabel->text, GameText::Localize("UI_RESET_CAR_POSITION_MESSAGE"));
    EXPECT_EQ(popup->premiumValueLabel->text, "4 <sprite=1>");
    Tap(At(Shown<ResetCarPositionPopup>(ui_->resetCar), "Content/Panel/AcceptButton"));
    EXPECT_FALSE(PanelShown(ui_->resetCar));
    host_.StepSeconds(3.0f, 0.02f);
    const Vector3 at = van_->transform().position();
    // Height is left out of the distance, since only the place on the map counts. Within 3 units
    // is enough, because the van has had three seconds to come to rest.
    EXPECT_LT(Vector3::Distance(Vector3(at.x, 0, at.z), Vector3(target.x, 0, target.z)), 3.0f);
    EXPECT_EQ(Premium(), 100.0) << "nothing charged";

    // An open popup follows the language at the price it was opened with.
    ui_->ShowBuyFuelEmergency(6);
    auto* fuel = Shown<BuyFuelEmergencyPopup>(ui_->buyFuelEmergency);
    ASSERT_NE(fuel, nullptr);
    // Changed while the popup is open: if the language change read the settings again, the label
    // would show 99 instead of 6.
    prices_->PremiumCostForBuyFuelEmergency = 99;
    const std::string english = fuel->mainLabel->text;
    const Engine::Localization::Locale* previous = Engine::Localization::LocalizationSettings::SelectedLocale();
    Engine::Localization::LocalizationSettings::SetSelectedLocale(
        Engine::Localization::LocalizationSettings::FindLocale("de"));
    // This check shows that the text changed at all, and the next that it is the right text in the
    // new language. No frame passes in between, so the popup redraws during the change itself.
    EXPECT_NE(fuel->mainLabel->text, english);
    EXPECT_EQ(fuel->mainLabel->text, GameText::Localize("UI_NO_FUEL_MESSAGE"));
    EXPECT_EQ(fuel->premiumValueLabel->text, "6 <sprite=1>");
    // Put back because the selected language outlives this popup and would reach whatever runs
    // next.
    Engine::Localization::LocalizationSettings::SetSelectedLocale(previous);
    fuel->OnCloseClick();
}

}  // namespace
}  // namespace Tollmere
