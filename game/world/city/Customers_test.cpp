// The city's customer spots, their hours and orders, and the customers who deliver and pick up parcels.

#include "game/world/parcels/ParcelsFixture_test.h"

namespace Tollmere {
namespace {

// ---- the city and its customers ----

TEST_F(ParcelsTest, CustomerHoursShowEachMessageOncePerDay) {
    Start();
    // Moves the clock first and then raises the event, so listeners that read the clock see the
    // new time. The event carries the fraction of the day: 28800 seconds become one third.
    auto tick = [&](float t) {
        clock_->CurrentTime = t;
        clock_->OnDayTimeChanged.Raise(t / 86400.0f);
    };
    // 28000 seconds is 7:46:40, shortly before opening at 8:00, so no message may appear.
    tick(28000);
    EXPECT_FALSE(npcs_->IsProperTimeForNpc());
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "");
    // Exactly 8:00. The start of the hours is inclusive, and the first tick inside them shows the
    // message.
    tick(28800);
    EXPECT_TRUE(npcs_->IsProperTimeForNpc());
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "UI_NPC_START_INFO");
    // Clears the text by hand. If it is still empty at 50000 seconds, 13:53:20, the start message
    // was not shown again.
    ui_->ShowQuickInfo("", -1);
    tick(50000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "");
    // Exactly 20:00. The end is exclusive, so customers are already outside their hours here.
    tick(72000);
    EXPECT_FALSE(npcs_->IsProperTimeForNpc());
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "UI_NPC_END_INFO");
    ui_->ShowQuickInfo("", -1);
    tick(73000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "");
    // A new day resets both messages, so the tick at 30000 seconds, 8:20, shows the start message
    // again.
    npcs_->OnDayChanged();
    tick(30000);
    EXPECT_EQ(Testing::QuickInfoText(gameUI_), "UI_NPC_START_INFO");
}

// Spot 1 holds a pick-up and spot 2 a delivery. The player visits both before opening; then the
// clock moves into the hours and past them, to follow the label, the retry and the map marker.
TEST_F(ParcelsTest, OutsideTheHoursAPickupSpotShowsItsHoursLabelAndRetriesOnTheClock) {
    Start(2);
    NpcCityPoint* spots[] = {city_->GetPoint(1), city_->GetPoint(2)};
    for (NpcCityPoint* spot : spots) {
        auto& label = SceneObject::Create("HoursLabel", spot->transform());
        spot->cantShowNpcInfo = Engine::Ref<CantShowNpcInfo>(label.AddComponent<CantShowNpcInfo>());
        // Hidden at first, so a label found active later was switched on by the visit.
        label.SetActive(false);
    }
    Package& pickup = Make(PackageSize::Small, 100, 12, DeliveryOrderType::PickupFromCity, true);
    Package& delivery = Make(PackageSize::Small, 101, 12, DeliveryOrderType::DeliveryToCity, true);
    ASSERT_EQ(spots[0]->GetPackage(), &pickup);
    ASSERT_EQ(spots[1]->GetPackage(), &delivery);
    EXPECT_FALSE(pickup.sceneObject().activeSelf());  // it waits hidden at its spot
    int arrivals = 0;
    // The event is static and the handler captures a local counter, so the token has to be removed
    // before the test ends. Removing it after the first two visits also keeps later ones out of
    // the count.
    auto token = NpcCityPoint::PlayerEnterPoint.Add([&](NpcCityPoint*) { ++arrivals; });
    auto& visitor = host_.CreateObject("Visitor").AddComponent<Engine::BoxCollider>();
    // 25200 seconds is 7:00, an hour before opening.
    clock_->CurrentTime = 25200;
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
    // Enters again while it is still 7:00, because leaving disarmed the retry and the next tick
    // needs it armed.
    spots[0]->TriggerEnter(visitor);
    clock_->CurrentTime = 29000;
    // The event carries 0, which would be midnight. The label still goes off, so the spot goes by
    // CurrentTime, now 8:03:20, and not by the event's value.
    clock_->OnDayTimeChanged.Raise(0);
    EXPECT_FALSE(spots[0]->cantShowNpcInfo->sceneObject().activeSelf());
    EXPECT_TRUE(spots[0]->IsRetryArmed());  // no customer has come yet
    // The spot's marker follows the hours.
    spots[0]->gameMinimapItem = Engine::Ref<GameMinimapItem>(spots[0]->sceneObject().AddComponent<GameMinimapItem>());
    // 75000 seconds is 20:50, after closing, so the marker must no longer be available.
    clock_->CurrentTime = 75000;
    clock_->OnDayTimeChanged.Raise(0);
    EXPECT_FALSE(spots[0]->GetGameMinimapItem()->IsAvailable());
    // Released, the spot lets its parcel and its triggers go.
    city_->ReleaseOccupiedPoint(*spots[0]);
    EXPECT_EQ(spots[0]->GetPackage(), nullptr);
    // One of the two spots is free again; the delivery still occupies the other.
    EXPECT_EQ(city_->GetFreePointsCount(), 1);
}

// Joins three checks on a city of three spots: the draw of figure types, the handling of repeated
// and unknown spot ids, and the messages of the scene check.
TEST_F(ParcelsTest, FigureTypesComeInPairsAndASpotPreparedTwiceHoldsTheLaterParcel) {
    Start(3);
    for (int round = 0; round < 5; ++round) {
        const int first = npcs_->GetRandomNpcId();
        const int second = npcs_->GetRandomNpcId();
        // Two draws in a row must give both types in either order. Independent draws would sooner
        // or later repeat one within a pair, so five rounds make such a change likely to show.
        EXPECT_EQ(std::set<int>({first, second}), (std::set<int>{1, 2}));
    }
    Package& one = Make(PackageSize::Small, 100, 11);
    // Sends the fixture back to the first spot, so the second parcel gets the spot the first one
    // already has.
    nextSpot_ = 0;
    Package& two = Make(PackageSize::Small, 101, 11);
    // Preparing an occupied spot again must not list it twice: of three spots one is occupied and
    // two are free, while the parcel it holds is the later one.
    EXPECT_EQ(city_->occupiedPoints.size(), 1u);
    EXPECT_EQ(city_->GetPoint(1)->GetPackage(), &two);
    EXPECT_EQ(city_->GetFreePointsCount(), 2);
    LogCapture log;
    Package& lost = Make(PackageSize::Small, 102, 11);
    // No spot of this city has id 99, so preparing the parcel must log the id and change nothing.
    lost.DeliveryOrder->CityPointId = 99;
    one.DeliveryOrder->CityPointId = 1;
    city_->PreparePointForPackage(lost);
    EXPECT_TRUE(log.Contains("Not found point city point with id: 99"));

    // A spot whose trigger reports no arrivals would never show its customer: the check says so.
    auto& trigger = SceneObject::Create("Trigger", city_->GetPoint(1)->transform()).AddComponent<TriggerPlayer>();
    // Spot 1 reports both arrivals and departures and later gets a leave point, so it must produce
    // no message.
    trigger.useTriggerEnter = trigger.useTriggerExit = true;
    city_->GetPoint(1)->triggerPlayer = Engine::Ref<TriggerPlayer>(trigger);
    auto& deaf = SceneObject::Create("Trigger", city_->GetPoint(2)->transform()).AddComponent<TriggerPlayer>();
    // Only arrivals are switched on here. The check asks for both directions, so spot 2 is
    // reported just like spot 3, which has no trigger at all.
    deaf.useTriggerEnter = true;
    city_->GetPoint(2)->triggerPlayer = Engine::Ref<TriggerPlayer>(deaf);
    // So does one without a leave point.
    city_->GetPoint(1)->leavePoint =
        Engine::Ref<Engine::Transform>(SceneObject::Create("Leave", city_->GetPoint(1)->transform()).transform());
    // Spot 3 is left without a leave point, which gives it a second message.
    city_->GetPoint(2)->leavePoint =
        Engine::Ref<Engine::Transform>(SceneObject::Create("Leave", city_->GetPoint(2)->transform()).transform());
    const char* deafLine =
        "CityManager: the customer spot 'Spot{0}' has no player trigger reporting arrivals and departures";
    const char* stuckLine =
        "CityManager: the customer spot 'Spot{0}' has no leave point; its customers vanish where they stand";
    // The messages follow the order of the spots, and within a spot the trigger comes before the
    // leave point: one line for spot 2, then two for spot 3.
    EXPECT_EQ(city_->Validate(), (std::vector<std::string>{Engine::Format(deafLine, 2), Engine::Format(deafLine, 3),
                                                           Engine::Format(stuckLine, 3)}));
}

// First checks the ranges of randomly created orders, then uses up the numbers of one letter to
// see how creation ends.
TEST_F(ParcelsTest, OrdersGetFreeNumbersAndFreeSpotsAndEndWhenNoNumberIsLeft) {
    Start(4);
    // Expiry days are drawn at random, so the ranges are checked over twenty rounds: 11 to 13 for
    // a pick-up, 10 for a priority delivery and 11 to 12 for any other delivery.
    for (int i = 0; i < 20; ++i) {
        auto order = packages_->CreateRandomPickupOrder(*contractA_);
        ASSERT_TRUE(order);
        EXPECT_GE(order->ExpireDay, 11);
        EXPECT_LE(order->ExpireDay, 13);
        EXPECT_EQ(order->State, DeliveryOrderState::WaitToBePickup);
        EXPECT_TRUE(order->Scanned);
        const auto priority = packages_->CreateRandomDeliveryOrder(*contractA_, PackageSize::Big, true);
        ASSERT_TRUE(priority);
        EXPECT_EQ(priority->ExpireDay, 10);
        EXPECT_FLOAT_EQ(priority->BaseReward, 15);
        const auto later = packages_->CreateRandomDeliveryOrder(*contractA_, PackageSize::Big, false);
        ASSERT_TRUE(later);
        EXPECT_GE(later->ExpireDay, 11);
        EXPECT_LE(later->ExpireDay, 12);
    }
    // Every number of letter A but 555 in use: the draw finds 555; B's numbers do not matter.
    for (int n = 100; n <= 999; ++n)
        if (n != 555) {
            // The 900 numbers from 100 to 999 without 555 make 899 parcels. They are spawned
            // directly and need no customer spot, since this city has only four.
            Package* p = packages_->SpawnPackage(PackageSize::Small);
            ASSERT_NE(p, nullptr);
            p->SetDeliveryOrder(DeliveryOrder(u'A', n, DeliveryOrderType::PickupFromCity, 0, 50, 1, 1, 12, 1,
                                              DeliveryOrderState::WaitToBeDelivery, true, "A"));
            // Added to the manager's list by hand, so that the draw counts their numbers as used.
            packages_->packages.emplace_back(*p);
        }
    auto last = packages_->GetRandomDeliveryOrderIds(*contractA_);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->second, 555);
    EXPECT_TRUE(packages_->GetRandomDeliveryOrderIds(*contractB_));
    // Takes 555, the last free number of letter A.
    Package& filler = Make(PackageSize::Small, 555, 12);
    (void)filler;
    LogCapture log;
    // With no number left the result is an empty order and a logged message, not an endless
    // search.
    EXPECT_FALSE(packages_->CreateRandomPickupOrder(*contractA_));
    EXPECT_TRUE(log.Contains("every order number of letter A is in use"));
    // Asking for a pick-up parcel now must not leave one behind without an order, so the number of
    // parcels stays the same.
    const int before = static_cast<int>(packages_->GetPackages().size());
    packages_->AddNewPickupPackagesInCity(1, contractA_);
    EXPECT_EQ(static_cast<int>(packages_->GetPackages().size()), before);
}

// ---- customers ----

// A customer of figure type 1 at the spot of `package`, spawned as the spot does.
template <class Customer>
Customer* SpawnAt(CityManager& city, NpcManager& npcs, Package& package) {
    npcs.npcData = {{1, "NpcWaitForDelivery_1", "NpcWaitForPickup_1"},
                    {2, "NpcWaitForDelivery_2", "NpcWaitForPickup_2"}};
    // Can safely follow an earlier preparation of the same parcel: the spot is not listed twice
    // and simply receives the parcel again.
    city.PreparePointForPackage(package);
    NpcCityPoint* spot = city.GetPoint(package.DeliveryOrder->CityPointId);
    if (!spot) return nullptr;
    // The customer needs a place to walk to after its order. A spot without one gets a point three
    // units along its own z axis.
    if (!spot->LeavePoint()) {
        auto& leave = Engine::SceneObject::Create("LeavePoint", spot->transform());
        leave.transform().SetLocalPosition({0, 0, 3});
        spot->leavePoint = Engine::Ref<Engine::Transform>(leave.transform());
    }
    // The order's type decides which kind of figure is spawned, not the template argument.
    Npc* figure = package.DeliveryOrder->Type == DeliveryOrderType::PickupFromCity
                      ? npcs.SpawnWaitForPickupNpc(*spot, package)
                      : npcs.SpawnWaitForDeliveryNpc(*spot, package);
    // Spawning here goes around the spot's own ShowNpc, so the figure is attached to the spot by
    // hand.
    spot->npc = Engine::Ref<Npc>(figure);
    // Gives null when the requested kind does not fit the order, which callers catch with an
    // assertion.
    return dynamic_cast<Customer*>(figure);
}

// Follows one delivery from a wrong parcel through hand-over, locked money and payment to the
// customer's disappearance.
TEST_F(ParcelsTest, ADeliveryCustomerTakesOnlyItsParcelPaysASecondLaterAndWalksOffWithIt) {
    Start();
    StartPlayer();
    Package& awaited = Make(PackageSize::Small, 100, 11, DeliveryOrderType::DeliveryToCity, true);
    // A decorative parcel with the same id text.
    Package* lookalike = packages_->SpawnPackage(PackageSize::Small);
    ASSERT_NE(lookalike, nullptr);
    // Copying the order gives both parcels the same id text, so only a comparison of the objects
    // themselves can tell them apart.
    lookalike->SetDeliveryOrder(*awaited.DeliveryOrder);
    ASSERT_EQ(lookalike->Id, awaited.Id);
    auto* customer = SpawnAt<WaitForDeliveryNpc>(*city_, *npcs_, awaited);
    ASSERT_NE(customer, nullptr);
    NpcCityPoint* spot = customer->GetPoint();
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetPackage(), &awaited);
    host_.Step();
    EXPECT_EQ(customer->packageText->GetText(), awaited.Id);

    InteractionInfo info;
    Carry(*lookalike);
    // A wrong parcel gives no offer but an explanation, and a direct attempt to hand it over is
    // refused as well.
    EXPECT_FALSE(customer->CanInteract(info));
    ASSERT_TRUE(customer->ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_WRONG_PACKAGE");
    EXPECT_FALSE(player_->TryGiveGrabbedPackageTo(*customer));
    player_->ResetGrabbedObject();
    Carry(awaited);
    ASSERT_TRUE(customer->CanInteract(info));
    EXPECT_EQ(info.Text, "UI_GIVE_PACKAGE");
    EXPECT_FALSE(customer->ShouldShowCantInteractInfo(info));

    // The hand-over ends with empty hands, the label off and the money visible but still locked.
    // The order is not complete yet.
    customer->Interact();
    EXPECT_FALSE(player_->HaveGrabbedObject());
    EXPECT_TRUE(customer->deliveryDone);
    EXPECT_FALSE(customer->packageIdCanvas->activeSelf());
    NpcMoneyInteractable* moneyObject = customer->moneyInteractable.get();
    ASSERT_NE(moneyObject, nullptr);
    EXPECT_TRUE(moneyObject->sceneObject().activeSelf());
    EXPECT_FALSE(moneyObject->canInteract);
    EXPECT_FALSE(customer->CanInteract(info));

    // Hidden in between: the money still becomes usable exactly a second later.
    const double before = currencies_->GetAmount(money_.get());
    customer->Hide();
    // Eighteen steps of 0.05 make 0.9 seconds, just short of the delay. Three more make 1.05
    // seconds, and the money is unlocked although the figure stayed hidden.
    host_.Step(18, 0.05f);
    EXPECT_FALSE(moneyObject->canInteract);
    host_.Step(3, 0.05f);
    EXPECT_TRUE(moneyObject->canInteract);
    customer->sceneObject().SetActive(true);

    // Taken twice on purpose: the first call hides the money and the second finds it inactive, so
    // the reward of 15 and the delivery are counted once.
    moneyObject->Interact();
    moneyObject->Interact();
    EXPECT_NEAR(currencies_->GetAmount(money_.get()) - before, 15.0, 1e-6);
    EXPECT_EQ(saver_->GetDeliveredPackagesCount(), 1);
    EXPECT_NE(Testing::QuickInfoText(gameUI_).find("UI_DELIVERY_PACKAGE_NPC_INFO"), std::string::npos);
    EXPECT_FALSE(moneyObject->sceneObject().activeSelf());
    EXPECT_EQ(awaited.transform().parent(), customer->packageHandsPoint.get());
    EXPECT_FALSE(spot->HasPackage());
    // The completed parcel is no longer in the manager's list, though the object still exists in
    // the customer's hands.
    EXPECT_EQ(packages_->FindPackage(awaited.Id), nullptr);
    EXPECT_FALSE(customer->CanInteract(info));
    EXPECT_FALSE(customer->ShouldShowCantInteractInfo(info));

    // A second later it walks to the leave point and goes with the parcel.
    Engine::Ref<WaitForDeliveryNpc> figure(customer);
    Engine::Ref<Package> delivered(awaited);
    // Half a second after payment the customer still stands. Another second brings it to 1.5
    // seconds, past the pause, and it walks with the parcel.
    host_.Step(10, 0.05f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Idle_Carrying"));
    host_.StepSeconds(1.0f, 0.05f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk_Carrying"));
    host_.StepSeconds(10.0f, 0.05f);
    EXPECT_FALSE(figure);
    EXPECT_FALSE(delivered);
}

// Follows one pick-up: refused while the player carries something, completed with empty hands,
// after which the customer leaves without the parcel.
TEST_F(ParcelsTest, APickupCustomerHandsItsParcelOnlyToEmptyHands) {
    Start();
    StartPlayer();
    Package& held = Make(PackageSize::Small, 200, 11, DeliveryOrderType::PickupFromCity);
    auto* customer = SpawnAt<WaitForPickupNpc>(*city_, *npcs_, held);
    ASSERT_NE(customer, nullptr);
    host_.Step();
    EXPECT_EQ(held.transform().parent(), customer->packagePoint.get());
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));
    // Puts the figure in the wrong pose, then switches it off and on. Only OnEnable can bring the
    // carrying pose back here.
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
    // Interacts despite the refusal, to show that the transfer itself also checks the player's
    // hands and leaves the customer waiting.
    customer->Interact();
    EXPECT_FALSE(customer->pickupDone);
    player_->ResetGrabbedObject();

    ASSERT_TRUE(customer->CanInteract(info));
    EXPECT_EQ(info.Text, "UI_TAKE_PACKAGE");
    // After this the player holds the parcel, and its order has moved on to waiting for delivery.
    customer->Interact();
    EXPECT_TRUE(customer->pickupDone);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &held);
    EXPECT_EQ(held.DeliveryOrder->State, DeliveryOrderState::WaitToBeDelivery);
    EXPECT_NE(Testing::QuickInfoText(gameUI_).find("UI_PICKUP_PACKAGE_NPC_INFO"), std::string::npos);
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle"));
    EXPECT_FALSE(customer->ShouldShowInteractionInfo());
    Engine::Ref<WaitForPickupNpc> figure(customer);
    // 1.1 seconds is just past the pause before leaving. The customer gave its parcel away, so it
    // uses the plain walk.
    host_.StepSeconds(1.1f, 0.05f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk"));
    host_.StepSeconds(10.0f, 0.05f);
    EXPECT_FALSE(figure);
}

// A spot's next order gets a customer of its own kind: the pick-up customer walking off after its
// hand-over does not show again for a delivery to the same spot, and one still waiting when its
// order goes goes with it.
TEST_F(ParcelsTest, ASpotsNextOrderGetsACustomerOfItsOwnKind) {
    // With a single spot the next order has to use the one the first customer is just leaving.
    Start(1);
    StartPlayer();
    npcs_->ShowDeliveryNpc = true;
    npcs_->ShowPickupNpc = true;
    Package& held = Make(PackageSize::Small, 200, 11, DeliveryOrderType::PickupFromCity);
    auto* pickupCustomer = SpawnAt<WaitForPickupNpc>(*city_, *npcs_, held);
    ASSERT_NE(pickupCustomer, nullptr);
    NpcCityPoint* spot = pickupCustomer->GetPoint();
    ASSERT_NE(spot, nullptr);
    host_.Step();
    pickupCustomer->Interact();
    ASSERT_TRUE(pickupCustomer->pickupDone);
    Engine::Ref<WaitForPickupNpc> leaving(pickupCustomer);
    // The spot lets go of its customer at the hand-over, while the figure itself still exists and
    // walks off.
    EXPECT_EQ(spot->GetNpc(), nullptr);

    Package& next = Make(PackageSize::Small, 201, 11, DeliveryOrderType::DeliveryToCity);
    city_->PreparePointForPackage(next);
    ASSERT_EQ(spot->GetPackage(), &next);
    spot->ShowNpc();
    // The cast fails if the spot shows the leaving pick-up customer again, so it proves that a new
    // figure of the right kind was made.
    auto* deliveryCustomer = dynamic_cast<WaitForDeliveryNpc*>(spot->GetNpc());
    ASSERT_NE(deliveryCustomer, nullptr);
    EXPECT_TRUE(leaving) << "the pick-up customer walks off as before";
    host_.StepSeconds(10.0f, 0.05f);
    EXPECT_FALSE(leaving);

    // The delivery's order goes (its parcel taken off the spot): its waiting customer goes too.
    Engine::Ref<WaitForDeliveryNpc> waiting(deliveryCustomer);
    // No hand-over took place, so the customer does not walk off: it is gone after a single step.
    packages_->DisconnectPackageFromItsCityPoint(next);
    host_.Step();
    EXPECT_FALSE(waiting);
    EXPECT_EQ(spot->GetNpc(), nullptr);
}

TEST_F(ParcelsTest, FiguresWalkEvenNowhereAndKnowOnlyTheirFiveStates) {
    // The five states have the values 0 to 4, so 5 is the first one outside and must throw.
    EXPECT_THROW(NpcModel::GetAnimationHash(static_cast<NpcModel::NpcAnimations>(5)), std::out_of_range);
    EXPECT_EQ(NpcModel::GetAnimationHash(NpcModel::NpcAnimations::Give),
              Engine::Render::Animator::StringToHash("Give"));
    auto& object = host_.CreateObject("Walker");
    auto& walker = object.AddComponent<Npc>();
    walker.moveSpeed = 0.5f;
    int arrived = 0;
    // The target is the walker's own transform, so the distance is zero. Arrival must still be
    // reported from a later step, not from within this call, and only once.
    walker.MoveTo(object.transform(), [&arrived](Npc*) { ++arrived; });
    host_.Step(1, 0.01f);
    EXPECT_EQ(arrived, 0);
    host_.Step(2, 0.01f);
    EXPECT_EQ(arrived, 1);
}

// Checks two helpers: the label that shows the customers' hours, and the figure that turns towards
// the player.
TEST_F(ParcelsTest, TheHoursLabelFollowsTheLanguageAndAFigureWatchesThePlayerThenTurnsBack) {
    Start();
    StartPlayer();
    // Only the hours text gets a pattern with places for both times; any other key comes back as
    // its own name.
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_NOT_PROPER_TIME_TO_SHOW_NPC" ? std::string("Open {0} to {1}") : std::string(key);
    });
    npcs_->NpcStartShowText = "8:00";
    npcs_->NpcEndShowText = "20:00";
    auto& labelObject = host_.CreateObject("Hours");
    auto& text = labelObject.AddComponent<Engine::Render::WorldText>();
    auto& info = labelObject.AddComponent<CantShowNpcInfo>();
    info.label = Engine::Ref<Engine::Render::WorldText>(text);
    info.UpdateText();
    EXPECT_EQ(text.GetText(), "Open 8:00 to 20:00");
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_NOT_PROPER_TIME_TO_SHOW_NPC" ? std::string("Ouvert {0}-{1}") : std::string(key);
    });
    // Replacing the lookup does not change the label by itself. It rewrites its text when this
    // event is raised, without a call to UpdateText.
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(text.GetText(), "Ouvert 8:00-20:00");
    // A label that is switched off ignores the event, so the earlier text stays even though the
    // lookup has been reset.
    labelObject.SetActive(false);
    GameText::SetLookup(nullptr);
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(text.GetText(), "Ouvert 8:00-20:00");

    // The figure faces +z at rest; the player stands on its +x side.
    auto& figureObject = host_.CreateObject("Figure");
    auto& look = figureObject.AddComponent<LookAtPlayerNpc>();
    host_.Step();
    player_->transform().SetPosition({10, 0, 0});
    look.StartFollow();
    host_.StepSeconds(2.0f, 0.05f);
    // Facing the player on the +x side turns the forward direction from z to x. Two seconds bring
    // it within 0.02 of the full turn.
    EXPECT_NEAR(figureObject.transform().forward().x, 1.0f, 0.02f);
    look.StopFollow();
    // Once following stops, the figure must be back in its rest direction within half a second, to
    // a tighter tolerance.
    host_.StepSeconds(0.5f, 0.05f);
    EXPECT_NEAR(figureObject.transform().forward().z, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace Tollmere
