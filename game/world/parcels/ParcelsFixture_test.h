// For tests: the parcels' world that the parcel, contract, customer, truck and vehicle tests start from.
#pragma once

#include "game/core/AchievementsManager.h"
#include "game/core/CameraManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/GameplaySetting.h"
#include "game/core/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/player/ActionsManager.h"
#include "game/world/city/CityManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/environment/EnvironmentManager.h"
#include "game/world/city/FastTravelManager.h"
#include "game/world/vehicles/ForkliftVehicle.h"
#include "game/world/vehicles/GasStation.h"
#include "game/core/GameplaySetting.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/city/Customers.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/vehicles/EnterVehicleDoor.h"
#include "game/world/city/NpcManager.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesPlacesContainer.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInputSystem.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/player/PlayerTool.h"
#include "game/world/SceneTypes.h"
#include "game/world/contracts/ShowContractInteractables.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/vehicles/VehicleCamera.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Time.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/CameraRig.h"
#include "platform/render/Light.h"
#include "platform/core/Debug.h"
#include "platform/input/InputInjection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneTypes.h"
#include "platform/runtime/Format.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RectTransform.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/ScriptedGameServicesService.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tollmere {

using Engine::SceneObject;
using Engine::Vector3;
using Engine::Testing::LogCapture;
using Engine::LogType;

// Fills an entry for each of the three sizes, so a lookup finds a value unless a test takes one
// out, as the scan reward test does with Big.
inline PackageSizeFloatDictionary Sizes(float small, float medium, float big) {
    PackageSizeFloatDictionary table;
    table.Set(PackageSize::Small, small);
    table.Set(PackageSize::Medium, medium);
    table.Set(PackageSize::Big, big);
    return table;
}

// Adds one level row per entry of `prices`, in order: {0, 100, 200} gives a contract of three
// levels and {50} one of a single level. Tests edit the returned object directly, before or after
// the managers start.
inline std::shared_ptr<DeliveryContract> MakeContract(std::string id, char16_t letter, std::vector<float> prices) {
    auto contract = std::make_shared<DeliveryContract>();
    contract->id = std::move(id);
    contract->letter = letter;
    // Reads contract->id because the parameter `id` was moved from above and can no longer be
    // relied on. Contract A gets "Truck A", a text the storage test expects word for word in its
    // refusal messages.
    contract->truckName = "Truck " + contract->id;
    contract->newPackagesDays = {DayType::Monday};
    contract->PackageScanRewardPerSize = Sizes(1, 1.5f, 2);
    for (float price : prices) {
        DeliveryContractLevel row;
        row.buyPrice = price;
        // Each level pays the same base rewards, so the levels of a fresh contract differ only in
        // price. A test that needs levels to differ otherwise sets the rows itself.
        row.PackageBaseRewardPerSize = Sizes(10, 12, 15);
        contract->levels.push_back(row);
    }
    return contract;
}

// Works like MakeContract but fills in only the price of each level, so {0, 0, 10} becomes three
// rows. The current level is not set here; the warehouse test assigns it by hand.
inline std::shared_ptr<UpgradeContract> MakeUpgrade(std::string id, std::vector<int> prices) {
    auto contract = std::make_shared<UpgradeContract>();
    contract->id = std::move(id);
    for (int price : prices) {
        UpgradeContractLevel row;
        row.buyPrice = price;
        contract->levels.push_back(row);
    }
    return contract;
}

inline bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
    return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(id);
}

// The save store on the template save with the upgrades locked, the clock on day 10 at 10:00, currencies, the level,
// the UI facade, a city of `spots` customer spots, two figure types, contracts A and B, the four upgrades, the parcel
// manager with the shipped parcel templates and, when asked, the player of the shipped template.
class ParcelsTest : public ::testing::Test {
protected:
    // Runs before each test, and a second time inside the save and load test after that has loaded
    // another scene. It therefore assigns the manager pointers and both contracts anew; player_
    // and nextSpot_ keep their values.
    void SetUp() override {
        RegisterGameWorldSceneTypes();
        Engine::Render::RegisterSceneTypes();
        // The screens first, started by a frame of no length of their own, so the facade serves from
        // the start and the clock is untouched.
        ui_ = &host_.CreateObject("UI").AddComponent<UIManager>();
        gameUI_ = Testing::BuildGameUI(*ui_);
        host_.Step(1, 0.0f);
        RegisterSaveRecords();
        // This list, the move speed source and the text lookup are static and outlive a fixture,
        // so what an earlier test left in them is dropped here. Without a lookup the tests expect
        // raw keys such as "UI_SCAN" as texts.
        PlayerInteractionController::CurrentActions.clear();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        GameText::SetLookup(nullptr);
        saver_ = &host_.CreateObject("Saver").AddComponent<GameDataSaver>();
        saver_->LoadData(freshSave_);
        // These tests start from locked upgrades, whose levels come from their assets.
        if (freshSave_) saver_->SetUpgradeContractsData({}, false);
        clock_ = &host_.CreateObject("Clock").AddComponent<GameTimeManager>();
        clock_->CurrentDayNumber = 10;
        // Derived from the day number so that the two cannot disagree. Tests that move to another
        // day change the number themselves.
        clock_->CurrentDayType = GameTimeManager::GetDayType(10);
        // Counted in seconds from midnight: 10 * 3600 = 36000.
        clock_->CurrentTime = 36000;
        auto& currencyObject = host_.CreateObject("Currencies");
        currencyObject.AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
        currencies_ = &currencyObject.AddComponent<GameCurrencies>();
        // Both currency objects belong to the fixture and are handed over before Initialize. Tests
        // ask for a balance with the same pointer, money_.get(), so the object must stay the same
        // one throughout a test.
        currencies_->moneyCurrency = money_;
        currencies_->premiumCurrency = premium_;
        currencies_->Initialize();
        levels_ = &host_.CreateObject("Level").AddComponent<LevelManager>();
        // No pointer is kept, since the tests reach this manager through its static members
        // BuyUnlock and OnUpgradeUpgradeContract.
        host_.CreateObject("ContractManager").AddComponent<ContractManager>();
        deliveries_ = &host_.CreateObject("Deliveries").AddComponent<DeliveryContractsManager>();
        // A has three levels and the first costs nothing; B has one level for 50, so a test that
        // wants B unlocked must first provide the money.
        contractA_ = MakeContract("A", u'A', {0, 100, 200});
        contractB_ = MakeContract("B", u'B', {50});
        deliveries_->contracts = {contractA_, contractB_};
        upgrades_ = &host_.CreateObject("Upgrades").AddComponent<UpgradesContractsManager>();
        upgrades_->moveSpeedContract = MakeUpgrade("moving_speed", {0, 0, 10});
        upgrades_->deliveryCarFuelTankContract = MakeUpgrade("delivery_car_fuel", {0, 10});
        upgrades_->deliveryCarPackagesStorageCapacityContract = MakeUpgrade("delivery_car_package_storage", {0, 10});
        upgrades_->playerBaseWarehouseContract = MakeUpgrade("base_warehouse", {0, 10});
        // The list shares its objects with the four named fields, so a level changed through one
        // is seen through the other.
        upgrades_->contracts = {upgrades_->moveSpeedContract, upgrades_->deliveryCarFuelTankContract,
                                upgrades_->deliveryCarPackagesStorageCapacityContract,
                                upgrades_->playerBaseWarehouseContract};
        npcs_ = &host_.CreateObject("Npcs").AddComponent<NpcManager>();
        npcs_->npcData = {{1, "", ""}, {2, "", ""}};
        // Seconds from midnight again: 8 * 3600 = 28800 and 20 * 3600 = 72000, so from 8:00 to
        // 20:00.
        npcs_->timeBetweenNpcShow = {28800, 72000};
        city_ = &host_.CreateObject("City").AddComponent<CityManager>();
        auto& spawnerObject = host_.CreateObject("Spawner");
        spawnerObject.transform().SetPosition({0, 0.5f, 20});
        packages_ = &host_.CreateObject("Packages").AddComponent<PackagesManager>();
        packages_->packageSpawner = Engine::Ref<PackageSpawner>(spawnerObject.AddComponent<PackageSpawner>());
        // The position in this list is the number of the PackageSize: the missing template test
        // replaces the big one through static_cast of PackageSize::Big. Keep the order small,
        // medium, big.
        packages_->packagesTemplates = {"Package_Small", "Package_Medium", "Package_Big"};
    }
    // The lookup is static, so a test that ends early on a failed ASSERT would otherwise leave its
    // lambda to the next test.
    void TearDown() override { GameText::SetLookup(nullptr); }

    // Ids run from 1 to `count`, the same range from which Make picks a spot for its orders. The
    // spots stand ten units apart, the first at x = 10.
    void AddSpots(int count) {
        for (int i = 1; i <= count; ++i) {
            auto& object = host_.CreateObject("Spot" + std::to_string(i));
            object.transform().SetPosition({static_cast<float>(i) * 10, 0, -50});
            auto& spot = object.AddComponent<NpcCityPoint>();
            spot.id = i;
            city_->npcPoints.emplace_back(spot);
        }
    }
    // The ordered start-up of the managers this fixture has.
    void Start(int spots = 6) {
        // The spots come before the city's Initialize because its start-up check counts them.
        // Start is separate from SetUp so that a test can first change contracts, upgrade levels
        // or saved values that the managers read here.
        AddSpots(spots);
        city_->Initialize();
        deliveries_->Initialize();
        upgrades_->Initialize();
        packages_->Initialize();
        npcs_->Initialize();
    }
    // Needed before Carry and before anything that uses player_. The ASSERT below leaves only this
    // method, not the calling test, so after a failure the test goes on with a null player_.
    void StartPlayer() {
        auto& cameraObject = host_.CreateObject("Main Camera");
        auto* camera = &cameraObject.AddComponent<Engine::Render::Camera>();
        host_.CreateObject("Cameras").AddComponent<CameraManager>().mainCamera =
            Engine::Ref<Engine::Render::Camera>(camera);
        host_.CreateObject("Input").AddComponent<PlayerInputSystem>();
        host_.CreateObject("Actions").AddComponent<ActionsManager>().ThrowAction = std::make_shared<ThrowAction>();
        auto& spawn = host_.CreateObject("Spawn");
        auto& manager = host_.CreateObject("PlayerManager").AddComponent<PlayerManager>();
        manager.defaultPlayerSpawnPoint = Engine::Ref<Engine::Transform>(spawn.transform());
        manager.Initialize();
        player_ = manager.Player();
        ASSERT_NE(player_, nullptr);
        // Four frames of a quarter second, one second in all, let the new player start before a
        // test acts on it.
        host_.Step(4, 0.25f);
    }

    // A registered parcel with an order of the given contract, due on `expireDay`.
    Package& Make(PackageSize size, int number, int expireDay,
                  DeliveryOrderType type = DeliveryOrderType::DeliveryToCity, bool scanned = false,
                  char16_t letter = u'A', std::string contractId = "A") {
        Package* package = packages_->SpawnPackage(size);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void
        // and this one returns a reference.
        EXPECT_NE(package, nullptr);
        // A pick-up begins as waiting at its customer. Tests that need it collected call
        // MarkAsPickedUp afterwards.
        const auto state = type == DeliveryOrderType::PickupFromCity ? DeliveryOrderState::WaitToBePickup
                                                                     : DeliveryOrderState::WaitToBeDelivery;
        // The lower bound of 1 keeps the remainder below from dividing by zero when no spot has
        // been added.
        const int spots = std::max(static_cast<int>(city_->npcPoints.size()), 1);
        // Hands out the spots in turn, counted from 1. With six spots, nextSpot_ 0 gives spot 1, 5
        // gives spot 6 and 6 gives spot 1 again, so parcels share a spot only when a test makes
        // more of them than there are spots.
        const int spot = nextSpot_++ % spots + 1;
        package->SetDeliveryOrder(DeliveryOrder(letter, number, type, static_cast<int>(size), spot, 10, 5, expireDay, 1,
                                                state, scanned, std::move(contractId)));
        // The order is set by now, so the manager receives the parcel with its letter and number,
        // such as A100.
        packages_->RegisterPackage(*package, false);
        return *package;
    }
    PackagePlaceStack& MakePile(int max) {
        auto& object = host_.CreateObject("Pile");
        auto& pile = object.AddComponent<PackagePlaceStack>();
        pile.maxPackagesCount = max;
        return pile;
    }
    PackagesPlacesContainer& MakeRack(int id, int slots) {
        auto& object = host_.CreateObject("Rack");
        for (int i = 0; i < slots; ++i) {
            // The slots are children made before the rack component is added and Reset. No line
            // here fills packagePlaces, yet the tests find the slots there in this order, so slot
            // i is packagePlaces[i].
            auto& slot = Engine::SceneObject::Create("Slot", object.transform());
            slot.transform().SetLocalPosition({static_cast<float>(i), 1, 0});
            slot.AddComponent<PackagePlace>();
        }
        auto& rack = object.AddComponent<PackagesPlacesContainer>();
        // The rack's record in the save store is looked up by this id, so racks of one test need
        // different ids, and a rack that is to be restored needs its old one.
        rack.id = id;
        rack.Reset();
        return rack;
    }
    // The player carries `package` at once.
    void Carry(Package& package) {
        // Fails with a clear message when a test forgot StartPlayer.
        ASSERT_NE(player_, nullptr);
        player_->grabbingController->TryGrab(package, true);
    }

    // The raw pointers below refer to objects created through this host and do not own them. A
    // test that loads another scene must run SetUp again before using them.
    Engine::Testing::TestHost host_;
    // false: the save store loads the newest slot instead of the template.
    bool freshSave_ = true;
    // Counts the parcels made so far; Make turns it into a spot id.
    int nextSpot_ = 0;
    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<MyGameCurrencyType> premium_ = std::make_shared<MyGameCurrencyType>();
    GameDataSaver* saver_ = nullptr;
    GameTimeManager* clock_ = nullptr;
    GameCurrencies* currencies_ = nullptr;
    LevelManager* levels_ = nullptr;
    UIManager* ui_ = nullptr;
    Testing::GameUI gameUI_;
    // The buttons of the context menu while it shows; none otherwise.
    std::vector<ButtonInfo> MenuButtons() const {
        auto* menu = Testing::ShownPopup<ContextMenuPopup>(gameUI_, ui_->contextMenu);
        return menu ? menu->buttonInfos : std::vector<ButtonInfo>{};
    }
    DeliveryContractsManager* deliveries_ = nullptr;
    UpgradesContractsManager* upgrades_ = nullptr;
    std::shared_ptr<DeliveryContract> contractA_, contractB_;
    NpcManager* npcs_ = nullptr;
    CityManager* city_ = nullptr;
    PackagesManager* packages_ = nullptr;
    // Null until StartPlayer has run.
    PlayerController* player_ = nullptr;
};

}  // namespace Tollmere
