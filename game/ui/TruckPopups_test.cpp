// The truck popups: shipment values and outcomes and the automatic unload.

#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTestSupport_test.h"
#include "game/core/GameplaySetting.h"
#include "game/core/LevelManager.h"
#include "game/ui/TruckPopups.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesPlacesContainer.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputInjection.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RectTransform.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/foundation/core/Core.h"
#include "studio/ads/AdsManager.h"
#include "studio/analytics/AnalyticsManager.h"
#include "studio/audio/SceneTypes.h"
#include "studio/common/InitializationHandler.h"
#include "studio/localization/GameText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Vector2;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::TimeSpan;
using Engine::Input::InputInjection;
using VorlGames::VorlMisc::Initialization::InitializationHandler;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

// The game after its start-up (the controls intro already seen), with a trucks manager, one bare
// truck and a warehouse base; popups come from the shipped templates and are answered by taps.
class TruckPopupsTest : public ::testing::Test {
protected:
    // Works in stages: global services and preferences first, then the scene with its managers,
    // then the truck world once the game reports itself ready. The order matters because the
    // managers pick up their surroundings while starting. A fatal failure in here keeps the test
    // body from running, so tests may use the pointers set below without checking them.
    void SetUp() override {
        VorlGames::VorlAudio::RegisterSceneTypes();
        // Set before the scene is loaded, so the scripted ads are in place when the AdsManager is
        // created.
        Vantorin::Core::SetServices({ads_});
        // The two formats show in the expected labels: money has two decimals, as in "100.00
        // <sprite=0>", and premium has none, as in "3 <sprite=1>".
        money_->currencyFormat = CurrencyFormat::Float;
        money_->textIconTag = "<sprite=0>";
        premium_->currencyFormat = CurrencyFormat::Int;
        premium_->textIconTag = "<sprite=1>";
        Engine::Storage::Preferences::SetInt(GameManager::ControlsTutorialCompletedKey, 1);
        host_.LoadScene("Game", [this](Engine::Scene&) {
            SceneObject::Create("GameDataSaver").AddComponent<GameDataSaver>();
            SceneObject::Create("AnalyticsManager")
                .AddComponent<VorlGames::VorlAnalytics::Scripts::AnalyticsManager>()
                .plugins = {recording_};
            SceneObject::Create("AdsManager").AddComponent<VorlGames::VorlAds::Runtime::AdsManager>();
            auto& currencyObject = SceneObject::Create("Currencies");
            currencyObject.AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
            auto& currencies = currencyObject.AddComponent<GameCurrencies>();
            currencies.moneyCurrency = money_;
            currencies.premiumCurrency = premium_;
            currencyObject.AddComponent<InitializationHandler>();
            auto& levels = SceneObject::Create("Level");
            levels.AddComponent<LevelManager>();
            levels.AddComponent<InitializationHandler>();
            auto& setting = SceneObject::Create("Gameplay").AddComponent<GameplaySetting>();
            // The two amounts differ on purpose: a gain of 10 shows that a truck left with
            // parcels, a gain of 3 that it left empty.
            setting.Exp.ExpForShipmentTruck = 10;
            setting.Exp.ExpForShipmentTruckEmpty = 3;
            auto& uiObject = SceneObject::Create("UIManager");
            built_ = Testing::BuildGameUI(uiObject.AddComponent<UIManager>());
            uiObject.AddComponent<InitializationHandler>();
            SceneObject::Create("GameManager").AddComponent<GameManager>();
        });
        ASSERT_TRUE(host_.StepUntil([] { return GameManager::Instance() && GameManager::Instance()->IsInitialized(); },
                                    600, 0.02f));
        ui_ = built_.ui;
        trucks_ = &host_.CreateObject("Trucks").AddComponent<DeliveryTrucksManager>();
        trucks_->shipmentSettings = std::make_shared<ShipmentSettings>();
        // The truck is made after start-up and then entered in the manager's list by hand.
        truck_ = &MakeTruck();
        trucks_->deliveryTrucks = {Engine::Ref<DeliveryTruck>(truck_)};
        base_ = &host_.CreateObject("Base").AddComponent<PlayerBase>();
        // One frame lets the newly added components start before a test uses them.
        host_.Step();
        // Drops the events recorded during start-up, so Events counts what the test itself caused.
        recording_->calls->clear();
    }
    // The text lookup and the services are global. Left in place, the texts from UseTexts would
    // carry over into the next test.
    void TearDown() override {
        GameText::SetLookup(nullptr);
        Vantorin::Core::ClearServices();
    }

    // Three piles of four hold 12 parcels at most, and the pick-up hold takes 5, which is the
    // second number in the "3/5" label.
    DeliveryTruck& MakeTruck() {
        auto& root = host_.CreateObject("Truck");
        auto& made = root.AddComponent<DeliveryTruck>();
        for (int i = 0; i < 3; ++i) {
            auto& pile = SceneObject::Create("Pile", root.transform()).AddComponent<PackagePlaceStack>();
            // Piles stand one unit apart so that they do not share a position.
            pile.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
            pile.maxPackagesCount = 4;
            made.packagesStacks.emplace_back(pile);
        }
        auto& hold = SceneObject::Create("Hold", root.transform()).AddComponent<PackagesStorage>();
        hold.maxStorage = 5;
        made.pickUpPackagesStorage = Engine::Ref<PackagesStorage>(hold);
        return made;
    }
    Package& MakeParcel(DeliveryOrderType type, float reward) {
        auto& parcel = host_.CreateObject("Parcel").AddComponent<Package>();
        // The running number gives each parcel its own id: A1, A2 and so on within one test.
        const int number = ++parcels_;
        parcel.Id = "A" + std::to_string(number);
        parcel.SetDeliveryOrder(DeliveryOrder(u'A', number, type, 0, 1, reward, 0, 1000, 1,
                                              DeliveryOrderState::WaitToBeDelivery, true, "A"));
        return parcel;
    }
    // Parcels for pick-up worth `rewards`, loaded into the truck's hold.
    void Load(const std::vector<float>& rewards) {
        // The popup sums what is loaded here: 40, 35 and 25 make the reward of 100 that most
        // shipment tests start from. A failed assertion leaves this helper but not the calling
        // test.
        for (float reward : rewards)
            ASSERT_TRUE(truck_->pickUpPackagesStorage->TryAddPackage(
                MakeParcel(DeliveryOrderType::PickupFromCity, reward), true));
    }
    // `count` delivery parcels on the truck's piles, four a pile.
    void Pile(int count) {
        // Parcels 0 to 3 go on the first pile, 4 to 7 on the second and 8 to 11 on the third. A
        // count above 12 would index past the last pile.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(truck_->packagesStacks[static_cast<std::size_t>(i / 4)]->TryAddPackage(
                MakeParcel(DeliveryOrderType::DeliveryToCity, 1), true));
    }
    // A warehouse rack of `slots` free places.
    void AddRack(int slots) {
        // The slots are created before the container, so they are already its children when it is
        // added and reset.
        auto& object = host_.CreateObject("Rack");
        for (int i = 0; i < slots; ++i) {
            auto& slot = SceneObject::Create("Slot", object.transform());
            slot.transform().SetLocalPosition({static_cast<float>(i), 1, 0});
            slot.AddComponent<PackagePlace>();
        }
        auto& rack = object.AddComponent<PackagesPlacesContainer>();
        rack.Reset();
        base_->packagesPlacesContainer.emplace_back(rack);
    }
    // Sets the balance outright, without going through the game's payment path.
    void SetPremium(double amount) { GameCurrencies::Instance()->Set(premium_.get(), amount); }
    double Premium() const { return GameCurrencies::Instance()->GetAmount(premium_.get()); }
    double Money() const { return GameCurrencies::Instance()->GetAmount(money_.get()); }
    int Exp() const { return LevelManager::Instance()->GetExp(); }
    int Events(const std::string& name) const { return recording_->Count(name); }

    // A quick tap with one finger, over frames.
    void Tap(Vector2 at) {
        // The press and the release fall in different frames, so the interface sees both; the two
        // frames after the release let the click take effect. The finger id differs from the one
        // Drag uses.
        InputInjection::TouchDown(1, at);
        host_.Step(1, 0.02f);
        InputInjection::TouchUp(1, at);
        host_.Step(2, 0.02f);
    }
    // A press at `from` moved to `to` over frames, then lifted.
    void Drag(Vector2 from, Vector2 to) {
        InputInjection::TouchDown(2, from);
        host_.Step(1, 0.02f);
        // Five equal moves, the last of which lands exactly on `to`, where the finger is then
        // lifted.
        for (int i = 1; i <= 5; ++i) {
            InputInjection::TouchMove(2, from + (to - from) * (static_cast<float>(i) / 5.0f));
            host_.Step(1, 0.02f);
        }
        InputInjection::TouchUp(2, to);
        host_.Step(2, 0.02f);
    }
    // The cast is unchecked, so this may be used only on transforms of interface objects.
    static Engine::Rect ScreenRect(const Engine::Transform& transform) {
        return static_cast<const Engine::UI::RectTransform&>(transform).screenRect();
    }
    void TapOn(const Engine::Component& part) { Tap(ScreenRect(part.transform()).center()); }
    void TapOn(const Engine::SceneObject& object) { Tap(ScreenRect(object.transform()).center()); }
    // A tap on the slider's track where `step` of `steps` lies (a pixel inside at the ends).
    void TapSliderStep(const DeliveryTruckShipmentPopup& popup, int step, int steps) {
        // The position is a plain share of the track: step 3 of 5 on a track 500 wide lies 300
        // from its left edge. Steps 0 and 5 would fall on the very edges, hence the clamp.
        const Engine::Rect track = ScreenRect(popup.slider->transform());
        const float x = track.xMin() + track.width * static_cast<float>(step) / static_cast<float>(steps);
        Tap({std::clamp(x, track.xMin() + 1.0f, track.xMax() - 1.0f), track.center().y});
    }

    // Opens through UIManager as the game does and gives the popup half a second to appear. Tests
    // check the result for null before using it.
    DeliveryTruckShipmentPopup* OpenShipment() {
        ui_->ShowDeliveryTruckShipment(truck_);
        host_.StepSeconds(0.5f, 0.02f);
        return Shipment();
    }
    DeliveryTruckShipmentPopup* Shipment() const {
        return Testing::ShownPopup<DeliveryTruckShipmentPopup>(built_, ui_->deliveryTruckShipment);
    }
    // The counterpart of OpenShipment for the unload popup, with the same half second to appear.
    DeliveryTruckUnloadAutomaticallyPopup* OpenUnload() {
        ui_->ShowDeliveryTruckUnloadAutomatically(truck_);
        host_.StepSeconds(0.5f, 0.02f);
        return Unload();
    }
    DeliveryTruckUnloadAutomaticallyPopup* Unload() const {
        return Testing::ShownPopup<DeliveryTruckUnloadAutomaticallyPopup>(built_,
                                                                          ui_->deliveryTruckUnloadAutomatically);
    }
    bool ShipmentShown() const { return UIPanel::IsVisible(ui_->deliveryTruckShipment); }
    bool UnloadShown() const { return UIPanel::IsVisible(ui_->deliveryTruckUnloadAutomatically); }
    static std::string TextOf(const Engine::Ref<Engine::UI::Text>& label) {
        return label ? label->text : std::string("<none>");
    }
    // Three messages get short templates so that their numbers can be checked. Any other key comes
    // back as itself, which is why expected labels contain names such as "UI_COST".
    static void UseTexts() {
        GameText::SetLookup([](std::string_view key) -> std::string {
            if (key == "UI_RV_AVAILABLE") return "RV {0}/{1}";
            if (key == "UI_UNLOAD_AUTOMATICALLY_MESSAGE") return "Move {0}?";
            if (key == "UI_TRUCK_UNLOAD_DONE_INFO") return "{0} moved";
            return std::string(key);
        });
    }

    // Time stands still at 08:00 UTC unless a test moves it, which makes the daily limit
    // predictable. Being declared before the host, the clock is set up first and outlives it.
    Engine::Testing::PinnedClock wallClock_{DateTime(2026, 3, 2, 8, 0, 0, DateTimeKind::Utc)};
    Engine::Testing::TestHost host_;
    Engine::Testing::LogCapture log_;
    std::shared_ptr<Vantorin::Advertisements::Testing::ScriptedAdsService> ads_ =
        std::make_shared<Vantorin::Advertisements::Testing::ScriptedAdsService>();
    std::shared_ptr<Testing::RecordingAnalyticsSettings> recording_ =
        std::make_shared<Testing::RecordingAnalyticsSettings>();
    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<MyGameCurrencyType> premium_ = std::make_shared<MyGameCurrencyType>();
    Testing::GameUI built_;
    // These pointers own nothing; they point into the scene kept by host_ and are set in SetUp.
    UIManager* ui_ = nullptr;
    DeliveryTrucksManager* trucks_ = nullptr;
    DeliveryTruck* truck_ = nullptr;
    PlayerBase* base_ = nullptr;
    int parcels_ = 0;
};

// ---- shipment values ----

TEST_F(TruckPopupsTest, TheSliderRaisesTheRewardInPremiumStepsAndTheLabelsReadTheLoad) {
    // Texts go in before the popup opens, as the labels are written at opening.
    UseTexts();
    Load({40, 35, 25});
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->deliveryTruck, truck_);
    EXPECT_TRUE(popup->anyPackageToShipmentContent->activeSelf());
    EXPECT_FALSE(popup->noPackageToShipmentContent->activeSelf());
    EXPECT_TRUE(popup->doubleRewardButton->activeSelf());
    // With parcels inside, the accept button stands to the left and leaves room for the doubling
    // button.
    EXPECT_FLOAT_EQ(popup->acceptButton->anchoredPosition().x, -190.0f);
    EXPECT_EQ(TextOf(popup->packagesCountLabel), "UI_PACKAGE_COUNT: 3/5");
    EXPECT_EQ(TextOf(popup->packagesValueLabel), "UI_PACKAGE_VALUE: 100.00 <sprite=0>");
    EXPECT_EQ(TextOf(popup->availableDoubleRewardsLabel), "RV 3/3");
    ASSERT_NE(popup->orangeButtonSprite, nullptr) << "read from the template";
    EXPECT_EQ(popup->doubleRewardButtonBg->sprite, popup->orangeButtonSprite);
    EXPECT_EQ(TextOf(popup->costLabel), "UI_COST: 0 <sprite=1>");
    EXPECT_EQ(TextOf(popup->rewardLabel), "+0%");
    EXPECT_EQ(TextOf(popup->rewardValueLabel), "100.00 <sprite=0>");

    // Worked out from a load of 100 with the default 5% and 1 premium a step: step 3 costs 3, adds
    // 15% and gives 115, or 230 doubled. The last row returns to step 0 and must read 100 again,
    // which would fail if steps built on each other.
    const struct {
        int step;
        const char *cost, *increase, *reward, *doubled;
    } steps[] = {
        {3, "UI_COST: 3 <sprite=1>", "+15%", "115.00 <sprite=0>", "230.00 <sprite=0>"},
        {5, "UI_COST: 5 <sprite=1>", "+25%", "125.00 <sprite=0>", "250.00 <sprite=0>"},
        {0, "UI_COST: 0 <sprite=1>", "+0%", "100.00 <sprite=0>", "200.00 <sprite=0>"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        TapSliderStep(*popup, s.step, 5);
        EXPECT_EQ(popup->increaseStep, s.step);
        EXPECT_EQ(TextOf(popup->costLabel), s.cost);
        EXPECT_EQ(TextOf(popup->rewardLabel), s.increase);
        EXPECT_EQ(TextOf(popup->rewardValueLabel), s.reward);
        EXPECT_EQ(TextOf(popup->doubleRewardValueLabel), s.doubled);
    }
    EXPECT_EQ(TextOf(popup->packagesValueLabel), "UI_PACKAGE_VALUE: 100.00 <sprite=0>") << "the load's value stays";

    // A drag along the track follows the finger.
    const Engine::Rect track = ScreenRect(popup->slider->transform());
    // The drag ends at 80% of the track, which is step 4 of 5. It also drifts 30 upwards or
    // downwards, showing that only the position along the track counts.
    Drag({track.xMin() + 1.0f, track.center().y}, {track.xMin() + track.width * 0.8f, track.center().y + 30.0f});
    EXPECT_EQ(popup->increaseStep, 4);
    EXPECT_EQ(TextOf(popup->rewardLabel), "+20%");
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(TruckPopupsTest, RewardsRoundToTwoPlacesWithHalvesToEven) {
    // Both loads are exact in binary, so they are true halves: 12.5 hundredths go down to 12 and
    // 37.5 go up to 38. Rounding halves away from zero would turn the first into 0.13.
    const struct {
        float load;
        const char* value;
    } cases[] = {{0.125f, "0.12 <sprite=0>"}, {0.375f, "0.38 <sprite=0>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load);
        Package* old = nullptr;
        // The previous round hid its popup without shipping, so its parcel is still in the hold
        // and must be taken out first.
        while (truck_->pickUpPackagesStorage->TryPopPackage(old, true)) {}
        Load({c.load});
        auto* popup = OpenShipment();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(TextOf(popup->packagesValueLabel), std::string("UI_PACKAGE_VALUE: ") + c.value);
        EXPECT_EQ(TextOf(popup->rewardValueLabel), c.value);
        ui_->HideDeliveryTruckShipment();
        // Gives the popup time to finish hiding before the next round opens it again.
        host_.StepSeconds(1.5f, 0.02f);
    }
}

TEST_F(TruckPopupsTest, StepZeroShipsForFreeAndReportsNoSpend) {
    Load({40, 35, 25});
    SetPremium(0);  // the spend of nothing succeeds even so
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    // Gains are measured against the balance before the tap, so the starting amounts do not
    // matter.
    const double money0 = Money();
    const int exp0 = Exp();
    TapOn(*popup->acceptButton);
    EXPECT_FALSE(ShipmentShown());
    EXPECT_TRUE(truck_->Shipped);
    EXPECT_TRUE(truck_->pickUpPackagesStorage->IsEmpty());
    EXPECT_NEAR(Money() - money0, 100.0, 1e-4);
    EXPECT_EQ(Exp() - exp0, 10) << "shipped with its three parcels";
    EXPECT_EQ(Premium(), 0.0);
    // A payment of 0 succeeds but is not reported.
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_SHIPMENT"), 0);
}

TEST_F(TruckPopupsTest, AnEmptyHoldOffersOnlyTheCentredAcceptAndShipsForNothing) {
    // Nothing is loaded, so SetDeliveryTruck takes its early way out.
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->anyPackageToShipmentContent->activeSelf());
    EXPECT_TRUE(popup->noPackageToShipmentContent->activeSelf());
    EXPECT_FALSE(popup->doubleRewardButton->activeSelf());
    EXPECT_FLOAT_EQ(popup->acceptButton->anchoredPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(popup->acceptButton->anchoredPosition().y, -260.0f) << "its height stays";
    EXPECT_EQ(popup->rewardValue, 0.0f);
    const double money0 = Money();
    const int exp0 = Exp();
    TapOn(*popup->acceptButton);
    EXPECT_FALSE(ShipmentShown());
    EXPECT_TRUE(truck_->Shipped);
    EXPECT_EQ(Money(), money0);
    // The smaller experience amount shows that the shipment was counted with no parcels.
    EXPECT_EQ(Exp() - exp0, 3) << "an empty shipment";
    // Finding the key at position 0 means the text starts with it; whatever follows is left open.
    EXPECT_EQ(Testing::QuickInfoText(built_).rfind("UI_TRUCK_EMPTY_SHIPPED_INFO", 0), 0u)
        << Testing::QuickInfoText(built_);
}

// ---- shipment outcomes ----

TEST_F(TruckPopupsTest, AcceptingAtStepTwoPaysTwoPremiumShipsTheRaisedRewardAndReportsTheSpend) {
    Load({40, 35, 25});
    SetPremium(5);
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    // Step 2 costs 2 of the 5 premium and raises 100 by 10%, so 3 premium stay and 110 money
    // arrives.
    TapSliderStep(*popup, 2, 5);
    ASSERT_EQ(popup->increaseStep, 2);
    const double money0 = Money();
    const int exp0 = Exp();
    TapOn(*popup->acceptButton);
    EXPECT_EQ(Premium(), 3.0);
    // The reward is a float and the balance a double, so they are compared with a small tolerance.
    EXPECT_NEAR(Money() - money0, 110.0, 1e-4);
    EXPECT_EQ(Exp() - exp0, 10);
    EXPECT_TRUE(truck_->Shipped);
    EXPECT_FALSE(ShipmentShown());
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_SHIPMENT"), 1);
    EXPECT_EQ(trucks_->GetDoubleRewardsLeft(), 3) << "no doubling used";
}

TEST_F(TruckPopupsTest, TooLittlePremiumHidesThePopupAndLeavesTheLoadInTheTruck) {
    Load({40, 35, 25});
    // One premium short of the 3 that step 3 costs.
    SetPremium(2);
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    TapSliderStep(*popup, 3, 5);
    const double money0 = Money();
    TapOn(*popup->acceptButton);
    EXPECT_FALSE(ShipmentShown());
    // Payment is tried before shipping, so the refusal leaves both the truck and the money as they
    // were.
    EXPECT_FALSE(truck_->Shipped);
    EXPECT_EQ(truck_->GetPackagesInside().size(), 3u);
    EXPECT_EQ(Premium(), 2.0);
    EXPECT_EQ(Money(), money0);
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_SHIPMENT"), 0);
}

TEST_F(TruckPopupsTest, ARewardedAdDoublesTheRewardOnceADayAndAFailedOneShipsNothing) {
    UseTexts();
    Load({40, 35, 25});
    SetPremium(5);
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    // Step 1 makes the reward 105 for 1 premium.
    TapSliderStep(*popup, 1, 5);

    // A failed ad: the popup stays, nothing is paid or shipped.
    TapOn(*popup->doubleRewardButton);
    ASSERT_EQ(ads_->rewarded->shows, 1);
    // An ad that ends without a reward must not run the callback that pays and ships.
    ads_->rewarded->Finish(false);
    host_.Step(2, 0.02f);
    EXPECT_TRUE(ShipmentShown());
    EXPECT_FALSE(truck_->Shipped);
    EXPECT_EQ(Premium(), 5.0);
    EXPECT_EQ(trucks_->GetDoubleRewardsLeft(), 3);

    // A rewarded one: the step is paid and twice the raised reward is shipped.
    const double money0 = Money();
    // The same popup is used again, which shows that a failed ad leaves it working.
    TapOn(*popup->doubleRewardButton);
    ASSERT_EQ(ads_->rewarded->shows, 2);
    ads_->rewarded->Finish(true);
    host_.Step(2, 0.02f);
    EXPECT_FALSE(ShipmentShown());
    EXPECT_TRUE(truck_->Shipped);
    // Twice 105 is 210, while the step is still paid once: 5 premium become 4.
    EXPECT_NEAR(Money() - money0, 210.0, 1e-4);
    EXPECT_EQ(Premium(), 4.0);
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_SHIPMENT"), 1);
    // Counted once: by the popup, not again by the truck's shipment.
    EXPECT_EQ(GameDataSaver::Instance()->GetAdsLimitsData()->TodaysShipmentRewardDoublers, 1);
    EXPECT_EQ(trucks_->GetDoubleRewardsLeft(), 2);

    // The next opening reads what is left, until the record resets 24 hours after its last reset.
    host_.StepSeconds(1.5f, 0.02f);
    // The truck has to be back and loaded again before it can offer another shipment.
    truck_->ResetShipped();
    Load({10});
    popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->availableDoubleRewardsLabel), "RV 2/3");
    ui_->HideDeliveryTruckShipment();
    // One second short of 24 hours on the pinned clock, so the used doubling still counts.
    wallClock_.now = DateTime(2026, 3, 3, 7, 59, 59, DateTimeKind::Utc);
    EXPECT_EQ(trucks_->GetDoubleRewardsLeft(), 2);
    // Exactly 24 hours: the limit is already renewed at the boundary itself.
    wallClock_.now = DateTime(2026, 3, 3, 8, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(trucks_->GetDoubleRewardsLeft(), 3);
}

TEST_F(TruckPopupsTest, WithEveryDailyDoublingUsedTheButtonIsGreyAndStartsNoAd) {
    UseTexts();
    // Uses up the day's three doublings through the same counter the popup raises. This comes
    // before opening because the button's sprite is chosen when the texts are drawn.
    for (int i = 0; i < 3; ++i) GameDataSaver::Instance()->IncrementAdLimitsTodaysShipmentRewardDoublers();
    Load({40, 35, 25});
    auto* popup = OpenShipment();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->doubleRewardButtonBg->sprite, popup->grayButtonSprite);
    // Without this check two sprites missing from the template would compare as equal and pass.
    ASSERT_NE(popup->grayButtonSprite, nullptr);
    EXPECT_NE(popup->grayButtonSprite, popup->orangeButtonSprite);
    EXPECT_EQ(TextOf(popup->availableDoubleRewardsLabel), "RV 0/3");
    // The tap is refused by the count check in the click handler, not by the grey sprite.
    TapOn(*popup->doubleRewardButton);
    EXPECT_EQ(ads_->rewarded->shows, 0);
    EXPECT_TRUE(ShipmentShown());
    EXPECT_FALSE(truck_->Shipped);
}

// ---- automatic unload ----

TEST_F(TruckPopupsTest, UnloadingMovesWhatTheRacksTakeChargesOnceAndRefusesWithoutAPlace) {
    UseTexts();
    // Twelve parcels for seven places: the message offers the smaller number, and five parcels
    // must stay on the piles.
    Pile(12);
    AddRack(7);
    SetPremium(12);
    auto* popup = OpenUnload();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->deliveryTruck, truck_);
    EXPECT_EQ(TextOf(popup->mainLabel), "Move 7?");
    // The fixture does not set this price, so it is the default from GameplaySetting.
    EXPECT_EQ(TextOf(popup->premiumValueLabel), "5 <sprite=1>");
    TapOn(*popup->premiumValueLabel);  // the label lies on the accept button
    EXPECT_FALSE(UnloadShown());
    EXPECT_EQ(truck_->GetPackagesCountOnStacks(), 5);
    EXPECT_EQ(base_->GetFreePackagesPlacesCount(), 0);
    // Seven parcels moved for a single price: 12 - 5 = 7.
    EXPECT_EQ(Premium(), 7.0);
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_AUTO_UNLOAD"), 1);
    EXPECT_EQ(Testing::QuickInfoText(built_), "7 moved");
    // The success message keeps the usual delay, in contrast to the 5 seconds of the refusal
    // below.
    EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, built_.quickInfo->defaultHideDelay);

    // The racks are full: the two-line refusal for 5 s, nothing charged.
    host_.StepSeconds(1.5f, 0.02f);
    popup = OpenUnload();
    ASSERT_NE(popup, nullptr);
    // Five parcels are still waiting but no place is free, so the smaller number is 0.
    EXPECT_EQ(TextOf(popup->mainLabel), "Move 0?");
    TapOn(*popup->premiumValueLabel);
    EXPECT_FALSE(UnloadShown());
    EXPECT_EQ(Testing::QuickInfoText(built_), "UI_CANT_MOVE_PACKAGES_INFO\nUI_CANT_MOVE_PACKAGES_NO_PLACE_INFO");
    EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, 5.0f);
    // The charge follows a successful move, so balance and event count stay where the first unload
    // left them.
    EXPECT_EQ(Premium(), 7.0);
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_AUTO_UNLOAD"), 1);
}

TEST_F(TruckPopupsTest, UnloadingShortOfPremiumClosesAndMovesNothingAndTheMessageFollowsTheLanguage) {
    UseTexts();
    Pile(3);
    AddRack(7);
    // One short of the price of 5.
    SetPremium(4);
    auto* popup = OpenUnload();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(popup->mainLabel), "Move 3?");
    // Changing the lookup alone redraws nothing; the label follows once the language event is
    // raised. The check comes straight after it, with no frame between, so the redraw must happen
    // within the event.
    GameText::SetLookup([](std::string_view key) {
        return key == "UI_UNLOAD_AUTOMATICALLY_MESSAGE" ? std::string("{0} verschieben?") : std::string(key);
    });
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->mainLabel), "3 verschieben?");

    TapOn(*popup->premiumValueLabel);
    EXPECT_FALSE(UnloadShown());
    // The balance is checked before the move, so parcels and places are untouched even though
    // there was room for all three.
    EXPECT_EQ(truck_->GetPackagesCountOnStacks(), 3);
    EXPECT_EQ(base_->GetFreePackagesPlacesCount(), 7);
    EXPECT_EQ(Premium(), 4.0);
    EXPECT_EQ(Events("PREMIUM_SPEND_DELIVERY_TRUCK_AUTO_UNLOAD"), 0);

    // Hidden, it no longer follows.
    UseTexts();
    GameText::LanguageChanged.Raise();
    // The label keeps its last text although lookup and event both changed, which shows that
    // hiding ended the subscription.
    EXPECT_EQ(TextOf(popup->mainLabel), "3 verschieben?");
}

TEST_F(TruckPopupsTest, TheCloseButtonsHideBothPopupsAndChangeNothing) {
    // Both popups could really act here, with a parcel to ship, two to unload, room for them and
    // enough premium, so a close that accepted by mistake would show in the checks at the end.
    Load({5});
    Pile(2);
    AddRack(2);
    SetPremium(10);
    // Both openers return the common base type, so one loop can serve the two popups.
    const std::function<UIManager::UIPopup*()> opens[] = {[this] { return OpenShipment(); },
                                                          [this] { return OpenUnload(); }};
    for (const auto& open : opens) {
        UIManager::UIPopup* popup = open();
        ASSERT_NE(popup, nullptr);
        // The path must match the popup templates; the check below catches a renamed or moved
        // button.
        Engine::Transform* close = popup->transform().Find("Content/Window/CloseButton");
        ASSERT_NE(close, nullptr);
        Tap(ScreenRect(*close).center());
        EXPECT_FALSE(ShipmentShown());
        EXPECT_FALSE(UnloadShown());
        host_.StepSeconds(1.5f, 0.02f);
    }
    // Checked after both rounds, so neither close may have shipped, moved or charged anything.
    EXPECT_FALSE(truck_->Shipped);
    EXPECT_EQ(truck_->GetPackagesCountOnStacks(), 2);
    EXPECT_EQ(Premium(), 10.0);
}

}  // namespace
}  // namespace Tollmere
