// Parcels and their orders, places, piles, racks and storages, the parcel manager and the warehouse.

#include "game/world/parcels/ParcelsFixture_test.h"

namespace Tollmere {
namespace {

// ---- parcels and orders ----

TEST_F(ParcelsTest, DueDaysDecideLabelAndRewardAndExpiredRewardsRoundHalfToEven) {
    Start();
    struct Case {
        int expireDay;
        float base, extra;
        bool priority, expired;
        float reward;
    };
    // Today is day 10. Day 10 is priority and pays 10 + 5 = 15; day 9 is late and pays half, 7.5;
    // day 11 is neither. Half of 12.25 is 6.125, which becomes 6.12 and not 6.13 because a tie
    // goes to the even digit; half of 15.555 is 7.7775, which rounds to 7.78.
    const Case cases[] = {
        {10, 10, 5, true, false, 15},       {9, 10, 5, false, true, 7.5f},       {11, 10, 5, false, false, 15},
        {9, 12.25f, 0, false, true, 6.12f}, {9, 10, 5.555f, false, true, 7.78f},
    };
    int number = 100;
    for (const Case& c : cases) {
        // The order is changed after the parcel has been registered, so the labels have to be
        // refreshed by hand before they are read.
        Package& package = Make(PackageSize::Small, number++, c.expireDay, DeliveryOrderType::DeliveryToCity, true);
        package.DeliveryOrder->BaseReward = c.base;
        package.DeliveryOrder->ExtraReward = c.extra;
        package.UpdateStatusLabelsInstant();
        SCOPED_TRACE(c.expireDay);
        EXPECT_EQ(package.IsPriority(), c.priority);
        EXPECT_EQ(package.IsExpired(), c.expired);
        EXPECT_FLOAT_EQ(package.GetCompleteDeliveryOrderReward(), c.reward);
        // The label plate is shown for a parcel due today or late and hidden for one with days to
        // spare.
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
    // Letter case counts, both in the comparison and in the search by id.
    EXPECT_FALSE(PackagesManager::AreIdsEqual("A100", "a100"));
    EXPECT_EQ(packages_->FindPackage("a100"), nullptr);
    EXPECT_EQ(packages_->FindPackage("A100"), &a);

    Package& small = Make(PackageSize::Small, 101, 10);
    Package& big1 = Make(PackageSize::Big, 102, 10);
    Package& medium = Make(PackageSize::Medium, 103, 10);
    Package& big2 = Make(PackageSize::Big, 104, 10);
    // The two big parcels go in with a small and a medium one between them and must come out as
    // big1 before big2. A sort that is not stable could swap them.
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
    // The parcel is scanned and due today, yet shows no label while it still waits at its
    // customer.
    EXPECT_FALSE(pickup.statusLabels.at(0)->activeSelf());
    // Collecting is what makes the label possible; the refresh after it then shows the priority
    // label, since the day is still 10.
    pickup.MarkAsPickedUp();
    pickup.UpdateStatusLabelsInstant();
    EXPECT_TRUE(pickup.statusLabels.at(0)->activeSelf());
    EXPECT_EQ(pickup.ShowsPriorityLabel(), true);
    // Due on day 12, so it has no label and its text must stay empty when the language changes.
    Package& later = Make(PackageSize::Medium, 201, 12, DeliveryOrderType::DeliveryToCity, true);
    // The prefix makes a text that was looked up again differ from the one set before the change.
    // The lookup alone changes no text; the event raised next does.
    GameText::SetLookup([](std::string_view key) { return "fr:" + std::string(key); });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(pickup.statusLabelsTexts.at(0)->GetText(), "fr:UI_PACKAGE_LABEL_PRIORITY_TODAY");
    EXPECT_EQ(later.statusLabelsTexts.at(0)->GetText(), "");
    // The shared override colours the label plate in the priority colour.
    Engine::Render::MaterialPropertyBlock block;
    pickup.statusLabelsBackgroundsRenderers.at(0)->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor(Package::BaseColorId()), pickup.priorityStatusBackgroundColor);
}

// A plain TEST without the fixture, as the two functions work on their arguments alone and need no
// world.
TEST(PackageLetters, ReadAsUtf8Text) {
    struct Case {
        char16_t letter;
        const char* text;
    };
    // A char16_t outside ASCII must become a sequence of several bytes: U+00C4 is the two bytes C3
    // 84. A lone surrogate has no UTF-8 form, so the replacement character U+FFFD is expected.
    const Case cases[] = {
        {u'B', "B"},           {u'\u00C4', "\u00C4"},                         // a letter saved from one byte of Latin-1
        {u'\u0416', "\u0416"}, {u'\u20AC', "\u20AC"}, {u'\xD800', "\uFFFD"},  // half a surrogate pair is no character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.letter));
        EXPECT_EQ(LetterText(c.letter), c.text);
        // The number follows the letter's text without a separator: B and 7 give "B7".
        EXPECT_EQ(PackageId(c.letter, 7), std::string(c.text) + "7");
    }
}

TEST_F(ParcelsTest, ASavedParcelComesBackWithItsOrder) {
    Start();
    Package& package = Make(PackageSize::Big, 417, 12, DeliveryOrderType::DeliveryToCity, true, u'B', "B");
    package.transform().SetPosition({3, 1, 4});
    packages_->SaveData(false);
    auto records = saver_->GetPackages();
    ASSERT_EQ(records.size(), 1u);
    // The order is rebuilt from the record alone, so the checks on `restored` cover what was
    // written and not what the live parcel still holds.
    const DeliveryOrder restored(*records[0]);
    EXPECT_EQ(PackageId(restored.Letter, restored.Number), "B417");
    // The record stores the size as a number: small 0, medium 1, big 2.
    EXPECT_EQ(records[0]->Size, 2);
    EXPECT_EQ(restored.ExpireDay, 12);
    EXPECT_TRUE(restored.Scanned);
    EXPECT_EQ(restored.DeliveryContractId, "B");
    // The parcel finds its contract through the id "B" of its order, which deliveries_ has in its
    // list.
    EXPECT_EQ(package.GetDeliveryContract(), contractB_);
}

TEST_F(ParcelsTest, ASavedParcelWhoseTemplateIsMissingKeepsItsRecord) {
    Start();
    // The position is set so that the record can later be checked to still hold (3, 1, 4), though
    // no parcel stands there any more.
    Make(PackageSize::Big, 417, 12, DeliveryOrderType::DeliveryToCity, true, u'B', "B")
        .transform()
        .SetPosition({3, 1, 4});
    Make(PackageSize::Small, 120, 3, DeliveryOrderType::DeliveryToCity, false, u'A', "A");
    packages_->SaveData(false);
    const auto saved = saver_->GetPackages();
    ASSERT_EQ(saved.size(), 2u);
    const auto savedText = saver_->database.ToText().Value();

    // The next start lacks the big parcel's template: the parcel is not there, its record is.
    packages_->packagesTemplates[static_cast<std::size_t>(PackageSize::Big)] = "Templates/NoSuchParcel";
    LogCapture log;
    // A second Initialize on the same manager stands for the next start: it reads the two records
    // just saved and can make only A120.
    packages_->Initialize();
    EXPECT_EQ(packages_->GetPackages().size(), 1u);
    EXPECT_TRUE(
        log.Contains(LogType::Error, "PackagesManager: the saved parcel B417 could not be made; its record is kept"))
        << log.Text();
    // Saving now, with B417 absent from the world, is the critical step: a save that wrote only
    // the live parcels would lose its record.
    packages_->SaveData(false);
    auto ids = *saver_->GetPackagesIds();
    // Sorted because the order of the stored ids is not part of what is tested.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"A120", "B417"}));
    // The key of a parcel's record is "Package_" followed by its id. The values must be those of
    // the first save, not defaults.
    auto big = saver_->database.GetRecord<PackageDatabox>("Packages", "Packages", "Package_B417");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Number, 417);
    EXPECT_EQ(big->WorldPosition, Engine::Vector3(3, 1, 4));
    EXPECT_EQ(big->ExpireDay, 12);
}

// New parcels appear anywhere inside the spawner's sphere and upright, whatever way the spawner
// faces: none outside, every octant used, and the inner half of the volume holding about half.
TEST_F(ParcelsTest, TheSpawnerPutsParcelsUprightAnywhereInsideItsSphere) {
    // The spawner is used directly, without Start, as SetUp has already made it.
    PackageSpawner& spawner = *packages_->packageSpawner;
    // Turned by 30 degrees so that a parcel taking over the spawner's rotation would fail the
    // check for the identity below.
    spawner.transform().SetRotation(Engine::Quaternion::Euler(0, 30, 0));
    auto& sphere = spawner.sceneObject().AddComponent<Engine::SphereCollider>();
    sphere.SetRadius(1.5f);
    sphere.SetEnabled(false);  // a volume for the spawner, not a collider of the world
    spawner.spawnSphere = Engine::Ref<Engine::SphereCollider>(sphere);
    const Vector3 centre = spawner.transform().position();
    // Volume grows with the cube of the radius, so half of it lies within 1.5 * cbrt(0.5), about
    // 1.19. Picking the radius evenly would put about 79 percent of the parcels in there and crowd
    // the centre.
    const float innerHalf = 1.5f * std::cbrt(0.5f);
    int octants[8] = {};
    int inner = 0;
    for (int i = 0; i < 1000; ++i) {
        Package* parcel = spawner.SpawnPackage("Package_Small");
        ASSERT_NE(parcel, nullptr);
        const Vector3 offset = parcel->transform().position() - centre;
        // The small allowance covers float rounding for parcels right at the surface.
        ASSERT_LE(offset.magnitude(), 1.5f + 1e-4f) << i;
        ASSERT_EQ(parcel->transform().rotation(), Engine::Quaternion::identity()) << i;
        // Each axis adds one bit to the index: x 1, y 2 and z 4. An offset with positive x and z
        // and negative y counts in octants[5].
        ++octants[(offset.x > 0 ? 1 : 0) + (offset.y > 0 ? 2 : 0) + (offset.z > 0 ? 4 : 0)];
        inner += offset.magnitude() < innerHalf ? 1 : 0;
        // Each parcel is destroyed once measured, so a thousand of them do not pile up in the
        // scene.
        Engine::Object::Destroy(&parcel->sceneObject());
    }
    // An even spread gives 1000 / 8 = 125 per octant with a standard deviation of about 10, so a
    // count of 80 or less is very unlikely by chance.
    for (int count : octants) EXPECT_GT(count, 80);
    // 500 are expected with a standard deviation of about 16, so the margin of 70 is more than
    // four of them.
    EXPECT_NEAR(inner, 500, 70);
    // The parcel manager's parcels come from it too.
    Package* made = packages_->SpawnPackage(PackageSize::Big);
    ASSERT_NE(made, nullptr);
    EXPECT_LE((made->transform().position() - centre).magnitude(), 1.5f + 1e-4f);
}

// The city warns at start-up when its spots cannot hold the busiest weekday: every contract whose
// truck comes that day at its largest level's orders, with the day's pick-ups.
TEST_F(ParcelsTest, TheCityWarnsWhenItsSpotsCannotHoldTheBusiestDay) {
    // The contracts are changed before Start because the warning is given during start-up.
    // Wednesday is the day both trucks come, which makes it busier than Monday with A alone.
    contractA_->newPackagesDays = {DayType::Monday, DayType::Wednesday};
    contractB_->newPackagesDays = {DayType::Wednesday};
    for (auto& row : contractA_->levels) row.EverydayNewDeliveryPackagesPriorityCountRange = {1, 1};
    // Only the last level of A reaches 2 priority parcels, so A's most is 2 + 1 = 3. B adds 3 + 2
    // = 5 below, which makes 8 deliveries.
    contractA_->levels.back().EverydayNewDeliveryPackagesPriorityCountRange = {1, 2};
    for (auto& row : contractA_->levels) row.EverydayNewDeliveryPackagesNonPriorityCountRange = {1, 1};
    contractB_->levels.back().EverydayNewDeliveryPackagesPriorityCountRange = {2, 3};
    contractB_->levels.back().EverydayNewDeliveryPackagesNonPriorityCountRange = {1, 2};
    packages_->newDayNewPickupPackagesCountRange = {1, 2};
    packages_->randomPickupPackagesCountRange = {0, 1};
    // The 3 passed in are the pick-ups: at most 2 for the new day and 1 at random times. B counts
    // although it has not been bought in this test.
    const auto demand = CityManager::LargestDailyDemand(deliveries_->contracts, 3);
    EXPECT_EQ(demand.day, DayType::Wednesday);
    EXPECT_EQ(demand.deliveries, 8);
    EXPECT_EQ(demand.pickups, 3);
    {
        LogCapture log;
        // Ten spots against a demand of 8 + 3 = 11, one too few.
        Start(10);
        EXPECT_TRUE(
            log.Contains("CityManager: 10 customer spots cannot hold the largest daily demand, 11 on Wednesday "
                         "(8 deliveries and 3 pick-ups)"));
    }
    auto& object = host_.CreateObject("Spot11");
    auto& spot = object.AddComponent<NpcCityPoint>();
    // The next id after the 1 to 10 that Start gave out.
    spot.id = 11;
    city_->npcPoints.emplace_back(spot);
    // The check is called directly instead of starting the city again; an empty text means there
    // is nothing to warn about.
    EXPECT_EQ(city_->CheckSpotsHoldTheDailyDemand(), "");
}

// ---- places, piles, racks and storages ----

TEST_F(ParcelsTest, APileTakesOnlyWhatMayLieOnTopAndSaysWhyNot) {
    Start();
    StartPlayer();
    PackagePlaceStack& pile = MakePile(3);
    Package& big = Make(PackageSize::Big, 100, 10, DeliveryOrderType::DeliveryToCity, true);
    Package& medium = Make(PackageSize::Medium, 101, 10, DeliveryOrderType::DeliveryToCity, true);
    // Big first and medium on it, so the medium parcel on top is the one that decides what may
    // follow.
    ASSERT_TRUE(pile.TryAddPackage(big, true));
    ASSERT_TRUE(pile.TryAddPackage(medium, true));
    Package& small = Make(PackageSize::Small, 102, 10, DeliveryOrderType::DeliveryToCity, true);
    Package& medium2 = Make(PackageSize::Medium, 103, 10, DeliveryOrderType::DeliveryToCity, true);
    Package& big2 = Make(PackageSize::Big, 104, 10, DeliveryOrderType::DeliveryToCity, true);
    // A parcel of the same size as the top one is accepted as well as a smaller one; only a larger
    // one is refused.
    EXPECT_TRUE(pile.CanAddPackage(&small));
    EXPECT_TRUE(pile.CanAddPackage(&medium2));
    EXPECT_FALSE(pile.CanAddPackage(&big2));
    // The reason shown to the player is judged by the parcel in the hands, so the refused one has
    // to be carried first.
    Carry(big2);
    InteractionInfo info;
    EXPECT_TRUE(pile.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_PLACE_LARGER_PACKAGE_ON_SMALLER");
    // The permission belongs to the parcel underneath, not to the pile, and takes effect at once.
    medium.allowBiggerPackagesOnIt = true;
    EXPECT_TRUE(pile.CanAddPackage(&big2));
    medium.allowBiggerPackagesOnIt = false;
    player_->ResetGrabbedObject();

    // The third parcel reaches the maximum of 3. The medium parcel tried next is also larger than
    // this small one, but the message names the full pile, so that reason goes first.
    ASSERT_TRUE(pile.TryAddPackage(small, true));
    EXPECT_FALSE(pile.CanAddPackage(&medium2));
    Carry(medium2);
    EXPECT_TRUE(pile.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_CANT_PLACE_MORE_PACKAGES");
    player_->ResetGrabbedObject();

    // The top parcel stays where it is and is listed one entry lower.
    const Vector3 topPosition = small.transform().position();
    EXPECT_EQ(pile.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "A101", "A102"}));
    // The middle parcel is taken out. The list keeps one entry for each possible place, so the
    // last one becomes an empty text.
    EXPECT_TRUE(pile.RemovePackageForce(medium));
    EXPECT_EQ(small.transform().position(), topPosition);
    EXPECT_EQ(pile.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "A102", ""}));
    // The parcel is no longer in the pile, so removing it again reports false.
    EXPECT_FALSE(pile.RemovePackageForce(medium));
}

TEST_F(ParcelsTest, AStorageHasACapacityAndALetterRestrictionWithTheContractsReason) {
    Start();
    StartPlayer();
    // Appends a placeholder to each key. A message with an argument then shows the truck's name,
    // while one without keeps "{0}" as it is.
    GameText::SetLookup([](std::string_view key) { return std::string(key) + " {0}"; });
    auto& object = host_.CreateObject("Hold");
    auto& storage = object.AddComponent<PackagesStorage>();
    auto& opening = object.AddComponent<PackagesStorageInteractable>();
    opening.packagesStorage = Engine::Ref<PackagesStorage>(storage);
    // The storage has its default capacity, which the check after this loop shows to be five
    // parcels.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(storage.TryAddPackage(Make(PackageSize::Small, 300 + i, 11), false));
    EXPECT_TRUE(storage.IsFull());
    Package& more = Make(PackageSize::Small, 310, 11, DeliveryOrderType::DeliveryToCity, true);
    Carry(more);
    InteractionInfo info;
    EXPECT_FALSE(opening.CanInteract(info));
    EXPECT_TRUE(opening.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_STORAGE_IS_FULL {0}");
    // Raising the capacity by one makes room without taking anything out, and the same opening
    // then offers to put the carried parcel in.
    storage.SetMaxStorage(6);
    EXPECT_TRUE(opening.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_PUT_IN {0}");
    player_->ResetGrabbedObject();

    // From here only letter B may go in, and both parcels made next have the letter A.
    opening.SetRestrictPackagesIdLetter(true, u'B');
    Package& delivery = Make(PackageSize::Small, 123, 11, DeliveryOrderType::DeliveryToCity, true);
    Package& pickup = Make(PackageSize::Small, 124, 11, DeliveryOrderType::PickupFromCity, true);
    // The refusal depends on the kind of order: a delivery is sent to the city, while a collected
    // pick-up belongs in its own truck. Both messages name the truck of the parcel's own contract,
    // "Truck A".
    pickup.MarkAsPickedUp();
    EXPECT_FALSE(opening.CanPutInPackage(delivery));
    Carry(delivery);
    EXPECT_TRUE(opening.ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_DELIVER_PACKAGE_IN_THE_CITY Truck A");
    player_->ResetGrabbedObject();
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
    // A frame passes first so that the new rack has started before it is loaded.
    host_.Step();
    // The ids stand in slot order and an empty text is a free slot, so B205 goes to slot 2 and not
    // to the first free one.
    rack.LoadPackages(std::make_shared<RackDatabox>(IdList{"A100", "", "B205"}));
    EXPECT_EQ(rack.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100", "", "B205"}));
    // The link runs both ways: the parcel also knows the slot it lies in.
    EXPECT_EQ(a.PackagePlace.get(), rack.packagePlaces[0].get());
    EXPECT_EQ(b.PackagePlace.get(), rack.packagePlaces[2].get());

    Package& c = Make(PackageSize::Small, 150, 11);
    // Slots 0 and 2 are taken, so the first free one is slot 1. The record read next has changed
    // without the test calling SaveData.
    EXPECT_TRUE(rack.TryAddPackageToFirstFreePlace(c, true));
    EXPECT_EQ(saver_->GetRackData(7)->PackagesStack->PackagesInside, (IdList{"A100", "A150", "B205"}));
    Package* taken = nullptr;
    // Unlike in a pile, the others keep their slots when one is taken, so the record starts with
    // an empty text.
    EXPECT_TRUE(rack.packagePlaces[0]->TryRemovePackage(taken));
    EXPECT_EQ(taken, &a);
    EXPECT_EQ(a.PackagePlace.get(), nullptr);
    EXPECT_EQ(saver_->GetRackData(7)->PackagesStack->PackagesInside, (IdList{"", "A150", "B205"}));

    // A record longer than the slots is read up to the slots.
    PackagesPlacesContainer& small = MakeRack(8, 1);
    LogCapture log;
    // A100 is free again, having been taken from the first rack. A150 still lies there, but its
    // entry is past the single slot and is not used.
    small.LoadPackages(std::make_shared<RackDatabox>(IdList{"A100", "A150"}));
    EXPECT_EQ(small.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A100"}));
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 1);
}

TEST_F(ParcelsTest, TheFirstTwoScansSettleWhichParcelIsDueToday) {
    Start();
    StartPlayer();
    auto& slotObject = host_.CreateObject("Slot");
    auto& slot = slotObject.AddComponent<PackagePlace>();
    // With the scanner in hand, interacting with a place scans the parcel on it.
    player_->SetTool<PackageScannerTool>();

    // Scan count 0: the parcel becomes due today, its day going to the partner of its size.
    Package& first = Make(PackageSize::Medium, 100, 12);
    // The partner has the same size and is due today. The small parcel after it is also due today
    // but has another size, so it must not be chosen.
    Package& partner = Make(PackageSize::Medium, 101, 10);
    Make(PackageSize::Small, 102, 10);
    ASSERT_TRUE(slot.TryAddPackage(first, true));
    InteractionInfo info;
    EXPECT_TRUE(slot.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_SCAN");
    // One interaction scans the parcel, swaps days 12 and 10 between it and its partner, takes it
    // out of the slot into the hands and raises the saved scan count to 1.
    slot.Interact();
    EXPECT_EQ(first.DeliveryOrder->ExpireDay, 10);
    EXPECT_EQ(partner.DeliveryOrder->ExpireDay, 12);
    EXPECT_TRUE(first.IsScanned());
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &first);
    EXPECT_TRUE(player_->autoResetTool);
    EXPECT_FALSE(slot.HaveAnyPackage());
    EXPECT_EQ(saver_->GetScannedPackagesCount(), 1);
    player_->ResetGrabbedObject();
    // This brings the scanner back: the next Interact scans again although SetTool is not called a
    // second time.
    player_->TryAutoResetTool();

    // Scan count 1: one due today moves to tomorrow, its day going to an unscanned later parcel.
    Package& second = Make(PackageSize::Big, 103, 10);
    // Not a plain swap this time: `second` goes from 10 to 11, tomorrow, while this one goes from
    // 13 to 10 and its old day is dropped.
    Package& laterBig = Make(PackageSize::Big, 104, 13);
    ASSERT_TRUE(slot.TryAddPackage(second, true));
    slot.Interact();
    EXPECT_EQ(second.DeliveryOrder->ExpireDay, 11);
    EXPECT_EQ(laterBig.DeliveryOrder->ExpireDay, 10);
    player_->ResetGrabbedObject();
    player_->TryAutoResetTool();

    // Without a partner no day changes.
    saver_->SetScannedPackagesCount(0);
    // The other small parcel, 102, is due today but is a delivery and this one is a pick-up, so
    // its day 12 stays.
    Package& lonely = Make(PackageSize::Small, 105, 12, DeliveryOrderType::PickupFromCity, false);
    lonely.MarkAsPickedUp();
    ASSERT_TRUE(slot.TryAddPackage(lonely, true));
    slot.Interact();
    EXPECT_EQ(lonely.DeliveryOrder->ExpireDay, 12);
}

TEST_F(ParcelsTest, AScanPaysTheContractsRewardOrOneAndSaysWhetherTheParcelIsDueToday) {
    Start();
    const double before = currencies_->GetAmount(money_.get());
    // Without an entry for its size, a scan pays 1 instead of the 2 that contract A gives for a
    // big parcel.
    contractA_->PackageScanRewardPerSize.Remove(PackageSize::Big);
    Package& big = Make(PackageSize::Big, 100, 10);
    packages_->RegisterCompletedPackageScan(big);
    EXPECT_NEAR(currencies_->GetAmount(money_.get()) - before, 1.0, 1e-6);
    // The message has the reward first and then, on a new line, the part that says the parcel is
    // due today.
    EXPECT_NE(Testing::QuickInfoText(gameUI_).find("UI_PACKAGE_SCAN_INFO\n"), std::string::npos);
    EXPECT_NE(Testing::QuickInfoText(gameUI_).find("UI_PACKAGE_SCAN_INFO_PRIORITY"), std::string::npos);

    // An entry of zero is not the same as a missing one: it pays nothing, and the message leaves
    // out the reward line, so the whole text is compared.
    contractA_->PackageScanRewardPerSize.Set(PackageSize::Small, 0);
    Package& small = Make(PackageSize::Small, 101, 12);
    packages_->RegisterCompletedPackageScan(small);
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "UI_PACKAGE_SCAN_INFO_NO_PRIORITY");
    EXPECT_NEAR(currencies_->GetAmount(money_.get()) - before, 1.0, 1e-6);
}

TEST_F(ParcelsTest, TheStorageWindowTakesAParcelIntoTheHandsAndPopupsOpenFromTheWorld) {
    Start();
    StartPlayer();
    auto& object = host_.CreateObject("VanHold");
    auto& storage = object.AddComponent<PackagesStorage>();
    auto& opening = object.AddComponent<PackagesStorageInteractable>();
    opening.packagesStorage = Engine::Ref<PackagesStorage>(storage);
    // Lets the player open the storage's window; the offered action is then to open and not to put
    // in, as the hands are empty.
    opening.canOpenStorage = true;
    Package& package = Make(PackageSize::Medium, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    storage.AddPackagesInstant({&package});
    // A stored parcel stays alive but is switched off and shrunk to nothing, so taking it out has
    // to undo this.
    EXPECT_FALSE(package.sceneObject().activeSelf());
    EXPECT_EQ(package.transform().localScale(), Vector3::zero());
    InteractionInfo info;
    EXPECT_TRUE(opening.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_OPEN");
    opening.Interact();
    ASSERT_TRUE(PanelShown(ui_->packagesStoragePopup));
    // The player must not walk while the window is open. This is checked again after it has
    // closed.
    EXPECT_FALSE(player_->MovementController()->AllowMove());
    {
        // The popup's first row, tapped once its show has ended.
        host_.StepSeconds(0.4f);
        auto* popup = Testing::ShownPopup<PackagesStoragePopup>(gameUI_, ui_->packagesStoragePopup);
        ASSERT_NE(popup, nullptr);
        ASSERT_FALSE(popup->packagesList->Elements().empty());
        // A cast to a reference throws if the row has no RectTransform, so a wrong layout fails
        // the test here and not at the tap.
        auto& row = dynamic_cast<Engine::UI::RectTransform&>(popup->packagesList->Elements()[0]->transform());
        const Engine::Vector2 at = row.screenRect().center();
        Engine::Input::InputInjection::TouchDown(0, at);
        // A frame between press and release, at the same point, lets the interface see both and
        // take them as a tap.
        host_.Step();
        Engine::Input::InputInjection::TouchUp(0, at);
        host_.Step();
    }
    EXPECT_FALSE(PanelShown(ui_->packagesStoragePopup));
    EXPECT_TRUE(player_->MovementController()->AllowMove());
    // The tap moves the parcel itself, not a copy: the same object is now carried, active again
    // and gone from the storage.
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &package);
    EXPECT_TRUE(package.sceneObject().activeSelf());
    EXPECT_TRUE(storage.IsEmpty());

    package.UpdatePriorityText();
    EXPECT_EQ(package.priorityText->GetText(), "Deliver before 11 day");
    package.DeliveryOrder->ExpireDay = 10;
    package.UpdatePriorityText();
    EXPECT_EQ(package.priorityText->GetText(), "Today priority");

    // The player still carries the parcel from above, which does not stop these two from being
    // used.
    auto& upgradeSpot = host_.CreateObject("UpgradeSpot").AddComponent<ShowUpgradeInteractable>();
    upgradeSpot.upgradeContract = upgrades_->moveSpeedContract;
    EXPECT_TRUE(upgradeSpot.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TAP_TO_UPGRADE");
    upgradeSpot.Interact();
    EXPECT_EQ(Testing::ShownPopup<UpgradePopup>(gameUI_, ui_->upgrade)->upgradeContract,
              upgrades_->moveSpeedContract.get());
    auto& seller = host_.CreateObject("Seller").AddComponent<ShowDeliveryContractUpgradeInteractable>();
    seller.deliveryContract = contractB_;
    EXPECT_TRUE(seller.CanInteract(info));
    // Contract B has not been bought yet, so the text offers to buy it.
    EXPECT_EQ(info.Text, "UI_TAP_TO_BUY_DELIVERY_CONTRACT");
    seller.Interact();
    EXPECT_EQ(Testing::ShownPopup<DeliveryContractUpgradeBuyPopup>(gameUI_, ui_->deliveryContractUpgradeBuy)
                  ->deliveryContract,
              contractB_.get());
}

// ---- the parcel manager ----

TEST_F(ParcelsTest, TheDaysPickupScheduleLiesNearEqualSlicesOfTheCustomerHours) {
    Start();
    // Equal bounds fix the count at three, so only the times are left to chance; the twenty rounds
    // are there for those.
    packages_->randomPickupPackagesCountRange = {3, 3};
    for (int round = 0; round < 20; ++round) {
        const auto times = packages_->GetRandomPickupPackagesToSpawnForNextDayTimes();
        ASSERT_EQ(times.size(), 3u);
        // The marks are 12000 seconds, or 3 h 20 min, apart, which is a third of ten hours. The
        // first, 9:00, lies an hour after the customers begin at 8:00. Each time may be up to 900
        // seconds, a quarter of an hour, off its mark.
        const int centres[] = {9 * 3600, 12 * 3600 + 20 * 60, 15 * 3600 + 40 * 60};
        for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(times[i] - centres[i]), 900) << i;
    }
}

TEST_F(ParcelsTest, AScheduledPickupFiresOnceEvenAcrossAReload) {
    // Saved before Start so that the manager reads them as after a reload. One of the three is
    // marked as done, so 30000 must not fire again although the clock is already past it.
    saver_->SetRandomPickupPackagesToSpawnTimes({30000, 40000, 50000});
    saver_->SetRandomPickupPackagesSpawnedCount(1);
    Start();
    auto tick = [&](float t) {
        clock_->CurrentTime = t;
        // Setting the time alone does nothing for the schedule; the event makes the manager look
        // at it.
        clock_->OnDayTimeChanged.Raise(0);
    };
    tick(36000);
    EXPECT_EQ(packages_->GetActivePickupPackagesInCity().size(), 0u);
    // 45000 is past 40000 but before 50000, so exactly one pick-up appears. The count becomes 2
    // and is saved at once, so another reload would not repeat it.
    tick(45000);
    EXPECT_EQ(packages_->GetActivePickupPackagesInCity().size(), 1u);
    EXPECT_EQ(packages_->randomPickupPackagesSpawnedCount, 2);
    EXPECT_EQ(saver_->GetRandomPickupPackagesSpawnedCount(), 2);
    tick(46000);
    EXPECT_EQ(packages_->GetActivePickupPackagesInCity().size(), 1u);
}

TEST_F(ParcelsTest, TheDayChangeRemovesWhatWasLeftBehindAndNoHolderKeepsIt) {
    // Ten spots for the eight parcels below give each of them a spot of its own, which the count
    // of free spots at the end relies on.
    Start(10);
    StartPlayer();
    // Without new pick-ups for the new day, only the parcels made here can be left.
    packages_->newDayNewPickupPackagesCountRange = {0, 0};
    // Due on day 13 and not collected: it goes because it was left in the city, not because it is
    // late.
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
    auto& storage = host_.CreateObject("Storage").AddComponent<PackagesStorage>();
    ASSERT_TRUE(storage.TryAddPackage(inStorage, false));
    auto& hold = host_.CreateObject("Hold").AddComponent<PackagesStorage>();
    // This is the only difference in setup between the two storages: the parcel in this one
    // survives the night, the one in the other does not.
    hold.keepsPackagesOverNight = true;
    ASSERT_TRUE(hold.TryAddPackage(inHold, false));
    Carry(carried);
    host_.Step(2);
    // Makes sure that carrying offers actions now, as the check for an empty list after the day
    // change would otherwise prove nothing.
    ASSERT_FALSE(PlayerInteractionController::CurrentActions.empty());

    // The day number is moved on before the handler is called, as the handler does its work for
    // the day the clock shows.
    clock_->CurrentDayNumber = 11;
    packages_->OnDayChange();
    host_.Step();
    std::set<std::string> left;
    for (Package* p : packages_->GetPackages()) left.insert(p->Id);
    // The unscanned parcel stays, as do those on the rack, on the pile and in the hold. The
    // uncollected pick-up, the scanned one on the floor, the one in the plain storage and the
    // carried one are gone.
    EXPECT_EQ(left, (std::set<std::string>{"A102", "A103", "A104", "A106"}));
    EXPECT_EQ(city_->GetPoint(pickupSpot)->GetPackage(), nullptr);
    // The survivors' spots stay reserved (the collected pick-up's until its customer lets it go).
    EXPECT_EQ(city_->GetFreePointsCount(), 10 - 4);
    EXPECT_TRUE(storage.IsEmpty());
    EXPECT_EQ(hold.GetPackagesInsideCount(), 1);
    EXPECT_EQ(pile.Count(), 1);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    EXPECT_TRUE(PlayerInteractionController::CurrentActions.empty());
    (void)scannedOnFloor;
    (void)unscanned;
    // The new day's schedule is made.
    EXPECT_FALSE(packages_->randomPickupPackagesToSpawnTimes.empty());
    EXPECT_EQ(packages_->randomPickupPackagesSpawnedCount, 0);
}

TEST_F(ParcelsTest, DeliveringPaysOnceAndEverythingSurvivesASaveAndALoad) {
    Start();
    Package& expired = Make(PackageSize::Medium, 100, 9, DeliveryOrderType::DeliveryToCity, true);
    const double before = currencies_->GetAmount(money_.get());
    // Gives only the message for late deliveries a placeholder, which shows that the deduction of
    // 50 percent is filled in there.
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_DELIVERY_PACKAGE_NPC_INFO_EXPIRED" ? std::string("Late: {0}") : std::string(key);
    });
    // Due on day 9, one day late: (10 + 5) / 2 = 7.5 is paid. The second call for the same parcel
    // must neither pay nor count again.
    packages_->RegisterCompletedPackageDelivery(expired);
    GameText::SetLookup(nullptr);
    EXPECT_NEAR(currencies_->GetAmount(money_.get()) - before, 7.5, 1e-6);
    EXPECT_NE(Testing::QuickInfoText(gameUI_).find("\nLate: -50%"), std::string::npos)
        << Testing::QuickInfoText(gameUI_);
    packages_->RegisterCompletedPackageDelivery(expired);
    EXPECT_NEAR(currencies_->GetAmount(money_.get()) - before, 7.5, 1e-6);
    EXPECT_EQ(saver_->GetDeliveredPackagesCount(), 1);

    // The first run places two pick-ups in the city.
    packages_->OnFirstGameStart();
    EXPECT_EQ(packages_->GetActivePickupPackagesInCity().size(), 2u);
    Package& scanned = Make(PackageSize::Big, 300, 11);
    packages_->RegisterCompletedPackageScan(scanned);
    PackagesPlacesContainer& rack = MakeRack(5, 2);
    host_.Step();
    ASSERT_TRUE(rack.TryAddPackageToFirstFreePlace(scanned, true));
    BUY_ERROR error;
    // Enough for the 50 that contract B costs.
    currencies_->Set(money_.get(), 500);
    ASSERT_TRUE(ContractManager::BuyUnlock(*contractB_, error));
    saver_->SaveData();

    // A second game reads the same slot.
    std::vector<std::string> ids;
    // Kept in the manager's order, so the comparison after loading covers the order as well as the
    // ids.
    for (Package* p : packages_->GetPackages()) ids.push_back(p->Id);
    host_.LoadScene("Again", [](Engine::Scene&) {});
    host_.Step();
    // The contracts must not carry their state over: they are reset and SetUp then makes new ones,
    // so an unlocked B can only come from the save.
    contractA_->ResetToDefault();
    contractB_->ResetToDefault();
    // Makes the SetUp call below load what was just saved instead of the template.
    freshSave_ = false;
    SetUp();
    // The rack has the same id as before and exists before Start, so it can receive its parcel
    // while the managers start.
    PackagesPlacesContainer& rackAgain = MakeRack(5, 2);
    Start();
    std::vector<std::string> restored;
    for (Package* p : packages_->GetPackages()) restored.push_back(p->Id);
    EXPECT_EQ(restored, ids);
    Package* again = packages_->FindPackage("A300");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsScanned());
    EXPECT_TRUE(contractB_->IsUnlocked());
    EXPECT_EQ(packages_->GetActivePickupPackagesInCity().size(), 2u);
    EXPECT_EQ(rackAgain.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{"A300", ""}));
}

TEST_F(ParcelsTest, DeliveriesScansAndStockingReportTheirAchievementCounters) {
    auto service = std::make_shared<Vantorin::GameServices::Testing::ScriptedGameServicesService>();
    service->loggedIn = true;
    Vantorin::Core::SetServices({service});
    host_.CreateObject("Achievements").AddComponent<AchievementsManager>().Initialize();
    Start();
    // Chosen just below 1000: the delivery adds 15 and makes 995, reported as 99.5 percent; the
    // scan of a big parcel adds 2 and makes 997, reported as 99.7.
    saver_->SetEarnedMoneyFromDelivery(980.0f);
    Package& delivered = Make(PackageSize::Medium, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    packages_->RegisterCompletedPackageDelivery(delivered);
    Package& scanned = Make(PackageSize::Big, 300, 11);
    packages_->RegisterCompletedPackageScan(scanned);
    // One more stocked parcel makes three, which is reported as 100 percent.
    saver_->SetStockedPackagesCount(2);
    PackagesPlacesContainer& rack = MakeRack(1, 1);
    auto& base = host_.CreateObject("Base").AddComponent<PlayerBase>();
    base.packagesPlacesContainer.emplace_back(rack);
    // The base has to know the rack and be initialized before the parcel is added, as the stocking
    // count goes through it.
    base.Initialize();
    host_.Step();
    EXPECT_TRUE(rack.TryAddPackageToFirstFreePlace(scanned, true));
    using Report = std::pair<std::string, float>;
    // The catch-up at the start sees day 10; then the three counters.
    EXPECT_EQ(service->reports, (std::vector<Report>{{"New_Day", 100.0f},
                                                     {"Delivery", 10.0f},
                                                     {"Getting_rich", 99.5f},
                                                     {"Getting_rich", 99.7f},
                                                     {"Stocking", 100.0f}}));
    // The services are global and would otherwise still be there for the next test.
    Vantorin::Core::ClearServices();
}

// ---- the warehouse ----

TEST_F(ParcelsTest, TheWarehouseShowsItsOwnedLevelsCountsStockingAndFindsLooseParcels) {
    // Three levels, each switching one rack on when owned and off when not.
    PackagesPlacesContainer& rack0 = MakeRack(1, 1);
    PackagesPlacesContainer& rack1 = MakeRack(2, 2);
    PackagesPlacesContainer& rack2 = MakeRack(3, 2);
    PackagesPlacesContainer& rack3 = MakeRack(4, 2);
    auto& baseObject = host_.CreateObject("Base");
    auto& levels = baseObject.AddComponent<PlayerBaseWarehouseLevels>();
    // Level i controls rack i. Each rack is in both lists of its level, so owning the level
    // switches it on and not owning it switches it off.
    for (PackagesPlacesContainer* rack : {&rack0, &rack1, &rack2, &rack3}) {
        PlayerBaseWarehouseLevel row;
        row.numberOfPlaces = rack->GetFreePlacesCount();
        row.objectsToActiveOnOwn.emplace_back(rack->sceneObject());
        row.objectsToInactiveOnNotOwn.emplace_back(rack->sceneObject());
        levels.levels.push_back(row);
    }
    auto& base = baseObject.AddComponent<PlayerBase>();
    base.warehouseLevels = Engine::Ref<PlayerBaseWarehouseLevels>(levels);
    for (PackagesPlacesContainer* rack : {&rack0, &rack1, &rack2, &rack3})
        base.packagesPlacesContainer.emplace_back(*rack);
    auto& box = host_.CreateObject("WarehouseBox").AddComponent<Engine::BoxCollider>();
    box.transform().SetPosition({0, 0, 0});
    // Wide enough for the parcels placed near the origin, far too small for the one put at x = 500
    // later.
    box.SetSize({100, 20, 100});
    box.SetIsTrigger(true);
    base.warehouseTrigger = Engine::Ref<Engine::BoxCollider>(box);
    // Set before the base is initialized, since that is when the racks are first switched.
    upgrades_->playerBaseWarehouseContract->level = 2;
    Start();

    // Rack 0 (one slot) holds a parcel from the save store before the base starts.
    Package& restored = Make(PackageSize::Small, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    // Written before base.Initialize, which restores the racks. Restoring must not count as
    // stocking, so neither the event nor the saved count may move.
    saver_->SetRackData(1, std::make_shared<RackDatabox>(IdList{restored.Id}));
    int stockedEvents = 0;
    const auto token = PlayerBase::PackageAddedOnRack.Add([&stockedEvents] { ++stockedEvents; });
    const int stockedBefore = saver_->GetStockedPackagesCount();
    base.Initialize();
    host_.Step();
    EXPECT_EQ(rack0.GetPackagesIdsOnPackagesSlots(), (std::vector<std::string>{restored.Id}));
    EXPECT_EQ(stockedEvents, 0);
    EXPECT_EQ(saver_->GetStockedPackagesCount(), stockedBefore);

    // Level 2 owns levels 0 to 2; level 3 is shown as not owned.
    EXPECT_TRUE(rack1.sceneObject().activeSelf());
    EXPECT_TRUE(rack2.sceneObject().activeSelf());
    EXPECT_FALSE(rack3.sceneObject().activeSelf());
    // The value of level 1 is its number of places, taken from rack 1 with its two slots.
    EXPECT_FLOAT_EQ(upgrades_->GetUpgradeContractLevelValue(*upgrades_->playerBaseWarehouseContract, 1), 2.0f);
    // Rack 0 is full with the restored parcel, so rack 1 comes first. The free places are 2 + 2 =
    // 4; those of rack 3 do not count as it is not owned.
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), &rack1);
    EXPECT_EQ(base.GetFreePackagesPlacesCount(), 4);
    EXPECT_EQ(base.GetPackagesOnPlacesCount(), 1);

    // A parcel lying loose is inside the warehouse; once on a rack it is held there instead.
    Package& loose = Make(PackageSize::Small, 101, 11, DeliveryOrderType::DeliveryToCity, true);
    loose.transform().SetPosition({1, 0.5f, 1});
    // The mask is static, so the old value is kept and put back below. In between it lets through
    // just the layer of the parcels, which the search in the warehouse needs to find them.
    const int mask = PlayerInteractionController::InteractablesLayerMask;
    PlayerInteractionController::InteractablesLayerMask = 1 << loose.sceneObject().layer();
    // A frame has to pass after a parcel is moved before the trigger volume is asked what it
    // contains.
    host_.Step();
    auto inside = base.GetPackagesInWarehouseBase();
    EXPECT_NE(std::find(inside.begin(), inside.end(), &loose), inside.end());
    ASSERT_TRUE(rack1.TryAddPackageToFirstFreePlace(loose, true));
    host_.Step();
    inside = base.GetPackagesInWarehouseBase();
    EXPECT_EQ(std::find(inside.begin(), inside.end(), &loose), inside.end());
    // At the day change a scanned parcel loose in the warehouse stays; one left on the road goes.
    Package& loose2 = Make(PackageSize::Small, 103, 11, DeliveryOrderType::DeliveryToCity, true);
    loose2.transform().SetPosition({-2, 0.5f, 3});
    Package& onRoad = Make(PackageSize::Small, 104, 11, DeliveryOrderType::DeliveryToCity, true);
    onRoad.transform().SetPosition({500, 0.5f, 0});
    // These references turn false once their parcel has been destroyed, so they can be tested
    // after the day change, when a plain C++ reference could no longer be used.
    Engine::Ref<Package> insideRef(loose2), onRoadRef(onRoad);
    packages_->newDayNewPickupPackagesCountRange = {0, 0};
    host_.Step();
    clock_->CurrentDayNumber = 11;
    packages_->OnDayChange();
    host_.Step();
    EXPECT_TRUE(insideRef);
    EXPECT_FALSE(onRoadRef);
    EXPECT_NE(packages_->FindPackage("A103"), nullptr);
    PlayerInteractionController::InteractablesLayerMask = mask;
    // Only the parcel put on rack 1 by hand has counted, not the restored one.
    EXPECT_EQ(stockedEvents, 1);
    EXPECT_EQ(saver_->GetStockedPackagesCount(), stockedBefore + 1);

    // Rack 1 full and rack 2 switched off: the only rack with room left, rack 3, is not owned.
    Package& more = Make(PackageSize::Small, 102, 11, DeliveryOrderType::DeliveryToCity, true);
    ASSERT_TRUE(rack1.TryAddPackageToFirstFreePlace(more, true));
    rack2.sceneObject().SetActive(false);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), nullptr);
    // The upgrade of the warehouse switches its levels again at once; another contract's does not.
    rack2.sceneObject().SetActive(true);
    // Fills both slots of rack 2, so rack 3 will be the only one with room as soon as it is owned.
    ASSERT_TRUE(rack2.TryAddPackageToFirstFreePlace(*packages_->SpawnPackage(PackageSize::Small), true));
    ASSERT_TRUE(rack2.TryAddPackageToFirstFreePlace(*packages_->SpawnPackage(PackageSize::Small), true));
    // Raising the level does not switch the racks by itself. The base waits for the upgrade event
    // and compares the contract it carries, so the event for the move speed leaves rack 3 off.
    upgrades_->playerBaseWarehouseContract->level = 3;
    ContractManager::OnUpgradeUpgradeContract.Raise(upgrades_->moveSpeedContract.get(), 10.0f);
    EXPECT_FALSE(rack3.sceneObject().activeSelf());
    ContractManager::OnUpgradeUpgradeContract.Raise(upgrades_->playerBaseWarehouseContract.get(), 10.0f);
    EXPECT_EQ(base.GetFirstPackagesPlaceContainerWithFreePlace(), &rack3);
    // The event is static and the handler holds a reference to a local counter, so it must be
    // removed before the test ends.
    PlayerBase::PackageAddedOnRack.Remove(token);
}

}  // namespace
}  // namespace Tollmere
