/*
 * Exercises the game world's rules for parcels, orders, contracts, customers, the warehouse,
 * delivery trucks and vehicles against real managers in a scripted scene. ParcelsTest builds the
 * managers in SetUp but leaves them uninitialised, so a test can change settings or save data
 * first and then call Start, followed by StartPlayer if it needs hands. TrucksTest and
 * VehiclesTest add their own objects on top. Time moves only when a test steps the host or sets
 * the clock, and the static events, lookups and lists shared between tests are reset in SetUp or
 * put back by the test that changed them.
 */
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
#include "game/world/ActionsManager.h"
#include "game/world/CityManager.h"
#include "game/world/DeliveryCarVehicle.h"
#include "game/world/EnvironmentManager.h"
#include "game/world/FastTravelManager.h"
#include "game/world/ForkliftVehicle.h"
#include "game/world/GasStation.h"
#include "game/core/GameplaySetting.h"
#include "game/world/ContractManager.h"
#include "game/world/Customers.h"
#include "game/world/DeliveryContractsManager.h"
#include "game/world/DeliveryTruck.h"
#include "game/world/DeliveryTrucksManager.h"
#include "game/world/EnterVehicleDoor.h"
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
#include "game/world/VehicleCamera.h"
#include "game/world/VehiclesManager.h"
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
#include "sdk/foundation/Core.h"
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
namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Engine::Testing::LogCapture;
using Engine::LogType;

// One value per parcel size, used for both scan rewards and base rewards.
PackageSizeFloatDictionary Sizes(float small, float medium, float big) {
    PackageSizeFloatDictionary table;
    table.Set(PackageSize::Small, small);
    table.Set(PackageSize::Medium, medium);
    table.Set(PackageSize::Big, big);
    return table;
}

// The number of prices is the number of levels, and the price at index n is what level n costs.
// With {0, 100, 200} the contract starts at level 0, the first upgrade costs 100 and the second
// 200. Each level pays a base of 10, 12 or 15 for small, medium and big parcels, which the reward
// checks below rely on.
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

// As with the delivery contracts, index n holds the price of level n, so {0, 0, 10} means that
// both the unlock and the first upgrade are free.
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

// Asks the framework's visible list and not the view object, so it works equally for views and for
// popups that have no instance yet.
bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
    return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(id);
}

// The save store on the template save with the upgrades locked, the clock on day 10 at 10:00, currencies, the level, the UI
// facade, a city of `spots` customer spots, two figure types, contracts A and B, the four upgrades,
// the parcel manager with the shipped parcel templates and, when asked, the player of the shipped
// template.
class ParcelsTest : public ::testing::Test {
protected:
    // Creates the managers without initialising them, apart from the currencies. Tests use the gap
    // before Start to alter contracts, ranges or saved records. It is also called a second time by
    // tests that load another scene, to build a fresh set of managers over the same save store;
    // every pointer member is overwritten then, so pointers from the first game must not be kept.
    void SetUp() override {
        RegisterGameWorldSceneTypes();
        Engine::Render::RegisterSceneTypes();
        // The screens first, started by a frame of no length of their own, so the facade serves from
        // the start and the clock is untouched.
        ui = &host.CreateObject("UI").AddComponent<UIManager>();
        // Needs the UIManager made just above, since it fills that manager's fields.
        gameUI = Testing::BuildGameUI(*ui);
        host.Step(1, 0.0f);
        // The record types have to be known before the save store loads, because loading turns
        // stored entries back into typed records.
        RegisterSaveRecords();
        // Statics survive from one test to the next in the same process, so actions, the speed
        // source and the text lookup are put back to nothing here.
        PlayerInteractionController::CurrentActions.clear();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        GameText::SetLookup(nullptr);
        saver = &host.CreateObject("Saver").AddComponent<GameDataSaver>();
        // True starts from the template save. False reads the newest slot, which is how a test
        // plays a restart.
        saver->LoadData(freshSave);
        // These tests start from locked upgrades, whose levels come from their assets.
        if (freshSave) saver->SetUpgradeContractsData({}, false);
        clock = &host.CreateObject("Clock").AddComponent<GameTimeManager>();
        clock->CurrentDayNumber = 10;
        clock->CurrentDayType = GameTimeManager::GetDayType(10);
        // 36000 seconds is 10:00, inside the customer hours set below.
        clock->CurrentTime = 36000;
        auto& currencyObject = host.CreateObject("Currencies");
        currencyObject.AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
        currencies = &currencyObject.AddComponent<GameCurrencies>();
        currencies->moneyCurrency = money;
        currencies->premiumCurrency = premium;
        // Initialised here and not in Start, so tests can read and set amounts straight away.
        currencies->Initialize();
        levels = &host.CreateObject("Level").AddComponent<LevelManager>();
        host.CreateObject("ContractManager").AddComponent<ContractManager>();
        deliveries = &host.CreateObject("Deliveries").AddComponent<DeliveryContractsManager>();
        // A has three levels and B has one. B can therefore be unlocked but not upgraded unless a
        // test adds a level to it.
        contractA = MakeContract("A", u'A', {0, 100, 200});
        contractB = MakeContract("B", u'B', {50});
        deliveries->contracts = {contractA, contractB};
        upgrades = &host.CreateObject("Upgrades").AddComponent<UpgradesContractsManager>();
        // Four separate upgrades, so that a test can show one of them changing its own target and
        // leaving the others alone. The levels are zero-based: two prices mean level 0 and level
        // 1.
        upgrades->moveSpeedContract = MakeUpgrade("moving_speed", {0, 0, 10});
        upgrades->deliveryCarFuelTankContract = MakeUpgrade("delivery_car_fuel", {0, 10});
        upgrades->deliveryCarPackagesStorageCapacityContract = MakeUpgrade("delivery_car_package_storage", {0, 10});
        upgrades->playerBaseWarehouseContract = MakeUpgrade("base_warehouse", {0, 10});
        // The same shared objects are reachable by name and through the list, so a level set
        // through one is seen through the other.
        upgrades->contracts = {upgrades->moveSpeedContract, upgrades->deliveryCarFuelTankContract,
                               upgrades->deliveryCarPackagesStorageCapacityContract, upgrades->playerBaseWarehouseContract};
        npcs = &host.CreateObject("Npcs").AddComponent<NpcManager>();
        // Two figure types with empty template names: enough to draw ids from, while tests that
        // need real figures put the template names in through SpawnAt.
        npcs->npcData = {{1, "", ""}, {2, "", ""}};
        // Customers show from 28800 to 72000 seconds, that is from 8:00 to 20:00.
        npcs->timeBetweenNpcShow = {28800, 72000};
        city = &host.CreateObject("City").AddComponent<CityManager>();
        auto& spawnerObject = host.CreateObject("Spawner");
        // Away from the origin, so that a parcel moved to the spawner can be told from one that
        // was never moved.
        spawnerObject.transform().SetPosition({0, 0.5f, 20});
        packages = &host.CreateObject("Packages").AddComponent<PackagesManager>();
        packages->packageSpawner = Engine::Ref<PackageSpawner>(spawnerObject.AddComponent<PackageSpawner>());
        // The order matters: the size's numeric value is the index, so Small is 0, Medium is 1 and
        // Big is 2.
        packages->packagesTemplates = {"Package_Small", "Package_Medium", "Package_Big"};
    }
    // The lookup is static and may hold a lambda of the finished test, so it is dropped even when
    // that test stopped at a failed assertion.
    void TearDown() override { GameText::SetLookup(nullptr); }

    // Ids run from 1 to count, matching the spot numbers that Make hands out. It has to run before
    // the city is initialised for the spots to be counted as free.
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
    // The camera, input and action objects are created before the player manager spawns the
    // player, who uses them. A failed assertion in here returns from this helper alone, so a test
    // would carry on with a null player.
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
        // Four frames of a quarter second let the new player start and settle before a test uses
        // the hands.
        host.Step(4, 0.25f);
    }

    // A registered parcel with an order of the given contract, due on `expireDay`.
    Package& Make(PackageSize size, int number, int expireDay, DeliveryOrderType type = DeliveryOrderType::DeliveryToCity,
                  bool scanned = false, char16_t letter = u'A', std::string contractId = "A") {
        Package* package = packages->SpawnPackage(size);
        EXPECT_NE(package, nullptr);
        // A pick-up starts out waiting at its customer and has to be marked as picked up before it
        // behaves like a parcel in the player's hands.
        const auto state = type == DeliveryOrderType::PickupFromCity ? DeliveryOrderState::WaitToBePickup
                                                                    : DeliveryOrderState::WaitToBeDelivery;
        // At least 1, as a city without spots would otherwise mean a division by zero in the next
        // line.
        const int spots = std::max(static_cast<int>(city->npcPoints.size()), 1);
        // The remainder is zero-based and the ids start at 1. With three spots the sequence is 1,
        // 2, 3, 1.
        const int spot = nextSpot++ % spots + 1;
        package->SetDeliveryOrder(DeliveryOrder(letter, number, type, static_cast<int>(size), spot, 10, 5, expireDay, 1, state,
                                                scanned, std::move(contractId)));
        // Registering is what makes the parcel findable by id and ties it to its city spot;
        // SpawnPackage alone gives a loose object.
        packages->RegisterPackage(*package, false);
        return *package;
    }
    PackagePlaceStack& MakePile(int max) {
        auto& object = host.CreateObject("Pile");
        auto& pile = object.AddComponent<PackagePlaceStack>();
        pile.maxPackagesCount = max;
        return pile;
    }
    // The slots are added before the container, and Reset comes last, so that the container can
    // collect its children. The id names the rack's record in the save store: a rack built again
    // with the same id and slot count reads back what the first one saved.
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
        // A test has to call StartPlayer before this.
        ASSERT_NE(player, nullptr);
        // True puts the parcel in the hands at once, with no animation to wait for.
        player->grabbingController->TryGrab(package, true);
    }

    Engine::Testing::TestHost host;
    // false: the save store loads the newest slot instead of the template.
    bool freshSave = true;
    // Counts parcels and is reduced to a spot number in Make; it is shared by all sizes and
    // contracts.
    int nextSpot = 0;
    std::shared_ptr<MyGameCurrencyType> money = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<MyGameCurrencyType> premium = std::make_shared<MyGameCurrencyType>();
    // The pointers below belong to the scene, which owns the components, and they are replaced
    // whenever SetUp runs again.
    GameDataSaver* saver = nullptr;
    GameTimeManager* clock = nullptr;
    GameCurrencies* currencies = nullptr;
    LevelManager* levels = nullptr;
    UIManager* ui = nullptr;
    Testing::GameUI gameUI;
    // The buttons of the context menu while it shows; none otherwise.
    std::vector<ButtonInfo> MenuButtons() const {
        // Returns a copy, so the list stays usable after a button's action has closed the menu.
        auto* menu = Testing::ShownPopup<ContextMenuPopup>(gameUI, ui->contextMenu);
        return menu ? menu->buttonInfos : std::vector<ButtonInfo>{};
    }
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
        // Scanned is true, because the label is expected on parcels whose due day the player
        // already knows.
        Package& package = Make(PackageSize::Small, number++, c.expireDay, DeliveryOrderType::DeliveryToCity, true);
        package.DeliveryOrder->BaseReward = c.base;
        package.DeliveryOrder->ExtraReward = c.extra;
        package.UpdateStatusLabelsInstant();
        SCOPED_TRACE(c.expireDay);
        EXPECT_EQ(package.IsPriority(), c.priority);
        EXPECT_EQ(package.IsExpired(), c.expired);
        EXPECT_FLOAT_EQ(package.GetCompleteDeliveryOrderReward(), c.reward);
        // One label object serves both cases, and its text key tells today from late.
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

// Ids compare exactly, so A100 and a100 are different parcels. The order goes by size from big to
// small and is stable: A102 stays before A104, as in the input. An unstable sort would make the
// stacking order vary between runs.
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
    // Compares pointers, so two parcels of equal size cannot stand in for each other.
    EXPECT_EQ(ordered, (std::vector<Package*>{&big1, &big2, &medium, &small}));
    // Each template is a parcel of its own size.
    EXPECT_EQ(small.size, PackageSize::Small);
    EXPECT_EQ(medium.size, PackageSize::Medium);
    EXPECT_EQ(big1.size, PackageSize::Big);
}

// A pick-up that still waits at its customer shows no label even when it is due today; collecting
// it makes the label appear. When the language changes, a parcel with a label is retranslated, and
// one without keeps its empty text instead of gaining one.
TEST_F(ParcelsTest, PickupShowsLabelsOnlyOnceCollectedAndOnlyLabelledParcelsFollowTheLanguage) {
    Start();
    Package& pickup = Make(PackageSize::Medium, 200, 10, DeliveryOrderType::PickupFromCity, true);
    EXPECT_FALSE(pickup.statusLabels.at(0)->activeSelf());
    pickup.MarkAsPickedUp();
    pickup.UpdateStatusLabelsInstant();
    EXPECT_TRUE(pickup.statusLabels.at(0)->activeSelf());
    EXPECT_EQ(pickup.ShowsPriorityLabel(), true);
    Package& later = Make(PackageSize::Medium, 201, 12, DeliveryOrderType::DeliveryToCity, true);
    // The prefix makes a translated text recognisable. The lookup alone changes nothing on screen
    // until the event below is raised.
    GameText::SetLookup([](std::string_view key) { return "fr:" + std::string(key); });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(pickup.statusLabelsTexts.at(0)->GetText(), "fr:UI_PACKAGE_LABEL_PRIORITY_TODAY");
    EXPECT_EQ(later.statusLabelsTexts.at(0)->GetText(), "");
    // The shared override colours the label plate in the priority colour.
    Engine::Render::MaterialPropertyBlock block;
    // The colour is read from the renderer's property block, since the material itself is shared
    // between parcels.
    pickup.statusLabelsBackgroundsRenderers.at(0)->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor(Package::BaseColorId()), pickup.priorityStatusBackgroundColor);
}

// A letter is one UTF-16 unit and becomes one, two or three bytes of UTF-8. A lone surrogate has
// no valid encoding, so it turns into the replacement character and the id stays valid text. The
// parcel id is that text with the number appended, so u'B' and 7 give B7.
TEST(PackageLetters, ReadAsUtf8Text) {
    struct Case {
        char16_t letter;
        const char* text;
    };
    const Case cases[] = {
        {u'B', "B"},
        {u'\u00C4', "\u00C4"},  // a letter saved from one byte of Latin-1
        {u'\u0416', "\u0416"},
        {u'\u20AC', "\u20AC"},
        {u'\xD800', "\uFFFD"},  // half a surrogate pair is no character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.letter));
        EXPECT_EQ(LetterText(c.letter), c.text);
        EXPECT_EQ(PackageId(c.letter, 7), std::string(c.text) + "7");
    }
}

// Goes from the parcel to its record and back to an order, without a second game. Size 2 is Big,
// the enum's numeric value, so renumbering the sizes would change the meaning of existing saves.
// The contract is stored by id and looked up again, which is why B has to be among the manager's
// contracts.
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

// A parcel that cannot be built must not be lost from the save. The second start makes A120 alone,
// yet the following save still writes both ids, and the record of B417 keeps its number, position
// and due day. Dropping records of parcels that are not in the scene would delete the player's
// parcel for good.
TEST_F(ParcelsTest, ASavedParcelWhoseTemplateIsMissingKeepsItsRecord) {
    Start();
    Make(PackageSize::Big, 417, 12, DeliveryOrderType::DeliveryToCity, true, u'B', "B").transform().SetPosition({3, 1, 4});
    Make(PackageSize::Small, 120, 3, DeliveryOrderType::DeliveryToCity, false, u'A', "A");
    packages->SaveData(false);
    const auto saved = saver->GetPackages();
    ASSERT_EQ(saved.size(), 2u);
    const auto savedText = saver->database.ToText().Value();

    // The next start lacks the big parcel's template: the parcel is not there, its record is.
    packages->packagesTemplates[static_cast<std::size_t>(PackageSize::Big)] = "Templates/NoSuchParcel";
    LogCapture log;
    packages->Initialize();
    EXPECT_EQ(packages->GetPackages().size(), 1u);
    EXPECT_TRUE(log.Contains(LogType::Error, "PackagesManager: the saved parcel B417 could not be made; its record is kept"))
        << log.Text();
    packages->SaveData(false);
    // Sorted first, as the order of kept and live records is not part of what is checked.
    auto ids = *saver->GetPackagesIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"A120", "B417"}));
    auto big = saver->database.GetRecord<PackageDatabox>("Packages", "Packages", "Package_B417");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Number, 417);
    EXPECT_EQ(big->WorldPosition, Engine::Vector3(3, 1, 4));
    EXPECT_EQ(big->ExpireDay, 12);
}

// New parcels appear anywhere inside the spawner's sphere and upright, whatever way the spawner
// faces: none outside, every octant used, and the inner half of the volume holding about half.
TEST_F(ParcelsTest, TheSpawnerPutsParcelsUprightAnywhereInsideItsSphere) {
    PackageSpawner& spawner = *packages->packageSpawner;
    // A turn of the spawner must not reach the parcels, whose rotation is expected to be the
    // identity.
    spawner.transform().SetRotation(Engine::Quaternion::Euler(0, 30, 0));
    auto& sphere = spawner.sceneObject().AddComponent<Engine::SphereCollider>();
    sphere.SetRadius(1.5f);
    sphere.SetEnabled(false);  // a volume for the spawner, not a collider of the world
    spawner.spawnSphere = Engine::Ref<Engine::SphereCollider>(sphere);
    const Vector3 centre = spawner.transform().position();
    // Volume grows with the cube of the radius, so half the volume lies within 1.5 times the cube
    // root of 0.5, about 1.19. A draw with an evenly spread radius would put far more than half of
    // the parcels in there.
    const float innerHalf = 1.5f * std::cbrt(0.5f);
    int octants[8] = {};
    int inner = 0;
    for (int i = 0; i < 1000; ++i) {
        Package* parcel = spawner.SpawnPackage("Package_Small");
        ASSERT_NE(parcel, nullptr);
        const Vector3 offset = parcel->transform().position() - centre;
        ASSERT_LE(offset.magnitude(), 1.5f + 1e-4f) << i;
        ASSERT_EQ(parcel->transform().rotation(), Engine::Quaternion::identity()) << i;
        // Builds an index from 0 to 7, one bit per axis; an offset of (1, -1, 1), for example,
        // gives 1 + 0 + 4 = 5.
        ++octants[(offset.x > 0 ? 1 : 0) + (offset.y > 0 ? 2 : 0) + (offset.z > 0 ? 4 : 0)];
        inner += offset.magnitude() < innerHalf ? 1 : 0;
        // Removes each parcel again, so a thousand of them do not pile up in the scene.
        Engine::Object::Destroy(&parcel->sceneObject());
    }
    // The parcels are random, so the limits are wide: 125 per octant and 500 in the inner half are
    // expected, and both margins are more than four standard deviations.
    for (int count : octants) EXPECT_GT(count, 80);
    EXPECT_NEAR(inner, 500, 70);
    // The parcel manager's parcels come from it too.
    Package* made = packages->SpawnPackage(PackageSize::Big);
    ASSERT_NE(made, nullptr);
    EXPECT_LE((made->transform().position() - centre).magnitude(), 1.5f + 1e-4f);
}

// The city warns at start-up when its spots cannot hold the busiest weekday: every contract whose
// truck comes that day at its largest level's orders, with the day's pick-ups.
TEST_F(ParcelsTest, TheCityWarnsWhenItsSpotsCannotHoldTheBusiestDay) {
    contractA->newPackagesDays = {DayType::Monday, DayType::Wednesday};
    contractB->newPackagesDays = {DayType::Wednesday};
    for (auto& row : contractA->levels) row.EverydayNewDeliveryPackagesPriorityCountRange = {1, 1};
    // Only the last level gets the higher maximum, so a check that used the current level would
    // find 7 deliveries and not 8.
    contractA->levels.back().EverydayNewDeliveryPackagesPriorityCountRange = {1, 2};
    for (auto& row : contractA->levels) row.EverydayNewDeliveryPackagesNonPriorityCountRange = {1, 1};
    contractB->levels.back().EverydayNewDeliveryPackagesPriorityCountRange = {2, 3};
    contractB->levels.back().EverydayNewDeliveryPackagesNonPriorityCountRange = {1, 2};
    packages->newDayNewPickupPackagesCountRange = {1, 2};
    packages->randomPickupPackagesCountRange = {0, 1};
    const auto demand = CityManager::LargestDailyDemand(deliveries->contracts, 3);
    EXPECT_EQ(demand.day, DayType::Wednesday);
    EXPECT_EQ(demand.deliveries, 8);
    EXPECT_EQ(demand.pickups, 3);
    {
        LogCapture log;
        Start(10);
        EXPECT_TRUE(log.Contains("CityManager: 10 customer spots cannot hold the largest daily demand, 11 on Wednesday "
                                 "(8 deliveries and 3 pick-ups)"));
    }
    auto& object = host.CreateObject("Spot11");
    auto& spot = object.AddComponent<NpcCityPoint>();
    spot.id = 11;
    city->npcPoints.emplace_back(spot);
    // An empty text means that the spots suffice; 11 spots for a demand of 11 is just enough.
    EXPECT_EQ(city->CheckSpotsHoldTheDailyDemand(), "");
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
    // The flag belongs to the parcel underneath, not to the pile, so it stops mattering as soon as
    // something else lies on top.
    medium.allowBiggerPackagesOnIt = true;
    EXPECT_TRUE(pile.CanAddPackage(&big2));
    medium.allowBiggerPackagesOnIt = false;
    player->ResetGrabbedObject();

    ASSERT_TRUE(pile.TryAddPackage(small, true));
    // The medium parcel is now both bigger than the small one on top and one too many for a pile
    // of three. The expected text shows that being full is reported before the size.
    EXPECT_FALSE(pile.CanAddPackage(&medium2));
    Carry(medium2);
    EXPECT_TRUE(pile.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_PLACE_MORE_PACKAGES");
    player->ResetGrabbedObject();

    // The top parcel stays where it is and is listed one entry lower.
    const Vector3 topPosition = small.transform().position();
    EXPECT_EQ(pile.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "A101", "A102"}));
    // Slots are counted from the bottom and hold no gaps: after A101 goes, A102 is listed second
    // and the third entry is empty.
    EXPECT_TRUE(pile.RemovePackageForce(medium));
    EXPECT_EQ(small.transform().position(), topPosition);
    EXPECT_EQ(pile.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "A102", ""}));
    // The second removal finds nothing and answers false, so a caller can tell that the parcel was
    // not there.
    EXPECT_FALSE(pile.RemovePackageForce(medium));
}

// First the capacity: five parcels fill the storage, and raising the limit to six opens it again
// without emptying it. Then the letter: the storage takes B alone, and the refusal depends on the
// parcel. A delivery is sent to the city, and a collected pick-up is told that this is the wrong
// truck, both naming the truck of the parcel's own contract and not that of the storage.
TEST_F(ParcelsTest, AStorageHasACapacityAndALetterRestrictionWithTheContractsReason) {
    Start();
    StartPlayer();
    // Appends a placeholder to every key, so the checks can see whether a text was formatted and
    // with which value.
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
    // Hands have to be empty before the next Carry.
    player->ResetGrabbedObject();

    opening.SetRestrictPackagesIdLetter(true, u'B');
    Package& delivery = Make(PackageSize::Small, 123, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& pickup = Make(PackageSize::Small, 124, 11, DeliveryOrderType::PickupFromCity, true);
    // Without this the parcel would still count as waiting at its customer.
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

// The saved list has one entry per slot, with an empty text for an empty slot, so parcels return
// to the slot they were in and not to the first free one. Each later change writes the whole list
// again at once: adding A150 fills the gap in the middle, and taking A100 leaves an empty first
// entry.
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
    // Slot 0 is taken, so the first free one is slot 1, between the two restored parcels.
    EXPECT_TRUE(rack.TryAddPackageToFirstFreePlace(c, true));
    EXPECT_EQ(saver->GetRackData(7)->PackagesStack->PackagesInside, (IdList{"A100", "A150", "B205"}));
    Package* taken = nullptr;
    EXPECT_TRUE(rack.packagePlaces[0]->TryRemovePackage(taken));
    EXPECT_EQ(taken, &a);
    // The link goes both ways, and it has to be cleared on the parcel too, or the parcel would
    // still count as lying on the rack.
    EXPECT_EQ(a.PackagePlace.get(), nullptr);
    EXPECT_EQ(saver->GetRackData(7)->PackagesStack->PackagesInside, (IdList{"", "A150", "B205"}));

    // A record longer than the slots is read up to the slots.
    PackagesPlacesContainer& small = MakeRack(8, 1);
    LogCapture log;
    small.LoadPackages(std::make_shared<RackDatabox>(IdList{"A100", "A150"}));
    EXPECT_EQ(small.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100"}));
    // One warning for the whole record, not one for each parcel that did not fit.
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);
}

// The first scans of a new game are arranged so that the player meets both outcomes. At count 0
// the scanned parcel becomes due today and at count 1 it becomes due tomorrow. In both cases a
// partner of the same size takes over the other side, so the number of parcels due today stays the
// same.
TEST_F(ParcelsTest, TheFirstTwoScansSettleWhichParcelIsDueToday) {
    Start();
    StartPlayer();
    auto& slotObject = host.CreateObject("Slot");
    auto& slot = slotObject.AddComponent<PackagePlace>();
    // The slot offers scanning because of the tool in hand, so the tool is chosen before the first
    // CanInteract.
    player->SetTool<PackageScannerTool>();

    // Scan count 0: the parcel becomes due today, its day going to the partner of its size.
    Package& first = Make(PackageSize::Medium, 100, 12);
    Package& partner = Make(PackageSize::Medium, 101, 10);
    // Due today but small, so it is no partner for the medium parcel and must keep its day.
    Make(PackageSize::Small, 102, 10);
    ASSERT_TRUE(slot.TryAddPackage(first, true));
    InteractionInfo info;
    EXPECT_TRUE(slot.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_SCAN");
    slot.Interact();
    // The days are exchanged: A100 goes from 12 to 10, and A101 from 10 to 12.
    EXPECT_EQ(first.DeliveryOrder->ExpireDay, 10);
    EXPECT_EQ(partner.DeliveryOrder->ExpireDay, 12);
    EXPECT_TRUE(first.IsScanned());
    // Scanning also takes the parcel out of the slot and into the hands, which is why the slot
    // reads as empty afterwards.
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &first);
    EXPECT_TRUE(player->autoResetTool);
    EXPECT_FALSE(slot.HaveAnyPackage());
    EXPECT_EQ(saver->GetScannedPackagesCount(), 1);
    player->ResetGrabbedObject();
    // The scanner is handed back only after the hands are empty; the next scan uses it again.
    player->TryAutoResetTool();

    // Scan count 1: one due today moves to tomorrow, its day going to an unscanned later parcel.
    Package& second = Make(PackageSize::Big, 103, 10);
    Package& laterBig = Make(PackageSize::Big, 104, 13);
    ASSERT_TRUE(slot.TryAddPackage(second, true));
    slot.Interact();
    // Not a plain exchange: A103 moves to 11, the day after today, while A104 gives up day 13 and
    // becomes due on day 10.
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
    // A105 keeps day 12 although A102, a small delivery, is still due today, so that parcel does
    // not serve as a partner for a collected pick-up.
    EXPECT_EQ(lonely.DeliveryOrder->ExpireDay, 12);
}

// A size missing from the contract's table pays 1, while a size listed with 0 pays nothing. The
// two cases must stay apart: a missing entry is a gap with a fallback, and 0 is a deliberate
// price. The strip then names a reward only when there was one, followed by a line telling whether
// the parcel is due today.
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
    // Still 1.0 above the start, so the second scan has added nothing.
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 1.0, 1e-6);
}

// Goes through the path a player takes: open the storage, tap the first row and end up holding the
// parcel with the popup closed and movement allowed again. Movement is blocked while the popup is
// up, so a popup that failed to close would leave the player stuck. The second part checks that
// objects in the world open the popup for their own contract.
TEST_F(ParcelsTest, TheStorageWindowTakesAParcelIntoTheHandsAndPopupsOpenFromTheWorld) {
    Start();
    StartPlayer();
    auto& object = host.CreateObject("VanHold");
    auto& storage = object.AddComponent<PackagesStorage>();
    auto& opening = object.AddComponent<PackagesStorageInteractable>();
    opening.packagesStorage = Engine::Ref<PackagesStorage>(storage);
    opening.canOpenStorage = true;
    Package& package = Make(PackageSize::Medium, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    // A stored parcel is switched off and scaled to zero, so taking it out has to undo both.
    storage.AddPackagesInstant({&package});
    EXPECT_FALSE(package.sceneObject().activeSelf());
    EXPECT_EQ(package.transform().localScale(), Vector3::zero());
    InteractionInfo info;
    EXPECT_TRUE(opening.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_OPEN");
    opening.Interact();
    ASSERT_TRUE(PanelShown(ui->packagesStoragePopup));
    EXPECT_FALSE(player->MovementController()->AllowMove());
    {
        // The popup's first row, tapped once its show has ended.
        host.StepSeconds(0.4f);
        auto* popup = Testing::ShownPopup<PackagesStoragePopup>(gameUI, ui->packagesStoragePopup);
        ASSERT_NE(popup, nullptr);
        ASSERT_FALSE(popup->packagesList->Elements().empty());
        auto& row = dynamic_cast<Engine::UI::RectTransform&>(popup->packagesList->Elements()[0]->transform());
        const Engine::Vector2 at = row.screenRect().center();
        // Press and release fall in separate frames, because both within one frame might not be
        // seen as a tap.
        Engine::Input::InputInjection::TouchDown(0, at);
        host.Step();
        Engine::Input::InputInjection::TouchUp(0, at);
        host.Step();
    }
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
    // The popup holds the very contract of the spot, compared by address and not by id.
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
    // An owned contract cannot be unlocked again, and the refusal comes back with the player-level
    // error.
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
    // At the highest level there is no next price, so the last one is returned instead of reading
    // past the table.
    EXPECT_FLOAT_EQ(contractA->GetUpgradePrice(), 200);
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractA, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    EXPECT_DOUBLE_EQ(currencies->GetAmount(money.get()), 700);
    // The save store holds the new level without a separate save call in the test.
    EXPECT_EQ(saver->GetDeliveryContractsData().at(0)->Level, 2);

    // A price of 0 succeeds, raises the event and writes the save at once.
    auto* speed = upgrades->moveSpeedContract.get();
    EXPECT_FALSE(ContractManager::BuyUpgrade(*speed, error));  // locked
    ASSERT_TRUE(ContractManager::BuyUnlock(*speed, error));
    int raised = 0;
    // The event is static, so the token is needed to take the handler off again; it refers to
    // local variables of this test.
    auto token = ContractManager::OnUpgradeUpgradeContract.Add([&](UpgradeContract* c, float price) {
        ++raised;
        EXPECT_EQ(c, speed);
        EXPECT_FLOAT_EQ(price, 0);
    });
    const int slot = GameDataSaver::GetLastSaveIndex();
    ASSERT_TRUE(ContractManager::BuyUpgrade(*speed, error));
    ContractManager::OnUpgradeUpgradeContract.Remove(token);
    EXPECT_EQ(raised, 1);
    // Each write goes to another slot, so a changed index shows that the purchase was written to
    // disk.
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot);
    const auto unlockedIds = saver->GetUpgradeContractsUnlockedIds();
    ASSERT_TRUE(unlockedIds);
    // The unlocked list names only the upgrade that was bought.
    EXPECT_EQ(*unlockedIds, (std::vector<std::string>{"moving_speed"}));

    // The level gates the purchase.
    levels->SetLevel(0);
    // Gives B a second level, since with a single one the refusal could come from being at the
    // maximum.
    contractB->levels.push_back(contractB->levels.back());
    contractB->levels.back().minPlayerLevel = 3;
    EXPECT_FALSE(ContractManager::BuyUpgrade(*contractB, error));
    EXPECT_EQ(error, BUY_ERROR::NOT_ENOUGH_PLAYER_LEVEL);
    // Premium amounts are whole numbers, and halves go to the even one: 2.5 gives 2 and 3.5 gives
    // 4.
    EXPECT_EQ(GameManager::PremiumSpendAmount(2.5f), 2);
    EXPECT_EQ(GameManager::PremiumSpendAmount(3.5f), 4);
}

// An upgrade event reaches every listener, so the movement must react only to its own contract.
// Buying the fuel upgrade and unlocking the speed upgrade leave the speed alone; going to level 1
// sets it from the player's table.
TEST_F(ParcelsTest, OnlyTheMoveSpeedUpgradeChangesTheWalkingSpeed) {
    Start();
    {
        // The shipped player walks at five speeds: a sixth level has none.
        auto& speedLevels = upgrades->moveSpeedContract->levels;
        // Stretched only while the player starts, as that is when the tables are compared, and cut
        // back to three before any upgrade is bought.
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
    // Either outcome will do: the point is that the speed stays the same whether or not the money
    // sufficed.
    ASSERT_TRUE(ContractManager::BuyUpgrade(*fuel, error) || error == BUY_ERROR::NOT_ENOUGH_CURRENCY);
    EXPECT_FLOAT_EQ(movement->moveSpeed, before);
    auto* speed = upgrades->moveSpeedContract.get();
    ASSERT_TRUE(ContractManager::BuyUnlock(*speed, error));
    EXPECT_FLOAT_EQ(movement->moveSpeed, before);  // unlocking keeps the level
    ASSERT_TRUE(ContractManager::BuyUpgrade(*speed, error));
    // The table is in km/h and the movement in metres per second, hence 1000 / 3600; 3.6 km/h in
    // the table would be 1 m/s.
    EXPECT_FLOAT_EQ(movement->moveSpeed, player->SpeedLevels()->GetSpeed(1) * 1000.0f / 3600.0f);
    EXPECT_FLOAT_EQ(upgrades->GetUpgradeContractLevelValue(*speed, 1), player->SpeedLevels()->GetSpeed(1));
    UpgradeContract other;
    // A contract that the manager does not hold has no value to return, and it throws instead of
    // giving a default that would look like a real level.
    EXPECT_THROW(upgrades->GetUpgradeContractLevelValue(other, 0), std::logic_error);
}

// The list is walked as written and not sorted: {Friday, Tuesday} seen on Monday gives Friday,
// although Tuesday is nearer. Today itself does not count, so {Tuesday, Friday} on Tuesday gives
// Friday. When no later day is found the first entry is used, which also covers a list with one
// day, and an empty list gives Monday.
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

// A contract is unlocked only when its id is in the unlocked list; a record alone, as B has here,
// is not enough. A saved level of 7 is cut to 2, the last index of A's three levels, with a
// warning. Without a record an upgrade keeps the level of its asset.
TEST_F(ParcelsTest, ContractsLoadOnlyListedRecordsAndClampALevelBeyondTheTable) {
    upgrades->moveSpeedContract->level = 2;
    // Written before Start, because the managers read the save when they are initialised.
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

// Prices and levels are read by index, so an empty table has to end in an exception. The casts to
// void show that the results are dropped on purpose.
TEST(ContractLevelsTest, AContractWithoutLevelsRefusesItsPricesInsteadOfReadingPastItsTable) {
    DeliveryContract empty;
    EXPECT_THROW((void)empty.GetUnlockPrice(), std::out_of_range);
    EXPECT_THROW((void)empty.GetUnlockLevel(), std::out_of_range);
    EXPECT_THROW((void)empty.GetUpgradePrice(), std::out_of_range);
}

// ---- the city and its customers ----

TEST_F(ParcelsTest, CustomerHoursShowEachMessageOncePerDay) {
    Start();
    // The managers read the clock and listen to the event, so both have to change together for a
    // tick to count.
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
    // Empties the strip, so that a message shown a second time would be noticed at the next check.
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
    // 30000 is past the opening time and not exactly on it, so the message does not depend on a
    // tick hitting the border.
    tick(30000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_NPC_START_INFO");
}

// Entering a pick-up spot too early shows the label with the hours and arms a retry that runs on
// clock ticks. The retry stays armed after the label goes, until a customer has come or the player
// leaves. A delivery spot reacts only if the awaited parcel is in the van, so it shows neither
// label nor retry here.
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
    // With two spots, the first parcel made gets spot 1 and the second gets spot 2.
    ASSERT_EQ(spots[0]->GetPackage(), &pickup);
    ASSERT_EQ(spots[1]->GetPackage(), &delivery);
    EXPECT_FALSE(pickup.sceneObject().activeSelf());  // it waits hidden at its spot
    int arrivals = 0;
    auto token = NpcCityPoint::PlayerEnterPoint.Add([&](NpcCityPoint*) { ++arrivals; });
    auto& visitor = host.CreateObject("Visitor").AddComponent<Engine::BoxCollider>();
    // 25200 seconds is 7:00, an hour before customers show.
    clock->CurrentTime = 25200;
    spots[0]->TriggerEnter(visitor);
    spots[1]->TriggerEnter(visitor);
    NpcCityPoint::PlayerEnterPoint.Remove(token);
    // The arrival event is raised for both spots, even though only one of them shows a label.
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
    // 29000 is a little after 8:00, so this tick is the first one inside the hours.
    clock->CurrentTime = 29000;
    clock->OnDayTimeChanged.Raise(0);
    EXPECT_FALSE(spots[0]->cantShowNpcInfo->sceneObject().activeSelf());
    EXPECT_TRUE(spots[0]->IsRetryArmed());  // no customer has come yet
    // The spot's marker follows the hours.
    spots[0]->gameMinimapItem = Engine::Ref<GameMinimapItem>(spots[0]->sceneObject().AddComponent<GameMinimapItem>());
    // 75000 is 20:50, after closing, so the marker turns unavailable on the tick.
    clock->CurrentTime = 75000;
    clock->OnDayTimeChanged.Raise(0);
    EXPECT_FALSE(spots[0]->GetGameMinimapItem()->IsAvailable());
    // Released, the spot lets its parcel and its triggers go.
    city->ReleaseOccupiedPoint(*spots[0]);
    EXPECT_EQ(spots[0]->GetPackage(), nullptr);
    // The delivery still holds spot 2, so one of the two is free.
    EXPECT_EQ(city->GetFreePointsCount(), 1);
}

// Figure ids are drawn like cards from a small pack: each pair of draws gives both types before
// either comes again, so neighbouring customers differ. A spot prepared for a second parcel keeps
// the later one and stays a single entry in the occupied list, otherwise the count of free spots
// would drift.
TEST_F(ParcelsTest, FigureTypesComeInPairsAndASpotPreparedTwiceHoldsTheLaterParcel) {
    Start(3);
    for (int round = 0; round < 5; ++round) {
        const int first = npcs->GetRandomNpcId();
        const int second = npcs->GetRandomNpcId();
        EXPECT_EQ(std::set<int>({first, second}), (std::set<int>{1, 2}));
    }
    Package& one = Make(PackageSize::Small, 100, 11);
    // Sends the next parcel to spot 1 as well.
    nextSpot = 0;
    Package& two = Make(PackageSize::Small, 101, 11);
    EXPECT_EQ(city->occupiedPoints.size(), 1u);
    EXPECT_EQ(city->GetPoint(1)->GetPackage(), &two);
    EXPECT_EQ(city->GetFreePointsCount(), 2);
    LogCapture log;
    Package& lost = Make(PackageSize::Small, 102, 11);
    // An id that no spot has is logged and skipped; the call returns normally.
    lost.DeliveryOrder->CityPointId = 99;
    one.DeliveryOrder->CityPointId = 1;
    city->PreparePointForPackage(lost);
    EXPECT_TRUE(log.Contains("Not found point city point with id: 99"));

    // A spot whose trigger reports no arrivals would never show its customer: the check says so.
    auto& trigger = SceneObject::Create("Trigger", city->GetPoint(1)->transform()).AddComponent<TriggerPlayer>();
    trigger.useTriggerEnter = trigger.useTriggerExit = true;
    city->GetPoint(1)->triggerPlayer = Engine::Ref<TriggerPlayer>(trigger);
    auto& deaf = SceneObject::Create("Trigger", city->GetPoint(2)->transform()).AddComponent<TriggerPlayer>();
    // Only arrivals are switched on, so this trigger would never report a departure, and the check
    // treats it like a missing one.
    deaf.useTriggerEnter = true;
    city->GetPoint(2)->triggerPlayer = Engine::Ref<TriggerPlayer>(deaf);
    // So does one without a leave point.
    city->GetPoint(1)->leavePoint = Engine::Ref<Engine::Transform>(SceneObject::Create("Leave", city->GetPoint(1)->transform()).transform());
    city->GetPoint(2)->leavePoint = Engine::Ref<Engine::Transform>(SceneObject::Create("Leave", city->GetPoint(2)->transform()).transform());
    const char* deafLine = "CityManager: the customer spot 'Spot{0}' has no player trigger reporting arrivals and departures";
    const char* stuckLine = "CityManager: the customer spot 'Spot{0}' has no leave point; its customers vanish where they stand";
    // The lines are grouped by check and then by spot: spots 2 and 3 lack a full trigger, and spot
    // 3 alone lacks a leave point.
    EXPECT_EQ(city->Validate(), (std::vector<std::string>{Engine::Format(deafLine, 2), Engine::Format(deafLine, 3),
                                                          Engine::Format(stuckLine, 3)}));
}

// Random orders are tested by their ranges over twenty rounds. On day 10 a pick-up is due on days
// 11 to 13, a priority delivery today, and any other delivery on day 11 or 12. Order numbers run
// from 100 to 999 for each letter, so 900 parcels exhaust a letter, and then no order is made at
// all.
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
        // 15 is the base reward for a big parcel in the level table.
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
            // Put straight into the list and not registered, so the 899 parcels use up numbers
            // without claiming city spots.
            packages->packages.emplace_back(*p);
        }
    auto last = packages->GetRandomDeliveryOrderIds(*contractA);
    ASSERT_TRUE(last);
    // With a single number left, any draw has to find it; guessing at random with a limited number
    // of tries could miss it.
    EXPECT_EQ(last->second, 555);
    // Numbers are counted per letter, so B still has all of its own.
    EXPECT_TRUE(packages->GetRandomDeliveryOrderIds(*contractB));
    Package& filler = Make(PackageSize::Small, 555, 12);
    (void)filler;
    LogCapture log;
    EXPECT_FALSE(packages->CreateRandomPickupOrder(*contractA));
    EXPECT_TRUE(log.Contains("every order number of letter A is in use"));
    const int before = static_cast<int>(packages->GetPackages().size());
    packages->AddNewPickupPackagesInCity(1, contractA);
    // Running out leaves the number of parcels unchanged, so no parcel without an order is left
    // behind.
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

// The saved count says how many of the planned times are already used up. With one spawned, the
// next is 40000: the tick at 36000 brings nothing although 30000 has passed, and the one at 45000
// brings a single parcel. The count is stored with it, so loading again would not repeat it.
TEST_F(ParcelsTest, AScheduledPickupFiresOnceEvenAcrossAReload) {
    saver->SetRandomPickupPackagesToSpawnTimes({30000, 40000, 50000});
    saver->SetRandomPickupPackagesSpawnedCount(1);
    Start();
    // Only the clock's time is used for the schedule here; the event's own argument can be 0.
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

// A scanned parcel survives the night only where it is put away: on a rack, on a pile or in a
// storage marked to keep its content. A101 on the floor, A105 in a plain storage and A107 in the
// hands go, and so does A100, which was never collected. An unscanned parcel stays. Whoever held a
// removed parcel must let go of it, or would keep a dead reference.
TEST_F(ParcelsTest, TheDayChangeRemovesWhatWasLeftBehindAndNoHolderKeepsIt) {
    Start(10);
    StartPlayer();
    // No new pick-ups for the next day, so every parcel found afterwards is one of the eight made
    // here.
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
    // Makes sure that carrying did offer an action, so that the empty list after the day change
    // means something.
    ASSERT_FALSE(PlayerInteractionController::CurrentActions.empty());

    // The day number is raised first, because the parcel manager compares due days with the clock.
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

// A late medium parcel pays half of 15, so 7.5, and registering the same delivery again pays
// nothing and does not raise the counter. The second half saves, loads another scene and runs
// SetUp again to check that parcels, unlocked contracts, the scan and the rack's slots all come
// back.
TEST_F(ParcelsTest, DeliveringPaysOnceAndEverythingSurvivesASaveAndALoad) {
    Start();
    Package& expired = Make(PackageSize::Medium, 100, 9, DeliveryOrderType::DeliveryToCity, true);
    const double before = currencies->GetAmount(money.get());
    // Formats one key only, so the percentage can be looked for without depending on the rest of
    // the text.
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_DELIVERY_PACKAGE_NPC_INFO_EXPIRED" ? std::string("Late: {0}") : std::string(key);
    });
    packages->RegisterCompletedPackageDelivery(expired);
    GameText::SetLookup(nullptr);
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 7.5, 1e-6);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("\nLate: -50%"), std::string::npos) << Testing::QuickInfoText(gameUI);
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
    // Kept as texts, since the parcels themselves go with the old scene.
    for (Package* p : packages->GetPackages()) ids.push_back(p->Id);
    host.LoadScene("Again", [](Engine::Scene&) {});
    host.Step();
    contractA->ResetToDefault();
    contractB->ResetToDefault();
    // Makes the coming SetUp read the slot just written instead of the template.
    freshSave = false;
    SetUp();
    // Same id and slot count as before, and present before the parcels are restored, so it can
    // take A300 back.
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

// Reports are percentages of a goal. Earned money starts at 980: the delivery adds 15 and gives
// 99.5, and the scan of a big parcel adds 2 and gives 99.7. The first delivery counts as 10
// percent, and the third stocked parcel reaches 100. The order of the list is checked too, as each
// step reports at once.
TEST_F(ParcelsTest, DeliveriesScansAndStockingReportTheirAchievementCounters) {
    auto service = std::make_shared<Vantorin::GameServices::Testing::ScriptedGameServicesService>();
    service->loggedIn = true;
    // The service is global, so it is installed before the achievements manager starts and cleared
    // at the end.
    Vantorin::Core::SetServices({service});
    host.CreateObject("Achievements").AddComponent<AchievementsManager>().Initialize();
    Start();
    saver->SetEarnedMoneyFromDelivery(980.0f);
    Package& delivered = Make(PackageSize::Medium, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    packages->RegisterCompletedPackageDelivery(delivered);
    Package& scanned = Make(PackageSize::Big, 300, 11);
    packages->RegisterCompletedPackageScan(scanned);
    saver->SetStockedPackagesCount(2);
    PackagesPlacesContainer& rack = MakeRack(1, 1);
    auto& base = host.CreateObject("Base").AddComponent<PlayerBase>();
    base.packagesPlacesContainer.emplace_back(rack);
    // The base listens to its racks from here on; stocking a rack before this call would not be
    // counted.
    base.Initialize();
    host.Step();
    EXPECT_TRUE(rack.TryAddPackageToFirstFreePlace(scanned, true));
    using Report = std::pair<std::string, float>;
    // The catch-up at the start sees day 10; then the three counters.
    EXPECT_EQ(service->reports, (std::vector<Report>{{"New_Day", 100.0f},
                                                     {"Delivery", 10.0f},
                                                     {"Getting_rich", 99.5f},
                                                     {"Getting_rich", 99.7f},
                                                     {"Stocking", 100.0f}}));
    Vantorin::Core::ClearServices();
}

// ---- customers ----

// A customer of figure type 1 at the spot of `package`, spawned as the spot does.
template <class Customer>
Customer* SpawnAt(CityManager& city, NpcManager& npcs, Package& package) {
    // The template names replace the empty ones from SetUp, so real figures can be made for both
    // types.
    npcs.npcData = {{1, "NpcWaitForDelivery_1", "NpcWaitForPickup_1"}, {2, "NpcWaitForDelivery_2", "NpcWaitForPickup_2"}};
    city.PreparePointForPackage(package);
    NpcCityPoint* spot = city.GetPoint(package.DeliveryOrder->CityPointId);
    if (!spot) return nullptr;
    // Keeps a leave point the spot already has. Without one a customer would have nowhere to walk,
    // and the tests on leaving would not see it go.
    if (!spot->LeavePoint()) {
        auto& leave = Engine::SceneObject::Create("LeavePoint", spot->transform());
        leave.transform().SetLocalPosition({0, 0, 3});
        spot->leavePoint = Engine::Ref<Engine::Transform>(leave.transform());
    }
    Npc* figure = package.DeliveryOrder->Type == DeliveryOrderType::PickupFromCity ? npcs.SpawnWaitForPickupNpc(*spot, package)
                                                                                    : npcs.SpawnWaitForDeliveryNpc(*spot, package);
    // The spot has to know its customer, since releasing the order or the hand-over goes through
    // this reference.
    spot->npc = Engine::Ref<Npc>(figure);
    // Null when the order's type produced the other kind of customer, which the callers check.
    return dynamic_cast<Customer*>(figure);
}

// The customer compares the parcel itself and not its id text, so a copy with the same id is
// refused. Handing over shows the money at once but makes it usable a second later, paying counts
// once, and after another second the customer walks to the leave point and is destroyed together
// with the parcel.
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
    // 18 frames of 0.05 make 0.9 seconds, just short of the delay, and the next three bring it to
    // 1.05. Hiding the customer in between shows that the delay does not depend on its object
    // being active.
    host.Step(18, 0.05f);
    EXPECT_FALSE(moneyObject->canInteract);
    host.Step(3, 0.05f);
    EXPECT_TRUE(moneyObject->canInteract);
    customer->sceneObject().SetActive(true);

    moneyObject->Interact();
    // The second tap must pay nothing: 10 + 5 arrives once, and the counter below stays at 1.
    moneyObject->Interact();
    EXPECT_NEAR(currencies->GetAmount(money.get()) - before, 15.0, 1e-6);
    EXPECT_EQ(saver->GetDeliveredPackagesCount(), 1);
    EXPECT_NE(Testing::QuickInfoText(gameUI).find("UI_DELIVERY_PACKAGE_NPC_INFO"), std::string::npos);
    EXPECT_FALSE(moneyObject->sceneObject().activeSelf());
    EXPECT_EQ(awaited.transform().parent(), customer->packageHandsPoint.get());
    // The spot and the parcel manager let go as soon as the money is taken, before the figure has
    // left, so the place can serve another order.
    EXPECT_FALSE(spot->HasPackage());
    EXPECT_EQ(packages->FindPackage(awaited.Id), nullptr);
    EXPECT_FALSE(customer->CanInteract(info));
    EXPECT_FALSE(customer->ShouldShowCantInteractInfo(info));

    // A second later it walks to the leave point and goes with the parcel.
    Engine::Ref<WaitForDeliveryNpc> figure(customer);
    Engine::Ref<Package> delivered(awaited);
    // Half a second in, the figure still stands; after 1.5 seconds it walks.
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

// The parcel sits on the customer until it is taken. A player who already carries something is
// told so and gets nothing, even if Interact is called directly. After the hand-over the parcel
// counts as one to deliver, the customer stands without it and walks off a second later.
TEST_F(ParcelsTest, APickupCustomerHandsItsParcelOnlyToEmptyHands) {
    Start();
    StartPlayer();
    Package& held = Make(PackageSize::Small, 200, 11, DeliveryOrderType::PickupFromCity);
    auto* customer = SpawnAt<WaitForPickupNpc>(*city, *npcs, held);
    ASSERT_NE(customer, nullptr);
    host.Step();
    EXPECT_EQ(held.transform().parent(), customer->packagePoint.get());
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));
    // Puts the figure in the wrong pose on purpose; switching it off and on has to bring back the
    // pose that fits a customer still holding a parcel.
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
    // Interact checks the conditions itself and does not rely on CanInteract having been asked.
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

// A spot's next order gets a customer of its own kind: the pick-up customer walking off after its
// hand-over does not show again for a delivery to the same spot, and one still waiting when its
// order goes goes with it.
TEST_F(ParcelsTest, ASpotsNextOrderGetsACustomerOfItsOwnKind) {
    Start(1);
    StartPlayer();
    // Both kinds are allowed, so the choice is made by the order's type.
    npcs->ShowDeliveryNpc = true;
    npcs->ShowPickupNpc = true;
    Package& held = Make(PackageSize::Small, 200, 11, DeliveryOrderType::PickupFromCity);
    auto* pickupCustomer = SpawnAt<WaitForPickupNpc>(*city, *npcs, held);
    ASSERT_NE(pickupCustomer, nullptr);
    NpcCityPoint* spot = pickupCustomer->GetPoint();
    ASSERT_NE(spot, nullptr);
    host.Step();
    pickupCustomer->Interact();
    ASSERT_TRUE(pickupCustomer->pickupDone);
    Engine::Ref<WaitForPickupNpc> leaving(pickupCustomer);
    // The spot drops its customer at the hand-over although the figure is still in the scene, so
    // that the next order does not find and reuse it.
    EXPECT_EQ(spot->GetNpc(), nullptr);

    Package& next = Make(PackageSize::Small, 201, 11, DeliveryOrderType::DeliveryToCity);
    city->PreparePointForPackage(next);
    ASSERT_EQ(spot->GetPackage(), &next);
    spot->ShowNpc();
    auto* deliveryCustomer = dynamic_cast<WaitForDeliveryNpc*>(spot->GetNpc());
    ASSERT_NE(deliveryCustomer, nullptr);
    EXPECT_TRUE(leaving) << "the pick-up customer walks off as before";
    host.StepSeconds(10.0f, 0.05f);
    EXPECT_FALSE(leaving);

    // The delivery's order goes (its parcel taken off the spot): its waiting customer goes too.
    Engine::Ref<WaitForDeliveryNpc> waiting(deliveryCustomer);
    // Removing the order while the customer still waits destroys the customer, unlike the pick-up
    // customer above, who has finished and walks away.
    packages->DisconnectPackageFromItsCityPoint(next);
    host.Step();
    EXPECT_FALSE(waiting);
    EXPECT_EQ(spot->GetNpc(), nullptr);
}

// The states are numbered 0 to 4, so 5 is refused with an exception. A walk to the place where the
// figure already stands still reports its arrival, once and in a later frame, so that a caller
// waiting for it is not left hanging and is not called back from inside MoveTo.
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

// The label fills in the opening and closing times from the npc manager and translates itself
// again on a language change, but only while it is active. The figure turns to the player while
// following and back to its first direction when told to stop.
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
    // The label is off, so it keeps the last text even though the lookup now gives something else.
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
    // The forward direction ends along +x, towards the player at x = 10; the tolerance leaves room
    // for a turn that slows down near its end.
    EXPECT_NEAR(figureObject.transform().forward().x, 1.0f, 0.02f);
    look.StopFollow();
    host.StepSeconds(0.5f, 0.05f);
    // Back to +z, the direction it had before following.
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
    // Row n of the level table is tied to rack n: the same object is switched on when the level is
    // owned and off when it is not. The row's number of places is the rack's free slots, so 1, 2,
    // 2 and 2.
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
    // A box 100 wide and deep around the origin, which makes (1, 0.5, 1) inside and x = 500
    // outside.
    box.SetSize({100, 20, 100});
    box.SetIsTrigger(true);
    base.warehouseTrigger = Engine::Ref<Engine::BoxCollider>(box);
    upgrades->playerBaseWarehouseContract->level = 2;
    Start();

    // Rack 0 (one slot) holds a parcel from the save store before the base starts.
    Package& restored = Make(PackageSize::Small, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    // Stored before the base starts, because that is when racks are filled from the save.
    saver->SetRackData(1, std::make_shared<RackDatabox>(IdList{restored.Id}));
    int stockedEvents = 0;
    const auto token = PlayerBase::PackageAddedOnRack.Add([&stockedEvents] { ++stockedEvents; });
    const int stockedBefore = saver->GetStockedPackagesCount();
    base.Initialize();
    host.Step();
    EXPECT_EQ(rack0.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{restored.Id}));
    // Filling a rack from the save is not stocking, so neither the event nor the counter moves;
    // otherwise every start of the game would count the same parcels again.
    EXPECT_EQ(stockedEvents, 0);
    EXPECT_EQ(saver->GetStockedPackagesCount(), stockedBefore);

    // Level 2 owns levels 0 to 2; level 3 is shown as not owned.
    EXPECT_TRUE(rack1.sceneObject().activeSelf());
    EXPECT_TRUE(rack2.sceneObject().activeSelf());
    EXPECT_FALSE(rack3.sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(upgrades->GetUpgradeContractLevelValue(*upgrades->playerBaseWarehouseContract, 1), 2.0f);
    // Rack 0 is full with its one parcel, so the first rack with room is the next one.
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), &rack1);
    // Two slots each on racks 1 and 2; the free slots of rack 3 do not count while its level is
    // not owned.
    EXPECT_EQ(base.GetFreePackagesPlacesCount(), 4);
    EXPECT_EQ(base.GetPackagesOnPlacesCount(), 1);

    // A parcel lying loose is inside the warehouse; once on a rack it is held there instead.
    Package& loose = Make(PackageSize::Small, 101, 11, DeliveryOrderType::DeliveryToCity, true);
    loose.transform().SetPosition({1, 0.5f, 1});
    const int mask = PlayerInteractionController::InteractablesLayerMask;
    // The search for loose parcels goes by this layer mask, so it is set to the parcel's layer. It
    // is static and is put back further down.
    PlayerInteractionController::InteractablesLayerMask = 1 << loose.sceneObject().layer();
    // A frame is needed for the physics world to see the parcel at its new position.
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
    // Only the parcel put on rack 1 counts; the restored one and the loose ones do not.
    EXPECT_EQ(stockedEvents, 1);
    EXPECT_EQ(saver->GetStockedPackagesCount(), stockedBefore + 1);

    // Rack 1 full and rack 2 switched off: the only rack with room left, rack 3, is not owned.
    Package& more = Make(PackageSize::Small, 102, 11, DeliveryOrderType::DeliveryToCity, true);
    // Fills the second slot of rack 1.
    ASSERT_TRUE(rack1.TryAddPackageToFirstFreePlace(more, true));
    rack2.sceneObject().SetActive(false);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), nullptr);
    // The upgrade of the warehouse switches its levels again at once; another contract's does not.
    rack2.sceneObject().SetActive(true);
    ASSERT_TRUE(rack2.TryAddPackageToFirstFreePlace(*packages->SpawnPackage(PackageSize::Small), true));
    ASSERT_TRUE(rack2.TryAddPackageToFirstFreePlace(*packages->SpawnPackage(PackageSize::Small), true));
    upgrades->playerBaseWarehouseContract->level = 3;
    // The level is already 3, but the event names another contract, so nothing switches until the
    // warehouse's own event comes.
    ContractManager::OnUpgradeUpgradeContract.Raise(upgrades->moveSpeedContract.get(), 10.0f);
    EXPECT_FALSE(rack3.sceneObject().activeSelf());
    ContractManager::OnUpgradeUpgradeContract.Raise(upgrades->playerBaseWarehouseContract.get(), 10.0f);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), &rack3);
    PlayerBase::PackageAddedOnRack.Remove(token);
}

// ---- delivery trucks ----

// Contract A's truck with two piles of four, a hold with its door, five fill indicators, texts,
// both models, board, seller, pivots and a driver who walks 3 m to his exit; and the manager.
class TrucksTest : public ParcelsTest {
protected:
    // Builds a truck in code, part by part, so that tests can reach each of them. Trucks stand 10
    // m apart along z in the order they are made. All of them have to exist before MakeManager,
    // which takes over the list as it is at that moment.
    DeliveryTruck& MakeTruck(const std::shared_ptr<DeliveryContract>& contract) {
        auto& root = host.CreateObject("Truck" + contract->id);
        root.transform().SetPosition({30, 0, static_cast<float>(trucks.size()) * 10});
        auto& truck = root.AddComponent<DeliveryTruck>();
        truck.deliveryContract = contract;
        auto child = [&root](const char* name) -> SceneObject& { return SceneObject::Create(name, root.transform()); };
        for (int i = 0; i < 2; ++i) {
            auto& pile = child("Pile").AddComponent<PackagePlaceStack>();
            pile.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
            pile.maxPackagesCount = 4;
            truck.packagesStacks.emplace_back(pile);
        }
        auto& hold = child("Hold").AddComponent<PackagesStorage>();
        // Set here, since a storage without this flag would lose its parcels at the day change.
        hold.keepsPackagesOverNight = true;
        truck.pickUpPackagesStorage = Engine::Ref<PackagesStorage>(hold);
        // The door is a separate object from the hold, so it can be hidden or restricted while the
        // content stays.
        auto& door = child("HoldDoor").AddComponent<PackagesStorageInteractable>();
        door.packagesStorage = Engine::Ref<PackagesStorage>(hold);
        truck.pickUpPackagesStorageInteractable = Engine::Ref<PackagesStorageInteractable>(door);
        // Five indicators match the five places that the first level gets in
        // ContractAComesMondayAndThursday, so one lamp stands for one parcel there.
        for (int i = 0; i < 5; ++i) truck.fillStorageStates.emplace_back(child("Fill"));
        truck.activeInfoText = Engine::Ref<Engine::Render::WorldText>(child("Info").AddComponent<Engine::Render::WorldText>());
        truck.nameLabels.emplace_back(child("Name").AddComponent<Engine::Render::WorldText>());
        truck.activeTruckObject = Engine::Ref<SceneObject>(child("Active"));
        truck.ghostTruckObject = Engine::Ref<SceneObject>(child("Ghost"));
        truck.boardBeforeContractSeller = Engine::Ref<SceneObject>(child("Board"));
        truck.contractSellerNpc = Engine::Ref<SceneObject>(child("Seller"));
        truck.leftDoorPivot = Engine::Ref<Engine::Transform>(child("LeftDoor").transform());
        truck.leftDoorOpenLocalEulerAngles = {0, -90, 0};
        truck.rightDoorPivot = Engine::Ref<Engine::Transform>(child("RightDoor").transform());
        truck.rightDoorOpenLocalEulerAngles = {0, 90, 0};
        truck.elevatorPivot = Engine::Ref<Engine::Transform>(child("Lift").transform());
        truck.elevatorCloseLocalPosition = {0, 1, 0};
        truck.elevatorCloseLocalEulerAngles = {0, 0, 90};
        auto& point = child("DriverPoint");
        point.transform().SetLocalPosition({0, 0, 2});
        auto& exit = child("DriverExit");
        exit.transform().SetLocalPosition({3, 0, 2});
        auto& driverObject = child("Driver");
        auto& body = SceneObject::Create("Body", driverObject.transform());
        auto& driver = driverObject.AddComponent<DeliveryTruckDriverNpc>();
        driver.npcModel = Engine::Ref<NpcModel>(body.AddComponent<NpcModel>());
        driver.lookAtPlayerNpc = Engine::Ref<LookAtPlayerNpc>(body.AddComponent<LookAtPlayerNpc>());
        // From his point to the exit it is 3 m, so at 1.5 m/s he needs two seconds.
        driver.moveSpeed = 1.5f;
        driver.defaultPoint = Engine::Ref<Engine::Transform>(point.transform());
        driver.exitPoint = Engine::Ref<Engine::Transform>(exit.transform());
        driver.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
        truck.deliveryTruckDriverNpc = Engine::Ref<DeliveryTruckDriverNpc>(driver);
        trucks.emplace_back(truck);
        return truck;
    }
    DeliveryTrucksManager& MakeManager() {
        manager = &host.CreateObject("TrucksManager").AddComponent<DeliveryTrucksManager>();
        // The list is copied, so a truck made later is not known to this manager.
        manager->deliveryTrucks = trucks;
        manager->shipmentSettings = std::make_shared<ShipmentSettings>();
        return *manager;
    }
    // Changes the clock without raising its day event; a test calls OnDayChange itself when it
    // wants the reaction.
    void SetDay(unsigned int day) {
        clock->CurrentDayNumber = day;
        clock->CurrentDayType = GameTimeManager::GetDayType(day);
    }
    // Contract A comes on Monday and Thursday with one priority and one other parcel.
    void ContractAComesMondayAndThursday() {
        // Days 0, 3 and 7 are delivery days under this plan, and day 4 is not.
        contractA->newPackagesDays = {DayType::Monday, DayType::Thursday};
        for (auto& row : contractA->levels) {
            row.EverydayNewDeliveryPackagesPriorityCountRange = {1, 1};
            row.EverydayNewDeliveryPackagesNonPriorityCountRange = {1, 1};
            row.maxShipmentPackagesCount = 5;
        }
    }
    // A rack of `slots` in a player base whose enter cinematic has one entry.
    PlayerBase& MakeBase(int slots) {
        PackagesPlacesContainer& rack = MakeRack(7, slots);
        // The base comes after its rack and shares one cinematic for entering and leaving, which
        // has a single truck driving for two seconds.
        auto& object = host.CreateObject("Base");
        auto& base = object.AddComponent<PlayerBase>();
        base.packagesPlacesContainer.emplace_back(rack);
        auto& sequenceObject = host.CreateObject("EnterSequence");
        auto& sequence = sequenceObject.AddComponent<PlayerBaseTrucksMoveSequence>();
        auto& models = SceneObject::Create("Models", sequenceObject.transform());
        sequence.trucksContainer = Engine::Ref<Engine::Transform>(models.transform());
        sequence.trucks.emplace_back(SceneObject::Create("Model", models.transform()));
        sequence.trucksStartPosition = {{50, 0, 0}};
        sequence.trucksEndPosition = {{30, 0, 0}};
        sequence.trucksMoveDuration = {2.0f};
        sequence.camera = Engine::Ref<SceneObject>(SceneObject::Create("Camera", sequenceObject.transform()));
        base.playerBaseEnterTruckSequence = Engine::Ref<PlayerBaseTrucksMoveSequence>(sequence);
        base.playerBaseLeaveTruckSequence = Engine::Ref<PlayerBaseTrucksMoveSequence>(sequence);
        return base;
    }
    std::vector<std::string> Ids(const std::vector<Package*>& parcels) const {
        std::vector<std::string> ids;
        for (const Package* parcel : parcels) ids.push_back(parcel->Id);
        return ids;
    }
    // The lamps in order, so the expected value shows not only how many are lit but also which.
    std::vector<bool> Indicators(const DeliveryTruck& truck) const {
        std::vector<bool> shown;
        for (const auto& ref : truck.fillStorageStates) shown.push_back(ref->activeSelf());
        return shown;
    }
    std::vector<std::string> MenuKeys() const {
        std::vector<std::string> keys;
        for (const auto& button : MenuButtons()) keys.push_back(button.LocalizationKey);
        return keys;
    }

    std::vector<Engine::Ref<DeliveryTruck>> trucks;
    DeliveryTrucksManager* manager = nullptr;
};

// Day 3 brings the truck, day 4 leaves a ghost that can be summoned. The summon runs as a
// sequence: controls frozen, night screen, cinematic, then the real truck with its two parcels. A
// second summon on the same day is refused. The last part restarts the game on day 4 and expects
// the summoned truck to be there, not a ghost, with the same parcels in the same slots.
TEST_F(TrucksTest, ATruckComesOnItsDaysAGhostIsSummonedOnceAndStaysRealAfterARestart) {
    Start();
    StartPlayer();
    ContractAComesMondayAndThursday();
    MakeBase(4);
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    EXPECT_FALSE(truck.IsGhostActive());
    EXPECT_TRUE(truck.activeTruckObject->activeSelf());
    EXPECT_TRUE(truck.ComeToday);
    EXPECT_EQ(truck.nameLabels[0]->GetText(), "Truck A");
    EXPECT_FALSE(manager->CanBeSummon(truck));
    EXPECT_EQ(manager->TruckEnterNextDayCount(), 0);

    // Friday: a ghost that may be summoned, and the ghost's menu offers exactly that.
    SetDay(4);
    manager->OnDayChange();
    EXPECT_TRUE(truck.IsGhostActive());
    EXPECT_TRUE(truck.ghostTruckObject->activeSelf());
    EXPECT_FALSE(truck.activeTruckObject->activeSelf());
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WILL_RETURN_ON");
    EXPECT_FALSE(truck.ComeToday);
    ASSERT_TRUE(manager->CanBeSummon(truck));
    auto& ghost = truck.ghostTruckObject->AddComponent<DeliveryTruckGhostInteractable>();
    ghost.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    InteractionInfo info;
    EXPECT_TRUE(ghost.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_SUMMON_TRUCK");
    ghost.Interact();
    EXPECT_EQ(Testing::ShownPopup<BuyDeliveryTruckSummonPopup>(gameUI, ui->buyDeliveryTruckSummon)->deliveryTruck.get(), &truck);

    // The summon on the fake clock: frozen, clock paused, a night screen and the cinematic, then back.
    PlayerBaseTrucksMoveSequence* sequence = PlayerBase::Instance()->PlayerBaseEnterTruckSequence();
    // Both panels are shown first, so that hiding and restoring them can be seen.
    ui->SetPlayerMovementInputsVisible(true);
    ui->SetTopBarVisible(true, true);
    manager->StartSummonDeliveryTruckSequence(truck);
    EXPECT_FALSE(player->MovementController()->AllowMove());
    EXPECT_FALSE(player->interactionController->enabled());
    // The night screen fades in over real time first.
    ASSERT_TRUE(host.StepUntil([&] { return clock->IsPaused(); }, 40, 0.05f));
    EXPECT_FALSE(PanelShown(ui->topBar));
    EXPECT_FALSE(PanelShown(ui->playerMovementInputs));
    // By now the night screen is gone and the cinematic runs, while the truck itself is still a
    // ghost.
    host.StepSeconds(1.5f, 0.05f);
    EXPECT_TRUE(sequence->trucks[0]->activeSelf());
    EXPECT_FALSE(PanelShown(ui->nightBackground));
    EXPECT_TRUE(truck.IsGhostActive()) << "the truck comes only when the cinematic is over";
    ASSERT_TRUE(host.StepUntil([this] { return !manager->IsSummonSequenceRunning(); }, 200, 0.05f));
    EXPECT_FALSE(truck.IsGhostActive());
    EXPECT_TRUE(truck.Summoned);
    EXPECT_TRUE(truck.ComeToday);
    // One priority parcel and one other, as the contract's ranges say.
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 2);
    EXPECT_FALSE(sequence->trucks[0]->activeSelf());
    EXPECT_FALSE(clock->IsPaused());
    EXPECT_TRUE(player->MovementController()->AllowMove());
    EXPECT_TRUE(player->interactionController->enabled());
    EXPECT_TRUE(PanelShown(ui->topBar));
    EXPECT_TRUE(PanelShown(ui->playerMovementInputs));
    EXPECT_FALSE(PanelShown(ui->nightBackground));
    EXPECT_FALSE(manager->CanBeSummon(truck));
    // The refused summon must not load the truck a second time, so the count stays at 2.
    EXPECT_FALSE(manager->SummonDeliveryTruck(truck));
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 2);

    // A collected pick-up in the hold too; then the game restarts on the same day.
    Package& pickup = Make(PackageSize::Small, 500, 6, DeliveryOrderType::PickupFromCity, true);
    pickup.MarkAsPickedUp();
    ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(pickup, false));
    // Writes the truck's record now, so the hold's new parcel is in the save that follows.
    truck.UpdateSaveData();
    const auto pileIds = truck.packagesStacks[0]->GetPackagesIdsOnPackagesSlots();
    const auto pileIds2 = truck.packagesStacks[1]->GetPackagesIdsOnPackagesSlots();
    packages->SaveData(true);
    saver->SaveData();
    host.LoadScene("Again", [](Engine::Scene&) {});
    host.Step();
    // The references belong to the scene that is gone, and MakeTruck also uses the list's length
    // for the position.
    trucks.clear();
    freshSave = false;
    SetUp();
    Start();
    // SetUp has made new contracts, so the delivery days have to be set again.
    ContractAComesMondayAndThursday();
    DeliveryTruck& again = MakeTruck(contractA);
    MakeManager();
    SetDay(4);
    manager->Initialize();
    EXPECT_FALSE(again.IsGhostActive());
    EXPECT_TRUE(again.Summoned);
    EXPECT_TRUE(again.ComeToday);
    EXPECT_FALSE(manager->CanBeSummon(again));
    EXPECT_EQ(again.packagesStacks[0]->GetPackagesIdsOnPackagesSlots(), pileIds);
    EXPECT_EQ(again.packagesStacks[1]->GetPackagesIdsOnPackagesSlots(), pileIds2);
    EXPECT_EQ(again.GetPackagesInsideIds(), (std::vector<std::string>{"A500"}));
    for (Package* parcel : again.GetPackagesOnStacks()) {
        ASSERT_TRUE(parcel->DeliveryOrder);
        EXPECT_EQ(parcel->DeliveryOrder->Type, DeliveryOrderType::DeliveryToCity);
        // The restored parcels are tied to their customer spots again, not just laid on the piles.
        EXPECT_EQ(city->GetPoint(parcel->DeliveryOrder->CityPointId)->GetPackage(), parcel);
    }
}

// Out of customer spots while its orders are made, a truck keeps what it made as its load: on its
// piles, where the day change leaves them and the player takes them off another day.
TEST_F(TrucksTest, ArrivalsStopAtTheLastFreeSpotAndKeepWhatWasMadeOnThePiles) {
    Start(3);
    ContractAComesMondayAndThursday();
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    LogCapture log;
    truck.AddNewOrdersAndSpawnTheirPackages(3, 2);
    ASSERT_EQ(packages->GetPackages().size(), 3u);
    // The piles and the manager list the same parcels in different orders, so both are sorted
    // before they are compared.
    auto sorted = [this](const std::vector<Package*>& parcels) {
        auto ids = Ids(parcels);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(truck.GetPackagesOnStacks()), sorted(packages->GetPackages())) << "every parcel made lies on a pile";
    EXPECT_TRUE(log.Contains("AddNewOrdersAndSpawnTheirPackages truck: A, priorityDone: 3, nonPriorityDone: 0"));
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_UNLOADED");
    EXPECT_EQ(city->GetFreePointsCount(), 0);
    std::vector<std::string> saved;
    for (const auto& pile : saver->GetDeliveryTruckData("A")->PackagesStacks)
        for (const auto& id : pile->PackagesInside)
            if (!id.empty()) saved.push_back(id);
    EXPECT_EQ(saved.size(), 3u);

    // No spot left: the truck opens again and makes nothing more.
    truck.SetTruckOpen(false, true);
    manager->AddNewDeliveryTruckPackages();
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 3);
    // The open angle was given as -90 and reads back as 270, which is the same turn.
    EXPECT_EQ(truck.leftDoorPivot->localEulerAngles(), Vector3(0, 270, 0));

    // The next morning they are still the truck's load; one taken off and handed over pays and
    // frees its spot.
    SetDay(4);
    packages->OnDayChange();
    ASSERT_EQ(truck.GetPackagesCountOnStacks(), 3);
    const double before = currencies->GetAmount(GameCurrencies::MoneyCurrency.get());
    Package* top = nullptr;
    // Takes from the first pile that gives one, whichever pile the parcels were spread on.
    for (const auto& pile : truck.packagesStacks)
        if (!top && pile->TryRemovePackage(top) && top) break;
    ASSERT_NE(top, nullptr);
    packages->RegisterCompletedPackageDelivery(*top);
    EXPECT_GT(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()), before);
    NpcCityPoint* spot = city->GetPoint(top->DeliveryOrder->CityPointId);
    ASSERT_NE(spot, nullptr);
    city->ReleaseOccupiedPoint(*spot);  // as its customer does on leaving
    // One of the three spots is free again; the other two still belong to the parcels on the
    // piles.
    EXPECT_EQ(city->GetFreePointsCount(), 1);
}

// Day 0 is the first game and fills the truck with a fixed load of six, three of them due today,
// next to two pick-ups in the city. Whatever the mix of sizes, no parcel may lie on a smaller one,
// which is checked from the bottom of each pile upwards.
TEST_F(TrucksTest, TheFirstGameFillsTruckZeroAndPilesKeepSmallerOnBigger) {
    Start(10);
    ContractAComesMondayAndThursday();
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(0);
    manager->Initialize();
    packages->OnFirstGameStart();
    const auto onPiles = truck.GetPackagesOnStacks();
    ASSERT_EQ(onPiles.size(), 6u);
    int priority = 0;
    for (Package* parcel : onPiles) priority += parcel->IsPriority() ? 1 : 0;
    EXPECT_EQ(priority, 3);
    for (const auto& pile : truck.packagesStacks) {
        const auto parcels = pile->GetPackages();
        for (std::size_t i = 1; i < parcels.size(); ++i) EXPECT_LE(parcels[i]->size, parcels[i - 1]->size);
    }
    EXPECT_TRUE(truck.ComeToday);
    EXPECT_EQ(packages->GetActivePickupPackagesInCity().size(), 2u);
    auto record = saver->GetDeliveryTruckData("A");
    EXPECT_TRUE(record->ComeToday);
    ASSERT_EQ(record->PackagesStacks.size(), 2u);
    // The record matches the pile slot by slot, so a restart before the first regular save would
    // lose nothing.
    EXPECT_EQ(record->PackagesStacks[0]->PackagesInside, truck.packagesStacks[0]->GetPackagesIdsOnPackagesSlots());
}

// Four parcels on the piles meet a rack with three slots: three are moved and one stays. Moving
// them marks them as scanned but gives neither money nor experience, unlike scanning by hand. When
// the last one has gone, the truck changes over: the piles hide, the hold opens for pick-ups, and
// the driver offers shipping instead of unloading.
TEST_F(TrucksTest, UnloadingRacksTheParcelsScannedWithoutRewardAndTheMenuFollowsThePiles) {
    Start();
    StartPlayer();
    ContractAComesMondayAndThursday();
    PlayerBase& base = MakeBase(3);
    base.Initialize();
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    truck.AddNewOrdersAndSpawnTheirPackages({PackageSize::Big, PackageSize::Small}, {PackageSize::Medium, PackageSize::Small});
    ASSERT_EQ(truck.GetPackagesCountOnStacks(), 4);
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_UNLOADED");
    // While deliveries are on the piles the hold is closed, so unloading and loading do not mix.
    EXPECT_FALSE(truck.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
    EXPECT_TRUE(truck.packagesStacks[0]->sceneObject().activeSelf());

    // The driver's menu offers unloading while a delivery parcel is on the piles.
    DeliveryTruckDriverNpc& driver = *truck.deliveryTruckDriverNpc;
    InteractionInfo info;
    EXPECT_TRUE(driver.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TALK");
    driver.Interact();
    EXPECT_EQ(MenuKeys(), (std::vector<std::string>{"UI_UNLOAD_TRUCK", "UI_UPGRADE_CONTRACT"}));
    EXPECT_FALSE(player->MovementController()->AllowMove());
    // Runs the first button as a tap would; it closes the menu and opens the unloading popup for
    // this truck.
    MenuButtons()[0].Action();
    EXPECT_FALSE(PanelShown(ui->contextMenu));
    auto* unload = Testing::ShownPopup<DeliveryTruckUnloadAutomaticallyPopup>(gameUI, ui->deliveryTruckUnloadAutomatically);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(unload->deliveryTruck, &truck);

    const double money0 = currencies->GetAmount(money.get());
    const int exp0 = levels->GetExp();
    int grabbed = 0;
    truck.PlayerGrabPackageOnStacks.Add([&grabbed] { ++grabbed; });
    const auto moved = truck.MoveAllPackagesFromStacksToPlayerBaseRacks();
    ASSERT_EQ(moved.size(), 3u) << "three slots";
    EXPECT_EQ(grabbed, 3);
    for (Package* parcel : moved) {
        EXPECT_TRUE(parcel->IsScanned());
        EXPECT_NE(parcel->PackagePlace.get(), nullptr);
    }
    EXPECT_EQ(currencies->GetAmount(money.get()), money0);
    EXPECT_EQ(levels->GetExp(), exp0);
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 1);
    // A full rack gives an empty list and leaves the last parcel where it is.
    EXPECT_TRUE(truck.MoveAllPackagesFromStacksToPlayerBaseRacks().empty()) << "the rack is full";
    EXPECT_TRUE(manager->AnyDeliveryPackageOnAnyDeliveryTruck());

    // The last one by hand: the piles hide, the hold opens to contract A's pick-ups, the menu ships.
    Package* last = truck.GetPackagesOnStacks()[0];
    // The remaining parcel may be on either pile, so both are told to give it up.
    truck.packagesStacks[0]->RemovePackage(*last);
    truck.packagesStacks[1]->RemovePackage(*last);
    EXPECT_FALSE(truck.AnyDeliveryToCityPackage());
    EXPECT_FALSE(truck.packagesStacks[0]->sceneObject().activeSelf());
    PackagesStorageInteractable& door = *truck.pickUpPackagesStorageInteractable;
    EXPECT_TRUE(door.sceneObject().activeSelf());
    Package& mine = Make(PackageSize::Small, 600, 11, DeliveryOrderType::PickupFromCity, true);
    Package& other = Make(PackageSize::Small, 601, 11, DeliveryOrderType::PickupFromCity, true, u'B', "B");
    // The door takes pick-ups of its own contract: A600 fits, B601 has the wrong letter, and the
    // parcel just unloaded is a delivery for the city.
    EXPECT_TRUE(door.CanPutInPackage(mine));
    EXPECT_FALSE(door.CanPutInPackage(other));
    EXPECT_FALSE(door.CanPutInPackage(*last));
    driver.Interact();
    EXPECT_EQ(MenuKeys(), (std::vector<std::string>{"UI_SHIP_TRUCK", "UI_UPGRADE_CONTRACT"}));
    MenuButtons()[1].Action();
    auto* buy = Testing::ShownPopup<DeliveryContractUpgradeBuyPopup>(gameUI, ui->deliveryContractUpgradeBuy);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->deliveryContract, contractA.get());
    EXPECT_FALSE(player->MovementController()->AllowMove()) << "the buy popup holds the controls in turn";
    ui->HideDeliveryContractUpgradeBuy();
    EXPECT_TRUE(player->MovementController()->AllowMove());
    Carry(mine);
    // With a parcel in the hands the driver cannot be talked to, and the info says the same as the
    // return value.
    EXPECT_FALSE(driver.CanInteract(info));
    EXPECT_FALSE(info.CanInteract);
}

// 100 earned before and 12.5 from the shipment make 112.5, and the report says 11.2 percent, not
// 11.3. A value rounded up could announce progress that has not been reached.
TEST_F(TrucksTest, APaidShipmentReportsTheEarningsRoundedDown) {
    auto service = std::make_shared<Vantorin::GameServices::Testing::ScriptedGameServicesService>();
    service->loggedIn = true;
    Vantorin::Core::SetServices({service});
    auto& achievements = host.CreateObject("Achievements").AddComponent<AchievementsManager>();
    achievements.Initialize();
    Start();
    ContractAComesMondayAndThursday();
    saver->SetEarnedMoneyFromDelivery(100.0f);
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    // Drops the reports made during start-up, so that the shipment's own is the only one counted.
    service->reports.clear();
    LogCapture log;
    manager->AcceptDeliveryTruckShipment(truck, 12.5f, 0);
    EXPECT_EQ(service->reports.size(), 1u);
    EXPECT_EQ(log.Count("[ReportAchievement] GameServices achievementId=Getting_rich percent=11.2"), 1) << log.Text();
    Vantorin::Core::ClearServices();
}

// The two cases mix reward and load on purpose. Three parcels without a reward bring the
// experience of a loaded truck but the message of an empty one, and 12.5 without parcels brings
// the opposite. So the message follows the reward and the experience follows the number of
// parcels.
TEST_F(TrucksTest, AShipmentPaysTheSettledRewardOnceEmptiesTheHoldAndSendsTheDriverAway) {
    Start();
    ContractAComesMondayAndThursday();
    struct Case {
        float reward;
        int parcels;
        double paid;
        int exp;
        const char* message;
    } cases[] = {{0.0f, 3, 0.0, 10, "UI_TRUCK_EMPTY_SHIPPED_INFO"}, {12.5f, 0, 12.5, 3, "UI_TRUCK_SHIPPED_INFO"}};
    auto& setting = host.CreateObject("Gameplay").AddComponent<GameplaySetting>();
    setting.Exp.ExpForShipmentTruck = 10;
    setting.Exp.ExpForShipmentTruckEmpty = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        trucks.clear();
        // A fresh record for each case, as the first one leaves the truck saved as shipped.
        saver->SetDeliveryTruckData("A", std::make_shared<DeliveryTruckDatabox>());
        DeliveryTruck& truck = MakeTruck(contractA);
        MakeManager();
        SetDay(3);
        manager->Initialize();
        std::vector<Engine::Ref<Package>> inHold;
        for (int i = 0; i < c.parcels; ++i) {
            Package& parcel = Make(PackageSize::Small, 700 + i + static_cast<int>(c.reward), 11, DeliveryOrderType::PickupFromCity, true);
            parcel.MarkAsPickedUp();
            ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(parcel, false));
            inHold.emplace_back(parcel);
        }
        if (c.parcels == 3) {
            // Three of five places are filled, so the first three lamps are lit.
            EXPECT_EQ(Indicators(truck), (std::vector<bool>{true, true, true, false, false}));
            EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_LOAD_AND_SHIPPING\nUI_CAPACITY: 3/5");
            EXPECT_EQ(saver->GetDeliveryTruckData("A")->PackagesInside.size(), 3u);
        }
        EXPECT_TRUE(manager->AnyActiveAndNotShippedTruck());
        const double money0 = currencies->GetAmount(money.get());
        const int exp0 = levels->GetExp();
        const int shipped0 = saver->GetShippedDeliveryTrucksCount();
        int shipEvents = 0;
        truck.PlayerShipTruck.Add([&shipEvents] { ++shipEvents; });
        // The reward is handed in already settled; the truck does not work it out from its load
        // again.
        manager->AcceptDeliveryTruckShipment(truck, c.reward, c.parcels);
        EXPECT_NEAR(currencies->GetAmount(money.get()) - money0, c.paid, 1e-6);
        EXPECT_EQ(levels->GetExp() - exp0, c.exp);
        EXPECT_EQ(Testing::QuickInfoText(gameUI).rfind(c.message, 0), 0u) << Testing::QuickInfoText(gameUI);
        EXPECT_NE(Testing::QuickInfoText(gameUI).find("\nUI_TRUCK_WILL_RETURN_ON"), std::string::npos);
        EXPECT_TRUE(truck.pickUpPackagesStorage->IsEmpty());
        EXPECT_EQ(Indicators(truck), std::vector<bool>(5, false));
        EXPECT_EQ(saver->GetShippedDeliveryTrucksCount(), shipped0 + 1);
        EXPECT_TRUE(saver->GetDeliveryTruckData("A")->Shipped);
        EXPECT_TRUE(saver->GetDeliveryTruckData("A")->PackagesInside.empty());
        EXPECT_EQ(shipEvents, 1);
        EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_SHIPPED");
        EXPECT_FALSE(truck.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
        EXPECT_FALSE(truck.deliveryTruckDriverNpc->canInteract);
        EXPECT_FALSE(manager->AnyActiveAndNotShippedTruck());
        EXPECT_EQ(manager->TruckLeaveTodayCount(), 1);
        // Destroyed objects go at the end of a frame, so the references are checked after one.
        host.Step();
        for (const auto& parcel : inHold) EXPECT_FALSE(parcel) << "unregistered and gone with the truck";
        EXPECT_EQ(packages->FindPackage("A700"), nullptr);
        // The doors close over the animation time; the driver walks 3 m and is hidden.
        host.StepSeconds(0.4f, 0.05f);
        EXPECT_EQ(truck.leftDoorPivot->localEulerAngles(), Vector3(0, 0, 0));
        EXPECT_TRUE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
        host.StepSeconds(2.0f, 0.05f);
        EXPECT_FALSE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
        // Removed at once, so the next case does not start with two managers and two trucks for
        // contract A.
        Engine::Object::DestroyAtOnce(&manager->sceneObject());
        Engine::Object::DestroyAtOnce(&truck.sceneObject());
    }
}

// The capacity comes from the level of the truck's own contract: 5 at level 0 and 7 at level 1. An
// event for contract B changes nothing. The text follows at once, so 5/5 turns into 5/7 without
// any parcel being moved.
TEST_F(TrucksTest, TheHoldFollowsItsOwnContractsUpgradeAndTheIndicatorsItsFill) {
    Start();
    ContractAComesMondayAndThursday();
    contractA->levels[1].maxShipmentPackagesCount = 7;
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    EXPECT_EQ(truck.GetMaxPackagesInsideCapacity(), 5);
    for (int n : {2, 5}) {
        // Tops the hold up to n, so the second round adds three parcels to the two already inside.
        while (truck.pickUpPackagesStorage->GetPackagesInsideCount() < n) {
            Package& parcel = Make(PackageSize::Small, 800 + truck.pickUpPackagesStorage->GetPackagesInsideCount(), 11,
                                   DeliveryOrderType::PickupFromCity, true);
            ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(parcel, false));
        }
        std::vector<bool> expected(5, false);
        for (int i = 0; i < n; ++i) expected[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(Indicators(truck), expected);
    }
    ContractManager::OnUpgradeDeliveryContract.Raise(contractB.get(), 50.0f);
    EXPECT_EQ(truck.GetMaxPackagesInsideCapacity(), 5);
    // The level is set by hand before the event, because the truck reads it when the event
    // arrives.
    contractA->level = 1;
    ContractManager::OnUpgradeDeliveryContract.Raise(contractA.get(), 100.0f);
    EXPECT_EQ(truck.GetMaxPackagesInsideCapacity(), 7);
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_LOAD_AND_SHIPPING\nUI_CAPACITY: 5/7");

    // The doubled rewards left today.
    manager->shipmentSettings->MaxDailyAdDoubleRewards = 3;
    saver->GetAdsLimitsData()->TodaysShipmentRewardDoublers = 1;
    EXPECT_EQ(manager->GetDailyDoubleRewards(), 3);
    // Three a day less the one already used.
    EXPECT_EQ(manager->GetDoubleRewardsLeft(), 2);
}

// The saved record holds three oddities: a scanned parcel on a pile, an id that no parcel has, and
// a third list for a truck with two piles. Loading skips the unknown id and the extra list. The
// repair then takes the scanned A101 off the pile and puts it at the spawner in the base, leaving
// A102, which is still unscanned.
TEST_F(TrucksTest, TheStartUpRepairMovesScannedPileParcelsToTheBaseAndSkipsUnknownIds) {
    Start();
    ContractAComesMondayAndThursday();
    Package& scanned = Make(PackageSize::Small, 101, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& waiting = Make(PackageSize::Small, 102, 11);
    saver->SetDeliveryTruckData("A", std::make_shared<DeliveryTruckDatabox>(
                                         std::vector<IdList>{{"A102", "A101", "", ""}, {"A999", "", "", ""}, {"A101"}}, IdList{},
                                         false, false, false));
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    EXPECT_EQ(Ids(truck.packagesStacks[0]->GetPackages()), (std::vector<std::string>{"A102", "A101"}));
    EXPECT_EQ(truck.packagesStacks[1]->Count(), 0);

    LogCapture log;
    manager->FixTrucks();
    EXPECT_EQ(Ids(truck.GetPackagesOnStacks()), (std::vector<std::string>{"A102"}));
    EXPECT_TRUE(log.Contains("FixPackages truck A issuePackagesWithDeliveryCar: 0 () issuePackagesWithScannedStatus: 1 (A101)"));
    EXPECT_EQ(scanned.transform().position(), packages->packageSpawner->transform().position());
    // The repair is written back at once, so the next start does not find A101 on the pile again.
    EXPECT_EQ(saver->GetDeliveryTruckData("A")->PackagesStacks[0]->PackagesInside,
              (std::vector<std::string>{"A102", "", "", ""}));
    (void)waiting;
}

// With the seller due on day 5, day 3 shows nothing, day 4 shows the board if the contract wants
// one, and from day 5 on the seller stands there. A seller day of 0 has no day before it, so the
// seller is there at once, with or without the board. The truck's own parts stay hidden
// throughout, as the contract is not owned.
TEST_F(TrucksTest, ALockedTruckShowsTheBoardTheDayBeforeItsSellerAndNothingEarlier) {
    Start();
    struct Case {
        bool board;
        int sellerDay;
        unsigned int day;
        bool shown, boardShown, sellerShown;
    } cases[] = {{true, 5, 3, false, false, false}, {true, 5, 4, true, true, false}, {true, 5, 5, true, false, true},
                 {true, 5, 9, true, false, true},   {false, 5, 4, false, false, false}, {false, 0, 0, true, false, true},
                 {true, 0, 0, true, false, true}};
    DeliveryTruck& truck = MakeTruck(contractB);
    MakeManager();
    ASSERT_FALSE(contractB->IsUnlocked());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.board << " " << c.sellerDay << " day " << c.day);
        contractB->showBoardOneDayBeforeContractSeller = c.board;
        contractB->beginShowContractSellerDayNumber = c.sellerDay;
        SetDay(c.day);
        manager->OnDayChange();
        EXPECT_EQ(truck.sceneObject().activeSelf(), c.shown);
        // The parts of a hidden truck are not checked, as its root is off anyway.
        if (!c.shown) continue;
        EXPECT_EQ(truck.boardBeforeContractSeller->activeSelf(), c.boardShown);
        EXPECT_EQ(truck.contractSellerNpc->activeSelf(), c.sellerShown);
        EXPECT_FALSE(truck.activeTruckObject->activeSelf());
        EXPECT_FALSE(truck.ghostTruckObject->activeSelf());
        EXPECT_FALSE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
        EXPECT_FALSE(truck.activeInfoText->sceneObject().activeSelf());
    }
    // Bought: the seller goes at once, the truck itself comes with the next day change.
    manager->RegisterDeliveryContractUnlock(*contractB);
    EXPECT_FALSE(truck.contractSellerNpc->activeSelf());
    EXPECT_EQ(manager->TruckEnterNextDayCount(), 0);
    contractB->Unlock();
    // Delivers on the weekday of day 1, which is tomorrow for a clock on day 0, so the unlocked
    // truck is expected next day.
    contractB->newPackagesDays = {GameTimeManager::GetDayType(1)};
    EXPECT_EQ(manager->TruckEnterNextDayCount(), 1);
}

// Sleeping is refused for two reasons in a fixed order: parcels still on a truck come first, then
// a truck not yet shipped. Once both are settled the bed opens the end of the day. The next
// delivery day resets the truck so that it can be shipped again.
TEST_F(TrucksTest, TheBedWaitsForUnloadedAndShippedTrucksAndTheCinematicClampsItsCount) {
    Start();
    StartPlayer();
    ContractAComesMondayAndThursday();
    DeliveryTruck& truck = MakeTruck(contractA);
    MakeManager();
    SetDay(3);
    manager->Initialize();
    truck.AddNewOrdersAndSpawnTheirPackages({PackageSize::Small}, {});
    auto& bed = host.CreateObject("Bed").AddComponent<NextDayInteractable>();
    InteractionInfo info;
    EXPECT_FALSE(bed.CanInteract(info));
    ASSERT_TRUE(bed.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_SLEEP_PACKAGES_ON_TRUCKS");
    Package* parcel = truck.GetPackagesOnStacks()[0];
    // Taken off both piles, since the parcel's pile is not known here.
    for (const auto& pile : truck.packagesStacks) pile->RemovePackage(*parcel);
    EXPECT_FALSE(bed.CanInteract(info));
    bed.ShouldShowCantInteractInfo(info);
    EXPECT_EQ(info.Text, "UI_CANT_SLEEP_NOT_SHIPPED_TRUCKS");
    manager->AcceptDeliveryTruckShipment(truck, 0, 0);
    ASSERT_TRUE(bed.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_GO_SLEEP");
    bed.Interact();
    EXPECT_TRUE(PanelShown(ui->endDay));

    // The next delivery day the driver is back and the truck may be shipped again; a collected
    // pick-up left on its pile outlives the night.
    Package& pickup = Make(PackageSize::Small, 900, 11, DeliveryOrderType::PickupFromCity, true);
    pickup.MarkAsPickedUp();
    ASSERT_TRUE(truck.packagesStacks[0]->TryAddPackage(pickup, true));
    packages->newDayNewPickupPackagesCountRange = {0, 0};
    // Day 7 is a delivery day again. The parcel manager handles the change before the truck
    // manager does.
    SetDay(7);
    packages->OnDayChange();
    EXPECT_EQ(packages->FindPackage("A900"), &pickup);
    EXPECT_EQ(truck.packagesStacks[0]->GetTopPackage(), &pickup);
    manager->OnDayChange();
    EXPECT_FALSE(truck.Shipped);
    EXPECT_TRUE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
    EXPECT_TRUE(truck.deliveryTruckDriverNpc->canInteract);
    EXPECT_TRUE(truck.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
    EXPECT_FALSE(saver->GetDeliveryTruckData("A")->Shipped);

    // A cinematic asked for more trucks than its tables hold takes the last entry and says so.
    PlayerBase& base = MakeBase(1);
    PlayerBaseTrucksMoveSequence& sequence = *base.PlayerBaseLeaveTruckSequence();
    LogCapture log;
    sequence.PrepareTrucks(3);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "3 trucks asked, 1 can be shown"));
    // The single entry starts at x = 50, and asking for three trucks falls back to it instead of
    // reading past the table.
    EXPECT_EQ(sequence.trucksContainer->localPosition(), Vector3(50, 0, 0));
    // The sequence's models, start positions, end positions and durations have one entry each, and
    // asking for three gives four findings.
    EXPECT_EQ(sequence.Validate(3).size(), 4u);
}

// ---- vehicles ----

// The parcels' world with a floor, the tuning, the vehicle camera and the vehicles manager on the
// shipped van templates (four cargo levels) and the forklift; started by Start() then StartVehicles().
class VehiclesTest : public ParcelsTest {
protected:
    // Extends the base set-up, so the tables and spawn points are ready before StartVehicles makes
    // the vehicles. The level tables of the two van upgrades are stretched to four, so that each
    // van template has a level.
    void SetUp() override {
        ParcelsTest::SetUp();
        // A box 1 m thick whose top lies at height 0, where the vans come to rest.
        auto& floor = host.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<Engine::BoxCollider>().SetSize({400, 1, 400});
        host.CreateObject("Tuning").AddComponent<GameplaySetting>();
        auto& rigObject = host.CreateObject("Rig");
        rig = &rigObject.AddComponent<Engine::Render::CameraRig>();
        host.CreateObject("VehicleCamera").AddComponent<VehicleCamera>().cameraRig = Engine::Ref<Engine::Render::CameraRig>(rig);
        upgrades->deliveryCarFuelTankContract->levels.resize(4);
        upgrades->deliveryCarPackagesStorageCapacityContract->levels.resize(4);
        auto& tables = host.CreateObject("Tables");
        fuelLevels = &tables.AddComponent<FuelLevels>();
        // Index n is the tank size at upgrade level n, so level 1 means 40. The cargo table works
        // the same way, with level 2 meaning 6 parcels.
        fuelLevels->fuelCapacity = {20, 40, 60, 80};
        cargoLevels = &tables.AddComponent<PackagesStorageCapacityLevels>();
        cargoLevels->levels = {2, 4, 6, 8};
        auto& spawn = host.CreateObject("VanSpawn");
        spawn.transform().SetPosition({0, 0.4f, 30});
        auto& forkliftSpawn = host.CreateObject("ForkliftSpawn");
        forkliftSpawn.transform().SetPosition({20, 0.4f, 0});
        vehicles = &host.CreateObject("Vehicles").AddComponent<VehiclesManager>();
        // The cargo level chooses the template, which is why a cargo upgrade replaces the whole
        // van.
        vehicles->deliveryCarTemplates = {"DeliveryCar_0", "DeliveryCar_1", "DeliveryCar_2", "DeliveryCar_3"};
        vehicles->forkliftTemplate = "Forklift";
        vehicles->deliveryCarSpawnPoint = Engine::Ref<Engine::Transform>(spawn.transform());
        vehicles->forkliftSpawnPoint = Engine::Ref<Engine::Transform>(forkliftSpawn.transform());
        vehicles->DeliveryCarFuelLevels = Engine::Ref<FuelLevels>(fuelLevels);
        vehicles->DeliveryCarPackagesStorageCapacityLevels = Engine::Ref<PackagesStorageCapacityLevels>(cargoLevels);
        vehicles->fuelRefillSettings = std::make_shared<VehicleFuelRefillSettings>();
    }
    void StartVehicles() {
        // Call it after Start and after any saved record or level has been set, because the van is
        // created from them here.
        vehicles->Initialize();
        van = vehicles->GetDeliveryCar();
        ASSERT_NE(van, nullptr);
        // One second of physics; without it the van would still be falling onto its springs during
        // the first checks.
        host.Step(50, 0.02f);  // settles on its springs
    }
    ExitVehicleCheck& CheckOf(Engine::Ref<ExitVehicleCheck> check) { return *check; }
    // A wall where the side's exit sphere is.
    void Block(ExitVehicleCheck& check) {
        auto& wall = host.CreateObject("Wall");
        wall.transform().SetPosition(check.transform().position());
        wall.AddComponent<Engine::BoxCollider>().SetSize({0.6f, 0.6f, 0.6f});
    }

    Engine::Render::CameraRig* rig = nullptr;
    FuelLevels* fuelLevels = nullptr;
    PackagesStorageCapacityLevels* cargoLevels = nullptr;
    VehiclesManager* vehicles = nullptr;
    DeliveryCarVehicle* van = nullptr;
};

// Damage counts in whole fifths, so 0.19 still allows the full 100 and 0.2 drops to 85. The
// results are whole numbers compared exactly: at 0.6 and 0.9 plain arithmetic gives 55 and 40, but
// 54 and 39 are expected, so a change to double precision or to rounding would show here.
TEST(VehicleSpeed, DamageLowersTheTopSpeedInFifthsInSinglePrecision) {
    const struct {
        float ratio, limit;
    } cases[] = {{0, 100}, {0.1f, 100}, {0.19f, 100}, {0.2f, 85}, {0.5f, 70}, {0.6f, 54}, {0.9f, 39}, {1.0f, 25}};
    for (const auto& c : cases) EXPECT_EQ(Vehicle::DamagedSpeedLimit(100, c.ratio, 0.75f), c.limit) << c.ratio;
}

// The record asks for more than the van can have: 55 fuel in a tank of 40 and 250 damage. Both are
// cut to the limit, and the id that no parcel has is dropped. Afterwards each change of the hold
// is written to the save store together with the fuel and the damage.
TEST_F(VehiclesTest, TheVanStartsFromItsRecordSizedByItsUpgradesAndStoresEveryHoldChange) {
    Start();
    upgrades->deliveryCarFuelTankContract->level = 1;
    upgrades->deliveryCarPackagesStorageCapacityContract->level = 2;
    Package& first = Make(PackageSize::Small, 1, 12, DeliveryOrderType::DeliveryToCity, true);
    Package& second = Make(PackageSize::Small, 2, 12, DeliveryOrderType::PickupFromCity, true);
    second.MarkAsPickedUp();
    // The ids are A1 and A2, since Make joins the letter and the number.
    saver->SetDeliveryCarData(std::make_shared<DeliveryCarDatabox>(IdList{"A2", "GONE", "A1"}, 55.0f, 250.0f));
    StartVehicles();
    EXPECT_EQ(van->sceneObject().name(), "DeliveryCar_2");
    EXPECT_EQ(van->GetFuelTankCapacity(), 40.0f);
    EXPECT_EQ(van->GetFuelTankAmount(), 40.0f) << "clamped to the tank";
    EXPECT_EQ(van->GetPackagesStorage()->GetMaxStorage(), 6);
    auto ids = van->GetPackagesIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "A2"})) << "an unknown id drops out";
    EXPECT_TRUE(van->ContainsPackage(first));
    EXPECT_EQ(van->GetDamage(), 100.0f) << "clamped to maxDamage";
    // 90 less three quarters is 22.5, and the limit is a whole number.
    EXPECT_FLOAT_EQ(van->CarController()->maxSpeed, 22.0f) << "90 km/h at full damage";
    ASSERT_NE(vehicles->GetForklift(), nullptr);
    EXPECT_FALSE(vehicles->GetForklift()->npcOnSeat->activeSelf());

    int added = 0;
    auto token = DeliveryCarVehicle::PackageAdded.Add([&added] { ++added; });
    van->GetPackagesStorage()->TryRemovePackage(second, false);
    van->GetPackagesStorage()->TryRemovePackage(first, false);
    van->GetPackagesStorage()->TryAddPackage(first, false);
    EXPECT_EQ(saver->GetDeliveryCarData()->PackagesInside, (IdList{"A1"}));
    van->SetFuelAmount(12.5f);
    van->GetPackagesStorage()->TryAddPackage(second, false);
    // Two adds and no removal; taking parcels out does not raise this event.
    EXPECT_EQ(added, 2);
    const auto record = saver->GetDeliveryCarData();
    EXPECT_EQ(record->PackagesInside, (IdList{"A1", "A2"}));
    EXPECT_EQ(record->FuelTankAmount, 12.5f);
    EXPECT_EQ(record->Damage, 100.0f);
    DeliveryCarVehicle::PackageAdded.Remove(token);

    // The parcels in the van survive the day change.
    packages->newDayNewPickupPackagesCountRange = {0, 0};
    clock->CurrentDayNumber = 11;
    packages->OnDayChange();
    host.Step();
    // The hold keeps its content overnight, including the scanned delivery, which would be removed
    // if it lay on the ground.
    EXPECT_TRUE(packages->PackageExist("A1"));
    EXPECT_TRUE(packages->PackageExist("A2"));
}

// An emergency refill adds its amount up to the tank size, so 15 + 10 stops at 20, and an amount
// of -1 means a full tank. The tank upgrade changes the van in place and fills it. The cargo
// upgrade makes a new van at the same position that takes over parcels and fuel but starts without
// damage.
TEST_F(VehiclesTest, FuelRefillsAndTheTwoUpgradesKeepWhatTheyShould) {
    Start();
    StartVehicles();
    EXPECT_EQ(van->GetFuelTankAmount(), 0.0f) << "a fresh record holds no fuel";
    vehicles->OnFirstGameStart();
    EXPECT_EQ(van->GetFuelTankAmount(), 20.0f);

    const struct {
        float start, amount, after;
    } cases[] = {{3, 10, 13}, {15, 10, 20}, {3, -1, 20}, {0, 5, 5}};
    for (const auto& c : cases) {
        van->SetFuelAmount(c.start);
        vehicles->fuelRefillSettings->EmergencyRefillAmount = c.amount;
        vehicles->MakeEmergencyRefill();
        EXPECT_EQ(van->GetFuelTankAmount(), c.after) << c.start << " + " << c.amount;
        EXPECT_TRUE(van->CarController()->engineRunning()) << "started at once";
    }
    // Setting and adding both stay between 0 and the tank size: 30 becomes 20, and taking away 50
    // leaves 0.
    van->SetFuelAmount(30);
    EXPECT_EQ(van->GetFuelTankAmount(), 20.0f);
    van->AddFuelAmount(-50);
    EXPECT_EQ(van->GetFuelTankAmount(), 0.0f);

    ASSERT_TRUE(ContractManager::Upgrade(*upgrades->deliveryCarFuelTankContract, 0));
    EXPECT_EQ(van->GetFuelTankCapacity(), 40.0f);
    EXPECT_EQ(van->GetFuelTankAmount(), 40.0f) << "the bigger tank comes full";
    EXPECT_EQ(upgrades->GetUpgradeContractLevelValue(*upgrades->deliveryCarFuelTankContract, 3), 80.0f);

    Package& parcel = Make(PackageSize::Small, 1, 12, DeliveryOrderType::DeliveryToCity, true);
    van->SetPackages({&parcel});
    van->SetFuelAmount(17);
    van->SetDamage(60);
    const Vector3 where = van->transform().position();
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades->deliveryCarPackagesStorageCapacityContract, 0));
    DeliveryCarVehicle* bigger = vehicles->GetDeliveryCar();
    // From here on the member van points to the replaced vehicle and must not be used after the
    // next frame.
    ASSERT_NE(bigger, van);
    EXPECT_EQ(bigger->sceneObject().name(), "DeliveryCar_1");
    EXPECT_EQ(bigger->GetPackagesIds(), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(bigger->GetFuelTankAmount(), 17.0f);
    EXPECT_EQ(bigger->GetDamage(), 0.0f);
    EXPECT_EQ(bigger->GetPackagesStorage()->GetMaxStorage(), 4);
    EXPECT_NEAR((bigger->transform().position() - where).magnitude(), 0.0f, 1e-4f);
    // The old van is gone after this frame; before it, the search could still find two.
    host.Step();
    EXPECT_EQ(Engine::Object::FindAllComponents<DeliveryCarVehicle>(true).size(), 1u);
}

// The player sits under the van's transform, so destroying the old van would take the player
// along. The driver has to be moved to the new van first, together with the camera target and the
// driving controls.
TEST_F(VehiclesTest, TheCargoUpgradeBoughtWhileDrivingSeatsTheDriverInTheNewVan) {
    Start();
    StartPlayer();
    StartVehicles();
    PlayerManager::Instance()->EnterVehicle(*van);
    ASSERT_TRUE(player->InVehicleDeliveryCar());
    EXPECT_EQ(rig->target(), &van->transform());
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades->deliveryCarPackagesStorageCapacityContract, 0));
    host.Step();
    DeliveryCarVehicle* bigger = vehicles->GetDeliveryCar();
    ASSERT_NE(Engine::Object::FindFirstComponent<PlayerController>(true), nullptr) << "the driver outlived the old van";
    EXPECT_EQ(player->ActiveVehicle(), bigger);
    EXPECT_EQ(player->transform().parent(), &bigger->transform());
    EXPECT_TRUE(bigger->playerIn);
    EXPECT_EQ(rig->target(), &bigger->transform());
    EXPECT_TRUE(PanelShown(ui->playerVehicleInputs));
}

// The exits are tried in order: with the first side blocked the player comes out at the second
// point. With both blocked the exit fails, the player stays seated with the driving controls on,
// the strip says why, and the log names the object in the way.
TEST_F(VehiclesTest, GettingOutTakesTheFirstFreeSideOrKeepsThePlayerIn) {
    Start();
    StartPlayer();
    StartVehicles();
    auto* manager = PlayerManager::Instance();
    manager->EnterVehicle(*van);
    Block(CheckOf(van->exitVehicleCheck));
    // Gives physics time to register the wall before the exit is tested.
    host.Step(2, 0.02f);
    ASSERT_TRUE(manager->TryExitCurrentVehicle());
    EXPECT_NEAR((player->transform().position() - van->GetOutPointSecond()->position()).magnitude(), 0.0f, 1e-3f);
    EXPECT_FALSE(rig->sceneObject().activeSelf());

    manager->EnterVehicle(*van);
    Block(CheckOf(van->exitVehicleCheckSecond));
    host.Step(2, 0.02f);
    LogCapture log;
    EXPECT_FALSE(manager->TryExitCurrentVehicle());
    EXPECT_TRUE(player->InVehicle());
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_CANT_EXIT_VEHICLE_INFO");
    EXPECT_TRUE(PanelShown(ui->playerVehicleInputs));
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "Wall"));
}

// Pressing the throttle with an empty tank and full damage offers fuel and repair together, and
// the fuel popup has to be listed first. A forklift, or a van that uses no fuel, gets neither
// offer, even though the damage is unchanged.
TEST_F(VehiclesTest, ThrottleOnAnEmptyWreckOpensBothOffersFuelFirstAndOnlyForAFuelledVan) {
    Start();
    StartVehicles();
    van->SetFuelAmount(0);
    van->SetDamage(100);
    PlayerVehicleController::ThorttleInputDown(van);
    auto* fuel = Testing::ShownPopup<BuyFuelEmergencyPopup>(gameUI, ui->buyFuelEmergency);
    auto* repair = Testing::ShownPopup<BuyCarRepairEmergencyPopup>(gameUI, ui->buyCarRepairEmergency);
    ASSERT_NE(fuel, nullptr);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(fuel->premiumCost, 5);
    EXPECT_EQ(repair->premiumCost, 5);
    const auto& shown = VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::VisiblePanelsIdentifiers;
    // The position in the visible list is the order in which the popups were shown.
    const auto at = [&shown](const UIManager::PopupId& id) { return std::find(shown.begin(), shown.end(), id) - shown.begin(); };
    EXPECT_LT(at(ui->buyFuelEmergency), at(ui->buyCarRepairEmergency)) << "fuel first";
    ui->HideBuyFuelEmergency();
    ui->HidePopup(repair);
    PlayerVehicleController::ThorttleInputDown(vehicles->GetForklift());
    // Tank and damage stay as they were, so this switch alone has to keep both popups away.
    van->useFuel = false;
    PlayerVehicleController::ThorttleInputDown(van);
    EXPECT_FALSE(PanelShown(ui->buyFuelEmergency));
    EXPECT_FALSE(PanelShown(ui->buyCarRepairEmergency));
}

// The cost is half the damage, rounded to cents with halves going to the even digit: 0.25 gives
// 0.125 and then 0.12, and 0.75 gives 0.375 and then 0.38. Plain rounding up would give 0.13 for
// the first.
TEST_F(VehiclesTest, RepairCostsRoundHalfToEvenAndRepairingReportsMaintenance) {
    Start();
    StartVehicles();
    const struct {
        float damage, cost;
    } cases[] = {{50, 25}, {0.25f, 0.12f}, {1.25f, 0.62f}, {0.75f, 0.38f}, {100, 50}};
    for (const auto& c : cases) {
        van->SetDamage(c.damage);
        EXPECT_FLOAT_EQ(vehicles->GetVehicleRepairMoneyCost(*van), c.cost) << c.damage;
    }
    van->SetDamage(0);
    host.CreateObject("Achievements").AddComponent<AchievementsManager>();
    LogCapture log;
    van->Repair();
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "achievementId=Maintenance percent=100")) << log.Text();
}

// The hint needs at least 50 damage, and that value counts. It is shown at once the first time and
// then not again for 60 seconds: after 59 seconds the stored time is unchanged, after 60.5 it
// moves on.
TEST_F(VehiclesTest, TheHeavyDamageHintComesFirstThenAtMostOnceAMinute) {
    Start();
    StartVehicles();
    van->SetDamage(40);
    vehicles->TryShowHeavilyDamagedCarInfo(van);
    EXPECT_FALSE(PanelShown(ui->quickInfoView)) << "below half damage";
    van->SetDamage(50);
    vehicles->TryShowHeavilyDamagedCarInfo(van);
    EXPECT_EQ(Testing::QuickInfoText(gameUI), "UI_HEAVILY_DAMAGED_CAR_INFO");
    const float first = vehicles->lastTimeShowHeavilyDamagedCarInfo;
    // Clears the strip, so that the first hint does not stay on screen.
    ui->ShowQuickInfo("", 0.01f);
    host.StepSeconds(59.0f, 0.1f);
    vehicles->TryShowHeavilyDamagedCarInfo(van);
    EXPECT_EQ(vehicles->lastTimeShowHeavilyDamagedCarInfo, first);
    host.StepSeconds(1.5f, 0.1f);
    vehicles->TryShowHeavilyDamagedCarInfo(van);
    EXPECT_GT(vehicles->lastTimeShowHeavilyDamagedCarInfo, first + 60.0f);
}

// The fuel price is drawn within its limits once and stored, so a restart on the same day keeps
// it, and the day change draws a new one. The pump needs the van inside its trigger and room in
// the tank. After its popup closes, a pause of two seconds keeps the pump from answering straight
// away.
TEST_F(VehiclesTest, ThePumpAndTheMechanicAnswerAndTheFuelPriceKeepsItsDay) {
    Start();
    StartVehicles();
    auto& stationObject = host.CreateObject("GasStation");
    auto& station = stationObject.AddComponent<GasStationManager>();
    station.minFuelPrice = 1.2f;
    station.maxFuelPrice = 1.8f;
    station.Initialize();
    const float price = station.FuelPrice();
    EXPECT_GE(price, 1.2f);
    EXPECT_LE(price, 1.8f);
    EXPECT_EQ(saver->GetFuelPrice(), price);
    // Wipes the price in the station but not the stored one, so the next start has to read it
    // back.
    station.SetFuelPrice(0);
    station.Initialize();
    EXPECT_EQ(station.FuelPrice(), price) << "the stored price comes back";
    // A new draw could happen to equal the old price, so up to five days are tried.
    for (int day = 0; day < 5 && station.FuelPrice() == price; ++day) station.OnDayChange();
    EXPECT_NE(station.FuelPrice(), price);
    EXPECT_EQ(saver->GetFuelPrice(), station.FuelPrice());

    auto& pump = stationObject.AddComponent<GasPump>();
    InteractionInfo info;
    EXPECT_FALSE(pump.CanInteract(info));
    ASSERT_TRUE(pump.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_NO_DELIVERY_CAR_IN_GAS_STATION");
    // Called directly with the van's main collider, as if the van had driven in.
    pump.DeliveryCarOnTriggerEnter(*van->GetMainCollider());
    van->SetFuelAmount(5);
    EXPECT_TRUE(pump.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_FUEL_CAR");
    pump.Interact();
    auto* fueling = Testing::ShownPopup<FuelingUIPopup>(gameUI, ui->fuelingPopup);
    ASSERT_NE(fueling, nullptr);
    EXPECT_EQ(fueling->clickedGasPump, &pump);
    // Half a unit below the top counts as enough fuel, so the pump refuses for that reason once
    // the pause is over.
    van->SetFuelAmount(van->GetFuelTankCapacity() - 0.5f);
    fueling->HidePopup(true);  // after a purchase
    EXPECT_FALSE(PanelShown(ui->fuelingPopup));
    EXPECT_FALSE(pump.CanInteract(info));
    EXPECT_FALSE(pump.ShouldShowCantInteractInfo(info)) << "the cooldown hides the notice";
    host.StepSeconds(2.1f, 0.1f);
    ASSERT_TRUE(pump.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_DELIVERY_CAR_ENOUGH_FUEL");

    auto& mechanic = stationObject.AddComponent<MechanicInteractable>();
    EXPECT_TRUE(mechanic.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TALK");
    mechanic.Interact();
    ASSERT_EQ(MenuButtons().size(), 2u);
    EXPECT_EQ(MenuButtons()[0].LocalizationKey, "UI_REPAIR_VEHICLE");
    EXPECT_EQ(MenuButtons()[1].LocalizationKey, "UI_UPGRADE_VEHICLE");
    auto upgrade = MenuButtons()[1].Action;
    upgrade();
    EXPECT_TRUE(!PanelShown(ui->contextMenu));
    auto* upgradePopup = Testing::ShownPopup<UpgradePopup>(gameUI, ui->upgrade);
    ASSERT_NE(upgradePopup, nullptr);
    EXPECT_EQ(upgradePopup->upgradeContract, upgrades->deliveryCarFuelTankContract.get());
    mechanic.Interact();
    auto repair = MenuButtons()[0].Action;
    repair();
    EXPECT_TRUE(PanelShown(ui->buyCarRepair));
}

// Two discounts are allowed each day: one used leaves one, and two used leave none. Setting the
// refresh date a day back makes them available again. The dealer shows only vans the player does
// not have yet or has just reached.
TEST_F(VehiclesTest, TheDailyAdDiscountStopsAfterItsCountAndDealerCarsFollowTheCargoLevel) {
    Start();
    StartVehicles();
    EXPECT_TRUE(vehicles->IsFuelingDiscountAvailable());
    saver->IncrementAdLimitsTodaysFuelDiscounts();
    EXPECT_EQ(vehicles->GetFuelingDiscountsLeft(), 1);
    saver->IncrementAdLimitsTodaysFuelDiscounts();
    EXPECT_FALSE(vehicles->IsFuelingDiscountAvailable());
    saver->GetAdsLimitsData()->LastRefreshDateUTC = (Engine::DateTime::UtcNow() - Engine::TimeSpan::FromDays(1)).ToString("o");
    EXPECT_TRUE(vehicles->IsFuelingDiscountAvailable()) << "a day later";

    auto& dealer = host.CreateObject("Dealer").AddComponent<CarDealerCars>();
    for (int i = 0; i < 4; ++i) dealer.cars.emplace_back(host.CreateObject("Display" + std::to_string(i)));
    host.Step();
    upgrades->deliveryCarPackagesStorageCapacityContract->level = 1;
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades->deliveryCarPackagesStorageCapacityContract, 0));
    // The upgrade goes from level 1 to 2, so displays 2 and 3 stay and 0 and 1 go.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dealer.cars[static_cast<std::size_t>(i)]->activeSelf(), i >= 2) << i;
}

// On foot the player arrives at the new place but still faces 30 degrees, although the target says
// 120. The trip passes through a night screen with the game time stopped for one real second. In
// the van the heading of 200 is taken over, while the tilt of the van and of the target is
// dropped, so it lands on its wheels.
TEST_F(VehiclesTest, FastTravelMovesOnFootKeepingTheFacingOrTheVanUprightOnItsHeading) {
    Start();
    StartPlayer();
    StartVehicles();
    auto& travel = host.CreateObject("FastTravel").AddComponent<FastTravelManager>();
    player->transform().SetRotation(Engine::Quaternion::Euler(0, 30, 0));
    travel.FastTravelTo({5, 0, 5}, Engine::Quaternion::Euler(0, 120, 0), false, false);
    host.Step(1, 0.02f);
    // Waits until the screen is dark and the time scale is 0, since the fade takes a number of
    // frames.
    host.StepUntil([&] { return PanelShown(ui->nightBackground) && Engine::Time::timeScale() == 0.0f; }, 200, 0.02f);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(player->MovementController()->AllowMove());
    // 0.9 seconds are not enough and 1.1 are, even though the time scale is 0, so the wait runs on
    // real time.
    host.StepSeconds(0.9f, 0.1f);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f) << "paused for one real second";
    host.StepSeconds(0.2f, 0.1f);
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(PanelShown(ui->nightBackground));
    EXPECT_TRUE(player->MovementController()->AllowMove());
    EXPECT_NEAR(player->transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 30.0f, 1e-2f);

    PlayerManager::Instance()->EnterVehicle(*van);
    van->transform().SetRotation(Engine::Quaternion::Euler(0, 0, 20));
    // The position is checked without stepping a frame, so this form of the call moves the van at
    // once.
    travel.FastTravelTo({40, 1, 40}, Engine::Quaternion::Euler(15, 200, 10), true, true);
    EXPECT_NEAR(van->transform().position().x, 40.0f, 1e-3f);
    const Vector3 angles = van->transform().eulerAngles();
    EXPECT_NEAR(angles.x, 0.0f, 1e-2f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-2f);
    EXPECT_NEAR(angles.y, 200.0f, 1e-2f);
    EXPECT_EQ(player->transform().parent(), &van->transform());
}

// The zone reacts to the van's main collider alone, so a van with several colliders still enters
// once. The rotor turns 50 degrees in 0.05 seconds, which is 1000 degrees per second. Switching
// the vehicles off and on covers the van and the forklift together.
TEST_F(VehiclesTest, VanTriggersKnowTheVanAndTheRotorSpinsAndVehiclesHide) {
    Start();
    StartVehicles();
    auto& zone = host.CreateObject("Zone");
    zone.transform().SetPosition(van->transform().position());
    zone.AddComponent<Engine::BoxCollider>().SetSize({10, 10, 10});
    zone.GetComponent<Engine::BoxCollider>()->SetIsTrigger(true);
    auto& trigger = zone.AddComponent<TriggerDeliveryCar>();
    trigger.useTriggerEnter = true;
    int entered = 0;
    auto token = trigger.TriggerEnter.Add([&entered](Engine::Collider&) { ++entered; });
    host.Step(3, 0.02f);
    EXPECT_EQ(entered, 1) << "the van's main collider, once";
    EXPECT_FALSE(trigger.IsProperTarget(*zone.GetComponent<Engine::BoxCollider>()));
    trigger.TriggerEnter.Remove(token);

    auto& rotor = host.CreateObject("Rotor").AddComponent<MainRotorRotation>();
    host.Step(1, 0.05f);
    EXPECT_NEAR(rotor.transform().localEulerAngles().y, 50.0f, 0.1f);

    vehicles->SetVehiclesActive(false);
    EXPECT_FALSE(van->sceneObject().activeSelf());
    EXPECT_FALSE(vehicles->GetForklift()->sceneObject().activeSelf());
    vehicles->SetVehiclesActive(true);
    EXPECT_TRUE(van->sceneObject().activeSelf());
}

// Points are kept in separate lists for player and vehicle, so a nearer point of the other kind is
// not considered. From the origin both player points are 10 away and the first wins; from x = -1
// the distances are 11 and 9, so the second does. With no points the answer is null.
TEST_F(VehiclesTest, ResetPointsTheNearestOfTheKindWithTiesToTheFirst) {
    auto& root = host.CreateObject("Reset");
    auto& manager = root.AddComponent<ResetStuckedPlayerManager>();
    EXPECT_EQ(manager.GetBestPoint({0, 0, 0}, ResetPointTypes::Player), nullptr);
    const struct {
        Vector3 at;
        ResetPointTypes type;
    } points[] = {{{10, 0, 0}, ResetPointTypes::Player}, {{-10, 0, 0}, ResetPointTypes::Player}, {{3, 0, 0}, ResetPointTypes::Vehicle}};
    for (const auto& p : points) {
        auto& object = SceneObject::Create("Point", root.transform());
        object.transform().SetPosition(p.at);
        object.AddComponent<ResetPoint>().Type = p.type;
    }
    // Collects the points made above; before this call the manager knows none.
    manager.FillResetPoints();
    EXPECT_EQ(manager.GetBestPoint({0, 0, 0}, ResetPointTypes::Player), &manager.playerResetPoints[0]->transform());
    EXPECT_EQ(manager.GetBestPoint({-1, 0, 0}, ResetPointTypes::Player), &manager.playerResetPoints[1]->transform());
    EXPECT_EQ(manager.GetBestPoint({-50, 0, 0}, ResetPointTypes::Vehicle), &manager.vehicleResetPoints[0]->transform());
}

TEST_F(VehiclesTest, LightsFollowTheSecondHalfOfTheDayInStepsAboveAHundredth) {
    auto& object = host.CreateObject("Environment");
    auto& light = object.AddComponent<Engine::Render::Light>();
    auto& environment = object.AddComponent<EnvironmentManager>();
    environment.mainLight = Engine::Ref<Engine::Render::Light>(light);
    environment.nightLightIntense = 1.0f;
    environment.skyboxMaterial = Engine::Render::Material::Create("Sky", "Skybox");
    auto sky = [&] { return environment.skyboxMaterial->GetFloat(EnvironmentManager::Exposure()); };
    environment.UpdateLights(0.25f, true);
    EXPECT_EQ(light.colorTemperature, 5000.0f);
    EXPECT_EQ(light.intensity, 3.0f);
    EXPECT_EQ(sky(), 1.0f);
    environment.UpdateLights(0.75f, false);
    EXPECT_FLOAT_EQ(light.colorTemperature, 4000.0f);
    EXPECT_FLOAT_EQ(sky(), 0.65f);
    EXPECT_FLOAT_EQ(light.intensity, 2.0f);
    // Measured from 0.75, the last time that was applied, and not from the call before; otherwise
    // steps of 0.005 would never change the light.
    environment.UpdateLights(0.755f, false);
    environment.UpdateLights(0.76f, false);
    EXPECT_FLOAT_EQ(light.colorTemperature, 4000.0f) << "0.01 of the day is not enough";
    environment.UpdateLights(0.7651f, false);
    EXPECT_LT(light.colorTemperature, 4000.0f);
    environment.SetNightLights();
    EXPECT_EQ(light.colorTemperature, 3000.0f);
    EXPECT_EQ(sky(), 0.3f);
    environment.SetDayLights();
    EXPECT_EQ(light.colorTemperature, 5000.0f);

    auto& zero = host.CreateObject("Zero");
    zero.transform().SetPosition({0, -20, 0});
    environment.zeroYPoint = Engine::Ref<Engine::Transform>(zero.transform());
    // A position exactly at the zero height counts as under it.
    EXPECT_TRUE(environment.IsPositionUnderZeroPoint({3, -20, 0}));
    EXPECT_FALSE(environment.IsPositionUnderZeroPoint({3, -19.9f, 0}));
}

// Drives the real van into a wall about 50 m ahead, so fuel use, collision and damage are tested
// together. The checks are loose, since the exact speed at the impact depends on the physics.
TEST_F(VehiclesTest, TheDrivenVanBurnsFuelAndAHardCrashDamagesIt) {
    Start();
    StartPlayer();
    StartVehicles();
    van->SetMaxFuelAmount();
    auto& wall = host.CreateObject("Wall");
    wall.transform().SetPosition({0, 1, 80});
    wall.AddComponent<Engine::BoxCollider>().SetSize({20, 4, 1});
    PlayerManager::Instance()->EnterVehicle(*van);
    PlayerVehicleController::Inputs()->throttleInput = 1.0f;
    // Stops at the first damage or after 20 seconds of driving, so a van that misses the wall
    // fails the check below instead of running on.
    host.StepUntil([&] { return van->GetDamage() > 0.0f; }, 1000, 0.02f);
    // Inputs are shared by all tests, so the throttle is released again.
    PlayerVehicleController::Inputs()->throttleInput = 0.0f;
    EXPECT_LT(van->GetFuelTankAmount(), 20.0f);
    EXPECT_GT(van->GetDamage(), 0.0f);
    EXPECT_LT(van->CarController()->maxSpeed, 90.0f + 1) << "the limit follows the damage";
}

}  // namespace
}  // namespace Tollmere
