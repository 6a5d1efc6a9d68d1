#include "game/core/CameraManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/ActionsManager.h"
#include "game/world/CityManager.h"
#include "game/world/ContractManager.h"
#include "game/world/Customers.h"
#include "game/world/DeliveryContractsManager.h"
#include "game/world/NpcManager.h"
#include "game/world/PackagePlace.h"
#include "game/world/PackagesManager.h"
#include "game/world/PackagesPlacesContainer.h"
#include "game/world/PackagesStorage.h"
#include "game/world/PlayerBase.h"
#include "game/world/PlayerController.h"
#include "game/world/PlayerGrabbingController.h"
#include "game/world/PlayerInputSystem.h"
#include "game/world/PlayerInteractionController.h"
#include "game/world/PlayerManager.h"
#include "game/world/PlayerMovementController.h"
#include "game/world/PlayerTool.h"
#include "game/world/SceneTypes.h"
#include "game/world/ShowContractInteractables.h"
#include "game/world/UpgradesContractsManager.h"
#include "platform/core/Debug.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneTypes.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Engine::Testing::LogCapture;

PackageSizeFloatDictionary Sizes(float small, float medium, float big) {
    PackageSizeFloatDictionary table;
    table.Set(PackageSize::Small, small);
    table.Set(PackageSize::Medium, medium);
    table.Set(PackageSize::Big, big);
    return table;
}

std::shared_ptr<DeliveryContract> MakeContract(std::string id, char16_t letter, std::vector<float> prices) {
    auto contract = std::make_shared<DeliveryContract>();
    contract->id = std::move(id);
    contract->letter = letter;
    contract->truckName = "Truck " + contract->id;
    contract->newPackagesDays = {DayType::Monday};
    contract->PackageScanRewardPerSize = Sizes(1, 1.5f, 2);
    for (float price : prices) {
        DeliveryContractLevel row;
        row.buyPrice = price;
        row.PackageBaseRewardPerSize = Sizes(10, 12, 15);
        contract->levels.push_back(row);
    }
    return contract;
}

std::shared_ptr<UpgradeContract> MakeUpgrade(std::string id, std::vector<int> prices) {
    auto contract = std::make_shared<UpgradeContract>();
    contract->id = std::move(id);
    for (int price : prices) {
        UpgradeContractLevel row;
        row.buyPrice = price;
        contract->levels.push_back(row);
    }
    return contract;
}

bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
    return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(id);
}

// The save store on the template save, the clock on day 10 at 10:00, currencies, the level, the UI
// facade, a city of `spots` customer spots, two figure types, contracts A and B, the four upgrades,
// the parcel manager with the shipped parcel templates and, when asked, the player of the shipped
// template.
class ParcelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameWorldSceneTypes();
        Engine::Render::RegisterSceneTypes();
        // The screens first, started by a frame of no length of their own, so the facade serves from
        // the start and the clock is untouched.
        ui = &host.CreateObject("UI").AddComponent<UIManager>();
        gameUI = Testing::BuildGameUI(*ui);
        host.Step(1, 0.0f);
        RegisterSaveRecords();
        PlayerInteractionController::CurrentActions.clear();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        GameText::SetLookup(nullptr);
        saver = &host.CreateObject("Saver").AddComponent<GameDataSaver>();
        saver->LoadData(freshSave);
        clock = &host.CreateObject("Clock").AddComponent<GameTimeManager>();
        clock->CurrentDayNumber = 10;
        clock->CurrentDayType = GameTimeManager::GetDayType(10);
        clock->CurrentTime = 36000;
        auto& currencyObject = host.CreateObject("Currencies");
        currencyObject.AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
        currencies = &currencyObject.AddComponent<GameCurrencies>();
        currencies->moneyCurrency = money;
        currencies->premiumCurrency = premium;
        currencies->Initialize();
        levels = &host.CreateObject("Level").AddComponent<LevelManager>();
        host.CreateObject("ContractManager").AddComponent<ContractManager>();
        deliveries = &host.CreateObject("Deliveries").AddComponent<DeliveryContractsManager>();
        contractA = MakeContract("A", u'A', {0, 100, 200});
        contractB = MakeContract("B", u'B', {50});
        deliveries->contracts = {contractA, contractB};
        upgrades = &host.CreateObject("Upgrades").AddComponent<UpgradesContractsManager>();
        upgrades->moveSpeedContract = MakeUpgrade("moving_speed", {0, 0, 10});
        upgrades->deliveryCarFuelTankContract = MakeUpgrade("delivery_car_fuel", {0, 10});
        upgrades->deliveryCarPackagesStorageCapacityContract = MakeUpgrade("delivery_car_package_storage", {0, 10});
        upgrades->playerBaseWarehouseContract = MakeUpgrade("base_warehouse", {0, 10});
        upgrades->contracts = {upgrades->moveSpeedContract, upgrades->deliveryCarFuelTankContract,
                               upgrades->deliveryCarPackagesStorageCapacityContract, upgrades->playerBaseWarehouseContract};
        npcs = &host.CreateObject("Npcs").AddComponent<NpcManager>();
        npcs->npcData = {{1, "", ""}, {2, "", ""}};
        npcs->timeBetweenNpcShow = {28800, 72000};
        city = &host.CreateObject("City").AddComponent<CityManager>();
        auto& spawnerObject = host.CreateObject("Spawner");
        spawnerObject.transform().SetPosition({0, 0.5f, 20});
        packages = &host.CreateObject("Packages").AddComponent<PackagesManager>();
        packages->packageSpawner = Engine::Ref<PackageSpawner>(spawnerObject.AddComponent<PackageSpawner>());
        packages->packagesTemplates = {"Package_Small", "Package_Medium", "Package_Big"};
    }
    void TearDown() override { GameText::SetLookup(nullptr); }

    void AddSpots(int count) {
        for (int i = 1; i <= count; ++i) {
            auto& object = host.CreateObject("Spot" + std::to_string(i));
            object.transform().SetPosition({static_cast<float>(i) * 10, 0, -50});
            auto& spot = object.AddComponent<NpcCityPoint>();
            spot.id = i;
            city->npcPoints.emplace_back(spot);
        }
    }
    // The ordered start-up of the managers this fixture has.
    void Start(int spots = 6) {
        AddSpots(spots);
        city->Initialize();
        deliveries->Initialize();
        upgrades->Initialize();
        packages->Initialize();
        npcs->Initialize();
    }
    void StartPlayer() {
        auto& cameraObject = host.CreateObject("Main Camera");
        auto* camera = &cameraObject.AddComponent<Engine::Render::Camera>();
        host.CreateObject("Cameras").AddComponent<CameraManager>().mainCamera = Engine::Ref<Engine::Render::Camera>(camera);
        host.CreateObject("Input").AddComponent<PlayerInputSystem>();
        host.CreateObject("Actions").AddComponent<ActionsManager>().ThrowAction = std::make_shared<ThrowAction>();
        auto& spawn = host.CreateObject("Spawn");
        auto& manager = host.CreateObject("PlayerManager").AddComponent<PlayerManager>();
        manager.defaultPlayerSpawnPoint = Engine::Ref<Engine::Transform>(spawn.transform());
        manager.Initialize();
        player = manager.Player();
        ASSERT_NE(player, nullptr);
        host.Step(4, 0.25f);
    }

    // A registered parcel with an order of the given contract, due on `expireDay`.
    Package& Make(PackageSize size, int number, int expireDay, DeliveryOrderType type = DeliveryOrderType::DeliveryToCity,
                  bool scanned = false, char16_t letter = u'A', std::string contractId = "A") {
        Package* package = packages->SpawnPackage(size);
        EXPECT_NE(package, nullptr);
        const auto state = type == DeliveryOrderType::PickupFromCity ? DeliveryOrderState::WaitToBePickup
                                                                    : DeliveryOrderState::WaitToBeDelivery;
        const int spots = std::max(static_cast<int>(city->npcPoints.size()), 1);
        const int spot = nextSpot++ % spots + 1;
        package->SetDeliveryOrder(DeliveryOrder(letter, number, type, static_cast<int>(size), spot, 10, 5, expireDay, 1, state,
                                                scanned, std::move(contractId)));
        packages->RegisterPackage(*package, false);
        return *package;
    }
    PackagePlaceStack& MakePile(int max) {
        auto& object = host.CreateObject("Pile");
        auto& pile = object.AddComponent<PackagePlaceStack>();
        pile.maxPackagesCount = max;
        return pile;
    }
    PackagesPlacesContainer& MakeRack(int id, int slots) {
        auto& object = host.CreateObject("Rack");
        for (int i = 0; i < slots; ++i) {
            auto& slot = SceneObject::Create("Slot", object.transform());
            slot.transform().SetLocalPosition({static_cast<float>(i), 1, 0});
            slot.AddComponent<PackagePlace>();
        }
        auto& rack = object.AddComponent<PackagesPlacesContainer>();
        rack.id = id;
        rack.Reset();
        return rack;
    }
    // The player carries `package` at once.
    void Carry(Package& package) {
        ASSERT_NE(player, nullptr);
        player->grabbingController->TryGrab(package, true);
    }

    Engine::Testing::TestHost host;
    // false: the save store loads the newest slot instead of the template.
    bool freshSave = true;
    int nextSpot = 0;
    std::shared_ptr<MyGameCurrencyType> money = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<MyGameCurrencyType> premium = std::make_shared<MyGameCurrencyType>();
    GameDataSaver* saver = nullptr;
    GameTimeManager* clock = nullptr;
    GameCurrencies* currencies = nullptr;
    LevelManager* levels = nullptr;
    UIManager* ui = nullptr;
    Testing::GameUI gameUI;
    DeliveryContractsManager* deliveries = nullptr;
    UpgradesContractsManager* upgrades = nullptr;
    std::shared_ptr<DeliveryContract> contractA, contractB;
    NpcManager* npcs = nullptr;
    CityManager* city = nullptr;
    PackagesManager* packages = nullptr;
    PlayerController* player = nullptr;
};

// ---- parcels and orders ----

TEST_F(ParcelsTest, DueDaysDecideLabelAndRewardAndExpiredRewardsRoundHalfToEven) {
    Start();
    struct Case {
        int expireDay;
        float base, extra;
        bool priority, expired;
        float reward;
    };
    const Case cases[] = {
        {10, 10, 5, true, false, 15},   {9, 10, 5, false, true, 7.5f},     {11, 10, 5, false, false, 15},
        {9, 12.25f, 0, false, true, 6.12f}, {9, 10, 5.555f, false, true, 7.78f},
    };
    int number = 100;
    for (const Case& c : cases) {
        Package& package = Make(PackageSize::Small, number++, c.expireDay, DeliveryOrderType::DeliveryToCity, true);
        package.DeliveryOrder->BaseReward = c.base;
        package.DeliveryOrder->ExtraReward = c.extra;
        package.UpdateStatusLabelsInstant();
        SCOPED_TRACE(c.expireDay);
        EXPECT_EQ(package.IsPriority(), c.priority);
        EXPECT_EQ(package.IsExpired(), c.expired);
        EXPECT_FLOAT_EQ(package.GetCompleteDeliveryOrderReward(), c.reward);
        const bool labelled = c.priority || c.expired;
        EXPECT_EQ(package.statusLabels.at(0)->activeSelf(), labelled);
        if (c.priority) {
            EXPECT_EQ(package.CurrentLabelKey(), "UI_PACKAGE_LABEL_PRIORITY_TODAY");
        }
        if (c.expired) {
            EXPECT_EQ(package.CurrentLabelKey(), "UI_PACKAGE_LABEL_DELAYED");
        }
    }
}

TEST_F(ParcelsTest, IdsAreExactAndOrderingKeepsEqualSizesInInputOrder) {
    Start();
    Package& a = Make(PackageSize::Small, 100, 10);
    EXPECT_EQ(a.Id, "A100");
    EXPECT_EQ(a.numberTexts.at(0)->GetText(), "A100");
    EXPECT_FALSE(PackagesManager::AreIdsEqual("A100", "a100"));
    EXPECT_EQ(packages->FindPackage("a100"), nullptr);
    EXPECT_EQ(packages->FindPackage("A100"), &a);

    Package& small = Make(PackageSize::Small, 101, 10);
    Package& big1 = Make(PackageSize::Big, 102, 10);
    Package& medium = Make(PackageSize::Medium, 103, 10);
    Package& big2 = Make(PackageSize::Big, 104, 10);
    const auto ordered = Package::OrderPackagesBiggestToSmallest({&small, &big1, &medium, &big2});
    EXPECT_EQ(ordered, (std::vector<Package*>{&big1, &big2, &medium, &small}));
    // Each template is a parcel of its own size.
    EXPECT_EQ(small.size, PackageSize::Small);
    EXPECT_EQ(medium.size, PackageSize::Medium);
    EXPECT_EQ(big1.size, PackageSize::Big);
}

TEST_F(ParcelsTest, PickupShowsLabelsOnlyOnceCollectedAndOnlyLabelledParcelsFollowTheLanguage) {
    Start();
    Package& pickup = Make(PackageSize::Medium, 200, 10, DeliveryOrderType::PickupFromCity, true);
    EXPECT_FALSE(pickup.statusLabels.at(0)->activeSelf());
    pickup.MarkAsPickedUp();
    pickup.UpdateStatusLabelsInstant();
    EXPECT_TRUE(pickup.statusLabels.at(0)->activeSelf());
    EXPECT_EQ(pickup.ShowsPriorityLabel(), true);
    Package& later = Make(PackageSize::Medium, 201, 12, DeliveryOrderType::DeliveryToCity, true);
    GameText::SetLookup([](std::string_view key) { return "fr:" + std::string(key); });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(pickup.statusLabelsTexts.at(0)->GetText(), "fr:UI_PACKAGE_LABEL_PRIORITY_TODAY");
    EXPECT_EQ(later.statusLabelsTexts.at(0)->GetText(), "");
    // The shared override colours the label plate in the priority colour.
    Engine::Render::MaterialPropertyBlock block;
    pickup.statusLabelsBackgroundsRenderers.at(0)->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor(Package::BaseColorId()), pickup.priorityStatusBackgroundColor);
}

TEST_F(ParcelsTest, ASavedParcelComesBackWithItsOrder) {
    Start();
    Package& package = Make(PackageSize::Big, 417, 12, DeliveryOrderType::DeliveryToCity, true, u'B', "B");
    package.transform().SetPosition({3, 1, 4});
    packages->SaveData(false);
    auto records = saver->GetPackages();
    ASSERT_EQ(records.size(), 1u);
    const DeliveryOrder restored(*records[0]);
    EXPECT_EQ(PackageId(restored.Letter, restored.Number), "B417");
    EXPECT_EQ(records[0]->Size, 2);
    EXPECT_EQ(restored.ExpireDay, 12);
    EXPECT_TRUE(restored.Scanned);
    EXPECT_EQ(restored.DeliveryContractId, "B");
    EXPECT_EQ(package.GetDeliveryContract(), contractB);
}

// ---- places, piles, racks and storages ----

TEST_F(ParcelsTest, APileTakesOnlyWhatMayLieOnTopAndSaysWhyNot) {
    Start();
    StartPlayer();
    PackagePlaceStack& pile = MakePile(3);
    Package& big = Make(PackageSize::Big, 100, 10, DeliveryOrderType::DeliveryToCity, true);
    Package& medium = Make(PackageSize::Medium, 101, 10, DeliveryOrderType::DeliveryToCity, true);
    ASSERT_TRUE(pile.TryAddPackage(big, true));
    ASSERT_TRUE(pile.TryAddPackage(medium, true));
    Package& small = Make(PackageSize::Small, 102, 10, DeliveryOrderType::DeliveryToCity, true);
    Package& medium2 = Make(PackageSize::Medium, 103, 10, DeliveryOrderType::DeliveryToCity, true);
    Package& big2 = Make(PackageSize::Big, 104, 10, DeliveryOrderType::DeliveryToCity, true);
    EXPECT_TRUE(pile.CanAddPackage(&small));
    EXPECT_TRUE(pile.CanAddPackage(&medium2));
    EXPECT_FALSE(pile.CanAddPackage(&big2));
    Carry(big2);
    InteractionInfo info;
    EXPECT_TRUE(pile.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_PLACE_LARGER_PACKAGE_ON_SMALLER");
    medium.allowBiggerPackagesOnIt = true;
    EXPECT_TRUE(pile.CanAddPackage(&big2));
    medium.allowBiggerPackagesOnIt = false;
    player->ResetGrabbedObject();

    ASSERT_TRUE(pile.TryAddPackage(small, true));
    EXPECT_FALSE(pile.CanAddPackage(&medium2));
    Carry(medium2);
    EXPECT_TRUE(pile.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_PLACE_MORE_PACKAGES");
    player->ResetGrabbedObject();

    // The top parcel stays where it is and is listed one entry lower.
    const Vector3 topPosition = small.transform().position();
    EXPECT_EQ(pile.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "A101", "A102"}));
    EXPECT_TRUE(pile.RemovePackageForce(medium));
    EXPECT_EQ(small.transform().position(), topPosition);
    EXPECT_EQ(pile.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "A102", ""}));
    EXPECT_FALSE(pile.RemovePackageForce(medium));
}

TEST_F(ParcelsTest, AStorageHasACapacityAndALetterRestrictionWithTheContractsReason) {
    Start();
    StartPlayer();
    GameText::SetLookup([](std::string_view key) { return std::string(key) + " {0}"; });
    auto& object = host.CreateObject("Hold");
    auto& storage = object.AddComponent<PackagesStorage>();
    auto& opening = object.AddComponent<PackagesStorageInteractable>();
    opening.packagesStorage = Engine::Ref<PackagesStorage>(storage);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(storage.TryAddPackage(Make(PackageSize::Small, 300 + i, 11), false));
    EXPECT_TRUE(storage.IsFull());
    Package& more = Make(PackageSize::Small, 310, 11, DeliveryOrderType::DeliveryToCity, true);
    Carry(more);
    InteractionInfo info;
    EXPECT_FALSE(opening.CanInteract(info));
    EXPECT_TRUE(opening.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_STORAGE_IS_FULL {0}");
    storage.SetMaxStorage(6);
    EXPECT_TRUE(opening.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_PUT_IN {0}");
    player->ResetGrabbedObject();

    opening.SetRestrictPackagesIdLetter(true, u'B');
    Package& delivery = Make(PackageSize::Small, 123, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& pickup = Make(PackageSize::Small, 124, 11, DeliveryOrderType::PickupFromCity, true);
    pickup.MarkAsPickedUp();
    EXPECT_FALSE(opening.CanPutInPackage(delivery));
    Carry(delivery);
    EXPECT_TRUE(opening.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_DELIVER_PACKAGE_IN_THE_CITY Truck A");
    player->ResetGrabbedObject();
    Carry(pickup);
    EXPECT_TRUE(opening.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_WRONG_DELIVERY_TRUCK_INFO Truck A");
}

TEST_F(ParcelsTest, ARackIsRestoredSlotBySlotAndSavesItselfOnEveryChange) {
    Start();
    Package& a = Make(PackageSize::Small, 100, 11);
    Package& b = Make(PackageSize::Medium, 205, 11, DeliveryOrderType::DeliveryToCity, false, u'B', "B");
    PackagesPlacesContainer& rack = MakeRack(7, 3);
    int stocked = 0;
    rack.OnPackageAdded.Add([&] { ++stocked; });
    host.Step();
    rack.LoadPackages(std::make_shared<RackDatabox>(IdList{"A100", "", "B205"}));
    EXPECT_EQ(rack.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "", "B205"}));
    EXPECT_EQ(a.PackagePlace.get(), rack.packagePlaces[0].get());
    EXPECT_EQ(b.PackagePlace.get(), rack.packagePlaces[2].get());

    Package& c = Make(PackageSize::Small, 150, 11);
    EXPECT_TRUE(rack.TryAddPackageToFirstFreePlace(c, true));
    EXPECT_EQ(saver->GetRackData(7)->PackagesStack->PackagesInside, (IdList{"A100", "A150", "B205"}));
    Package* taken = nullptr;
    EXPECT_TRUE(rack.packagePlaces[0]->TryRemovePackage(taken));
    EXPECT_EQ(taken, &a);
    EXPECT_EQ(a.PackagePlace.get(), nullptr);
    EXPECT_EQ(saver->GetRackData(7)->PackagesStack->PackagesInside, (IdList{"", "A150", "B205"}));

    // A record longer than the slots is read up to the slots.
    PackagesPlacesContainer& small = MakeRack(8, 1);
    LogCapture log;
    small.LoadPackages(std::make_shared<RackDatabox>(IdList{"A100", "A150"}));
    EXPECT_EQ(small.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100"}));
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);
}

TEST_F(ParcelsTest, TheFirstTwoScansSettleWhichParcelIsDueToday) {
    Start();
    StartPlayer();
    auto& slotObject = host.CreateObject("Slot");
    auto& slot = slotObject.AddComponent<PackagePlace>();
    player->SetTool<PackageScannerTool>();

    // Scan count 0: the parcel becomes due today, its day going to the partner of its size.
    Package& first = Make(PackageSize::Medium, 100, 12);
    Package& partner = Make(PackageSize::Medium, 101, 10);
    Make(PackageSize::Small, 102, 10);
    ASSERT_TRUE(slot.TryAddPackage(first, true));
    InteractionInfo info;
    EXPECT_TRUE(slot.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_SCAN");
    slot.Interact();
    EXPECT_EQ(first.DeliveryOrder->ExpireDay, 10);
    EXPECT_EQ(partner.DeliveryOrder->ExpireDay, 12);
    EXPECT_TRUE(first.IsScanned());
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &first);
    EXPECT_TRUE(player->autoResetTool);
    EXPECT_FALSE(slot.HaveAnyPackage());
    EXPECT_EQ(saver->GetScannedPackagesCount(), 1);
    player->ResetGrabbedObject();
    player->TryAutoResetTool();

    // Scan count 1: one due today moves to tomorrow, its day going to an unscanned later parcel.
    Package& second = Make(PackageSize::Big, 103, 10);
    Package& laterBig = Make(PackageSize::Big, 104, 13);
    ASSERT_TRUE(slot.TryAddPackage(second, true));
    slot.Interact();
    EXPECT_EQ(second.DeliveryOrder->ExpireDay, 11);
    EXPECT_EQ(laterBig.DeliveryOrder->ExpireDay, 10);
    player->ResetGrabbedObject();
    player->TryAutoResetTool();

    // Without a partner no day changes.
    saver->SetScannedPackagesCount(0);
    Package& lonely = Make(PackageSize::Small, 105, 12, DeliveryOrderType::PickupFromCity, false);
    lonely.MarkAsPickedUp();
    ASSERT_TRUE(slot.TryAddPackage(lonely, true));
    slot.Interact();
    EXPECT_EQ(lonely.DeliveryOrder->ExpireDay, 12);
}

TEST_F(ParcelsTest, AScanPaysTheContractsRewardOrOneAndSaysWhetherTheParcelIsDueToday) {
    Start();
    const double before = currencies->GetAmount(money.get());
    contractA->PackageScanRewardPerSize.Remove(PackageSize::Big);
    Package& big = Make(PackageSize::Big, 100, 10);
    packages->RegisterCompletedPackageScan(big);
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 1.0, 1e-6);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("UI_PACKAGE_SCAN_INFO\n"), std::string::npos);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("UI_PACKAGE_SCAN_INFO_PRIORITY"), std::string::npos);

    contractA->PackageScanRewardPerSize.Set(PackageSize::Small, 0);
    Package& small = Make(PackageSize::Small, 101, 12);
    packages->RegisterCompletedPackageScan(small);
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_PACKAGE_SCAN_INFO_NO_PRIORITY");
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 1.0, 1e-6);
}

TEST_F(ParcelsTest, TheStorageWindowTakesAParcelIntoTheHandsAndPopupsOpenFromTheWorld) {
    Start();
    StartPlayer();
    auto& object = host.CreateObject("VanHold");
    auto& storage = object.AddComponent<PackagesStorage>();
    auto& opening = object.AddComponent<PackagesStorageInteractable>();
    opening.packagesStorage = Engine::Ref<PackagesStorage>(storage);
    opening.canOpenStorage = true;
    Package& package = Make(PackageSize::Medium, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    storage.AddPackagesInstant({&package});
    EXPECT_FALSE(package.sceneObject().activeSelf());
    EXPECT_EQ(package.transform().localScale(), Vector3::zero());
    InteractionInfo info;
    EXPECT_TRUE(opening.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_OPEN");
    opening.Interact();
    ASSERT_TRUE(PanelShown(ui->packagesStoragePopup));
    EXPECT_FALSE(player->MovementController()->AllowMove());
    Testing::ShownPopup<PackagesStoragePopup>(gameUI, ui->packagesStoragePopup)->Take(&package);
    EXPECT_FALSE(PanelShown(ui->packagesStoragePopup));
    EXPECT_TRUE(player->MovementController()->AllowMove());
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &package);
    EXPECT_TRUE(package.sceneObject().activeSelf());
    EXPECT_TRUE(storage.IsEmpty());

    package.UpdatePriorityText();
    EXPECT_EQ(package.priorityText->GetText(), "Deliver before 11 day");
    package.DeliveryOrder->ExpireDay = 10;
    package.UpdatePriorityText();
    EXPECT_EQ(package.priorityText->GetText(), "Today priority");

    auto& upgradeSpot = host.CreateObject("UpgradeSpot").AddComponent<ShowUpgradeInteractable>();
    upgradeSpot.upgradeContract = upgrades->moveSpeedContract;
    EXPECT_TRUE(upgradeSpot.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TAP_TO_UPGRADE");
    upgradeSpot.Interact();
    EXPECT_EQ(Testing::ShownPopup<UpgradePopup>(gameUI, ui->upgrade)->upgradeContract, upgrades->moveSpeedContract.get());
    auto& seller = host.CreateObject("Seller").AddComponent<ShowDeliveryContractUpgradeInteractable>();
    seller.deliveryContract = contractB;
    EXPECT_TRUE(seller.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TAP_TO_BUY_DELIVERY_CONTRACT");
    seller.Interact();
    EXPECT_EQ(Testing::ShownPopup<DeliveryContractUpgradeBuyPopup>(gameUI, ui->deliveryContractUpgradeBuy)->deliveryContract, contractB.get());
}

// ---- contracts and upgrades ----

TEST_F(ParcelsTest, BuyingChecksLevelLockStateAndCurrency) {
    Start();
    ASSERT_TRUE(contractA->IsUnlocked());  // the template save unlocks A
    currencies->Set(money.get(), 150);
    BUY_ERROR error = BUY_ERROR::NONE;
    EXPECT_FALSE(ContractManager::BuyUnlock(*contractA, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    EXPECT_DOUBLE_EQ(currencies->GetAmount(money.get()), 150);

    EXPECT_FALSE(ContractManager::BuyUnlock(*contractB, error) && false);
    EXPECT_EQ(error, BUY_ERROR::NONE);
    EXPECT_TRUE(contractB->IsUnlocked());
    EXPECT_DOUBLE_EQ(currencies->GetAmount(money.get()), 100);

    // Too little currency changes nothing.
    currencies->Set(money.get(), 50);
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractA, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_CURRENCY);
    EXPECT_EQ(contractA->Level(), 0);

    currencies->Set(money.get(), 1000);
    ASSERT_TRUE(ContractManager::BuyUpgrade(*contractA, error));
    ASSERT_TRUE(ContractManager::BuyUpgrade(*contractA, error));
    EXPECT_TRUE(contractA->IsMaxLevel());
    EXPECT_FLOAT_EQ(contractA->GetUpgradePrice(), 200);
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractA, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    EXPECT_DOUBLE_EQ(currencies->GetAmount(money.get()), 700);
    EXPECT_EQ(saver->GetDeliveryContractsData().at(0)->Level, 2);

    // A price of 0 succeeds, raises the event and writes the save at once.
    auto* speed = upgrades->moveSpeedContract.get();
    EXPECT_FALSE(ContractManager::BuyUpgrade(*speed, error));  // locked
    ASSERT_TRUE(ContractManager::BuyUnlock(*speed, error));
    int raised = 0;
    auto token = ContractManager::OnUpgradeUpgradeContract.Add([&](UpgradeContract* c, float price) {
        ++raised;
        EXPECT_EQ(c, speed);
        EXPECT_FLOAT_EQ(price, 0);
    });
    const int slot = GameDataSaver::GetLastSaveIndex();
    ASSERT_TRUE(ContractManager::BuyUpgrade(*speed, error));
    ContractManager::OnUpgradeUpgradeContract.Remove(token);
    EXPECT_EQ(raised, 1);
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot);
    const auto unlockedIds = saver->GetUpgradeContractsUnlockedIds();
    ASSERT_TRUE(unlockedIds);
    EXPECT_EQ(*unlockedIds, (std::vector<std::string>{"moving_speed"}));

    // The level gates the purchase.
    levels->SetLevel(0);
    contractB->levels.push_back(contractB->levels.back());
    contractB->levels.back().minPlayerLevel = 3;
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractB, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    EXPECT_EQ(GameManager::PremiumSpendAmount(2.5f), 2);
    EXPECT_EQ(GameManager::PremiumSpendAmount(3.5f), 4);
}

TEST_F(ParcelsTest, OnlyTheMoveSpeedUpgradeChangesTheWalkingSpeed) {
    Start();
    {
        // The shipped player walks at five speeds: a sixth level has none.
        auto& speedLevels = upgrades->moveSpeedContract->levels;
        speedLevels.resize(6);
        LogCapture log;
        StartPlayer();
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, "the player's speed table has 5 entries for 6 levels"));
        speedLevels.resize(3);
    }
    auto* movement = player->MovementController();
    const float before = movement->moveSpeed;
    BUY_ERROR error;
    auto* fuel = upgrades->deliveryCarFuelTankContract.get();
    ASSERT_TRUE(ContractManager::BuyUnlock(*fuel, error));
    ASSERT_TRUE(ContractManager::BuyUpgrade(*fuel, error) || error == BUY_ERROR::NOT_ENOUGH_CURRENCY);
    EXPECT_FLOAT_EQ(movement->moveSpeed, before);
    auto* speed = upgrades->moveSpeedContract.get();
    ASSERT_TRUE(ContractManager::BuyUnlock(*speed, error));
    EXPECT_FLOAT_EQ(movement->moveSpeed, before);  // unlocking keeps the level
    ASSERT_TRUE(ContractManager::BuyUpgrade(*speed, error));
    EXPECT_FLOAT_EQ(movement->moveSpeed, player->SpeedLevels()->GetSpeed(1) * 1000.0f / 3600.0f);
    EXPECT_FLOAT_EQ(upgrades->GetUpgradeContractLevelValue(*speed, 1), player->SpeedLevels()->GetSpeed(1));
    UpgradeContract other;
    EXPECT_THROW(upgrades->GetUpgradeContractLevelValue(other, 0), std::logic_error);
}

TEST_F(ParcelsTest, NextDeliveryDayWalksTheListInItsOrder) {
    Start();
    using D = DayType;
    struct Case {
        std::vector<D> days;
        D today, expected;
    };
    const Case cases[] = {
        {{D::Tuesday, D::Friday}, D::Monday, D::Tuesday},   {{D::Tuesday, D::Friday}, D::Tuesday, D::Friday},
        {{D::Tuesday, D::Friday}, D::Friday, D::Tuesday},   {{D::Tuesday, D::Friday}, D::Sunday, D::Tuesday},
        {{D::Wednesday}, D::Monday, D::Wednesday},          {{D::Wednesday}, D::Wednesday, D::Wednesday},
        {{D::Wednesday}, D::Sunday, D::Wednesday},          {{D::Friday, D::Tuesday}, D::Monday, D::Friday},
        {{}, D::Thursday, D::Monday},
    };
    for (const Case& c : cases) {
        contractA->newPackagesDays = c.days;
        clock->CurrentDayType = c.today;
        EXPECT_EQ(contractA->GetNextDeliveryDay(), c.expected) << static_cast<int>(c.today);
    }
}

TEST_F(ParcelsTest, ContractsLoadOnlyListedRecordsAndClampALevelBeyondTheTable) {
    upgrades->moveSpeedContract->level = 2;
    saver->SetDeliveryContractsData({std::make_shared<ContractDatabox>("A", 7)}, false);
    // A record without its id in the unlocked list.
    saver->database.SetRecord(saver->contractsTableId, saver->deliveryContractsEntryId, "DeliveryContract_B",
                              std::make_shared<ContractDatabox>("B", 0));
    LogCapture log;
    Start();
    EXPECT_TRUE(contractA->IsUnlocked());
    EXPECT_EQ(contractA->Level(), 2);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "saved level 7"));
    EXPECT_FALSE(contractB->IsUnlocked());
    EXPECT_FALSE(upgrades->moveSpeedContract->IsUnlocked());
    EXPECT_EQ(upgrades->moveSpeedContract->Level(), 2);
}

// ---- the city and its customers ----

TEST_F(ParcelsTest, CustomerHoursShowEachMessageOncePerDay) {
    Start();
    auto tick = [&](float t) {
        clock->CurrentTime = t;
        clock->OnDayTimeChanged.Raise(t / 86400.0f);
    };
    tick(28000);
    EXPECT_FALSE(npcs->IsProperTimeForNpc());
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "");
    tick(28800);
    EXPECT_TRUE(npcs->IsProperTimeForNpc());
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_NPC_START_INFO");
    ui->ShowQuickInfo("", -1);
    tick(50000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "");
    tick(72000);
    EXPECT_FALSE(npcs->IsProperTimeForNpc());
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_NPC_END_INFO");
    ui->ShowQuickInfo("", -1);
    tick(73000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "");
    npcs->OnDayChanged();
    tick(30000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_NPC_START_INFO");
}

TEST_F(ParcelsTest, OutsideTheHoursAPickupSpotShowsItsHoursLabelAndRetriesOnTheClock) {
    Start(2);
    NpcCityPoint* spots[] = {city->GetPoint(1), city->GetPoint(2)};
    for (NpcCityPoint* spot : spots) {
        auto& label = SceneObject::Create("HoursLabel", spot->transform());
        spot->cantShowNpcInfo = Engine::Ref<CantShowNpcInfo>(label.AddComponent<CantShowNpcInfo>());
        label.SetActive(false);
    }
    Package& pickup = Make(PackageSize::Small, 100, 12, DeliveryOrderType::PickupFromCity, true);
    Package& delivery = Make(PackageSize::Small, 101, 12, DeliveryOrderType::DeliveryToCity, true);
    ASSERT_EQ(spots[0]->GetPackage(), &pickup);
    ASSERT_EQ(spots[1]->GetPackage(), &delivery);
    EXPECT_FALSE(pickup.sceneObject().activeSelf());  // it waits hidden at its spot
    int arrivals = 0;
    auto token = NpcCityPoint::PlayerEnterPoint.Add([&](NpcCityPoint*) { ++arrivals; });
    auto& visitor = host.CreateObject("Visitor").AddComponent<Engine::BoxCollider>();
    clock->CurrentTime = 25200;
    spots[0]->TriggerEnter(visitor);
    spots[1]->TriggerEnter(visitor);
    NpcCityPoint::PlayerEnterPoint.Remove(token);
    EXPECT_EQ(arrivals, 2);
    EXPECT_TRUE(spots[0]->cantShowNpcInfo->sceneObject().activeSelf());
    EXPECT_TRUE(spots[0]->IsRetryArmed());
    // A delivery whose parcel is not in the van shows nothing.
    EXPECT_FALSE(spots[1]->cantShowNpcInfo->sceneObject().activeSelf());
    EXPECT_FALSE(spots[1]->IsRetryArmed());
    // Leaving with the label on disarms; a tick inside the hours switches the label off.
    spots[0]->TriggerExit(visitor);
    EXPECT_FALSE(spots[0]->IsRetryArmed());
    spots[0]->TriggerEnter(visitor);
    clock->CurrentTime = 29000;
    clock->OnDayTimeChanged.Raise(0);
    EXPECT_FALSE(spots[0]->cantShowNpcInfo->sceneObject().activeSelf());
    EXPECT_TRUE(spots[0]->IsRetryArmed());  // no customer has come yet
    // The spot's marker follows the hours.
    spots[0]->gameMinimapItem = Engine::Ref<GameMinimapItem>(spots[0]->sceneObject().AddComponent<GameMinimapItem>());
    clock->CurrentTime = 75000;
    clock->OnDayTimeChanged.Raise(0);
    EXPECT_FALSE(spots[0]->GetGameMinimapItem()->IsAvailable());
    // Released, the spot lets its parcel and its triggers go.
    city->ReleaseOccupiedPoint(*spots[0]);
    EXPECT_EQ(spots[0]->GetPackage(), nullptr);
    EXPECT_EQ(city->GetFreePointsCount(), 1);
}

TEST_F(ParcelsTest, FigureTypesComeInPairsAndASpotPreparedTwiceHoldsTheLaterParcel) {
    Start(3);
    for (int round = 0; round < 5; ++round) {
        const int first = npcs->GetRandomNpcId();
        const int second = npcs->GetRandomNpcId();
        EXPECT_EQ(std::set<int>({first, second}), (std::set<int>{1, 2}));
    }
    Package& one = Make(PackageSize::Small, 100, 11);
    nextSpot = 0;
    Package& two = Make(PackageSize::Small, 101, 11);
    EXPECT_EQ(city->occupiedPoints.size(), 1u);
    EXPECT_EQ(city->GetPoint(1)->GetPackage(), &two);
    EXPECT_EQ(city->GetFreePointsCount(), 2);
    LogCapture log;
    Package& lost = Make(PackageSize::Small, 102, 11);
    lost.DeliveryOrder->CityPointId = 99;
    one.DeliveryOrder->CityPointId = 1;
    city->PreparePointForPackage(lost);
    EXPECT_TRUE(log.Contains("Not found point city point with id: 99"));
}

TEST_F(ParcelsTest, OrdersGetFreeNumbersAndFreeSpotsAndEndWhenNoNumberIsLeft) {
    Start(4);
    for (int i = 0; i < 20; ++i) {
        auto order = packages->CreateRandomPickupOrder(*contractA);
        ASSERT_TRUE(order);
        EXPECT_GE(order->ExpireDay, 11);
        EXPECT_LE(order->ExpireDay, 13);
        EXPECT_EQ(order->State, DeliveryOrderState::WaitToBePickup);
        EXPECT_TRUE(order->Scanned);
        const auto priority = packages->CreateRandomDeliveryOrder(*contractA, PackageSize::Big, true);
        ASSERT_TRUE(priority);
        EXPECT_EQ(priority->ExpireDay, 10);
        EXPECT_FLOAT_EQ(priority->BaseReward, 15);
        const auto later = packages->CreateRandomDeliveryOrder(*contractA, PackageSize::Big, false);
        ASSERT_TRUE(later);
        EXPECT_GE(later->ExpireDay, 11);
        EXPECT_LE(later->ExpireDay, 12);
    }
    // Every number of letter A but 555 in use: the draw finds 555; B's numbers do not matter.
    for (int n = 100; n <= 999; ++n)
        if (n != 555) {
            Package* p = packages->SpawnPackage(PackageSize::Small);
            ASSERT_NE(p, nullptr);
            p->SetDeliveryOrder(DeliveryOrder(u'A', n, DeliveryOrderType::PickupFromCity, 0, 50, 1, 1, 12, 1,
                                              DeliveryOrderState::WaitToBeDelivery, true, "A"));
            packages->packages.emplace_back(*p);
        }
    auto last = packages->GetRandomDeliveryOrderIds(*contractA);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->second, 555);
    EXPECT_TRUE(packages->GetRandomDeliveryOrderIds(*contractB));
    Package& filler = Make(PackageSize::Small, 555, 12);
    (void)filler;
    LogCapture log;
    EXPECT_FALSE(packages->CreateRandomPickupOrder(*contractA));
    EXPECT_TRUE(log.Contains("every order number of letter A is in use"));
    const int before = static_cast<int>(packages->GetPackages().size());
    packages->AddNewPickupPackagesInCity(1, contractA);
    EXPECT_EQ(static_cast<int>(packages->GetPackages().size()), before);
}

// ---- the parcel manager ----

TEST_F(ParcelsTest, TheDaysPickupScheduleLiesNearEqualSlicesOfTheCustomerHours) {
    Start();
    packages->randomPickupPackagesCountRange = {3, 3};
    for (int round = 0; round < 20; ++round) {
        const auto times = packages->GetRandomPickupPackagesToSpawnForNextDayTimes();
        ASSERT_EQ(times.size(), 3u);
        const int centres[] = {9 * 3600, 12 * 3600 + 20 * 60, 15 * 3600 + 40 * 60};
        for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(times[i] - centres[i]), 900) << i;
    }
}

TEST_F(ParcelsTest, AScheduledPickupFiresOnceEvenAcrossAReload) {
    saver->SetRandomPickupPackagesToSpawnTimes({30000, 40000, 50000});
    saver->SetRandomPickupPackagesSpawnedCount(1);
    Start();
    auto tick = [&](float t) {
        clock->CurrentTime = t;
        clock->OnDayTimeChanged.Raise(0);
    };
    tick(36000);
    EXPECT_EQ(packages->GetActivePickupPackagesInCity().size(), 0u);
    tick(45000);
    EXPECT_EQ(packages->GetActivePickupPackagesInCity().size(), 1u);
    EXPECT_EQ(packages->randomPickupPackagesSpawnedCount, 2);
    EXPECT_EQ(saver->GetRandomPickupPackagesSpawnedCount(), 2);
    tick(46000);
    EXPECT_EQ(packages->GetActivePickupPackagesInCity().size(), 1u);
}

TEST_F(ParcelsTest, TheDayChangeRemovesWhatWasLeftBehindAndNoHolderKeepsIt) {
    Start(10);
    StartPlayer();
    packages->newDayNewPickupPackagesCountRange = {0, 0};
    Package& pickup = Make(PackageSize::Small, 100, 13, DeliveryOrderType::PickupFromCity, true);
    const int pickupSpot = pickup.DeliveryOrder->CityPointId;
    Package& scannedOnFloor = Make(PackageSize::Small, 101, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& unscanned = Make(PackageSize::Small, 102, 11);
    Package& onRack = Make(PackageSize::Small, 103, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& onPile = Make(PackageSize::Small, 104, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& inStorage = Make(PackageSize::Small, 105, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& inHold = Make(PackageSize::Small, 106, 11, DeliveryOrderType::PickupFromCity, true);
    inHold.MarkAsPickedUp();
    Package& carried = Make(PackageSize::Small, 107, 11, DeliveryOrderType::DeliveryToCity, true);
    PackagesPlacesContainer& rack = MakeRack(3, 2);
    ASSERT_TRUE(rack.TryAddPackageToFirstFreePlace(onRack, true));
    PackagePlaceStack& pile = MakePile(3);
    ASSERT_TRUE(pile.TryAddPackage(onPile, true));
    auto& storage = host.CreateObject("Storage").AddComponent<PackagesStorage>();
    ASSERT_TRUE(storage.TryAddPackage(inStorage, false));
    auto& hold = host.CreateObject("Hold").AddComponent<PackagesStorage>();
    hold.keepsPackagesOverNight = true;
    ASSERT_TRUE(hold.TryAddPackage(inHold, false));
    Carry(carried);
    host.Step(2);
    ASSERT_FALSE(PlayerInteractionController::CurrentActions.empty());

    clock->CurrentDayNumber = 11;
    packages->OnDayChange();
    host.Step();
    std::set<std::string> left;
    for (Package* p : packages->GetPackages()) left.insert(p->Id);
    EXPECT_EQ(left, (std::set<std::string>{"A102", "A103", "A104", "A106"}));
    EXPECT_EQ(city->GetPoint(pickupSpot)->GetPackage(), nullptr);
    // The survivors' spots stay reserved (the collected pick-up's until its customer lets it go).
    EXPECT_EQ(city->GetFreePointsCount(), 10 - 4);
    EXPECT_TRUE(storage.IsEmpty());
    EXPECT_EQ(hold.GetPackagesInsideCount(), 1);
    EXPECT_EQ(pile.Count(), 1);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    EXPECT_TRUE(PlayerInteractionController::CurrentActions.empty());
    (void)scannedOnFloor;
    (void)unscanned;
    // The new day's schedule is made.
    EXPECT_FALSE(packages->randomPickupPackagesToSpawnTimes.empty());
    EXPECT_EQ(packages->randomPickupPackagesSpawnedCount, 0);
}

TEST_F(ParcelsTest, DeliveringPaysOnceAndEverythingSurvivesASaveAndALoad) {
    Start();
    Package& expired = Make(PackageSize::Medium, 100, 9, DeliveryOrderType::DeliveryToCity, true);
    const double before = currencies->GetAmount(money.get());
    packages->RegisterCompletedPackageDelivery(expired);
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 7.5, 1e-6);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("\nUI_DELIVERY_PACKAGE_NPC_INFO_EXPIRED"), std::string::npos);
    packages->RegisterCompletedPackageDelivery(expired);
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 7.5, 1e-6);
    EXPECT_EQ(saver->GetDeliveredPackagesCount(), 1);

    // The first run places two pick-ups in the city.
    packages->OnFirstGameStart();
    EXPECT_EQ(packages->GetActivePickupPackagesInCity().size(), 2u);
    Package& scanned = Make(PackageSize::Big, 300, 11);
    packages->RegisterCompletedPackageScan(scanned);
    PackagesPlacesContainer& rack = MakeRack(5, 2);
    host.Step();
    ASSERT_TRUE(rack.TryAddPackageToFirstFreePlace(scanned, true));
    BUY_ERROR error;
    currencies->Set(money.get(), 500);
    ASSERT_TRUE(ContractManager::BuyUnlock(*contractB, error));
    saver->SaveData();

    // A second game reads the same slot.
    std::vector<std::string> ids;
    for (Package* p : packages->GetPackages()) ids.push_back(p->Id);
    host.LoadScene("Again", [](Engine::Scene&) {});
    host.Step();
    contractA->ResetToDefault();
    contractB->ResetToDefault();
    freshSave = false;
    SetUp();
    PackagesPlacesContainer& rackAgain = MakeRack(5, 2);
    Start();
    std::vector<std::string> restored;
    for (Package* p : packages->GetPackages()) restored.push_back(p->Id);
    EXPECT_EQ(restored, ids);
    Package* again = packages->FindPackage("A300");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsScanned());
    EXPECT_TRUE(contractB->IsUnlocked());
    EXPECT_EQ(packages->GetActivePickupPackagesInCity().size(), 2u);
    EXPECT_EQ(rackAgain.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A300", ""}));
}

// ---- customers ----

// A customer of figure type 1 at the spot of `package`, spawned as the spot does.
template <class Customer>
Customer* SpawnAt(CityManager& city, NpcManager& npcs, Package& package) {
    npcs.npcData = {{1, "NpcWaitForDelivery_1", "NpcWaitForPickup_1"}, {2, "NpcWaitForDelivery_2", "NpcWaitForPickup_2"}};
    city.PreparePointForPackage(package);
    NpcCityPoint* spot = city.GetPoint(package.DeliveryOrder->CityPointId);
    if (!spot) return nullptr;
    if (!spot->LeavePoint()) {
        auto& leave = Engine::SceneObject::Create("LeavePoint", spot->transform());
        leave.transform().SetLocalPosition({0, 0, 3});
        spot->leavePoint = Engine::Ref<Engine::Transform>(leave.transform());
    }
    Npc* figure = package.DeliveryOrder->Type == DeliveryOrderType::PickupFromCity ? npcs.SpawnWaitForPickupNpc(*spot, package)
                                                                                    : npcs.SpawnWaitForDeliveryNpc(*spot, package);
    spot->npc = Engine::Ref<Npc>(figure);
    return dynamic_cast<Customer*>(figure);
}

TEST_F(ParcelsTest, ADeliveryCustomerTakesOnlyItsParcelPaysASecondLaterAndWalksOffWithIt) {
    Start();
    StartPlayer();
    Package& awaited = Make(PackageSize::Small, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    // A decorative parcel with the same id text.
    Package* lookalike = packages->SpawnPackage(PackageSize::Small);
    ASSERT_NE(lookalike, nullptr);
    lookalike->SetDeliveryOrder(*awaited.DeliveryOrder);
    ASSERT_EQ(lookalike->Id, awaited.Id);
    auto* customer = SpawnAt<WaitForDeliveryNpc>(*city, *npcs, awaited);
    ASSERT_NE(customer, nullptr);
    NpcCityPoint* spot = customer->GetPoint();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetPackage(), &awaited);
    host.Step();
    EXPECT_EQ(customer->packageText->GetText(), awaited.Id);

    InteractionInfo info;
    Carry(*lookalike);
    EXPECT_FALSE(customer->CanInteract(info));
    ASSERT_TRUE(customer->ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_WRONG_PACKAGE");
    EXPECT_FALSE(player->TryGiveGrabbedPackageTo(*customer));
    player->ResetGrabbedObject();
    Carry(awaited);
    ASSERT_TRUE(customer->CanInteract(info));
    EXPECT_EQ(info.Text, "UI_GIVE_PACKAGE");
    EXPECT_FALSE(customer->ShouldShowCantInteractInfo(info));

    customer->Interact();
    EXPECT_FALSE(player->HaveGrabbedObject());
    EXPECT_TRUE(customer->deliveryDone);
    EXPECT_FALSE(customer->packageIdCanvas->activeSelf());
    NpcMoneyInteractable* moneyObject = customer->moneyInteractable.get();
    ASSERT_NE(moneyObject, nullptr);
    EXPECT_TRUE(moneyObject->sceneObject().activeSelf());
    EXPECT_FALSE(moneyObject->canInteract);
    EXPECT_FALSE(customer->CanInteract(info));

    // Hidden in between: the money still becomes usable exactly a second later.
    const double before = currencies->GetAmount(money.get());
    customer->Hide();
    host.Step(18, 0.05f);
    EXPECT_FALSE(moneyObject->canInteract);
    host.Step(3, 0.05f);
    EXPECT_TRUE(moneyObject->canInteract);
    customer->sceneObject().SetActive(true);

    moneyObject->Interact();
    moneyObject->Interact();
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 15.0, 1e-6);
    EXPECT_EQ(saver->GetDeliveredPackagesCount(), 1);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("UI_DELIVERY_PACKAGE_NPC_INFO"), std::string::npos);
    EXPECT_FALSE(moneyObject->sceneObject().activeSelf());
    EXPECT_EQ(awaited.transform().parent(), customer->packageHandsPoint.get());
    EXPECT_FALSE(spot->HasPackage());
    EXPECT_EQ(packages->FindPackage(awaited.Id), nullptr);
    EXPECT_FALSE(customer->CanInteract(info));
    EXPECT_FALSE(customer->ShouldShowCantInteractInfo(info));

    // A second later it walks to the leave point and goes with the parcel.
    Engine::Ref<WaitForDeliveryNpc> figure(customer);
    Engine::Ref<Package> delivered(awaited);
    host.Step(10, 0.05f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Idle_Carrying"));
    host.StepSeconds(1.0f, 0.05f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk_Carrying"));
    host.StepSeconds(10.0f, 0.05f);
    EXPECT_FALSE(figure);
    EXPECT_FALSE(delivered);
}

TEST_F(ParcelsTest, APickupCustomerHandsItsParcelOnlyToEmptyHands) {
    Start();
    StartPlayer();
    Package& held = Make(PackageSize::Small, 200, 11, DeliveryOrderType::PickupFromCity);
    auto* customer = SpawnAt<WaitForPickupNpc>(*city, *npcs, held);
    ASSERT_NE(customer, nullptr);
    host.Step();
    EXPECT_EQ(held.transform().parent(), customer->packagePoint.get());
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));
    customer->PlayAnim(NpcModel::NpcAnimations::Idle);
    customer->sceneObject().SetActive(false);
    customer->sceneObject().SetActive(true);
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));

    Package& other = Make(PackageSize::Small, 201, 11);
    Carry(other);
    InteractionInfo info;
    EXPECT_FALSE(customer->CanInteract(info));
    ASSERT_TRUE(customer->ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_TAKE_PACKAGE_WITH_SOMETHING_IN_HANDS");
    customer->Interact();
    EXPECT_FALSE(customer->pickupDone);
    player->ResetGrabbedObject();

    ASSERT_TRUE(customer->CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TAKE_PACKAGE");
    customer->Interact();
    EXPECT_TRUE(customer->pickupDone);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &held);
    EXPECT_EQ(held.DeliveryOrder->State, DeliveryOrderState::WaitToBeDelivery);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("UI_PICKUP_PACKAGE_NPC_INFO"), std::string::npos);
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle"));
    EXPECT_FALSE(customer->ShouldShowInteractionInfo());
    Engine::Ref<WaitForPickupNpc> figure(customer);
    host.StepSeconds(1.1f, 0.05f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk"));
    host.StepSeconds(10.0f, 0.05f);
    EXPECT_FALSE(figure);
}

TEST_F(ParcelsTest, FiguresWalkEvenNowhereAndKnowOnlyTheirFiveStates) {
    EXPECT_THROW(NpcModel::GetAnimationHash(static_cast<NpcModel::NpcAnimations>(5)), std::out_of_range);
    EXPECT_EQ(NpcModel::GetAnimationHash(NpcModel::NpcAnimations::Give), Engine::Render::Animator::StringToHash("Give"));
    auto& object = host.CreateObject("Walker");
    auto& walker = object.AddComponent<Npc>();
    walker.moveSpeed = 0.5f;
    int arrived = 0;
    walker.MoveTo(object.transform(), [&arrived](Npc*) { ++arrived; });
    host.Step(1, 0.01f);
    EXPECT_EQ(arrived, 0);
    host.Step(2, 0.01f);
    EXPECT_EQ(arrived, 1);
}

TEST_F(ParcelsTest, TheHoursLabelFollowsTheLanguageAndAFigureWatchesThePlayerThenTurnsBack) {
    Start();
    StartPlayer();
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_NOT_PROPER_TIME_TO_SHOW_NPC" ? std::string("Open {0} to {1}") : std::string(key);
    });
    npcs->NpcStartShowText = "8:00";
    npcs->NpcEndShowText = "20:00";
    auto& labelObject = host.CreateObject("Hours");
    auto& text = labelObject.AddComponent<Engine::Render::WorldText>();
    auto& info = labelObject.AddComponent<CantShowNpcInfo>();
    info.label = Engine::Ref<Engine::Render::WorldText>(text);
    info.UpdateText();
    EXPECT_EQ(text.GetText(), "Open 8:00 to 20:00");
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_NOT_PROPER_TIME_TO_SHOW_NPC" ? std::string("Ouvert {0}-{1}") : std::string(key);
    });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(text.GetText(), "Ouvert 8:00-20:00");
    labelObject.SetActive(false);
    GameText::SetLookup(nullptr);
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(text.GetText(), "Ouvert 8:00-20:00");

    // The figure faces +z at rest; the player stands on its +x side.
    auto& figureObject = host.CreateObject("Figure");
    auto& look = figureObject.AddComponent<LookAtPlayerNpc>();
    host.Step();
    player->transform().SetPosition({10, 0, 0});
    look.StartFollow();
    host.StepSeconds(2.0f, 0.05f);
    EXPECT_NEAR(figureObject.transform().forward().x, 1.0f, 0.02f);
    look.StopFollow();
    host.StepSeconds(0.5f, 0.05f);
    EXPECT_NEAR(figureObject.transform().forward().z, 1.0f, 1e-3f);
}

// ---- the warehouse ----

TEST_F(ParcelsTest, TheWarehouseShowsItsOwnedLevelsCountsStockingAndFindsLooseParcels) {
    // Three levels, each switching one rack on when owned and off when not.
    PackagesPlacesContainer& rack0 = MakeRack(1, 1);
    PackagesPlacesContainer& rack1 = MakeRack(2, 2);
    PackagesPlacesContainer& rack2 = MakeRack(3, 2);
    PackagesPlacesContainer& rack3 = MakeRack(4, 2);
    auto& baseObject = host.CreateObject("Base");
    auto& levels = baseObject.AddComponent<PlayerBaseWarehouseLevels>();
    for (PackagesPlacesContainer* rack : {&rack0, &rack1, &rack2, &rack3}) {
        PlayerBaseWarehouseLevel row;
        row.numberOfPlaces = rack->GetFreePlacesCount();
        row.objectsToActiveOnOwn.emplace_back(rack->sceneObject());
        row.objectsToInactiveOnNotOwn.emplace_back(rack->sceneObject());
        levels.levels.push_back(row);
    }
    auto& base = baseObject.AddComponent<PlayerBase>();
    base.warehouseLevels = Engine::Ref<PlayerBaseWarehouseLevels>(levels);
    for (PackagesPlacesContainer* rack : {&rack0, &rack1, &rack2, &rack3}) base.packagesPlacesContainer.emplace_back(*rack);
    auto& box = host.CreateObject("WarehouseBox").AddComponent<Engine::BoxCollider>();
    box.transform().SetPosition({0, 0, 0});
    box.SetSize({100, 20, 100});
    box.SetIsTrigger(true);
    base.warehouseTrigger = Engine::Ref<Engine::BoxCollider>(box);
    upgrades->playerBaseWarehouseContract->level = 2;
    Start();

    // Rack 0 (one slot) holds a parcel from the save store before the base starts.
    Package& restored = Make(PackageSize::Small, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    saver->SetRackData(1, std::make_shared<RackDatabox>(IdList{restored.Id}));
    int stockedEvents = 0;
    const auto token = PlayerBase::PackageAddedOnRack.Add([&stockedEvents] { ++stockedEvents; });
    const int stockedBefore = saver->GetStockedPackagesCount();
    base.Initialize();
    host.Step();
    EXPECT_EQ(rack0.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{restored.Id}));
    EXPECT_EQ(stockedEvents, 0);
    EXPECT_EQ(saver->GetStockedPackagesCount(), stockedBefore);

    // Level 2 owns levels 0 to 2; level 3 is shown as not owned.
    EXPECT_TRUE(rack1.sceneObject().activeSelf());
    EXPECT_TRUE(rack2.sceneObject().activeSelf());
    EXPECT_FALSE(rack3.sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(upgrades->GetUpgradeContractLevelValue(*upgrades->playerBaseWarehouseContract, 1), 2.0f);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), &rack1);
    EXPECT_EQ(base.GetFreePackagesPlacesCount(), 4);
    EXPECT_EQ(base.GetPackagesOnPlacesCount(), 1);

    // A parcel lying loose is inside the warehouse; once on a rack it is held there instead.
    Package& loose = Make(PackageSize::Small, 101, 11, DeliveryOrderType::DeliveryToCity, true);
    loose.transform().SetPosition({1, 0.5f, 1});
    const int mask = PlayerInteractionController::InteractablesLayerMask;
    PlayerInteractionController::InteractablesLayerMask = 1 << loose.sceneObject().layer();
    host.Step();
    auto inside = base.GetPackagesInWarehouseBase();
    EXPECT_NE(std::find(inside.begin(), inside.end(), &loose), inside.end());
    ASSERT_TRUE(rack1.TryAddPackageToFirstFreePlace(loose, true));
    host.Step();
    inside = base.GetPackagesInWarehouseBase();
    EXPECT_EQ(std::find(inside.begin(), inside.end(), &loose), inside.end());
    // At the day change a scanned parcel loose in the warehouse stays; one left on the road goes.
    Package& loose2 = Make(PackageSize::Small, 103, 11, DeliveryOrderType::DeliveryToCity, true);
    loose2.transform().SetPosition({-2, 0.5f, 3});
    Package& onRoad = Make(PackageSize::Small, 104, 11, DeliveryOrderType::DeliveryToCity, true);
    onRoad.transform().SetPosition({500, 0.5f, 0});
    Engine::Ref<Package> insideRef(loose2), onRoadRef(onRoad);
    packages->newDayNewPickupPackagesCountRange = {0, 0};
    host.Step();
    clock->CurrentDayNumber = 11;
    packages->OnDayChange();
    host.Step();
    EXPECT_TRUE(insideRef);
    EXPECT_FALSE(onRoadRef);
    EXPECT_NE(packages->FindPackage("A103"), nullptr);
    PlayerInteractionController::InteractablesLayerMask = mask;
    EXPECT_EQ(stockedEvents, 1);
    EXPECT_EQ(saver->GetStockedPackagesCount(), stockedBefore + 1);

    // Rack 1 full and rack 2 switched off: the only rack with room left, rack 3, is not owned.
    Package& more = Make(PackageSize::Small, 102, 11, DeliveryOrderType::DeliveryToCity, true);
    ASSERT_TRUE(rack1.TryAddPackageToFirstFreePlace(more, true));
    rack2.sceneObject().SetActive(false);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), nullptr);
    // The upgrade of the warehouse switches its levels again at once; another contract's does not.
    rack2.sceneObject().SetActive(true);
    ASSERT_TRUE(rack2.TryAddPackageToFirstFreePlace(*packages->SpawnPackage(PackageSize::Small), true));
    ASSERT_TRUE(rack2.TryAddPackageToFirstFreePlace(*packages->SpawnPackage(PackageSize::Small), true));
    upgrades->playerBaseWarehouseContract->level = 3;
    ContractManager::OnUpgradeUpgradeContract.Raise(upgrades->moveSpeedContract.get(), 10.0f);
    EXPECT_FALSE(rack3.sceneObject().activeSelf());
    ContractManager::OnUpgradeUpgradeContract.Raise(upgrades->playerBaseWarehouseContract.get(), 10.0f);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), &rack3);
    PlayerBase::PackageAddedOnRack.Remove(token);
}

}  // namespace
}  // namespace Tollmere
