// Delivery trucks: their days, summons, loads, unloading, shipments, holds and the trucks manager.

#include "game/world/parcels/ParcelsFixture_test.h"

namespace Tollmere {
namespace {

// ---- delivery trucks ----

// Contract A's truck with two piles of four, a hold with its door, five fill indicators, texts,
// both models, board, seller, pivots and a driver who walks 3 m to his exit; and the manager.
class TrucksTest : public ParcelsTest {
protected:
    // Builds one truck with its whole scene by hand and adds it to trucks_. MakeManager copies
    // that list, so a truck made after the manager would be unknown to it. Nothing starts up here:
    // the tests set the day first and then call the manager's Initialize.
    DeliveryTruck& MakeTruck(const std::shared_ptr<DeliveryContract>& contract) {
        auto& root = host_.CreateObject("Truck" + contract->id);
        // The place comes from the trucks made so far: the first stands at z 0, a second at z 10.
        // This is why trucks_ grows only at the end of the method.
        root.transform().SetPosition({30, 0, static_cast<float>(trucks_.size()) * 10});
        auto& truck = root.AddComponent<DeliveryTruck>();
        truck.deliveryContract = contract;
        auto child = [&root](const char* name) -> SceneObject& { return SceneObject::Create(name, root.transform()); };
        for (int i = 0; i < 2; ++i) {
            auto& pile = child("Pile").AddComponent<PackagePlaceStack>();
            pile.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
            // Two piles of four give the truck room for eight delivery parcels.
            pile.maxPackagesCount = 4;
            truck.packagesStacks.emplace_back(pile);
        }
        auto& hold = child("Hold").AddComponent<PackagesStorage>();
        hold.keepsPackagesOverNight = true;
        truck.pickUpPackagesStorage = Engine::Ref<PackagesStorage>(hold);
        auto& door = child("HoldDoor").AddComponent<PackagesStorageInteractable>();
        door.packagesStorage = Engine::Ref<PackagesStorage>(hold);
        truck.pickUpPackagesStorageInteractable = Engine::Ref<PackagesStorageInteractable>(door);
        // Five indicators match the shipment capacity of 5 set in ContractAComesMondayAndThursday,
        // so in these tests one parcel in the hold lights one indicator.
        for (int i = 0; i < 5; ++i) truck.fillStorageStates.emplace_back(child("Fill"));
        truck.activeInfoText =
            Engine::Ref<Engine::Render::WorldText>(child("Info").AddComponent<Engine::Render::WorldText>());
        truck.nameLabels.emplace_back(child("Name").AddComponent<Engine::Render::WorldText>());
        truck.activeTruckObject = Engine::Ref<SceneObject>(child("Active"));
        truck.ghostTruckObject = Engine::Ref<SceneObject>(child("Ghost"));
        truck.boardBeforeContractSeller = Engine::Ref<SceneObject>(child("Board"));
        truck.contractSellerNpc = Engine::Ref<SceneObject>(child("Seller"));
        truck.leftDoorPivot = Engine::Ref<Engine::Transform>(child("LeftDoor").transform());
        // The angle is given as -90 but reads back as 270, which is the value the open left door
        // is compared with.
        truck.leftDoorOpenLocalEulerAngles = {0, -90, 0};
        truck.rightDoorPivot = Engine::Ref<Engine::Transform>(child("RightDoor").transform());
        truck.rightDoorOpenLocalEulerAngles = {0, 90, 0};
        truck.elevatorPivot = Engine::Ref<Engine::Transform>(child("Lift").transform());
        truck.elevatorCloseLocalPosition = {0, 1, 0};
        truck.elevatorCloseLocalEulerAngles = {0, 0, 90};
        auto& point = child("DriverPoint");
        point.transform().SetLocalPosition({0, 0, 2});
        auto& exit = child("DriverExit");
        // The exit differs from the driver's point by 3 on x alone, and at 1.5 m/s the walk takes
        // 2 seconds. The shipment test times its steps by this.
        exit.transform().SetLocalPosition({3, 0, 2});
        auto& driverObject = child("Driver");
        auto& body = SceneObject::Create("Body", driverObject.transform());
        auto& driver = driverObject.AddComponent<DeliveryTruckDriverNpc>();
        driver.npcModel = Engine::Ref<NpcModel>(body.AddComponent<NpcModel>());
        driver.lookAtPlayerNpc = Engine::Ref<LookAtPlayerNpc>(body.AddComponent<LookAtPlayerNpc>());
        driver.moveSpeed = 1.5f;
        driver.defaultPoint = Engine::Ref<Engine::Transform>(point.transform());
        driver.exitPoint = Engine::Ref<Engine::Transform>(exit.transform());
        driver.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
        truck.deliveryTruckDriverNpc = Engine::Ref<DeliveryTruckDriverNpc>(driver);
        trucks_.emplace_back(truck);
        return truck;
    }
    // Call this after the last MakeTruck. The manager starts with the default settings, three
    // doubled rewards a day, and manager_ then points to the newest one.
    DeliveryTrucksManager& MakeManager() {
        manager_ = &host_.CreateObject("TrucksManager").AddComponent<DeliveryTrucksManager>();
        manager_->deliveryTrucks = trucks_;
        manager_->shipmentSettings = std::make_shared<ShipmentSettings>();
        return *manager_;
    }
    // Sets the number and the weekday together, so the two can't disagree, and tells nobody: a
    // test must call Initialize or OnDayChange itself afterwards. Day 0 is a Monday, so days 3 and
    // 7 are contract A's days and day 4 is not.
    void SetDay(unsigned int day) {
        clock_->CurrentDayNumber = day;
        clock_->CurrentDayType = GameTimeManager::GetDayType(day);
    }
    // Contract A comes on Monday and Thursday with one priority and one other parcel.
    void ContractAComesMondayAndThursday() {
        contractA_->newPackagesDays = {DayType::Monday, DayType::Thursday};
        // Writing the same values to the whole list of levels keeps an upgrade from changing the
        // numbers, unless a test then sets a level apart. Ranges of {1, 1} leave nothing to
        // chance: an ordinary arrival brings 1 + 1 = 2 parcels.
        for (auto& row : contractA_->levels) {
            row.EverydayNewDeliveryPackagesPriorityCountRange = {1, 1};
            row.EverydayNewDeliveryPackagesNonPriorityCountRange = {1, 1};
            row.maxShipmentPackagesCount = 5;
        }
    }
    // A rack of `slots` in a player base whose enter cinematic has one entry.
    PlayerBase& MakeBase(int slots) {
        PackagesPlacesContainer& rack = MakeRack(7, slots);
        auto& object = host_.CreateObject("Base");
        auto& base = object.AddComponent<PlayerBase>();
        base.packagesPlacesContainer.emplace_back(rack);
        auto& sequenceObject = host_.CreateObject("EnterSequence");
        auto& sequence = sequenceObject.AddComponent<PlayerBaseTrucksMoveSequence>();
        auto& models = SceneObject::Create("Models", sequenceObject.transform());
        sequence.trucksContainer = Engine::Ref<Engine::Transform>(models.transform());
        // One model and one entry in each table make a Capacity of 1, the limit that the clamping
        // test runs into.
        sequence.trucks.emplace_back(SceneObject::Create("Model", models.transform()));
        sequence.trucksStartPosition = {{50, 0, 0}};
        sequence.trucksEndPosition = {{30, 0, 0}};
        // The drive lasts 2 seconds, so a test that looks 1.5 seconds after the clock stops still
        // finds the cinematic running.
        sequence.trucksMoveDuration = {2.0f};
        sequence.camera = Engine::Ref<SceneObject>(SceneObject::Create("Camera", sequenceObject.transform()));
        // Leaving and entering share one sequence object, so whatever a test does to one shows in
        // the other.
        base.playerBaseEnterTruckSequence = Engine::Ref<PlayerBaseTrucksMoveSequence>(sequence);
        base.playerBaseLeaveTruckSequence = Engine::Ref<PlayerBaseTrucksMoveSequence>(sequence);
        return base;
    }
    // Keeps the order of the input. Tests rely on this to compare piles slot by slot, and sort the
    // ids themselves where the order is of no interest.
    std::vector<std::string> Ids(const std::vector<Package*>& parcels) const {
        std::vector<std::string> ids;
        for (const Package* parcel : parcels) ids.push_back(parcel->Id);
        return ids;
    }
    // Reads the indicator's own flag, not whether its parents are shown, so a hidden truck does
    // not disturb the result.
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

    // Trucks of the current scene. A test that rebuilds the scene or the truck must clear the list
    // first, or the new truck would be placed further along and the new manager would be handed
    // the old entries as well.
    std::vector<Engine::Ref<DeliveryTruck>> trucks_;
    // Not owned: the host's scene object holds the component, so the pointer is stale once that
    // object is destroyed and until MakeManager runs again.
    DeliveryTrucksManager* manager_ = nullptr;
};

// Follows one truck through three states: real on a contract day, a ghost the day after, and real
// again through a summon. The restart at the end runs on a day the contract does not cover, so the
// truck can be real there only because the summon was saved.
TEST_F(TrucksTest, ATruckComesOnItsDaysAGhostIsSummonedOnceAndStaysRealAfterARestart) {
    Start();
    StartPlayer();
    ContractAComesMondayAndThursday();
    MakeBase(4);
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    EXPECT_FALSE(truck.IsGhostActive());
    EXPECT_TRUE(truck.activeTruckObject->activeSelf());
    EXPECT_TRUE(truck.ComeToday);
    EXPECT_EQ(truck.nameLabels[0]->GetText(), "Truck A");
    EXPECT_FALSE(manager_->CanBeSummon(truck));
    // Day 4 is a Friday and not among the contract's days, so no truck is due tomorrow although
    // this one is here today.
    EXPECT_EQ(manager_->TruckEnterNextDayCount(), 0);

    // Friday: a ghost that may be summoned, and the ghost's menu offers exactly that.
    SetDay(4);
    manager_->OnDayChange();
    EXPECT_TRUE(truck.IsGhostActive());
    EXPECT_TRUE(truck.ghostTruckObject->activeSelf());
    EXPECT_FALSE(truck.activeTruckObject->activeSelf());
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WILL_RETURN_ON");
    EXPECT_FALSE(truck.ComeToday);
    ASSERT_TRUE(manager_->CanBeSummon(truck));
    // MakeTruck leaves the ghost without an interactable, so the test adds one and links it to the
    // truck.
    auto& ghost = truck.ghostTruckObject->AddComponent<DeliveryTruckGhostInteractable>();
    ghost.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    InteractionInfo info;
    EXPECT_TRUE(ghost.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_SUMMON_TRUCK");
    // Interacting just opens the purchase popup. The truck is still a ghost afterwards, and the
    // test starts the summon itself further down.
    ghost.Interact();
    EXPECT_EQ(
        Testing::ShownPopup<BuyDeliveryTruckSummonPopup>(gameUI_, ui_->buyDeliveryTruckSummon)->deliveryTruck.get(),
        &truck);

    // The summon on the fake clock: frozen, clock paused, a night screen and the cinematic, then back.
    PlayerBaseTrucksMoveSequence* sequence = PlayerBase::Instance()->PlayerBaseEnterTruckSequence();
    // Both panels are shown beforehand, so that finding them hidden during the summon and shown
    // again after it proves something.
    ui_->SetPlayerMovementInputsVisible(true);
    ui_->SetTopBarVisible(true, true);
    manager_->StartSummonDeliveryTruckSequence(truck);
    EXPECT_FALSE(player_->MovementController()->AllowMove());
    EXPECT_FALSE(player_->interactionController->enabled());
    // The night screen fades in over real time first.
    ASSERT_TRUE(host_.StepUntil([&] { return clock_->IsPaused(); }, 40, 0.05f));
    EXPECT_FALSE(PanelShown(ui_->topBar));
    EXPECT_FALSE(PanelShown(ui_->playerMovementInputs));
    // The model needs 2 seconds for its drive. After 1.5 the night screen has cleared and the
    // model is visible, but the real truck must not have changed yet.
    host_.StepSeconds(1.5f, 0.05f);
    EXPECT_TRUE(sequence->trucks[0]->activeSelf());
    EXPECT_FALSE(PanelShown(ui_->nightBackground));
    EXPECT_TRUE(truck.IsGhostActive()) << "the truck comes only when the cinematic is over";
    ASSERT_TRUE(host_.StepUntil([this] { return !manager_->IsSummonSequenceRunning(); }, 200, 0.05f));
    EXPECT_FALSE(truck.IsGhostActive());
    EXPECT_TRUE(truck.Summoned);
    EXPECT_TRUE(truck.ComeToday);
    // One priority and one other parcel, as the contract's ranges ask: a summoned truck is loaded
    // like one that came on its own day.
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 2);
    EXPECT_FALSE(sequence->trucks[0]->activeSelf());
    EXPECT_FALSE(clock_->IsPaused());
    EXPECT_TRUE(player_->MovementController()->AllowMove());
    EXPECT_TRUE(player_->interactionController->enabled());
    EXPECT_TRUE(PanelShown(ui_->topBar));
    EXPECT_TRUE(PanelShown(ui_->playerMovementInputs));
    EXPECT_FALSE(PanelShown(ui_->nightBackground));
    EXPECT_FALSE(manager_->CanBeSummon(truck));
    // A second summon on the same day is refused and must leave the load at 2 parcels, not 4.
    EXPECT_FALSE(manager_->SummonDeliveryTruck(truck));
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 2);

    // A collected pick-up in the hold too; then the game restarts on the same day.
    Package& pickup = Make(PackageSize::Small, 500, 6, DeliveryOrderType::PickupFromCity, true);
    pickup.MarkAsPickedUp();
    ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(pickup, false));
    // The order matters: the truck writes its piles and hold into its record and the parcels are
    // written too, before the saver stores it all. Anything changed after SaveData would be lost
    // with the scene.
    truck.UpdateSaveData();
    // The ids are copied slot by slot now, since the truck and its piles go away with the scene.
    const auto pileIds = truck.packagesStacks[0]->GetPackagesIdsOnPackagesSlots();
    const auto pileIds2 = truck.packagesStacks[1]->GetPackagesIdsOnPackagesSlots();
    packages_->SaveData(true);
    saver_->SaveData();
    host_.LoadScene("Again", [](Engine::Scene&) {});
    host_.Step();
    trucks_.clear();
    // Makes the second SetUp keep the stored save. With a fresh one there would be neither a
    // summon nor parcels to restore.
    freshSave_ = false;
    SetUp();
    Start();
    ContractAComesMondayAndThursday();
    DeliveryTruck& again = MakeTruck(contractA_);
    MakeManager();
    SetDay(4);
    // Day 4 is still a Friday, so the weekday rule alone would give a ghost here. Summoned and
    // ComeToday have to come from the record.
    manager_->Initialize();
    EXPECT_FALSE(again.IsGhostActive());
    EXPECT_TRUE(again.Summoned);
    EXPECT_TRUE(again.ComeToday);
    EXPECT_FALSE(manager_->CanBeSummon(again));
    EXPECT_EQ(again.packagesStacks[0]->GetPackagesIdsOnPackagesSlots(), pileIds);
    EXPECT_EQ(again.packagesStacks[1]->GetPackagesIdsOnPackagesSlots(), pileIds2);
    EXPECT_EQ(again.GetPackagesInsideIds(), (std::vector<std::string>{"A500"}));
    // The link must hold both ways after loading: the parcel's order names a city point, and that
    // point gives back the same parcel object.
    for (Package* parcel : again.GetPackagesOnStacks()) {
        ASSERT_TRUE(parcel->DeliveryOrder);
        EXPECT_EQ(parcel->DeliveryOrder->Type, DeliveryOrderType::DeliveryToCity);
        EXPECT_EQ(city_->GetPoint(parcel->DeliveryOrder->CityPointId)->GetPackage(), parcel);
    }
}

// Out of customer spots while its orders are made, a truck keeps what it made as its load: on its
// piles, where the day change leaves them and the player takes them off another day.
TEST_F(TrucksTest, ArrivalsStopAtTheLastFreeSpotAndKeepWhatWasMadeOnThePiles) {
    // Three customer spots are fewer than the five orders asked for below, which forces the
    // shortage.
    Start(3);
    ContractAComesMondayAndThursday();
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    LogCapture log;
    // Priority orders are made first. With three spots, the 3 priority orders use them all and
    // none of the 2 others is made, which is what the log line counts.
    truck.AddNewOrdersAndSpawnTheirPackages(3, 2);
    ASSERT_EQ(packages_->GetPackages().size(), 3u);
    // Piles are filled by their own rule and not in the order of creation, so both lists are
    // sorted before they are compared.
    auto sorted = [this](const std::vector<Package*>& parcels) {
        auto ids = Ids(parcels);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(truck.GetPackagesOnStacks()), sorted(packages_->GetPackages()))
        << "every parcel made lies on a pile";
    EXPECT_TRUE(log.Contains("AddNewOrdersAndSpawnTheirPackages truck: A, priorityDone: 3, nonPriorityDone: 0"));
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_UNLOADED");
    EXPECT_EQ(city_->GetFreePointsCount(), 0);
    // Collects the ids over both saved piles and skips free slots, so the count is of parcels and
    // not of places.
    std::vector<std::string> saved;
    for (const auto& pile : saver_->GetDeliveryTruckData("A")->PackagesStacks)
        for (const auto& id : pile->PackagesInside)
            if (!id.empty()) saved.push_back(id);
    EXPECT_EQ(saved.size(), 3u);

    // No spot left: the truck opens again and makes nothing more.
    truck.SetTruckOpen(false, true);
    manager_->AddNewDeliveryTruckPackages();
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 3);
    // The doors were shut just before, so an angle of 270 shows that the call opened them even
    // though it had no parcel to add.
    EXPECT_EQ(truck.leftDoorPivot->localEulerAngles(), Vector3(0, 270, 0));

    // The next morning they are still the truck's load; one taken off and handed over pays and
    // frees its spot.
    SetDay(4);
    // Only the parcels' own day change runs here, so what stays on the piles is decided by it and
    // not by the manager's reset of the truck.
    packages_->OnDayChange();
    ASSERT_EQ(truck.GetPackagesCountOnStacks(), 3);
    const double before = currencies_->GetAmount(GameCurrencies::MoneyCurrency.get());
    Package* top = nullptr;
    // Takes the top parcel of the first pile that gives one. The check of top ends the search, so
    // no second parcel is lifted.
    for (const auto& pile : truck.packagesStacks)
        if (!top && pile->TryRemovePackage(top) && top) break;
    ASSERT_NE(top, nullptr);
    packages_->RegisterCompletedPackageDelivery(*top);
    EXPECT_GT(currencies_->GetAmount(GameCurrencies::MoneyCurrency.get()), before);
    NpcCityPoint* spot = city_->GetPoint(top->DeliveryOrder->CityPointId);
    ASSERT_NE(spot, nullptr);
    city_->ReleaseOccupiedPoint(*spot);  // as its customer does on leaving
    // From 0 to 1: the handover pays, but the spot comes free through the release and can then
    // serve a new order.
    EXPECT_EQ(city_->GetFreePointsCount(), 1);
}

// The first game ignores the contract's daily ranges: six parcels, three of them priority, instead
// of two. Day 0 is a Monday, so the truck is there to be loaded.
TEST_F(TrucksTest, TheFirstGameFillsTruckZeroAndPilesKeepSmallerOnBigger) {
    Start(10);
    ContractAComesMondayAndThursday();
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(0);
    manager_->Initialize();
    packages_->OnFirstGameStart();
    const auto onPiles = truck.GetPackagesOnStacks();
    ASSERT_EQ(onPiles.size(), 6u);
    int priority = 0;
    for (Package* parcel : onPiles) priority += parcel->IsPriority() ? 1 : 0;
    EXPECT_EQ(priority, 3);
    // Compares each parcel with the one beneath it. Equal sizes may lie on each other; a bigger
    // one on a smaller one may not.
    for (const auto& pile : truck.packagesStacks) {
        const auto parcels = pile->GetPackages();
        for (std::size_t i = 1; i < parcels.size(); ++i) EXPECT_LE(parcels[i]->size, parcels[i - 1]->size);
    }
    EXPECT_TRUE(truck.ComeToday);
    EXPECT_EQ(packages_->GetActivePickupPackagesInCity().size(), 2u);
    auto record = saver_->GetDeliveryTruckData("A");
    EXPECT_TRUE(record->ComeToday);
    ASSERT_EQ(record->PackagesStacks.size(), 2u);
    // Compared by slot, so the saved record must match the pile in position as well as in content.
    EXPECT_EQ(record->PackagesStacks[0]->PackagesInside, truck.packagesStacks[0]->GetPackagesIdsOnPackagesSlots());
}

// Takes the truck from loaded to ready for shipping. Four parcels meet three rack slots, so three
// move by themselves and the last is taken off by hand, and the driver's menu, the piles and the
// hold's door are checked at both ends.
TEST_F(TrucksTest, UnloadingRacksTheParcelsScannedWithoutRewardAndTheMenuFollowsThePiles) {
    Start();
    StartPlayer();
    ContractAComesMondayAndThursday();
    PlayerBase& base = MakeBase(3);
    base.Initialize();
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    // This overload takes the sizes themselves, priority parcels first, so the load is fixed at
    // four whatever the contract's ranges say.
    truck.AddNewOrdersAndSpawnTheirPackages({PackageSize::Big, PackageSize::Small},
                                            {PackageSize::Medium, PackageSize::Small});
    ASSERT_EQ(truck.GetPackagesCountOnStacks(), 4);
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_UNLOADED");
    // While delivery parcels lie on the piles the hold can't be reached: piles and hold door are
    // shown in turn, and they swap once the last parcel is off.
    EXPECT_FALSE(truck.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
    EXPECT_TRUE(truck.packagesStacks[0]->sceneObject().activeSelf());

    // The driver's menu offers unloading while a delivery parcel is on the piles.
    DeliveryTruckDriverNpc& driver = *truck.deliveryTruckDriverNpc;
    InteractionInfo info;
    EXPECT_TRUE(driver.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TALK");
    // Opening the menu takes the player's movement away. Whatever closes the menu or the popup
    // after it has to give it back.
    driver.Interact();
    EXPECT_EQ(MenuKeys(), (std::vector<std::string>{"UI_UNLOAD_TRUCK", "UI_UPGRADE_CONTRACT"}));
    EXPECT_FALSE(player_->MovementController()->AllowMove());
    MenuButtons()[0].Action();
    EXPECT_FALSE(PanelShown(ui_->contextMenu));
    auto* unload =
        Testing::ShownPopup<DeliveryTruckUnloadAutomaticallyPopup>(gameUI_, ui_->deliveryTruckUnloadAutomatically);
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(unload->deliveryTruck, &truck);

    // Taken before the unloading. Parcels that are racked automatically count as scanned but must
    // bring neither money nor experience, so both figures have to stay as they are.
    const double money0 = currencies_->GetAmount(money_.get());
    const int exp0 = levels_->GetExp();
    int grabbed = 0;
    // The event is raised per parcel taken and not per call, so moving three parcels adds 3.
    truck.PlayerGrabPackageOnStacks.Add([&grabbed] { ++grabbed; });
    // The result holds just the parcels that found a slot. The rest stay on their piles: 4 - 3 =
    // 1.
    const auto moved = truck.MoveAllPackagesFromStacksToPlayerBaseRacks();
    ASSERT_EQ(moved.size(), 3u) << "three slots";
    EXPECT_EQ(grabbed, 3);
    for (Package* parcel : moved) {
        EXPECT_TRUE(parcel->IsScanned());
        EXPECT_NE(parcel->PackagePlace.get(), nullptr);
    }
    EXPECT_EQ(currencies_->GetAmount(money_.get()), money0);
    EXPECT_EQ(levels_->GetExp(), exp0);
    EXPECT_EQ(truck.GetPackagesCountOnStacks(), 1);
    EXPECT_TRUE(truck.MoveAllPackagesFromStacksToPlayerBaseRacks().empty()) << "the rack is full";
    EXPECT_TRUE(manager_->AnyDeliveryPackageOnAnyDeliveryTruck());

    // The last one by hand: the piles hide, the hold opens to contract A's pick-ups, the menu ships.
    Package* last = truck.GetPackagesOnStacks()[0];
    // The test does not look up which pile holds the parcel, so it asks both. The pile without it
    // has nothing to give up.
    truck.packagesStacks[0]->RemovePackage(*last);
    truck.packagesStacks[1]->RemovePackage(*last);
    EXPECT_FALSE(truck.AnyDeliveryToCityPackage());
    EXPECT_FALSE(truck.packagesStacks[0]->sceneObject().activeSelf());
    PackagesStorageInteractable& door = *truck.pickUpPackagesStorageInteractable;
    EXPECT_TRUE(door.sceneObject().activeSelf());
    Package& mine = Make(PackageSize::Small, 600, 11, DeliveryOrderType::PickupFromCity, true);
    // Differs from the parcel above in its contract alone, so the door's refusal must come from
    // the contract. The delivery parcel is refused for its order type.
    Package& other = Make(PackageSize::Small, 601, 11, DeliveryOrderType::PickupFromCity, true, u'B', "B");
    EXPECT_TRUE(door.CanPutInPackage(mine));
    EXPECT_FALSE(door.CanPutInPackage(other));
    EXPECT_FALSE(door.CanPutInPackage(*last));
    driver.Interact();
    EXPECT_EQ(MenuKeys(), (std::vector<std::string>{"UI_SHIP_TRUCK", "UI_UPGRADE_CONTRACT"}));
    MenuButtons()[1].Action();
    auto* buy = Testing::ShownPopup<DeliveryContractUpgradeBuyPopup>(gameUI_, ui_->deliveryContractUpgradeBuy);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->deliveryContract, contractA_.get());
    EXPECT_FALSE(player_->MovementController()->AllowMove()) << "the buy popup holds the controls in turn";
    ui_->HideDeliveryContractUpgradeBuy();
    EXPECT_TRUE(player_->MovementController()->AllowMove());
    // With a parcel in hand the player can't talk to the driver, and the refusal is written to
    // info as well as returned.
    Carry(mine);
    EXPECT_FALSE(driver.CanInteract(info));
    EXPECT_FALSE(info.CanInteract);
}

TEST_F(TrucksTest, APaidShipmentReportsTheEarningsRoundedDown) {
    auto service = std::make_shared<Vantorin::GameServices::Testing::ScriptedGameServicesService>();
    service->loggedIn = true;
    Vantorin::Core::SetServices({service});
    auto& achievements = host_.CreateObject("Achievements").AddComponent<AchievementsManager>();
    achievements.Initialize();
    Start();
    ContractAComesMondayAndThursday();
    // Sets the earnings before the shipment: 100 + 12.5 = 112.5, rounded down to 112. The expected
    // 11.2 percent is 112 out of 1000.
    saver_->SetEarnedMoneyFromDelivery(100.0f);
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    // Drops what start-up may have reported, so the count of one belongs to the shipment alone.
    service->reports.clear();
    LogCapture log;
    manager_->AcceptDeliveryTruckShipment(truck, 12.5f, 0);
    EXPECT_EQ(service->reports.size(), 1u);
    EXPECT_EQ(log.Count("[ReportAchievement] GameServices achievementId=Getting_rich percent=11.2"), 1) << log.Text();
    // Undoes SetServices, so the scripted service does not carry over into later tests.
    Vantorin::Core::ClearServices();
}

TEST_F(TrucksTest, AShipmentPaysTheSettledRewardOnceEmptiesTheHoldAndSendsTheDriverAway) {
    Start();
    ContractAComesMondayAndThursday();
    // The two rows cross reward and load on purpose. No reward with 3 parcels gives the full 10
    // experience but the empty message; 12.5 with no parcels gives 3 experience and the normal
    // message. So the message follows the reward, and the experience follows the parcel count.
    struct Case {
        float reward;
        int parcels;
        double paid;
        int exp;
        const char* message;
    } cases[] = {{0.0f, 3, 0.0, 10, "UI_TRUCK_EMPTY_SHIPPED_INFO"}, {12.5f, 0, 12.5, 3, "UI_TRUCK_SHIPPED_INFO"}};
    auto& setting = host_.CreateObject("Gameplay").AddComponent<GameplaySetting>();
    setting.Exp.ExpForShipmentTruck = 10;
    setting.Exp.ExpForShipmentTruckEmpty = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reward);
        trucks_.clear();
        // A blank record for each row. The first row ends with Shipped saved as true, and the
        // second truck would otherwise start the day already shipped.
        saver_->SetDeliveryTruckData("A", std::make_shared<DeliveryTruckDatabox>());
        DeliveryTruck& truck = MakeTruck(contractA_);
        MakeManager();
        SetDay(3);
        manager_->Initialize();
        std::vector<Engine::Ref<Package>> inHold;
        for (int i = 0; i < c.parcels; ++i) {
            // Ids start at 700 plus the whole part of the reward, which keeps the numbers of
            // different rows apart. The first row makes A700 to A702.
            Package& parcel = Make(PackageSize::Small, 700 + i + static_cast<int>(c.reward), 11,
                                   DeliveryOrderType::PickupFromCity, true);
            parcel.MarkAsPickedUp();
            ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(parcel, false));
            inHold.emplace_back(parcel);
        }
        if (c.parcels == 3) {
            // Three parcels in a hold of 5 light the first three of five indicators, from the left
            // of the list.
            EXPECT_EQ(Indicators(truck), (std::vector<bool>{true, true, true, false, false}));
            EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_LOAD_AND_SHIPPING\nUI_CAPACITY: 3/5");
            EXPECT_EQ(saver_->GetDeliveryTruckData("A")->PackagesInside.size(), 3u);
        }
        EXPECT_TRUE(manager_->AnyActiveAndNotShippedTruck());
        const double money0 = currencies_->GetAmount(money_.get());
        const int exp0 = levels_->GetExp();
        const int shipped0 = saver_->GetShippedDeliveryTrucksCount();
        int shipEvents = 0;
        truck.PlayerShipTruck.Add([&shipEvents] { ++shipEvents; });
        manager_->AcceptDeliveryTruckShipment(truck, c.reward, c.parcels);
        EXPECT_NEAR(currencies_->GetAmount(money_.get()) - money0, c.paid, 1e-6);
        EXPECT_EQ(levels_->GetExp() - exp0, c.exp);
        EXPECT_EQ(Testing::QuickInfoText(gameUI_).rfind(c.message, 0), 0u) << Testing::QuickInfoText(gameUI_);
        EXPECT_NE(Testing::QuickInfoText(gameUI_).find("\nUI_TRUCK_WILL_RETURN_ON"), std::string::npos);
        EXPECT_TRUE(truck.pickUpPackagesStorage->IsEmpty());
        EXPECT_EQ(Indicators(truck), std::vector<bool>(5, false));
        EXPECT_EQ(saver_->GetShippedDeliveryTrucksCount(), shipped0 + 1);
        EXPECT_TRUE(saver_->GetDeliveryTruckData("A")->Shipped);
        EXPECT_TRUE(saver_->GetDeliveryTruckData("A")->PackagesInside.empty());
        EXPECT_EQ(shipEvents, 1);
        EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_SHIPPED");
        EXPECT_FALSE(truck.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
        EXPECT_FALSE(truck.deliveryTruckDriverNpc->canInteract);
        EXPECT_FALSE(manager_->AnyActiveAndNotShippedTruck());
        EXPECT_EQ(manager_->TruckLeaveTodayCount(), 1);
        // Destroyed objects go at the end of a frame, so one step is needed before the references
        // read as empty.
        host_.Step();
        for (const auto& parcel : inHold) EXPECT_FALSE(parcel) << "unregistered and gone with the truck";
        EXPECT_EQ(packages_->FindPackage("A700"), nullptr);
        // The doors close over the animation time; the driver walks 3 m and is hidden.
        host_.StepSeconds(0.4f, 0.05f);
        EXPECT_EQ(truck.leftDoorPivot->localEulerAngles(), Vector3(0, 0, 0));
        // Only 0.4 of the driver's 2 seconds have passed, so the doors are shut while he is still
        // walking. After 2 more seconds he has arrived and is hidden.
        EXPECT_TRUE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
        host_.StepSeconds(2.0f, 0.05f);
        EXPECT_FALSE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
        // The manager is a singleton and the next row makes its own, so both objects are removed
        // at once instead of at the next step.
        Engine::Object::DestroyAtOnce(&manager_->sceneObject());
        Engine::Object::DestroyAtOnce(&truck.sceneObject());
    }
}

TEST_F(TrucksTest, TheHoldFollowsItsOwnContractsUpgradeAndTheIndicatorsItsFill) {
    Start();
    ContractAComesMondayAndThursday();
    // Has to come after ContractAComesMondayAndThursday, which writes 5 to all levels and would
    // overwrite the 7.
    contractA_->levels[1].maxShipmentPackagesCount = 7;
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    EXPECT_EQ(truck.GetMaxPackagesInsideCapacity(), 5);
    // The second round adds to the first: the hold goes from 0 to 2 and then from 2 to 5. Using
    // the current count in the id gives 800 to 804 without a repeat.
    for (int n : {2, 5}) {
        while (truck.pickUpPackagesStorage->GetPackagesInsideCount() < n) {
            Package& parcel = Make(PackageSize::Small, 800 + truck.pickUpPackagesStorage->GetPackagesInsideCount(), 11,
                                   DeliveryOrderType::PickupFromCity, true);
            ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(parcel, false));
        }
        std::vector<bool> expected(5, false);
        for (int i = 0; i < n; ++i) expected[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(Indicators(truck), expected);
    }
    // The event goes out for any contract, so a truck must compare the contract with its own. An
    // upgrade of contract B leaves this hold at 5.
    ContractManager::OnUpgradeDeliveryContract.Raise(contractB_.get(), 50.0f);
    EXPECT_EQ(truck.GetMaxPackagesInsideCapacity(), 5);
    // The level is raised before the event, because the truck takes its new capacity from the
    // contract's level while handling it.
    contractA_->level = 1;
    ContractManager::OnUpgradeDeliveryContract.Raise(contractA_.get(), 100.0f);
    EXPECT_EQ(truck.GetMaxPackagesInsideCapacity(), 7);
    EXPECT_EQ(truck.activeInfoText->GetText(), "UI_TRUCK_WAIT_LOAD_AND_SHIPPING\nUI_CAPACITY: 5/7");

    // The doubled rewards left today.
    manager_->shipmentSettings->MaxDailyAdDoubleRewards = 3;
    // One doubling used out of three leaves 3 - 1 = 2.
    saver_->GetAdsLimitsData()->TodaysShipmentRewardDoublers = 1;
    EXPECT_EQ(manager_->GetDailyDoubleRewards(), 3);
    EXPECT_EQ(manager_->GetDoubleRewardsLeft(), 2);
}

// Loads a damaged record and then repairs it. A scanned parcel has no place on a truck's pile any
// more, so FixTrucks takes it off, puts it at the base's spawner and writes the corrected piles
// back.
TEST_F(TrucksTest, TheStartUpRepairMovesScannedPileParcelsToTheBaseAndSkipsUnknownIds) {
    Start();
    ContractAComesMondayAndThursday();
    Package& scanned = Make(PackageSize::Small, 101, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& waiting = Make(PackageSize::Small, 102, 11);
    // The record holds three faults: the scanned A101 on a pile, A999 which no parcel has, and a
    // third pile listing A101 again although the truck has two. Loading must pass over the last
    // two without failing.
    saver_->SetDeliveryTruckData("A", std::make_shared<DeliveryTruckDatabox>(
                                          std::vector<IdList>{{"A102", "A101", "", ""}, {"A999", "", "", ""}, {"A101"}},
                                          IdList{}, false, false, false));
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    EXPECT_EQ(Ids(truck.packagesStacks[0]->GetPackages()), (std::vector<std::string>{"A102", "A101"}));
    EXPECT_EQ(truck.packagesStacks[1]->Count(), 0);

    // Starts after Initialize, so the line looked for comes from the repair and not from loading.
    LogCapture log;
    manager_->FixTrucks();
    EXPECT_EQ(Ids(truck.GetPackagesOnStacks()), (std::vector<std::string>{"A102"}));
    EXPECT_TRUE(log.Contains(
        "FixPackages truck A issuePackagesWithDeliveryCar: 0 () issuePackagesWithScannedStatus: 1 (A101)"));
    EXPECT_EQ(scanned.transform().position(), packages_->packageSpawner->transform().position());
    EXPECT_EQ(saver_->GetDeliveryTruckData("A")->PackagesStacks[0]->PackagesInside,
              (std::vector<std::string>{"A102", "", "", ""}));
    (void)waiting;
}

TEST_F(TrucksTest, ALockedTruckShowsTheBoardTheDayBeforeItsSellerAndNothingEarlier) {
    Start();
    // With the seller due on day 5, day 3 shows nothing, day 4 shows the board (5 - 1) and from
    // day 5 on the seller stands there. Without the board flag day 4 stays empty. A seller due on
    // day 0 has no day before it, so he is there at once with the flag on or off.
    struct Case {
        bool board;
        int sellerDay;
        unsigned int day;
        bool shown, boardShown, sellerShown;
    } cases[] = {{true, 5, 3, false, false, false},  {true, 5, 4, true, true, false},
                 {true, 5, 5, true, false, true},    {true, 5, 9, true, false, true},
                 {false, 5, 4, false, false, false}, {false, 0, 0, true, false, true},
                 {true, 0, 0, true, false, true}};
    DeliveryTruck& truck = MakeTruck(contractB_);
    MakeManager();
    ASSERT_FALSE(contractB_->IsUnlocked());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.board << " " << c.sellerDay << " day " << c.day);
        contractB_->showBoardOneDayBeforeContractSeller = c.board;
        contractB_->beginShowContractSellerDayNumber = c.sellerDay;
        SetDay(c.day);
        // The same truck goes through all rows, and the days also run backwards, from 9 to 4. The
        // day change must therefore set the whole look anew and not build on the previous one.
        manager_->OnDayChange();
        EXPECT_EQ(truck.sceneObject().activeSelf(), c.shown);
        // With the root hidden, the state of its children can't be seen and is left open.
        if (!c.shown) continue;
        EXPECT_EQ(truck.boardBeforeContractSeller->activeSelf(), c.boardShown);
        EXPECT_EQ(truck.contractSellerNpc->activeSelf(), c.sellerShown);
        EXPECT_FALSE(truck.activeTruckObject->activeSelf());
        EXPECT_FALSE(truck.ghostTruckObject->activeSelf());
        EXPECT_FALSE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
        EXPECT_FALSE(truck.activeInfoText->sceneObject().activeSelf());
    }
    // Bought: the seller goes at once, the truck itself comes with the next day change.
    manager_->RegisterDeliveryContractUnlock(*contractB_);
    EXPECT_FALSE(truck.contractSellerNpc->activeSelf());
    // The contract itself is still locked at this point, so its truck is not expected. The last
    // row left the day at 0, which makes day 1 the next one.
    EXPECT_EQ(manager_->TruckEnterNextDayCount(), 0);
    contractB_->Unlock();
    contractB_->newPackagesDays = {GameTimeManager::GetDayType(1)};
    EXPECT_EQ(manager_->TruckEnterNextDayCount(), 1);
}

// Walks through the bed's conditions in order: parcels on the piles come first, then a truck not
// yet shipped, and sleep is allowed once both are settled.
TEST_F(TrucksTest, TheBedWaitsForUnloadedAndShippedTrucksAndTheCinematicClampsItsCount) {
    Start();
    StartPlayer();
    ContractAComesMondayAndThursday();
    DeliveryTruck& truck = MakeTruck(contractA_);
    MakeManager();
    SetDay(3);
    manager_->Initialize();
    truck.AddNewOrdersAndSpawnTheirPackages({PackageSize::Small}, {});
    auto& bed = host_.CreateObject("Bed").AddComponent<NextDayInteractable>();
    InteractionInfo info;
    EXPECT_FALSE(bed.CanInteract(info));
    ASSERT_TRUE(bed.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_SLEEP_PACKAGES_ON_TRUCKS");
    Package* parcel = truck.GetPackagesOnStacks()[0];
    // The parcel lies on one of the two piles, and asking both saves finding out which. With the
    // piles empty the bed's reason changes to the unshipped truck.
    for (const auto& pile : truck.packagesStacks) pile->RemovePackage(*parcel);
    EXPECT_FALSE(bed.CanInteract(info));
    bed.ShouldShowCantInteractInfo(info);
    EXPECT_EQ(info.Text, "UI_CANT_SLEEP_NOT_SHIPPED_TRUCKS");
    // A shipment with no reward and no parcels is enough: the bed asks whether the truck was
    // shipped, not what it carried.
    manager_->AcceptDeliveryTruckShipment(truck, 0, 0);
    ASSERT_TRUE(bed.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_GO_SLEEP");
    // Shows the end-of-day panel and does not move the day on. The test does that itself below.
    bed.Interact();
    EXPECT_TRUE(PanelShown(ui_->endDay));

    // The next delivery day the driver is back and the truck may be shipped again; a collected
    // pick-up left on its pile outlives the night.
    Package& pickup = Make(PackageSize::Small, 900, 11, DeliveryOrderType::PickupFromCity, true);
    pickup.MarkAsPickedUp();
    ASSERT_TRUE(truck.packagesStacks[0]->TryAddPackage(pickup, true));
    // No new pick-ups are made overnight, so the collected one is not mixed up with chance
    // arrivals.
    packages_->newDayNewPickupPackagesCountRange = {0, 0};
    // Day 7 is a Monday, the contract's first day after Thursday, day 3. On the days between, the
    // truck would be a ghost and the driver would not be back.
    SetDay(7);
    packages_->OnDayChange();
    EXPECT_EQ(packages_->FindPackage("A900"), &pickup);
    EXPECT_EQ(truck.packagesStacks[0]->GetTopPackage(), &pickup);
    // Clears Shipped both on the truck and in its record, and brings back the driver whom the
    // shipment had sent away and hidden.
    manager_->OnDayChange();
    EXPECT_FALSE(truck.Shipped);
    EXPECT_TRUE(truck.deliveryTruckDriverNpc->sceneObject().activeSelf());
    EXPECT_TRUE(truck.deliveryTruckDriverNpc->canInteract);
    EXPECT_TRUE(truck.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
    EXPECT_FALSE(saver_->GetDeliveryTruckData("A")->Shipped);

    // A cinematic asked for more trucks than its tables hold takes the last entry and says so.
    PlayerBase& base = MakeBase(1);
    PlayerBaseTrucksMoveSequence& sequence = *base.PlayerBaseLeaveTruckSequence();
    LogCapture log;
    sequence.PrepareTrucks(3);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "3 trucks asked, 1 can be shown"));
    // Three trucks asked and one entry present: the index falls back to that entry, so the row of
    // models waits at its start position.
    EXPECT_EQ(sequence.trucksContainer->localPosition(), Vector3(50, 0, 0));
    // Checked against three trucks, the start, end and duration tables and the list of models are
    // all one long, which gives four lines.
    EXPECT_EQ(sequence.Validate(3).size(), 4u);
}

}  // namespace
}  // namespace Tollmere
