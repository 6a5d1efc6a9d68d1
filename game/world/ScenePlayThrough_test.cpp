// The authored game scene played by injected input: carrying, controls, customers, saves, trucks, travel.

#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/ui/TopBarView.h"
#include "game/ui/UIManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/PlayThroughFixture_test.h"
#include "game/world/city/CityManager.h"
#include "game/world/city/Customers.h"
#include "game/world/city/FastTravelManager.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/interaction/Door.h"
#include "game/world/interaction/Grabbable.h"
#include "game/world/interaction/InteractionInfoUI.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/JoystickControllerUI.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/vehicles/EnterVehicleDoor.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Time.h"
#include "platform/input/InputInjection.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/storage/Database.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Engine::Input::InputInjection;

// ---- the authored scene, played with injected input ----

using PlayThroughTest = Testing::PlayThroughTest;

TEST_F(PlayThroughTest, WalkThroughTheWarehouseDoorPickUpABoxAndThrowIt) {
    const Vector3 spawn = Engine::SceneObject::Find("World/Base/PlayerSpawn")->transform().position();
    EXPECT_NEAR((Position() - spawn).magnitude(), 0.0f, 0.05f);
    auto* doorObject = Engine::SceneObject::Find("World/Base/Warehouse/WarehouseDoor");
    ASSERT_NE(doorObject, nullptr);
    auto* door = doorObject->GetComponent<Door>();
    auto* box = Engine::SceneObject::Find("World/Base/Warehouse/Boxes/Box1")->GetComponent<Grabbable>();
    ASSERT_NE(box, nullptr);

    // North towards the closed door: it stops the walk, and it is what the player looks at.
    Hold("w", 3.0f);
    EXPECT_GT(Position().z, 9.0f);
    EXPECT_LT(Position().z, 9.6f);
    ASSERT_EQ(Focused(), door);

    // A quick tap on the look-around area opens it.
    Tap(kLookArea);
    EXPECT_TRUE(door->open);
    host_.StepSeconds(0.7f, 0.02f);
    EXPECT_FALSE(door->whileAnimation);

    // Through the doorway into the hall, up to the first box (a second at 12 km/h is 3.3 m).
    Hold("w", 1.2f);
    EXPECT_GT(Position().z, 12.3f);
    EXPECT_LT(Position().z, 13.3f);
    EXPECT_NEAR(Position().x, 0.0f, 0.05f);

    // Look down at it with a drag down the look-around area, and tap: it goes into the hand.
    const Vector3 eye = player_->cameraController->transform().position();
    const Vector3 toBox = box->transform().position() - eye;
    const float pitch = std::atan2(-toBox.y, toBox.z) * Engine::FloatMath::Rad2Deg;
    auto* movement = player_->MovementController();
    Drag(kLookArea, {0, -pitch / (movement->rotationSpeed * movement->rotationSensitivity)});
    EXPECT_LT(player_->cameraController->transform().forward().y, -0.5f);
    ASSERT_EQ(Focused(), box);
    // The scene reads its texts from the English table ("Pick up"); the label writes them in capitals.
    ASSERT_EQ(InteractionInfoUI::Instance()->infoText, "PICK UP");
    Tap(kLabel);  // this time through the label's own button
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), box);
    host_.StepSeconds(0.3f, 0.02f);
    auto* throwButton = Engine::SceneObject::Find("MainMasterCanvas/HUD/PlayerActions/ActionButton0");
    ASSERT_NE(throwButton, nullptr);
    ASSERT_TRUE(throwButton->activeSelf());

    // Carry it: turn right a quarter and walk; it stays in the hand.
    Drag(kLookArea, {600, 0});
    Hold("w", 1.0f);
    EXPECT_EQ(box->transform().parent(), player_->grabbingController->carriableObjectSocket.get());
    const Vector3 before = box->transform().position();

    // The throw button throws it ahead; it lands on the floor further on.
    Tap(kThrowButton);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    EXPECT_FALSE(throwButton->activeSelf());
    host_.StepSeconds(2.0f, 0.02f);
    const Vector3 landed = box->transform().position();
    const Vector3 ahead = player_->transform().forward();
    EXPECT_GT(Vector3::Dot(landed - before, ahead), 0.5f);
    EXPECT_NEAR(landed.y, 0.25f, 0.1f);

    // The hall's walls stop the walk: the joystick pushed fully forward, straight on to the east wall.
    auto* joystick = Engine::SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick")
                         ->GetComponent<JoystickControllerUI>();
    InputInjection::TouchDown(5, {300, 300});
    host_.Step(1, 0.02f);
    InputInjection::TouchMove(5, {300, 400});
    host_.Step(2, 0.02f);
    EXPECT_TRUE(joystick->isDragging);
    EXPECT_EQ(player_->MovementController()->movementInput, Engine::Vector2(0, 1));
    host_.StepSeconds(6.0f, 0.02f);
    InputInjection::TouchUp(5, {300, 400});
    host_.Step(2, 0.02f);
    EXPECT_FALSE(joystick->isDragging);
    EXPECT_EQ(player_->MovementController()->movementInput, Engine::Vector2::zero());
    EXPECT_GT(Position().x, 14.0f);
    EXPECT_LT(Position().x, 14.6f);
}

TEST_F(PlayThroughTest, TheStickJumpsToWhereTheDragBeganItsKnobFollowsTheFingerUpToItsRangeAndBothGoBackToRest) {
    auto* area = SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick");
    auto* stick = SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick/Stick");
    auto* knob = SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick/Stick/Knob");
    ASSERT_TRUE(area && stick && knob);
    auto& stickRect = dynamic_cast<Engine::UI::RectTransform&>(stick->transform());
    auto& knobRect = dynamic_cast<Engine::UI::RectTransform&>(knob->transform());
    auto* group = stick->GetComponent<Engine::UI::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    auto expectAt = [](const Engine::UI::RectTransform& rt, Engine::Vector2 point) {
        const Engine::Vector2 c = rt.screenRect().center();
        EXPECT_NEAR(c.x, point.x, 0.5f);
        EXPECT_NEAR(c.y, point.y, 0.5f);
    };
    // At rest it is seen, whole, in the lower left of its area.
    ASSERT_TRUE(stick->activeInHierarchy());
    const Engine::Vector2 rest = stickRect.screenRect().center();
    const Engine::Rect areaRect = dynamic_cast<Engine::UI::RectTransform&>(area->transform()).screenRect();
    const Engine::Rect stickAtRest = stickRect.screenRect();
    EXPECT_TRUE(stickAtRest.xMin() >= areaRect.xMin() && stickAtRest.yMin() >= areaRect.yMin() &&
                stickAtRest.xMax() <= areaRect.xMax() && stickAtRest.yMax() <= areaRect.yMax());
    expectAt(knobRect, rest);
    EXPECT_EQ(group->alpha(), 1.0f);

    const Engine::Vector2 press(420, 330);
    InputInjection::TouchDown(5, press);
    host_.Step(1, 0.02f);
    InputInjection::TouchMove(5, press + Engine::Vector2(0, 60));
    host_.Step(2, 0.02f);
    expectAt(stickRect, press);
    expectAt(knobRect, press + Engine::Vector2(0, 60));
    EXPECT_FLOAT_EQ(group->alpha(), 0.8f);
    // Past the stick's range the knob stays at its rim, in the finger's direction.
    InputInjection::TouchMove(5, press + Engine::Vector2(300, 0));
    host_.Step(2, 0.02f);
    expectAt(knobRect, press + Engine::Vector2(100, 0));
    EXPECT_EQ(Engine::UI::GraphicRaycaster::RaycastTopmost(press), area);  // the stick's pictures take no presses

    InputInjection::TouchUp(5, press + Engine::Vector2(300, 0));
    host_.Step(2, 0.02f);
    expectAt(stickRect, rest);
    expectAt(knobRect, rest);
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(PlayThroughTest, TheToolButtonsSwitchTheToolInHandAndTheJumpButtonChangesNothing) {
    // Found through the row, as a hidden button is not found by name.
    Engine::Transform& row =
        Engine::SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/ToolsButtons")->transform();
    ASSERT_NE(row.Find("Hands"), nullptr);
    ASSERT_NE(row.Find("Scanner"), nullptr);
    Engine::SceneObject* hands = &row.Find("Hands")->sceneObject();
    Engine::SceneObject* scanner = &row.Find("Scanner")->sceneObject();
    ASSERT_TRUE(player_->IsCurrentTool("hands"));
    EXPECT_FALSE(hands->activeSelf());
    EXPECT_TRUE(scanner->activeSelf());

    // A tap on the offered tool puts it in hand; the row then offers the other one.
    Tap(kScannerButton);
    EXPECT_TRUE(player_->IsCurrentTool("scanner"));
    EXPECT_TRUE(hands->activeSelf());
    EXPECT_FALSE(scanner->activeSelf());
    Tap(kHandsButton);
    EXPECT_TRUE(player_->IsCurrentTool("hands"));
    EXPECT_FALSE(hands->activeSelf());

    // A button without a tool id does nothing.
    scanner->GetComponent<SetPlayerTool>()->playerToolId.clear();
    Tap(kScannerButton);
    EXPECT_TRUE(player_->IsCurrentTool("hands"));

    // Jumping is not part of this game: the tap is heard and the player stays where it is.
    const Vector3 before = Position();
    Tap(kJumpButton);
    EXPECT_NEAR((Position() - before).magnitude(), 0.0f, 0.001f);
    EXPECT_TRUE(player_->IsCurrentTool("hands"));

    // Picking up a box hides every tool button; dropping it offers the tools not in hand again.
    auto* box = Engine::SceneObject::Find("World/Base/Warehouse/Boxes/Box1")->GetComponent<Grabbable>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(player_->grabbingController->TryGrab(*box, true));
    host_.Step(2, 0.02f);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), box);
    EXPECT_FALSE(hands->activeSelf());
    EXPECT_FALSE(scanner->activeSelf());
    Tap(kThrowButton);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    EXPECT_FALSE(hands->activeSelf());
    EXPECT_TRUE(scanner->activeSelf());
}

TEST_F(PlayThroughTest, TheTopBarShowsTheLevelFromOneAndItsButtonsOpenSettingsTheMapAndTheLastTab) {
    UIManager* ui = UIManager::Instance();
    ASSERT_TRUE(PanelShown(ui->topBar));
    auto* levelObject = Engine::SceneObject::Find("MainMasterCanvas/TopBar/Level");
    ASSERT_NE(levelObject, nullptr);
    auto* level = levelObject->GetComponent<LevelElementUI>();
    ASSERT_NE(level, nullptr);
    auto* levels = LevelManager::Instance();
    levels->SetLevel(0);
    levels->SetExp(levels->GetExpForNextLevel(0) * 3 / 4);
    EXPECT_EQ(level->levelLabel->text, "1");
    EXPECT_FLOAT_EQ(level->expFilledImage->fillAmount(), 0.75f);
    // A level-up redraws it as well.
    levels->AddLevel(1);
    EXPECT_EQ(level->levelLabel->text, "2");

    // While hidden it does not follow; the next showing draws what changed.
    ui->SetTopBarVisible(false, true);
    host_.Step(2, 0.02f);
    levels->SetLevel(4);
    EXPECT_EQ(level->levelLabel->text, "2");
    ui->SetTopBarVisible(true, true);
    host_.Step(2, 0.02f);
    EXPECT_EQ(level->levelLabel->text, "5");

    Tap(kSettingsButton);
    EXPECT_TRUE(PanelShown(ui->settingsPopup));
    ui->HideSettings();
    host_.StepSeconds(1.0f, 0.02f);
    ASSERT_FALSE(PanelShown(ui->settingsPopup));

    // The map button opens the menu on its map tab.
    Tap(kMapButton);
    host_.StepSeconds(0.5f, 0.02f);
    ASSERT_TRUE(PanelShown(ui->menu));
    EXPECT_EQ(ui->GetMenuView()->ActiveTab(), 2);
    ui->GetMenuView()->SetTabActive(1);
    ui->SetMenuVisible(false);
    host_.StepSeconds(1.0f, 0.02f);
    ASSERT_FALSE(PanelShown(ui->menu));
    ASSERT_TRUE(PanelShown(ui->topBar));

    // The menu button opens it again on the tab last asked for.
    Tap(kMenuButton);
    host_.StepSeconds(0.5f, 0.02f);
    EXPECT_TRUE(PanelShown(ui->menu));
    EXPECT_EQ(ui->GetMenuView()->ActiveTab(), 1);
}

TEST_F(PlayThroughTest, ACustomerTakesOnlyItsParcelPaysASecondLaterAndWalksOffWithIt) {
    Engine::Testing::LogCapture log;
    PastTheCustomerSteps();
    GameTimeManager::Instance()->CurrentTime = 36000;  // 10:00, within the customer hours
    auto* saver = GameDataSaver::Instance();
    saver->SetDeliveredPackagesCount(5);  // past the deliveries an interstitial waits for
    // The player rated the game already, so no rate-us popup stands between the payment and the gate.
    auto rated = std::make_shared<RateUsDatabox>();
    rated->WasRated = true;
    saver->SetRateUsData(rated);
    GameManager::Instance()->nextInterstitialTime = 0;
    auto* parcels = PackagesManager::Instance();
    auto* city = CityManager::Instance();
    EXPECT_EQ(city->Validate(), std::vector<std::string>{});
    EXPECT_EQ(city->CheckSpotsHoldTheDailyDemand(), "") << "the shipped contracts' busiest day fits the city";
    float handedOver = -1, collected = -1, collectedReal = -1;
    const auto gaveToken =
        WaitForDeliveryNpc::OnGivePackageEvent.Add([&handedOver] { handedOver = Engine::Time::time(); });
    const auto paidToken = WaitForDeliveryNpc::OnGetMoneyEvent.Add([&collected, &collectedReal] {
        collected = Engine::Time::time();
        collectedReal = Engine::Time::realtimeSinceStartup();
    });

    // Truck A's parcels go onto the racks; the customer of the first one is visited.
    DeliveryTruck& truck = *DeliveryTrucksManager::Instance()->Trucks()[0];
    const auto racked = truck.MoveAllPackagesFromStacksToPlayerBaseRacks();
    ASSERT_GE(racked.size(), 2u);
    Package& awaited = *racked[0];
    Package& other = *racked[1];
    NpcCityPoint* spot = city->GetPoint(awaited.DeliveryOrder->CityPointId);
    ASSERT_NE(spot, nullptr);
    ASSERT_EQ(spot->GetPackage(), &awaited);
    // A scattered decorative parcel of the base given the same id text.
    Package* lookalike = nullptr;
    for (Package* parcel : Engine::Object::FindAllComponents<Package>())
        if (!parcel->DeliveryOrder) lookalike = parcel;
    ASSERT_NE(lookalike, nullptr);
    lookalike->SetLetterAndNumber(awaited.Letter, awaited.Number);
    ASSERT_EQ(lookalike->Id, awaited.Id);

    // With another parcel from the rack in the hands, the player walks up to the spot from its
    // leave side: the customer appears and refuses it.
    player_->GetPackageFromPackagePlace(*other.PackagePlace);
    host_.StepSeconds(0.5f, 0.02f);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &other);
    WalkUpTo(*spot);
    ASSERT_TRUE(spot->IsNpcActive());
    auto* customer = dynamic_cast<WaitForDeliveryNpc*>(spot->npc.get());
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->packageText->GetText(), awaited.Id);
    LookAt(customer->transform().position() + Vector3(0, 1.2f, 0));
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_WRONG_PACKAGE"));
    Tap(kLookArea);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &other);
    EXPECT_FALSE(customer->deliveryDone);

    // The lookalike is refused too (the label is asked again, as when the focus comes anew); the
    // awaited parcel itself, taken off its rack slot, is accepted.
    player_->DropCurrentGrabbedObject();
    player_->grabbingController->TryGrab(*lookalike, true);
    player_->ResetCurrentInteractable();
    host_.Step(2, 0.02f);
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_WRONG_PACKAGE"));
    Tap(kLookArea);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), lookalike);
    EXPECT_FALSE(customer->deliveryDone);
    player_->DropCurrentGrabbedObject();
    PackagePlace* slot = awaited.PackagePlace.get();
    ASSERT_NE(slot, nullptr);
    player_->GetPackageFromPackagePlace(*slot);
    host_.StepSeconds(0.5f, 0.02f);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &awaited);
    EXPECT_FALSE(slot->HaveAnyPackage());
    player_->ResetCurrentInteractable();
    host_.Step(2, 0.02f);
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_GIVE_PACKAGE"));
    auto* currencies = GameCurrencies::Instance();
    const double money0 = currencies->GetAmount(GameCurrencies::MoneyCurrency.get());
    const float reward = awaited.GetCompleteDeliveryOrderReward();
    Tap(kLookArea);
    ASSERT_TRUE(customer->deliveryDone);
    EXPECT_GE(handedOver, 0.0f);
    EXPECT_FALSE(player_->HaveGrabbedObject());
    EXPECT_EQ(awaited.transform().parent(), customer->packagePoint.get());
    NpcMoneyInteractable* moneyObject = customer->moneyInteractable.get();
    ASSERT_TRUE(moneyObject->sceneObject().activeSelf());
    EXPECT_FALSE(moneyObject->canInteract);

    // The player backs off out of the spot, which hides the customer; the money becomes usable
    // 1 s of game time after the hand-over all the same.
    InputInjection::Key("s", true);
    ASSERT_TRUE(host_.StepUntil([spot] { return !spot->IsNpcActive(); }, 50, 0.02f));
    InputInjection::Key("s", false);
    host_.StepUntil([&] { return Engine::Time::time() - handedOver >= 0.97f; }, 100, 0.02f);
    EXPECT_FALSE(moneyObject->canInteract);
    host_.StepUntil([&] { return Engine::Time::time() - handedOver >= 1.01f; }, 100, 0.02f);
    EXPECT_TRUE(moneyObject->canInteract);
    EXPECT_FALSE(spot->IsNpcActive());
    // Back in, the customer shows again, holding out the money.
    InputInjection::Key("w", true);
    ASSERT_TRUE(host_.StepUntil([spot] { return spot->IsNpcActive(); }, 50, 0.02f));
    host_.StepSeconds(0.2f, 0.02f);
    InputInjection::Key("w", false);
    host_.Step(2, 0.02f);

    // Collecting the money pays once, reports, writes the save and frees the spot.
    const std::size_t rewards0 = Count("NewDesignEvent SC_REWARD_DELIVERY");
    const std::size_t delivered0 = Count("NewDesignEvent PACKAGE_DELIVERED");
    const int freeSpots0 = city->GetFreePointsCount();
    const int slot0 = GameDataSaver::GetLastSaveIndex();
    LookAt(moneyObject->transform().position());
    ASSERT_EQ(Focused(), moneyObject);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_USE"));
    Tap(kLookArea);
    ASSERT_GE(collected, 0.0f);
    host_.StepSeconds(0.2f, 0.02f);
    Tap(kLookArea);
    moneyObject->Interact();
    EXPECT_NEAR(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()) - money0, reward, 1e-4);
    EXPECT_FALSE(moneyObject->sceneObject().activeSelf());
    EXPECT_EQ(Count("NewDesignEvent SC_REWARD_DELIVERY"), rewards0 + 1);
    EXPECT_EQ(Count("NewDesignEvent PACKAGE_DELIVERED"), delivered0 + 1);
    EXPECT_EQ(saver->GetDeliveredPackagesCount(), 6);
    EXPECT_EQ(parcels->FindPackage(awaited.Id), nullptr);
    EXPECT_FALSE(spot->HasPackage());
    EXPECT_EQ(city->GetFreePointsCount(), freeSpots0 + 1);
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot0);
    const Engine::Storage::Database onDisk = NewestSlotOnDisk();
    EXPECT_EQ(onDisk.GetInt(saver->mainTableId, saver->playerEntryId, saver->deliveredPackagesCount), 6);
    const auto savedIds = onDisk.GetStringList(saver->packagesTableId, saver->packagesEntryId, saver->packagesIdsField);
    ASSERT_NE(savedIds, nullptr);
    EXPECT_EQ(std::find(savedIds->begin(), savedIds->end(), awaited.Id), savedIds->end());
    EXPECT_NE(std::find(savedIds->begin(), savedIds->end(), other.Id), savedIds->end());

    // A second after collecting, the customer walks to the spot's leave point with the parcel in its
    // hands and is gone with it on arrival.
    Engine::Ref<WaitForDeliveryNpc> figure(customer);
    Engine::Ref<Package> delivered(awaited);
    const float walk =
        (spot->LeavePoint()->position() - customer->transform().position()).magnitude() / customer->moveSpeed;
    host_.StepUntil([&] { return Engine::Time::time() - collected >= 0.9f; }, 100, 0.02f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Idle_Carrying"));
    EXPECT_EQ(awaited.transform().parent(), figure->packageHandsPoint.get());
    host_.StepUntil([&] { return Engine::Time::time() - collected >= 1.1f; }, 100, 0.02f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk_Carrying"));
    // No rate-us popup, so 2 s of real time after collecting the interstitial gate is asked.
    const std::string asked = "NewAdEvent FailedShow Interstitial N/A DELIVERY_PACKAGE_TO_NPC";
    const std::size_t asked0 = Count(asked);
    host_.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - collectedReal >= 1.97f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0);
    host_.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - collectedReal >= 2.01f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0 + 1);
    ASSERT_TRUE(host_.StepUntil([&] { return !figure; }, 400, 0.02f));
    EXPECT_FALSE(delivered);
    EXPECT_NEAR(Engine::Time::time() - collected, 1.0f + walk, 0.05f);
    WaitForDeliveryNpc::OnGivePackageEvent.Remove(gaveToken);
    WaitForDeliveryNpc::OnGetMoneyEvent.Remove(paidToken);
    EXPECT_EQ(log.Count(Engine::LogType::Error) + log.Count(Engine::LogType::Exception), 0) << log.Text();
}

// Where each registered parcel lies (rack slot, truck pile, truck hold, customer spot) and its order.
std::map<std::string, std::string> Whereabouts() {
    std::map<std::string, std::string> where;
    for (const auto& ref : PlayerBase::Instance()->packagesPlacesContainer) {
        const auto ids = ref->GetPackagesIdsOnPackagesSlots();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].empty()) where[ids[i]] = "rack " + std::to_string(ref->GetId()) + " slot " + std::to_string(i);
    }
    for (DeliveryTruck* truck : DeliveryTrucksManager::Instance()->Trucks()) {
        const auto& piles = truck->GetPackagesStacks();
        for (std::size_t p = 0; p < piles.size(); ++p) {
            const auto onPile = piles[p]->GetPackages();
            for (std::size_t k = 0; k < onPile.size(); ++k)
                where[onPile[k]->Id] +=
                    "truck " + truck->GetId() + " pile " + std::to_string(p) + " #" + std::to_string(k);
        }
        for (const std::string& id : truck->GetPackagesInsideIds()) where[id] += "truck " + truck->GetId() + " hold";
    }
    for (Package* parcel : PackagesManager::Instance()->GetPackages()) {
        const DeliveryOrder& order = *parcel->DeliveryOrder;
        const NpcCityPoint* spot = CityManager::Instance()->GetPoint(order.CityPointId);
        std::ostringstream text;
        text << (where.count(parcel->Id) ? where[parcel->Id] : std::string("loose")) << "; order "
             << static_cast<int>(order.Type) << " state " << static_cast<int>(order.State) << " scanned "
             << order.Scanned << " size " << order.Size << " reward " << order.BaseReward << "+" << order.ExtraReward
             << " due " << order.ExpireDay << " figure " << order.NpcId << " contract " << order.DeliveryContractId
             << " spot " << order.CityPointId << (spot && spot->GetPackage() == parcel ? " (held)" : " (not held)");
        where[parcel->Id] = text.str();
    }
    return where;
}

TEST_F(PlayThroughTest, AfterASaveAndALoadMidDayEveryParcelIsWhereItWasWithItsOrder) {
    DeliveryTruck& truck = *DeliveryTrucksManager::Instance()->Trucks()[0];
    // Two parcels taken off truck A's first pile, scanned and put on the racks by hand.
    PackagePlaceStack& pile = *truck.GetPackagesStacks()[0];
    for (int i = 0; i < 2; ++i) {
        player_->GetPackageFromPackagePlace(pile);
        host_.StepSeconds(0.5f, 0.02f);
        auto* carried = dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject());
        ASSERT_NE(carried, nullptr);
        player_->ScanPackage(*carried);
        PackagesPlacesContainer* rack = PlayerBase::Instance()->GetFirstPackagesPlaceContainerWithFreePlace();
        ASSERT_NE(rack, nullptr);
        player_->PutPackageOnPackagePlace(*carried, *rack->GetFirstFreePlace());
        host_.StepSeconds(0.5f, 0.02f);
        ASSERT_FALSE(player_->HaveGrabbedObject());
    }
    // One of the two pick-ups collected and put into truck A's hold; the other waits at its spot.
    auto* parcels = PackagesManager::Instance();
    const auto inCity = parcels->GetActivePickupPackagesInCity();
    ASSERT_EQ(inCity.size(), 2u);
    Package& collected = *inCity.front();
    parcels->RegisterCompletedPackagePickup(collected);
    parcels->DisconnectPackageFromItsCityPoint(collected);
    ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(collected, false));
    host_.StepSeconds(1.0f, 0.02f);

    const auto before = Whereabouts();
    ASSERT_EQ(before.size(), 8u);
    auto count = [&before](std::string_view what) {
        return std::count_if(before.begin(), before.end(),
                             [what](const auto& entry) { return entry.second.find(what) != std::string::npos; });
    };
    EXPECT_EQ(count("rack "), 2);
    EXPECT_EQ(count(" pile "), 4);
    EXPECT_EQ(count(" hold;"), 1);
    EXPECT_EQ(count("loose; order 1 state 1"), 1) << "the pick-up waiting at its spot";
    EXPECT_EQ(count("(held)"), 7) << "every parcel but the collected pick-up keeps its spot";

    // The game loses the focus, which saves; then it starts again from the disk.
    host_.StepUntil([] { return Engine::Time::time() > 6.0f; }, 400, 0.02f);
    const int slot0 = GameDataSaver::GetLastSaveIndex();
    host_.SetFocus(false);
    host_.Step(2, 0.02f);
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot0);
    StartGame();
    EXPECT_EQ(GameDataSaver::Instance()->GetGameRuns(), 2);
    EXPECT_EQ(GameTimeManager::Instance()->CurrentDayNumber, 0u) << "the same day";
    EXPECT_EQ(Whereabouts(), before);
}

TEST_F(PlayThroughTest, APickupCustomerHandsItsParcelOnlyToEmptyHandsAndTheGateIsAskedASecondLater) {
    Engine::Testing::LogCapture log;
    PastTheCustomerSteps();
    GameTimeManager::Instance()->CurrentTime = 36000;
    GameDataSaver::Instance()->SetDeliveredPackagesCount(5);
    GameManager::Instance()->nextInterstitialTime = 0;
    auto* parcels = PackagesManager::Instance();
    const auto inCity = parcels->GetActivePickupPackagesInCity();
    ASSERT_FALSE(inCity.empty());
    Package& held = *inCity.front();
    NpcCityPoint* spot = CityManager::Instance()->GetPoint(held.DeliveryOrder->CityPointId);
    ASSERT_NE(spot, nullptr);

    // With a parcel from truck A in the hands the customer, holding its own, says the hands are full.
    DeliveryTruck& truck = *DeliveryTrucksManager::Instance()->Trucks()[0];
    player_->GetPackageFromPackagePlace(*truck.GetPackagesStacks()[0]);
    host_.StepSeconds(0.5f, 0.02f);
    ASSERT_TRUE(player_->HaveGrabbedObject());
    WalkUpTo(*spot);
    ASSERT_TRUE(spot->IsNpcActive());
    auto* customer = dynamic_cast<WaitForPickupNpc*>(spot->npc.get());
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(held.transform().parent(), customer->packagePoint.get());
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));
    LookAt(customer->transform().position() + Vector3(0, 1.5f, 0));
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_CANT_TAKE_PACKAGE_WITH_SOMETHING_IN_HANDS"));
    Tap(kLookArea);
    EXPECT_FALSE(customer->pickupDone);

    // Hidden by stepping off the spot and shown again by coming back, it still holds its parcel out.
    InputInjection::Key("s", true);
    ASSERT_TRUE(host_.StepUntil([spot] { return !spot->IsNpcActive(); }, 50, 0.02f));
    InputInjection::Key("s", false);
    customer->PlayAnim(NpcModel::NpcAnimations::Idle);
    InputInjection::Key("w", true);
    ASSERT_TRUE(host_.StepUntil([spot] { return spot->IsNpcActive(); }, 50, 0.02f));
    host_.StepSeconds(0.2f, 0.02f);
    InputInjection::Key("w", false);
    host_.Step(2, 0.02f);
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));

    // Empty hands take it: collected, said so, and the interstitial gate asked 1 s of real time later.
    player_->DropCurrentGrabbedObject();
    player_->ResetCurrentInteractable();
    host_.Step(2, 0.02f);
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_TAKE_PACKAGE"));
    const std::string asked = "NewAdEvent FailedShow Interstitial N/A PICKUP_PACKAGE_FROM_NPC";
    const std::size_t asked0 = Count(asked);
    const int pickedUp0 = GameDataSaver::Instance()->GetPickedUpPackagesCount();
    InputInjection::TouchDown(3, kLookArea);
    host_.Step(1, 0.02f);
    InputInjection::TouchUp(3, kLookArea);
    host_.Step(1, 0.02f);
    const float tookReal = Engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(customer->pickupDone);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &held);
    EXPECT_EQ(held.DeliveryOrder->State, DeliveryOrderState::WaitToBeDelivery);
    EXPECT_EQ(GameDataSaver::Instance()->GetPickedUpPackagesCount(), pickedUp0 + 1);
    UIManager* ui = UIManager::Instance();
    auto* quickInfo = ui->mainMasterCanvas->FindView<QuickInfoView>(ui->quickInfoView);
    ASSERT_NE(quickInfo, nullptr);
    ASSERT_NE(quickInfo->label.get(), nullptr);
    EXPECT_EQ(quickInfo->label->text, GameText::LocalizeParams("UI_PICKUP_PACKAGE_NPC_INFO", {held.Id}));
    EXPECT_FALSE(spot->HasPackage());
    host_.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - tookReal >= 0.95f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0);
    host_.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - tookReal >= 1.03f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0 + 1);
    // It walks off with empty hands and is gone; the parcel stays with the player.
    Engine::Ref<WaitForPickupNpc> figure(customer);
    host_.StepSeconds(0.2f, 0.02f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk"));
    ASSERT_TRUE(host_.StepUntil([&] { return !figure; }, 400, 0.02f));
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &held);
    EXPECT_EQ(log.Count(Engine::LogType::Error) + log.Count(Engine::LogType::Exception), 0) << log.Text();
}

TEST_F(PlayThroughTest, TheFirstDayTruckWaitsAtItsDockTheLockedOnesAreAwayAndTheDayEndsOnceItIsShipped) {
    auto* trucks = DeliveryTrucksManager::Instance();
    ASSERT_NE(trucks, nullptr);
    EXPECT_EQ(trucks->Validate(), std::vector<std::string>{});
    const auto all = trucks->Trucks();
    ASSERT_EQ(all.size(), 3u);
    DeliveryTruck& first = *all[0];
    EXPECT_EQ(first.GetId(), "A");
    EXPECT_FALSE(first.IsGhostActive());
    EXPECT_TRUE(first.ComeToday);
    EXPECT_EQ(first.GetPackagesCountOnStacks(), 6);
    EXPECT_EQ(first.activeInfoText->GetText(), GameText::Localize("UI_TRUCK_WAIT_UNLOADED"));
    EXPECT_EQ(first.nameLabels[0]->GetText(), "Northway Freight");
    EXPECT_FALSE(all[1]->sceneObject().activeSelf()) << "contract B's board comes the day before its seller";
    EXPECT_FALSE(all[2]->sceneObject().activeSelf());
    EXPECT_TRUE(trucks->AnyDeliveryPackageOnAnyDeliveryTruck());
    EXPECT_EQ(trucks->TruckEnterNextDayCount(), 0) << "A comes again on Wednesday; B is not bought";

    // The bed in the base refuses while the truck waits.
    auto* bed = Engine::Object::FindFirstComponent<NextDayInteractable>(true);
    InteractionInfo info;
    ASSERT_NE(bed, nullptr);
    EXPECT_FALSE(bed->CanInteract(info));
    bed->ShouldShowCantInteractInfo(info);
    EXPECT_EQ(info.Text, GameText::Localize("UI_CANT_SLEEP_PACKAGES_ON_TRUCKS"));

    // The racks of the first warehouse level take the parcels: eight slots for six.
    const auto moved = first.MoveAllPackagesFromStacksToPlayerBaseRacks();
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_EQ(PlayerBase::Instance()->GetPackagesOnPlacesCount(), 6);
    EXPECT_TRUE(first.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
    EXPECT_EQ(first.activeInfoText->GetText(), GameText::Localize("UI_TRUCK_WAIT_LOAD_AND_SHIPPING") + "\n" +
                                                   GameText::Localize("UI_CAPACITY") + ": 0/5");
    EXPECT_TRUE(trucks->AnyActiveAndNotShippedTruck());
    const auto& events = Engine::Services::GameAnalyticsPlugin::Record().Calls();
    auto shippedEvents = [&events] {
        return std::count(events.begin(), events.end(), "NewDesignEvent PACKAGE_SHIPPED");
    };
    const auto shipped0 = shippedEvents();
    // A pick-up of contract A, collected, goes into the hold: the event comes with it.
    auto* parcels = PackagesManager::Instance();
    const auto inCity = parcels->GetActivePickupPackagesInCity();
    ASSERT_FALSE(inCity.empty());
    Package* pickup = inCity.front();
    parcels->RegisterCompletedPackagePickup(*pickup);
    parcels->DisconnectPackageFromItsCityPoint(*pickup);
    const std::string pickupId = pickup->Id;
    ASSERT_TRUE(first.pickUpPackagesStorageInteractable->CanPutInPackage(*pickup));
    ASSERT_TRUE(first.pickUpPackagesStorage->TryAddPackage(*pickup, false));
    EXPECT_EQ(shippedEvents(), shipped0 + 1);
    const float reward = first.GetShipmentReward();
    EXPECT_GT(reward, 0.0f);
    auto* currencies = GameCurrencies::Instance();
    const double money0 = currencies->GetAmount(GameCurrencies::MoneyCurrency.get());
    GameManager::Instance()->nextInterstitialTime = 0;
    auto* saver = GameDataSaver::Instance();
    const int shippedTrucks0 = saver->GetShippedDeliveryTrucksCount();
    const int slot0 = GameDataSaver::GetLastSaveIndex();
    trucks->AcceptDeliveryTruckShipment(first, reward, 1);
    host_.Step(3, 0.02f);
    // The shipment is on the disk: the count, the truck's record and the parcel list without the pick-up.
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot0);
    const Engine::Storage::Database onDisk = NewestSlotOnDisk();
    EXPECT_EQ(onDisk.GetInt(saver->mainTableId, saver->playerEntryId, saver->shippedDeliveryTrucksCount),
              shippedTrucks0 + 1);
    const auto truckRecord = onDisk.GetRecord<DeliveryTruckDatabox>(saver->environmentTableId, saver->deliveryEntryId,
                                                                    saver->deliveryTruckPrefixField + "A");
    ASSERT_NE(truckRecord, nullptr);
    EXPECT_TRUE(truckRecord->Shipped);
    EXPECT_TRUE(truckRecord->PackagesInside.empty());
    const auto savedIds = onDisk.GetStringList(saver->packagesTableId, saver->packagesEntryId, saver->packagesIdsField);
    ASSERT_NE(savedIds, nullptr);
    EXPECT_EQ(std::find(savedIds->begin(), savedIds->end(), pickupId), savedIds->end());
    EXPECT_NEAR(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()) - money0, reward, 1e-4);
    EXPECT_EQ(shippedEvents(), shipped0 + 2);
    EXPECT_NE(std::find(events.begin(), events.end(), "NewDesignEvent SC_REWARD_SHIPMENT"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "NewAdEvent FailedShow Interstitial N/A CLOSE_AND_SHIP_TRUCK"),
              events.end())
        << "the interstitial gate is asked";
    EXPECT_EQ(parcels->FindPackage(pickupId), nullptr);
    EXPECT_FALSE(trucks->AnyActiveAndNotShippedTruck());
    EXPECT_EQ(trucks->TruckLeaveTodayCount(), 1);
    EXPECT_TRUE(bed->CanInteract(info));

    // The leave cinematic of the base for the one truck that goes.
    PlayerBaseTrucksMoveSequence* leave = PlayerBase::Instance()->PlayerBaseLeaveTruckSequence();
    ASSERT_NE(leave, nullptr);
    leave->SetEnableSequence(true);
    leave->PrepareTrucks(1);
    EXPECT_TRUE(leave->trucks[0]->activeSelf());
    EXPECT_FALSE(leave->trucks[1]->activeSelf());
    EXPECT_FALSE(leave->realTrucksContainer->activeSelf());
    auto played = leave->Play();
    host_.StepSeconds(4.2f, 0.05f);
    EXPECT_EQ(leave->trucksContainer->localPosition(), leave->endPosition);
    leave->SetEnableSequence(false);
    EXPECT_TRUE(leave->realTrucksContainer->activeSelf());

    // Tuesday: truck A is a ghost that can be called, its driver away with the real truck.
    auto* clock = GameTimeManager::Instance();
    clock->CurrentDayNumber = 1;
    clock->CurrentDayType = GameTimeManager::GetDayType(1);
    trucks->OnDayChange();
    EXPECT_TRUE(first.IsGhostActive());
    EXPECT_TRUE(first.ghostTruckObject->activeInHierarchy());
    EXPECT_FALSE(first.deliveryTruckDriverNpc->sceneObject().activeInHierarchy());
    EXPECT_TRUE(trucks->CanBeSummon(first));
}

// Teleports and fast travel are a leaving and an arrival for the triggers: the base's player trigger
// hears one exit, reads the player as outside and switches the docks back, and a walk in is one enter.
TEST_F(PlayThroughTest, FastTravelOutOfTheWarehouseLeavesTheBaseInItsOutsideState) {
    auto* base = PlayerBase::Instance();
    ASSERT_NE(base, nullptr);
    TriggerPlayer* trigger = base->triggerPlayer.get();
    ASSERT_NE(trigger, nullptr);
    int enters = 0, exits = 0;
    const auto entered = trigger->TriggerEnter.Add([&enters](Engine::Collider&) { ++enters; });
    const auto left = trigger->TriggerExit.Add([&exits](Engine::Collider&) { ++exits; });
    auto docksOn = [base] {
        return std::all_of(base->collidersToSwitchOnPlayerEnterOrExitBase.begin(),
                           base->collidersToSwitchOnPlayerEnterOrExitBase.end(),
                           [](const Engine::Ref<Engine::Collider>& c) { return c && c->enabled(); });
    };
    const Engine::Transform& spawn = Engine::SceneObject::Find("World/Base/PlayerSpawn")->transform();
    ASSERT_FALSE(trigger->IsPlayerStayingInTrigger());

    player_->MoveToPosition({0, 0, 20}, false);
    host_.Step(3, 0.02f);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(trigger->IsPlayerStayingInTrigger());
    EXPECT_FALSE(docksOn());

    FastTravelManager::Instance()->FastTravelTo(spawn.position(), spawn.rotation(), false, true);
    host_.Step(3, 0.02f);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(trigger->IsPlayerStayingInTrigger());
    EXPECT_TRUE(docksOn());

    // Back in on foot: up to the door, open it, through it.
    Hold("w", 3.0f);
    Tap(kLookArea);
    host_.StepSeconds(0.7f, 0.02f);
    Hold("w", 1.2f);
    EXPECT_GT(Position().z, 12.0f);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(trigger->IsPlayerStayingInTrigger());
    EXPECT_FALSE(docksOn());
    trigger->TriggerEnter.Remove(entered);
    trigger->TriggerExit.Remove(left);
}

}  // namespace
}  // namespace Tollmere
