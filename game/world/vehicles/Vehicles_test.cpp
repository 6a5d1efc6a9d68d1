// The van and the forklift: driving, fuel, damage and repair, the gas station, fast travel and vehicle lights.

#include "game/world/parcels/ParcelsFixture_test.h"

namespace Tollmere {
namespace {

// ---- vehicles ----

// The parcels' world with a floor, the tuning, the vehicle camera and the vehicles manager on the
// shipped van templates (four cargo levels) and the forklift; started by Start() then StartVehicles().
class VehiclesTest : public ParcelsTest {
protected:
    // The world is only built here. Nothing reads it until StartVehicles() calls Initialize, so a
    // test can still change contract levels or the saved van record between SetUp and that call.
    void SetUp() override {
        ParcelsTest::SetUp();
        auto& floor = host_.CreateObject("Floor");
        // The box is one unit high and centred half a unit down, which puts its top at y = 0. Both
        // spawn points sit 0.4 above that, so the vehicles drop a little and need time to settle.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<Engine::BoxCollider>().SetSize({400, 1, 400});
        host_.CreateObject("Tuning").AddComponent<GameplaySetting>();
        auto& rigObject = host_.CreateObject("Rig");
        rig_ = &rigObject.AddComponent<Engine::Render::CameraRig>();
        host_.CreateObject("VehicleCamera").AddComponent<VehicleCamera>().cameraRig =
            Engine::Ref<Engine::Render::CameraRig>(rig_);
        // Both contracts get four levels to match the four fuel capacities, the four cargo
        // capacities and the four van templates. A contract level is an index into these lists, so
        // they have to keep the same length.
        upgrades_->deliveryCarFuelTankContract->levels.resize(4);
        upgrades_->deliveryCarPackagesStorageCapacityContract->levels.resize(4);
        auto& tables = host_.CreateObject("Tables");
        fuelLevels_ = &tables.AddComponent<FuelLevels>();
        fuelLevels_->fuelCapacity = {20, 40, 60, 80};
        cargoLevels_ = &tables.AddComponent<PackagesStorageCapacityLevels>();
        cargoLevels_->levels = {2, 4, 6, 8};
        auto& spawn = host_.CreateObject("VanSpawn");
        spawn.transform().SetPosition({0, 0.4f, 30});
        auto& forkliftSpawn = host_.CreateObject("ForkliftSpawn");
        forkliftSpawn.transform().SetPosition({20, 0.4f, 0});
        vehicles_ = &host_.CreateObject("Vehicles").AddComponent<VehiclesManager>();
        vehicles_->deliveryCarTemplates = {"DeliveryCar_0", "DeliveryCar_1", "DeliveryCar_2", "DeliveryCar_3"};
        vehicles_->forkliftTemplate = "Forklift";
        vehicles_->deliveryCarSpawnPoint = Engine::Ref<Engine::Transform>(spawn.transform());
        vehicles_->forkliftSpawnPoint = Engine::Ref<Engine::Transform>(forkliftSpawn.transform());
        vehicles_->DeliveryCarFuelLevels = Engine::Ref<FuelLevels>(fuelLevels_);
        vehicles_->DeliveryCarPackagesStorageCapacityLevels = Engine::Ref<PackagesStorageCapacityLevels>(cargoLevels_);
        vehicles_->fuelRefillSettings = std::make_shared<VehicleFuelRefillSettings>();
    }
    // Call it after Start() and after any change to the contracts or the saved record, because
    // Initialize builds the van from them.
    void StartVehicles() {
        vehicles_->Initialize();
        van_ = vehicles_->GetDeliveryCar();
        ASSERT_NE(van_, nullptr);
        // Fifty steps of 0.02 make one simulated second. Tests that read the van's position or
        // drive it rely on it being at rest by then.
        host_.Step(50, 0.02f);  // settles on its springs
    }
    ExitVehicleCheck& CheckOf(Engine::Ref<ExitVehicleCheck> check) { return *check; }
    // A wall where the side's exit sphere is.
    void Block(ExitVehicleCheck& check) {
        // The wall is a 0.6 cube centred on the check itself. Callers run a couple of physics
        // steps afterwards, before they ask whether the side is free.
        auto& wall = host_.CreateObject("Wall");
        wall.transform().SetPosition(check.transform().position());
        wall.AddComponent<Engine::BoxCollider>().SetSize({0.6f, 0.6f, 0.6f});
    }

    Engine::Render::CameraRig* rig_ = nullptr;
    FuelLevels* fuelLevels_ = nullptr;
    PackagesStorageCapacityLevels* cargoLevels_ = nullptr;
    VehiclesManager* vehicles_ = nullptr;
    // StartVehicles() sets this once. A cargo upgrade replaces the van with another object and
    // leaves this pointer on the old one, so tests fetch the new van from GetDeliveryCar() after
    // it.
    DeliveryCarVehicle* van_ = nullptr;
};

TEST(VehicleSpeed, DamageLowersTheTopSpeedInFifthsInSinglePrecision) {
    // The loss grows per full fifth of damage: 0.5 holds two fifths, so 0.4 * 0.75 = 0.3 is taken
    // off and 70 stays. Exact arithmetic would give 55 at 0.6 and 40 at 0.9. The expected 54 and
    // 39 pin the float result that lands just below and loses its fraction, so moving the formula
    // to double would break these cases.
    const struct {
        float ratio, limit;
    } cases[] = {{0, 100}, {0.1f, 100}, {0.19f, 100}, {0.2f, 85}, {0.5f, 70}, {0.6f, 54}, {0.9f, 39}, {1.0f, 25}};
    for (const auto& c : cases) EXPECT_EQ(Vehicle::DamagedSpeedLimit(100, c.ratio, 0.75f), c.limit) << c.ratio;
}

TEST_F(VehiclesTest, TheVanStartsFromItsRecordSizedByItsUpgradesAndStoresEveryHoldChange) {
    Start();
    upgrades_->deliveryCarFuelTankContract->level = 1;
    upgrades_->deliveryCarPackagesStorageCapacityContract->level = 2;
    Package& first = Make(PackageSize::Small, 1, 12, DeliveryOrderType::DeliveryToCity, true);
    Package& second = Make(PackageSize::Small, 2, 12, DeliveryOrderType::PickupFromCity, true);
    second.MarkAsPickedUp();
    // The record has to be stored before StartVehicles(), and it is out of bounds on purpose: 55
    // fuel for a tank of 40, 250 damage for a maximum of 100, and one id that no parcel has.
    saver_->SetDeliveryCarData(std::make_shared<DeliveryCarDatabox>(IdList{"A2", "GONE", "A1"}, 55.0f, 250.0f));
    StartVehicles();
    // Cargo level 2 picks both the template with index 2 and the third capacity, 6. The fuel
    // contract has its own level, 1, which gives the tank of 40.
    EXPECT_EQ(van_->sceneObject().name(), "DeliveryCar_2");
    EXPECT_EQ(van_->GetFuelTankCapacity(), 40.0f);
    EXPECT_EQ(van_->GetFuelTankAmount(), 40.0f) << "clamped to the tank";
    EXPECT_EQ(van_->GetPackagesStorage()->GetMaxStorage(), 6);
    auto ids = van_->GetPackagesIds();
    // Sorting keeps the order in which the parcels were loaded out of this check. Only the set of
    // ids matters here.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "A2"})) << "an unknown id drops out";
    EXPECT_TRUE(van_->ContainsPackage(first));
    EXPECT_EQ(van_->GetDamage(), 100.0f) << "clamped to maxDamage";
    EXPECT_FLOAT_EQ(van_->CarController()->maxSpeed, 22.0f) << "90 km/h at full damage";
    ASSERT_NE(vehicles_->GetForklift(), nullptr);
    EXPECT_FALSE(vehicles_->GetForklift()->npcOnSeat->activeSelf());

    // The event belongs to the class and not to one van. Two removals and two additions follow,
    // and only the additions may raise the count.
    int added = 0;
    auto token = DeliveryCarVehicle::PackageAdded.Add([&added] { ++added; });
    van_->GetPackagesStorage()->TryRemovePackage(second, false);
    van_->GetPackagesStorage()->TryRemovePackage(first, false);
    van_->GetPackagesStorage()->TryAddPackage(first, false);
    // The hold went from both parcels to none and back to the first, and the record already shows
    // it without any explicit save.
    EXPECT_EQ(saver_->GetDeliveryCarData()->PackagesInside, (IdList{"A1"}));
    // The fuel is changed before the next parcel goes in, so the record read below shows that
    // storing a hold change writes the current fuel and damage along with the ids.
    van_->SetFuelAmount(12.5f);
    van_->GetPackagesStorage()->TryAddPackage(second, false);
    EXPECT_EQ(added, 2);
    const auto record = saver_->GetDeliveryCarData();
    EXPECT_EQ(record->PackagesInside, (IdList{"A1", "A2"}));
    EXPECT_EQ(record->FuelTankAmount, 12.5f);
    EXPECT_EQ(record->Damage, 100.0f);
    // The handler captures a local by reference while the event is static, so it has to be removed
    // before the test returns. Otherwise a later parcel added in another test would write to a
    // dead variable.
    DeliveryCarVehicle::PackageAdded.Remove(token);

    // The parcels in the van survive the day change.
    packages_->newDayNewPickupPackagesCountRange = {0, 0};
    // The day is set by hand and the day change is called directly, so the clock does not have to
    // run through a night. With the pickup range at zero, no new pickup parcels are asked for.
    clock_->CurrentDayNumber = 11;
    packages_->OnDayChange();
    host_.Step();
    EXPECT_TRUE(packages_->PackageExist("A1"));
    EXPECT_TRUE(packages_->PackageExist("A2"));
}

TEST_F(VehiclesTest, FuelRefillsAndTheTwoUpgradesKeepWhatTheyShould) {
    Start();
    StartVehicles();
    EXPECT_EQ(van_->GetFuelTankAmount(), 0.0f) << "a fresh record holds no fuel";
    // The first start of a game is what fills the tank. Initialize alone leaves a new van empty,
    // and level 0 holds 20.
    vehicles_->OnFirstGameStart();
    EXPECT_EQ(van_->GetFuelTankAmount(), 20.0f);

    // The cases cover a plain addition (3 + 10 = 13), a clamp at the tank (15 + 10 gives 20, not
    // 25), a negative amount that means a full tank, and a start from empty (0 + 5 = 5).
    const struct { float start, amount, after; } cases[] = {{3, 10, 13}, {15, 10, 20}, {3, -1, 20}, {0, 5, 5}};
    for (const auto& c : cases) {
        van_->SetFuelAmount(c.start);
        vehicles_->fuelRefillSettings->EmergencyRefillAmount = c.amount;
        vehicles_->MakeEmergencyRefill();
        EXPECT_EQ(van_->GetFuelTankAmount(), c.after) << c.start << " + " << c.amount;
        EXPECT_TRUE(van_->CarController()->engineRunning()) << "started at once";
    }
    // The amount is held between 0 and the capacity from both sides: 30 becomes 20, and 20 - 50
    // becomes 0.
    van_->SetFuelAmount(30);
    EXPECT_EQ(van_->GetFuelTankAmount(), 20.0f);
    van_->AddFuelAmount(-50);
    EXPECT_EQ(van_->GetFuelTankAmount(), 0.0f);

    // The fuel upgrade changes the van in place, so van_ stays usable after it. The tank was just
    // emptied, so the 40 found afterwards can only come from the upgrade filling it.
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades_->deliveryCarFuelTankContract, 0));
    EXPECT_EQ(van_->GetFuelTankCapacity(), 40.0f);
    EXPECT_EQ(van_->GetFuelTankAmount(), 40.0f) << "the bigger tank comes full";
    EXPECT_EQ(upgrades_->GetUpgradeContractLevelValue(*upgrades_->deliveryCarFuelTankContract, 3), 80.0f);

    Package& parcel = Make(PackageSize::Small, 1, 12, DeliveryOrderType::DeliveryToCity, true);
    van_->SetPackages({&parcel});
    van_->SetFuelAmount(17);
    // Fuel and damage get values that a new van would not have by itself. This shows which one is
    // carried over (17 fuel) and which one is dropped (damage back to 0).
    van_->SetDamage(60);
    // The position is copied before the upgrade, because the new van has to stand where the old
    // one stood and the old one is about to go.
    const Vector3 where = van_->transform().position();
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades_->deliveryCarPackagesStorageCapacityContract, 0));
    DeliveryCarVehicle* bigger = vehicles_->GetDeliveryCar();
    // From here van_ points to the replaced van, and everything below goes through the new
    // pointer.
    ASSERT_NE(bigger, van_);
    EXPECT_EQ(bigger->sceneObject().name(), "DeliveryCar_1");
    EXPECT_EQ(bigger->GetPackagesIds(), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(bigger->GetFuelTankAmount(), 17.0f);
    EXPECT_EQ(bigger->GetDamage(), 0.0f);
    EXPECT_EQ(bigger->GetPackagesStorage()->GetMaxStorage(), 4);
    EXPECT_NEAR((bigger->transform().position() - where).magnitude(), 0.0f, 1e-4f);
    // The old van is given a frame to disappear before the vans are counted. The count of one
    // would catch a replaced van left behind in the scene.
    host_.Step();
    EXPECT_EQ(Engine::Object::FindAllComponents<DeliveryCarVehicle>(true).size(), 1u);
}

TEST_F(VehiclesTest, TheCargoUpgradeBoughtWhileDrivingSeatsTheDriverInTheNewVan) {
    Start();
    StartPlayer();
    StartVehicles();
    PlayerManager::Instance()->EnterVehicle(*van_);
    ASSERT_TRUE(player_->InVehicleDeliveryCar());
    EXPECT_EQ(rig_->target(), &van_->transform());
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades_->deliveryCarPackagesStorageCapacityContract, 0));
    // The step lets the removal of the old van take effect, so the checks below see what really
    // remains after the swap.
    host_.Step();
    DeliveryCarVehicle* bigger = vehicles_->GetDeliveryCar();
    // A seated player is a child of the vehicle's transform. Unless the player is moved out before
    // the old van is destroyed, the player goes with it.
    ASSERT_NE(Engine::Object::FindFirstComponent<PlayerController>(true), nullptr) << "the driver outlived the old van";
    EXPECT_EQ(player_->ActiveVehicle(), bigger);
    EXPECT_EQ(player_->transform().parent(), &bigger->transform());
    EXPECT_TRUE(bigger->playerIn);
    // The camera has to be pointed at the new van too, or it would keep following the transform of
    // the removed one.
    EXPECT_EQ(rig_->target(), &bigger->transform());
    EXPECT_TRUE(PanelShown(ui_->playerVehicleInputs));
}

TEST_F(VehiclesTest, GettingOutTakesTheFirstFreeSideOrKeepsThePlayerIn) {
    Start();
    StartPlayer();
    StartVehicles();
    auto* manager = PlayerManager::Instance();
    manager->EnterVehicle(*van_);
    Block(CheckOf(van_->exitVehicleCheck));
    // The wall was created after the last physics step, so it needs steps of its own before the
    // exit check can meet it.
    host_.Step(2, 0.02f);
    ASSERT_TRUE(manager->TryExitCurrentVehicle());
    // The first side is walled up, so the player has to stand at the second exit point.
    EXPECT_NEAR((player_->transform().position() - van_->GetOutPointSecond()->position()).magnitude(), 0.0f, 1e-3f);
    // The vehicle camera is switched off on foot and is needed again only after the next
    // EnterVehicle.
    EXPECT_FALSE(rig_->sceneObject().activeSelf());

    manager->EnterVehicle(*van_);
    // The first wall still stands, so this one closes the last way out. The exit must now fail and
    // leave the player seated with the driving inputs on screen.
    Block(CheckOf(van_->exitVehicleCheckSecond));
    host_.Step(2, 0.02f);
    // The capture starts just before the failing attempt, and the log has to name the object that
    // blocks the way.
    LogCapture log;
    EXPECT_FALSE(manager->TryExitCurrentVehicle());
    EXPECT_TRUE(player_->InVehicle());
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "UI_CANT_EXIT_VEHICLE_INFO");
    EXPECT_TRUE(PanelShown(ui_->playerVehicleInputs));
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "Wall"));
}

TEST_F(VehiclesTest, ThrottleOnAnEmptyWreckOpensBothOffersFuelFirstAndOnlyForAFuelledVan) {
    Start();
    StartVehicles();
    van_->SetFuelAmount(0);
    van_->SetDamage(100);
    // The handler is given the vehicle directly, so no player has to sit in it. One press with an
    // empty tank and full damage has to open both offers.
    PlayerVehicleController::ThorttleInputDown(van_);
    auto* fuel = Testing::ShownPopup<BuyFuelEmergencyPopup>(gameUI_, ui_->buyFuelEmergency);
    auto* repair = Testing::ShownPopup<BuyCarRepairEmergencyPopup>(gameUI_, ui_->buyCarRepairEmergency);
    ASSERT_NE(fuel, nullptr);
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(fuel->premiumCost, 5);
    EXPECT_EQ(repair->premiumCost, 5);
    // This list holds the identifiers of the visible panels in order, so comparing positions in it
    // tells which offer was opened first.
    const auto& shown = VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::VisiblePanelsIdentifiers;
    const auto at = [&shown](const UIManager::PopupId& id) {
        return std::find(shown.begin(), shown.end(), id) - shown.begin();
    };
    EXPECT_LT(at(ui_->buyFuelEmergency), at(ui_->buyCarRepairEmergency)) << "fuel first";
    // Both offers have to be closed first, or the two negative checks at the end would find the
    // panels left from this press.
    ui_->HideBuyFuelEmergency();
    ui_->HidePopup(repair);
    PlayerVehicleController::ThorttleInputDown(vehicles_->GetForklift());
    // The van still has no fuel and full damage. Turning its fuel use off must be enough to
    // suppress the repair offer as well as the fuel offer.
    van_->useFuel = false;
    PlayerVehicleController::ThorttleInputDown(van_);
    EXPECT_FALSE(PanelShown(ui_->buyFuelEmergency));
    EXPECT_FALSE(PanelShown(ui_->buyCarRepairEmergency));
}

TEST_F(VehiclesTest, RepairCostsRoundHalfToEvenAndRepairingReportsMaintenance) {
    Start();
    StartVehicles();
    // The price is half the damage, rounded to two decimals. The small cases are exact ties in
    // binary: 0.125 goes down to 0.12, 0.625 down to 0.62 and 0.375 up to 0.38, so the last digit
    // kept is even. Rounding halves upwards would give 0.13 and 0.63.
    const struct {
        float damage, cost;
    } cases[] = {{50, 25}, {0.25f, 0.12f}, {1.25f, 0.62f}, {0.75f, 0.38f}, {100, 50}};
    for (const auto& c : cases) {
        van_->SetDamage(c.damage);
        EXPECT_FLOAT_EQ(vehicles_->GetVehicleRepairMoneyCost(*van_), c.cost) << c.damage;
    }
    // With no damage left, the repair still has to report the achievement. The manager is created
    // only now, after the price cases.
    van_->SetDamage(0);
    host_.CreateObject("Achievements").AddComponent<AchievementsManager>();
    LogCapture log;
    van_->Repair();
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "achievementId=Maintenance percent=100")) << log.Text();
}

TEST_F(VehiclesTest, TheHeavyDamageHintComesFirstThenAtMostOnceAMinute) {
    Start();
    StartVehicles();
    van_->SetDamage(40);
    vehicles_->TryShowHeavilyDamagedCarInfo(van_);
    EXPECT_FALSE(PanelShown(ui_->quickInfoView)) << "below half damage";
    van_->SetDamage(50);
    vehicles_->TryShowHeavilyDamagedCarInfo(van_);
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "UI_HEAVILY_DAMAGED_CAR_INFO");
    // The time of the last hint is the evidence for the rest of the test: it stays the same while
    // the hint is held back and moves when the hint is shown again.
    const float first = vehicles_->lastTimeShowHeavilyDamagedCarInfo;
    ui_->ShowQuickInfo("", 0.01f);
    // 59 seconds are still inside the minute, so the call below must change nothing. The 1.5
    // seconds after it bring the total to about 60.5 and open the way for the next hint.
    host_.StepSeconds(59.0f, 0.1f);
    vehicles_->TryShowHeavilyDamagedCarInfo(van_);
    EXPECT_EQ(vehicles_->lastTimeShowHeavilyDamagedCarInfo, first);
    host_.StepSeconds(1.5f, 0.1f);
    vehicles_->TryShowHeavilyDamagedCarInfo(van_);
    EXPECT_GT(vehicles_->lastTimeShowHeavilyDamagedCarInfo, first + 60.0f);
}

TEST_F(VehiclesTest, ThePumpAndTheMechanicAnswerAndTheFuelPriceKeepsItsDay) {
    Start();
    StartVehicles();
    auto& stationObject = host_.CreateObject("GasStation");
    auto& station = stationObject.AddComponent<GasStationManager>();
    station.minFuelPrice = 1.2f;
    station.maxFuelPrice = 1.8f;
    // The first Initialize finds no stored price, draws one between the two limits and saves it.
    station.Initialize();
    const float price = station.FuelPrice();
    EXPECT_GE(price, 1.2f);
    EXPECT_LE(price, 1.8f);
    EXPECT_EQ(saver_->GetFuelPrice(), price);
    // Only the station's own price is overwritten here. The second Initialize has to take the
    // saved price back instead of drawing another.
    station.SetFuelPrice(0);
    station.Initialize();
    EXPECT_EQ(station.FuelPrice(), price) << "the stored price comes back";
    // A new draw may happen to equal the old price, so up to five days are tried and the loop
    // stops at the first different one.
    for (int day = 0; day < 5 && station.FuelPrice() == price; ++day) station.OnDayChange();
    EXPECT_NE(station.FuelPrice(), price);
    EXPECT_EQ(saver_->GetFuelPrice(), station.FuelPrice());

    auto& pump = stationObject.AddComponent<GasPump>();
    InteractionInfo info;
    EXPECT_FALSE(pump.CanInteract(info));
    ASSERT_TRUE(pump.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_NO_DELIVERY_CAR_IN_GAS_STATION");
    // The van's collider is handed to the trigger handler directly, so the van does not have to be
    // driven to the pump.
    pump.DeliveryCarOnTriggerEnter(*van_->GetMainCollider());
    van_->SetFuelAmount(5);
    EXPECT_TRUE(pump.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_FUEL_CAR");
    pump.Interact();
    auto* fueling = Testing::ShownPopup<FuelingUIPopup>(gameUI_, ui_->fuelingPopup);
    ASSERT_NE(fueling, nullptr);
    EXPECT_EQ(fueling->clickedGasPump, &pump);
    // The tank is left half a unit short, 19.5 of 20. That already counts as enough fuel, so the
    // pump must refuse without the tank being completely full.
    van_->SetFuelAmount(van_->GetFuelTankCapacity() - 0.5f);
    fueling->HidePopup(true);  // after a purchase
    EXPECT_FALSE(PanelShown(ui_->fuelingPopup));
    EXPECT_FALSE(pump.CanInteract(info));
    EXPECT_FALSE(pump.ShouldShowCantInteractInfo(info)) << "the cooldown hides the notice";
    // The notice is held back for a short time after the popup closes. After 2.1 seconds it must
    // be back, now with the reason that the tank is full enough.
    host_.StepSeconds(2.1f, 0.1f);
    ASSERT_TRUE(pump.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_DELIVERY_CAR_ENOUGH_FUEL");

    auto& mechanic = stationObject.AddComponent<MechanicInteractable>();
    EXPECT_TRUE(mechanic.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TALK");
    mechanic.Interact();
    ASSERT_EQ(MenuButtons().size(), 2u);
    EXPECT_EQ(MenuButtons()[0].LocalizationKey, "UI_REPAIR_VEHICLE");
    EXPECT_EQ(MenuButtons()[1].LocalizationKey, "UI_UPGRADE_VEHICLE");
    // The action is copied out of the menu before it runs, because running it closes the menu that
    // holds it.
    auto upgrade = MenuButtons()[1].Action;
    upgrade();
    EXPECT_TRUE(!PanelShown(ui_->contextMenu));
    auto* upgradePopup = Testing::ShownPopup<UpgradePopup>(gameUI_, ui_->upgrade);
    ASSERT_NE(upgradePopup, nullptr);
    EXPECT_EQ(upgradePopup->upgradeContract, upgrades_->deliveryCarFuelTankContract.get());
    // Choosing an entry closed the menu, so the mechanic is asked again before the other entry is
    // tried.
    mechanic.Interact();
    auto repair = MenuButtons()[0].Action;
    repair();
    EXPECT_TRUE(PanelShown(ui_->buyCarRepair));
}

TEST_F(VehiclesTest, TheDailyAdDiscountStopsAfterItsCountAndDealerCarsFollowTheCargoLevel) {
    Start();
    StartVehicles();
    EXPECT_TRUE(vehicles_->IsFuelingDiscountAvailable());
    saver_->IncrementAdLimitsTodaysFuelDiscounts();
    // Two discounts are allowed per day: one use leaves 1, and the second use ends them.
    EXPECT_EQ(vehicles_->GetFuelingDiscountsLeft(), 1);
    saver_->IncrementAdLimitsTodaysFuelDiscounts();
    EXPECT_FALSE(vehicles_->IsFuelingDiscountAvailable());
    // The stored refresh date is moved back by one day in the round-trip date format. The counters
    // then belong to an earlier day and have to stop counting against the player.
    saver_->GetAdsLimitsData()->LastRefreshDateUTC =
        (Engine::DateTime::UtcNow() - Engine::TimeSpan::FromDays(1)).ToString("o");
    EXPECT_TRUE(vehicles_->IsFuelingDiscountAvailable()) << "a day later";

    auto& dealer = host_.CreateObject("Dealer").AddComponent<CarDealerCars>();
    for (int i = 0; i < 4; ++i) dealer.cars.emplace_back(host_.CreateObject("Display" + std::to_string(i)));
    host_.Step();
    // The level is set directly to 1 so that a single purchase brings it to 2. The dealer must
    // then hide displays 0 and 1 and keep 2 and 3, the van now owned and the one above it.
    upgrades_->deliveryCarPackagesStorageCapacityContract->level = 1;
    ASSERT_TRUE(ContractManager::Upgrade(*upgrades_->deliveryCarPackagesStorageCapacityContract, 0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dealer.cars[static_cast<std::size_t>(i)]->activeSelf(), i >= 2) << i;
}

TEST_F(VehiclesTest, FastTravelMovesOnFootKeepingTheFacingOrTheVanUprightOnItsHeading) {
    Start();
    StartPlayer();
    StartVehicles();
    auto& travel = host_.CreateObject("FastTravel").AddComponent<FastTravelManager>();
    // The facing before the trip is 30 degrees and the destination asks for 120. On foot the
    // destination's rotation must be ignored, so 30 is expected at the end.
    player_->transform().SetRotation(Engine::Quaternion::Euler(0, 30, 0));
    travel.FastTravelTo({5, 0, 5}, Engine::Quaternion::Euler(0, 120, 0), false, false);
    host_.Step(1, 0.02f);
    // The screen goes dark over several frames before the game pauses, so the test waits for both
    // signs, for at most 200 steps.
    host_.StepUntil([&] { return PanelShown(ui_->nightBackground) && Engine::Time::timeScale() == 0.0f; }, 200, 0.02f);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(player_->MovementController()->AllowMove());
    // Game time stands still during the pause, so its length has to be counted in real time. After
    // 0.9 seconds it must still hold, and after 1.1 it must be over.
    host_.StepSeconds(0.9f, 0.1f);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f) << "paused for one real second";
    host_.StepSeconds(0.2f, 0.1f);
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(PanelShown(ui_->nightBackground));
    EXPECT_TRUE(player_->MovementController()->AllowMove());
    EXPECT_NEAR(player_->transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(player_->transform().eulerAngles().y, 30.0f, 1e-2f);

    PlayerManager::Instance()->EnterVehicle(*van_);
    // The van is rolled by 20 degrees and the destination is tilted as well (15 and 10). Only the
    // heading of 200 may survive, so the van lands upright. No step follows the call: the van has
    // to be moved at once.
    van_->transform().SetRotation(Engine::Quaternion::Euler(0, 0, 20));
    travel.FastTravelTo({40, 1, 40}, Engine::Quaternion::Euler(15, 200, 10), true, true);
    EXPECT_NEAR(van_->transform().position().x, 40.0f, 1e-3f);
    const Vector3 angles = van_->transform().eulerAngles();
    EXPECT_NEAR(angles.x, 0.0f, 1e-2f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-2f);
    EXPECT_NEAR(angles.y, 200.0f, 1e-2f);
    EXPECT_EQ(player_->transform().parent(), &van_->transform());
}

TEST_F(VehiclesTest, VanTriggersKnowTheVanAndTheRotorSpinsAndVehiclesHide) {
    Start();
    StartVehicles();
    auto& zone = host_.CreateObject("Zone");
    zone.transform().SetPosition(van_->transform().position());
    zone.AddComponent<Engine::BoxCollider>().SetSize({10, 10, 10});
    zone.GetComponent<Engine::BoxCollider>()->SetIsTrigger(true);
    auto& trigger = zone.AddComponent<TriggerDeliveryCar>();
    trigger.useTriggerEnter = true;
    int entered = 0;
    // The zone was put around a van that already stands there. Three steps are run, and one entry
    // has to come out of them, neither one per step nor one per collider of the van.
    auto token = trigger.TriggerEnter.Add([&entered](Engine::Collider&) { ++entered; });
    host_.Step(3, 0.02f);
    EXPECT_EQ(entered, 1) << "the van's main collider, once";
    EXPECT_FALSE(trigger.IsProperTarget(*zone.GetComponent<Engine::BoxCollider>()));
    trigger.TriggerEnter.Remove(token);

    auto& rotor = host_.CreateObject("Rotor").AddComponent<MainRotorRotation>();
    host_.Step(1, 0.05f);
    // 50 degrees after a step of 0.05 seconds means a turn of 1000 degrees per second.
    EXPECT_NEAR(rotor.transform().localEulerAngles().y, 50.0f, 0.1f);

    vehicles_->SetVehiclesActive(false);
    EXPECT_FALSE(van_->sceneObject().activeSelf());
    EXPECT_FALSE(vehicles_->GetForklift()->sceneObject().activeSelf());
    vehicles_->SetVehiclesActive(true);
    EXPECT_TRUE(van_->sceneObject().activeSelf());
}

TEST_F(VehiclesTest, ResetPointsTheNearestOfTheKindWithTiesToTheFirst) {
    auto& root = host_.CreateObject("Reset");
    auto& manager = root.AddComponent<ResetStuckedPlayerManager>();
    // With no points gathered yet the manager answers with null, so a caller has to be ready for
    // that.
    EXPECT_EQ(manager.GetBestPoint({0, 0, 0}, ResetPointTypes::Player), nullptr);
    // Two player points lie equally far from the origin, on opposite sides, and the vehicle point
    // lies nearer than both. This makes the tie and the separation of the kinds visible.
    const struct {
        Vector3 at;
        ResetPointTypes type;
    } points[] = {{{10, 0, 0}, ResetPointTypes::Player},
                  {{-10, 0, 0}, ResetPointTypes::Player},
                  {{3, 0, 0}, ResetPointTypes::Vehicle}};
    for (const auto& p : points) {
        auto& object = SceneObject::Create("Point", root.transform());
        object.transform().SetPosition(p.at);
        object.AddComponent<ResetPoint>().Type = p.type;
    }
    // The points were added below the manager after it was created, so the lists have to be filled
    // by hand before any query.
    manager.FillResetPoints();
    EXPECT_EQ(manager.GetBestPoint({0, 0, 0}, ResetPointTypes::Player), &manager.playerResetPoints[0]->transform());
    // From x = -1 the second point is 9 away and the first is 11, so the tie is broken.
    EXPECT_EQ(manager.GetBestPoint({-1, 0, 0}, ResetPointTypes::Player), &manager.playerResetPoints[1]->transform());
    // From x = -50 the vehicle point is 53 away while a player point is only 40 away. The kind
    // counts before the distance.
    EXPECT_EQ(manager.GetBestPoint({-50, 0, 0}, ResetPointTypes::Vehicle), &manager.vehicleResetPoints[0]->transform());
}

TEST_F(VehiclesTest, LightsFollowTheSecondHalfOfTheDayInStepsAboveAHundredth) {
    auto& object = host_.CreateObject("Environment");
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
    // 0.75 is halfway through the second half of the day, so each value is the middle of its day
    // and night ends: 5000 and 3000 give 4000, 1 and 0.3 give 0.65, 3 and 1 give 2.
    environment.UpdateLights(0.75f, false);
    EXPECT_FLOAT_EQ(light.colorTemperature, 4000.0f);
    EXPECT_FLOAT_EQ(sky(), 0.65f);
    EXPECT_FLOAT_EQ(light.intensity, 2.0f);
    environment.UpdateLights(0.755f, false);
    environment.UpdateLights(0.76f, false);
    EXPECT_FLOAT_EQ(light.colorTemperature, 4000.0f) << "0.01 of the day is not enough";
    // The change is measured from the last time that was applied, 0.75, and not from the last
    // call. From 0.76 it would be only 0.0051, but from 0.75 it is 0.0151 and the lights move.
    environment.UpdateLights(0.7651f, false);
    EXPECT_LT(light.colorTemperature, 4000.0f);
    environment.SetNightLights();
    EXPECT_EQ(light.colorTemperature, 3000.0f);
    EXPECT_EQ(sky(), 0.3f);
    environment.SetDayLights();
    EXPECT_EQ(light.colorTemperature, 5000.0f);

    auto& zero = host_.CreateObject("Zero");
    zero.transform().SetPosition({0, -20, 0});
    environment.zeroYPoint = Engine::Ref<Engine::Transform>(zero.transform());
    // A position at exactly the height of the zero point already counts as under it, and a tenth
    // above does not. The horizontal position plays no part.
    EXPECT_TRUE(environment.IsPositionUnderZeroPoint({3, -20, 0}));
    EXPECT_FALSE(environment.IsPositionUnderZeroPoint({3, -19.9f, 0}));
}

TEST_F(VehiclesTest, TheDrivenVanBurnsFuelAndAHardCrashDamagesIt) {
    Start();
    StartPlayer();
    StartVehicles();
    van_->SetMaxFuelAmount();
    auto& wall = host_.CreateObject("Wall");
    // The van starts at z = 30, which leaves it 50 units to gather speed before it hits the wall.
    wall.transform().SetPosition({0, 1, 80});
    wall.AddComponent<Engine::BoxCollider>().SetSize({20, 4, 1});
    PlayerManager::Instance()->EnterVehicle(*van_);
    PlayerVehicleController::Inputs()->throttleInput = 1.0f;
    // The drive ends at the first damage or after 1000 steps, which is 20 simulated seconds.
    host_.StepUntil([&] { return van_->GetDamage() > 0.0f; }, 1000, 0.02f);
    // The inputs are reached through a static accessor, so the throttle is released to keep it
    // from staying down after the drive.
    PlayerVehicleController::Inputs()->throttleInput = 0.0f;
    EXPECT_LT(van_->GetFuelTankAmount(), 20.0f);
    EXPECT_GT(van_->GetDamage(), 0.0f);
    EXPECT_LT(van_->CarController()->maxSpeed, 90.0f + 1) << "the limit follows the damage";
}

}  // namespace
}  // namespace Tollmere
