// The fuelling popup and the rate-us popup, on a built UI and in the authored game scene.

#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTestSupport_test.h"
#include "game/core/MyGameCurrencyType.h"
#include "game/core/SaveRecords.h"
#include "game/ui/FuelingUIPopup.h"
#include "game/ui/RateUsManager.h"
#include "game/ui/RateUsPopup.h"
#include "game/ui/Screens.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/city/Customers.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/interaction/Interactable.h"
#include "game/world/city/Npc.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SystemBrowser.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Number.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicles/CarController.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/contracts/IRateMeService.h"
#include "sdk/foundation/core/Core.h"
#include "studio/ads/AdsManager.h"
#include "studio/analytics/AnalyticsManager.h"
#include "studio/audio/SceneTypes.h"
#include "studio/common/InitializationHandler.h"
#include "studio/localization/GameText.h"

#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "platform/core/FloatMath.h"
#include "platform/core/SceneManager.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/SceneTypes.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Testing::CultureScope;
using Engine::Testing::LogCapture;
using Engine::Testing::PinnedClock;
using Vantorin::Advertisements::Testing::ScriptedAdsService;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

// A review flow that counts its launches.
class CountingRateMeService final : public Vantorin::RateMe::IRateMeService {
public:
    // Both overloads of LaunchReviewFlow add to this, so a test need not know which one the game
    // calls.
    int launches = 0;
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Event<>& ReviewFlowFinished() override { return finished_; }
    void LaunchReviewFlow() override { ++launches; }
    void LaunchReviewFlow(std::function<void()> callback) override {
        ++launches;
        // The callback is only stored. Nothing in this fake raises the event, so a test sees the
        // launch but the review flow never reports its end.
        if (callback) finished_.Add(std::move(callback));
    }

private:
    Engine::Event<> finished_;
};

// The started game on the shipped popups: save store, recording analytics, scripted ads, money, a
// van with a 40-litre tank holding 10, today's fuel at 1.25, one pump and the rate-us manager
// (intervals 5 first, 20 after feedback, 10 otherwise). The controls intro is through.
class FuelingAndRateUsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::DateTime::SetLocalTimeZoneOffset(Engine::TimeSpan::FromHours(2));  // local time runs 2 h ahead of UTC
        VorlGames::VorlAudio::RegisterSceneTypes();                                // the buttons' sound
        // Only ads are registered, so each test starts without a review service. A test that wants
        // one calls SetServices again and passes ads_ along with it, since the call takes the
        // whole list.
        Vantorin::Core::SetServices({ads_});
        host_.LoadScene("Game", [this](Engine::Scene&) {
            SceneObject::Create("EventSystem")
                .AddComponent<Engine::Input::EventSystem>()
                .sceneObject()
                .AddComponent<Engine::Input::InputModule>();
            SceneObject::Create("GameDataSaver").AddComponent<GameDataSaver>();
            SceneObject::Create("AnalyticsManager")
                .AddComponent<VorlGames::VorlAnalytics::Scripts::AnalyticsManager>()
                .plugins = {recording_};
            SceneObject::Create("AdsManager").AddComponent<VorlGames::VorlAds::Runtime::AdsManager>();
            auto& uiObject = SceneObject::Create("UIManager");
            built_ = Testing::BuildGameUI(uiObject.AddComponent<UIManager>());
            uiObject.AddComponent<VorlGames::VorlMisc::Initialization::InitializationHandler>();
            game_ = &SceneObject::Create("GameManager").AddComponent<GameManager>();
            SceneObject::Create("Currencies").AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
            auto& currenciesObject = SceneObject::Create("GameCurrencies");
            currencies_ = &currenciesObject.AddComponent<GameCurrencies>();
            currencies_->moneyCurrency = money_;
            currenciesObject.AddComponent<VorlGames::VorlMisc::Initialization::InitializationHandler>();

            auto& vanObject = SceneObject::Create("Van");
            van_ = &vanObject.AddComponent<DeliveryCarVehicle>();
            auto& controller = vanObject.AddComponent<Engine::Vehicles::CarController>();
            controller.fuelTankCapacity = 40.0f;
            controller.fuelTank = 10.0f;
            van_->SetCarController(&controller);
            vehicles_ = &SceneObject::Create("Vehicles").AddComponent<VehiclesManager>();
            vehicles_->deliveryCarVehicle = Engine::Ref<Vehicle>(*van_);
            // The settings object is shared with the fixture, so a test that writes to refill_
            // changes what the popup reads the next time it renders.
            vehicles_->fuelRefillSettings = refill_;
            station_ = &SceneObject::Create("GasStation").AddComponent<GasStationManager>();
            pump_ = &SceneObject::Create("Pump").AddComponent<GasPump>();

            auto& rateObject = SceneObject::Create("RateUsManager");
            rateUs_ = &rateObject.AddComponent<RateUsManager>();
            rateUs_->settings = std::make_shared<RateUsSettings>(RateUsSettings{5, 20, 10});
            rateUs_->supportEmail = "help@example.org";
        });
        money_->currencyFormat = CurrencyFormat::Float;
        money_->textIconTag = "<sprite=0>";
        ASSERT_TRUE(host_.StepUntil(
            [] {
                // The handle is asked whether it is valid before it is asked whether it is
                // complete, because the loop may run before the game has begun its initialization.
                return GameManager::InitializationAndSaveLoaded.IsValid() &&
                       GameManager::InitializationAndSaveLoaded.IsCompleted();
            },
            600, 0.02f));
        // Raising the event stands in for a player who finishes the controls intro. The second
        // stepped afterwards lets the intro leave the screen before a test opens another popup.
        if (auto* intro = Testing::ShownPopup<ControlsTutorialPopup>(built_, built_.ui->controlsTutorialPopup))
            intro->OnComplete.Raise();
        host_.StepSeconds(1.0f, 0.02f);
        ui_ = built_.ui;
        saver_ = GameDataSaver::Instance();
        // Replaces whatever price the start arrived at. 1.25 is exact in binary, so prices of
        // whole litres come out exactly: 20 litres cost 25.00.
        station_->SetFuelPrice(1.25f);
        van_->SetFuelAmount(10.0f);          // a first run filled it
        game_->nextInterstitialTime = 0.0f;  // the interstitial gate lets one through
        // The start itself may open links or report events. Clearing both records here lets the
        // tests compare counts and whole lists from zero.
        Engine::SystemBrowser::ClearRecord();
        recording_->calls->clear();
    }
    // Services, time zone offset, time scale and panel lists are global and outlive the fixture.
    // The time scale is put back here as well because one test sets it to 0 and would leave it
    // there if an assertion ended it early.
    void TearDown() override {
        Vantorin::Core::ClearServices();
        Engine::DateTime::SetLocalTimeZoneOffset(std::nullopt);
        Engine::Time::SetTimeScale(1.0f);
        Testing::ClearPanelLists();
    }

    FuelingUIPopup* OpenFueling() {
        ui_->ShowFueling(pump_);
        host_.Step(1, 0.02f);  // the show starts with the next frame
        return Testing::ShownPopup<FuelingUIPopup>(built_, ui_->fuelingPopup);
    }
    bool Shown(const UIManager::PopupId& id) const { return UIPanel::IsVisible(id); }
    static std::string TextOf(const Engine::Ref<Engine::UI::Text>& label) {
        return label ? label->text : std::string();
    }
    std::size_t Count(const std::string& event) const { return static_cast<std::size_t>(recording_->Count(event)); }
    double Money() const { return currencies_->GetAmount(money_.get()); }
    // Counts the discounts used today, not those left. With 2 a day, a value of 1 means one more
    // can be had and 2 means none.
    int TodaysDiscounts() { return saver_->GetAdsLimitsData()->TodaysFuelDiscounts; }
    // A tap at a point of the 1920 x 1080 screen, from the bottom left.
    void Tap(Engine::Vector2 at) {
        // Press and release fall into separate frames, so the input module sees a touch begin and
        // then end. The two frames after the release leave time for the click and for what it sets
        // off.
        Engine::Input::InputInjection::TouchDown(2, at);
        host_.Step(1, 0.02f);
        Engine::Input::InputInjection::TouchUp(2, at);
        host_.Step(2, 0.02f);
    }
    // The centre of a popup's element on the screen.
    static Engine::Vector2 ScreenPointOf(Engine::SceneObject& object) {
        return Testing::ScreenCentreOf(&object.transform());
    }
    static Engine::SceneObject& Child(Engine::Component& of, const std::string& path) {
        Engine::Transform* found = of.transform().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return found->sceneObject();
    }

    Engine::Testing::TestHost host_;
    std::shared_ptr<ScriptedAdsService> ads_ = std::make_shared<ScriptedAdsService>();
    std::shared_ptr<Testing::RecordingAnalyticsSettings> recording_ =
        std::make_shared<Testing::RecordingAnalyticsSettings>();
    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    // The 0.5 is the share of the price paid after an ad, and the 2 is the number of such
    // discounts a day, which the popup shows as 2/2 before the first is used.
    std::shared_ptr<VehicleFuelRefillSettings> refill_ =
        std::make_shared<VehicleFuelRefillSettings>(VehicleFuelRefillSettings{10, 0.5f, 2});
    Testing::GameUI built_;
    // These pointers are borrowed from components the loaded scene owns. SetUp fills them for each
    // test, as every test runs on a fresh fixture.
    UIManager* ui_ = nullptr;
    GameManager* game_ = nullptr;
    GameCurrencies* currencies_ = nullptr;
    GameDataSaver* saver_ = nullptr;
    DeliveryCarVehicle* van_ = nullptr;
    VehiclesManager* vehicles_ = nullptr;
    GasStationManager* station_ = nullptr;
    GasPump* pump_ = nullptr;
    RateUsManager* rateUs_ = nullptr;
};

// ---- fuelling ----

TEST_F(FuelingAndRateUsTest, TheFuelingPriceIsTheSinglePrecisionProductRoundedToCentsHalfToEven) {
    auto* popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->slider.get(), nullptr);
    // 12.3f is slightly more than 12.3, but its single-precision product with 1.25 is exactly
    // 15.375, a true tie. Rounding half up would give 15.38 there too; it is the second case that
    // tells the rules apart, since 0.125 would then become 0.13 instead of 0.12.
    const struct {
        float litres, price;
        const char* toPay;
        const char* discounted;
    } cases[] = {
        {12.3f, 1.25f, "15.38", "7.69"},  // 15.375 goes up to the even cent
        {0.5f, 0.25f, "0.12", "0.06"},    // 0.125 goes down to the even cent
        {20.0f, 1.25f, "25.00", "12.50"},
        {1.0f, 1.99f, "1.99", "1.00"},  // the discounted price is not rounded before it is shown: 0.995
    };
    for (const auto& c : cases) {
        // The price is written first because the slider's change is what recomputes the amounts.
        // Each case also moves the slider to a new value, from the 30 it opens with to 12.3, 0.5,
        // 20 and 1, so each SetValue is a real change.
        popup->fuelPrice = c.price;
        popup->slider->SetValue(c.litres);
        EXPECT_EQ(popup->toPay.ToString("0.00"), c.toPay) << c.litres << " x " << c.price;
        EXPECT_EQ(TextOf(popup->sliderPriceValueLabelReal), std::string(c.toPay) + " <sprite=0>");
        EXPECT_EQ(TextOf(popup->discountedPriceLabel), std::string(c.discounted) + " <sprite=0>");
        EXPECT_EQ(TextOf(popup->sliderValueLabel), UIManager::FuelFormat(c.litres));
    }
}

TEST_F(FuelingAndRateUsTest, OpeningOffersTheTanksFullRoomDownToATenthOfALitreAndShowsTheDiscount) {
    // German writes a comma for decimals and a point for groups. That shows which texts ignore the
    // culture, such as the price 1.25 and the 0.1 litres, and which follow it, such as the ratio
    // further down.
    CultureScope culture("de-DE");
    refill_->RefillAdDiscountFactor = 0.5f;
    auto* popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->clickedGasPump, pump_);
    EXPECT_FLOAT_EQ(popup->slider->minValue(), 0.1f);
    // The room is what the tank can still take: 40 litres of capacity less the 10 in it.
    EXPECT_FLOAT_EQ(popup->slider->maxValue(), 30.0f);
    EXPECT_FLOAT_EQ(popup->slider->value(), 30.0f) << "a full tank first";
    EXPECT_FLOAT_EQ(popup->buyingValue, 30.0f);
    // Zero lies below the slider's minimum and is clamped to 0.1, so the slider cannot be used to
    // pick an empty purchase.
    popup->slider->SetValue(0.0f);
    EXPECT_FLOAT_EQ(popup->buyingValue, 0.1f);

    // Without a lookup a text is its own key. The values the popup appends itself still show,
    // while texts whose numbers belong in placeholders, such as UI_RV_AVAILABLE, show the bare
    // key.
    EXPECT_EQ(TextOf(popup->carFuelStatusLabel), "UI_YOUR_CAR_FUEL: 10 <sprite=2> / 40 <sprite=2>");
    EXPECT_EQ(TextOf(popup->maxToFuelLabel), "UI_MAX_TO_FUEL: 30 <sprite=2>");
    EXPECT_EQ(TextOf(popup->fuelPriceLabel), "UI_TODAY_FUEL_PRICE:");
    EXPECT_EQ(TextOf(popup->fuelPriceLabelReal), "1.25 <sprite=0>") << "money in the invariant culture";
    EXPECT_EQ(TextOf(popup->sliderPriceValueLabel), "UI_TO_PAY:");
    EXPECT_EQ(TextOf(popup->sliderMinToFuelLabel), "0.1 <sprite=2>");
    EXPECT_EQ(TextOf(popup->sliderMaxToFuelLabel), "30 <sprite=2>");
    EXPECT_EQ(TextOf(popup->availableDiscountsLabel), "UI_RV_AVAILABLE");
    EXPECT_EQ(popup->discountButtonBg->sprite, popup->orangeButtonSprite);
    EXPECT_NE(popup->orangeButtonSprite, nullptr) << "the shipped sprites load";

    // Texts with parameters, in a language that shows them; a language change renders again.
    auto previous = GameText::SetLookup([](std::string_view key) {
        if (key == "UI_FUELING_DISCOUNT_RATIO") return std::string("-{0}%");
        if (key == "UI_RV_AVAILABLE") return std::string("{0}/{1}");
        return "<" + std::string(key) + ">";
    });
    refill_->RefillAdDiscountFactor = 0.125f;
    // Changing the settings object redraws nothing by itself. The language event makes the open
    // popup render again, and that render picks up the new factor.
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->discountRatioLabel), "-13%") << "N0 rounds 12.5 half away from zero";
    EXPECT_EQ(TextOf(popup->availableDiscountsLabel), "2/2");
    EXPECT_EQ(TextOf(popup->carFuelStatusLabel), "<UI_YOUR_CAR_FUEL>: 10 <sprite=2> / 40 <sprite=2>");
    refill_->RefillAdDiscountFactor = 0.5f;
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->discountRatioLabel), "-50%");
    // The factor is far outside a sensible discount; it only serves to reach four digits, 25 x 100
    // = 2500, so that a group separator appears.
    refill_->RefillAdDiscountFactor = 25.0f;
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(popup->discountRatioLabel), "-2.500%") << "group separators of the current culture";
    refill_->RefillAdDiscountFactor = 0.5f;

    // Reopening attaches the slider once: one change, one render.
    popup->OnCloseClick();
    // Gives the hide animation 0.4 s to play out, so that the next opening is a full new show and
    // not a change of mind halfway through the hide.
    host_.Step(20, 0.02f);
    popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    int changes = 0;
    auto token = popup->slider->onValueChanged.Add([&changes](float) { ++changes; });
    // If reopening had attached the popup to the slider in a way that set its value again, the
    // count would exceed 1. The amount checks the render itself: 4 x 1.25 = 5.00.
    popup->slider->SetValue(4.0f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(popup->toPay.ToString("0.00"), "5.00");
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns.
    popup->slider->onValueChanged.Remove(token);
    popup->OnCloseClick();
    host_.Step(20, 0.02f);
    GameText::LanguageChanged.Raise();  // a hidden popup no longer listens
    EXPECT_EQ(TextOf(popup->discountRatioLabel), "-50%");
    GameText::SetLookup(previous);
}

TEST_F(FuelingAndRateUsTest, APaidRefuelFillsReportsInformsClosesWithCooldownAsksTheGateThenRaisesTheEvent) {
    currencies_->Set(money_.get(), 100);
    auto* popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    popup->slider->SetValue(12.3f);
    // Three listeners write down the state they find at their moment, so one comparison checks
    // both the order of the steps and what has already happened at each. Anything moved in the
    // accept path, such as reporting the spending after the quick info, changes one of these
    // strings.
    std::vector<std::string> steps;
    auto quickToken = built_.quickInfo->OnShowStart.Add([&] {
        steps.push_back("info fuel=" + Engine::Number::ToString(van_->GetFuelTankAmount(), "0.0") +
                        " spent=" + std::to_string(Count("SC_SPEND_DELIVERY_CAR_FUELING")) +
                        " open=" + std::to_string(Shown(ui_->fuelingPopup)));
    });
    auto hideToken = popup->OnHideStart.Add([&] {
        steps.push_back("hide cooldown=" + std::to_string(pump_->interactionCooldown) +
                        " ads=" + std::to_string(ads_->interstitial->shows));
    });
    auto doneToken = FuelingUIPopup::OnRefuelComplete.Add([&] {
        steps.push_back("complete ads=" + std::to_string(ads_->interstitial->shows) +
                        " open=" + std::to_string(Shown(ui_->fuelingPopup)));
    });
    popup->OnAcceptClick();
    // No frame is stepped between the click and this check, so the whole sequence runs inside the
    // click. The popup counts as open during the quick info and as closed by the completion event,
    // although its hide animation has had no time to play.
    EXPECT_EQ(steps, (std::vector<std::string>{"info fuel=22.3 spent=1 open=1", "hide cooldown=2.000000 ads=0",
                                               "complete ads=1 open=0"}));
    EXPECT_NEAR(Money(), 100 - 15.38, 1e-4);
    EXPECT_EQ(Testing::QuickInfoText(built_), "UI_REFUELED_INFO");
    EXPECT_EQ(popup->clickedGasPump, nullptr);
    // A refuel at the full price must not use up one of the day's discounts.
    EXPECT_EQ(TodaysDiscounts(), 0);
    EXPECT_EQ(recording_->calls->back(), "SC_SPEND_DELIVERY_CAR_FUELING");
    built_.quickInfo->OnShowStart.Remove(quickToken);
    popup->OnHideStart.Remove(hideToken);
    FuelingUIPopup::OnRefuelComplete.Remove(doneToken);

    // The quick info names the litres and the price.
    auto previous = GameText::SetLookup(
        [](std::string_view key) { return key == "UI_REFUELED_INFO" ? std::string("{0} for {1}") : std::string(key); });
    // Ends the interstitial that the first refuel brought up before the popup is opened again.
    ads_->interstitial->Fail();
    host_.Step(30, 0.02f);
    currencies_->Set(money_.get(), 100);
    // With 35 of 40 litres in the tank there is room for 5, so the 4 picked below fit. They cost 4
    // x 1.25 = 5.00 and bring the tank to 39.
    van_->SetFuelAmount(35.0f);
    popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    popup->slider->SetValue(4.0f);
    popup->OnAcceptClick();
    EXPECT_EQ(Testing::QuickInfoText(built_), "4 <sprite=2> for " + money_->GetText(5.0f, true, true));
    EXPECT_FLOAT_EQ(van_->GetFuelTankAmount(), 39.0f);
    GameText::SetLookup(previous);
}

TEST_F(FuelingAndRateUsTest, TooLittleMoneyClosesWithoutCooldownAndThePumpHintComesBackAtOnce) {
    van_->SetFuelAmount(39.0f);  // the pump's hint would say the van has enough
    // Set by hand, because this test never moves the van to the pump.
    pump_->deliveryCarInRange = true;
    currencies_->Set(money_.get(), 1);
    int completes = 0;
    auto token = FuelingUIPopup::OnRefuelComplete.Add([&completes] { ++completes; });
    auto* popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    popup->OnAcceptClick();  // 1.25 for the litre left
    EXPECT_FALSE(Shown(ui_->fuelingPopup));
    // Compared with zero and not for equality, as a cooldown that has run out may lie below zero.
    EXPECT_LE(pump_->interactionCooldown, 0.0f);
    EXPECT_DOUBLE_EQ(Money(), 1);
    EXPECT_FLOAT_EQ(van_->GetFuelTankAmount(), 39.0f);
    EXPECT_EQ(Count("SC_SPEND_DELIVERY_CAR_FUELING"), 0u);
    EXPECT_EQ(completes, 0);
    InteractionInfo info;
    van_->SetFuelAmount(39.5f);
    // No frame has passed since the popup closed, so the hint can only be allowed here because the
    // failed purchase set no cooldown.
    ASSERT_TRUE(pump_->ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_DELIVERY_CAR_ENOUGH_FUEL");

    // The close button likewise; a paid refuel keeps the hint away for 2 s.
    host_.Step(30, 0.02f);
    van_->SetFuelAmount(30.0f);
    OpenFueling()->OnCloseClick();
    EXPECT_FALSE(Shown(ui_->fuelingPopup));
    EXPECT_LE(pump_->interactionCooldown, 0.0f);
    host_.Step(30, 0.02f);
    currencies_->Set(money_.get(), 100);
    // The slider opens on the full room, so this buys 10 litres for 12.50 and fills the tank.
    OpenFueling()->OnAcceptClick();
    // The listener has been there since before the first popup, so a count of 1 also shows that
    // neither the purchase without money nor the close button raised the event.
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(pump_->ShouldShowCantInteractInfo(info)) << "the full van's hint rests";
    // 1.9 s is still within the 2 s of cooldown, and the 0.2 s stepped afterwards goes past its
    // end. The two checks together pin its length to a tenth of a second or so.
    host_.StepSeconds(1.9f, 0.1f);
    EXPECT_FALSE(pump_->ShouldShowCantInteractInfo(info));
    host_.StepSeconds(0.2f, 0.1f);
    ASSERT_TRUE(pump_->ShouldShowCantInteractInfo(info));
    EXPECT_EQ(info.Text, "UI_DELIVERY_CAR_ENOUGH_FUEL");
    FuelingUIPopup::OnRefuelComplete.Remove(token);
}

TEST_F(FuelingAndRateUsTest, TheDiscountNeedsADiscountLeftAndTheMoneyThenACompletedAdAndCountsOnce) {
    auto* popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    popup->slider->SetValue(12.3f);  // 15.38, discounted 7.69

    // With 1 left and too little money for the discounted price: nothing.
    saver_->IncrementAdLimitsTodaysFuelDiscounts();
    ASSERT_EQ(TodaysDiscounts(), 1);
    // One cent short of the discounted 7.69. The ad must not even start, or the player would watch
    // it and then be unable to pay.
    currencies_->Set(money_.get(), 7.68);
    popup->OnAdDiscountClick();
    EXPECT_EQ(ads_->rewarded->shows, 0);
    EXPECT_TRUE(Shown(ui_->fuelingPopup));

    // A failed ad leaves the popup open and counts nothing.
    currencies_->Set(money_.get(), 7.69);
    popup->OnAdDiscountClick();
    ASSERT_EQ(ads_->rewarded->shows, 1);
    // The ad ends without a reward. That the next click brings the count of shows to 2 proves that
    // a failure does not block another try.
    ads_->rewarded->Finish(false);
    EXPECT_TRUE(Shown(ui_->fuelingPopup));
    EXPECT_EQ(TodaysDiscounts(), 1);
    EXPECT_NEAR(Money(), 7.69, 1e-6);

    // A completed one pays the discounted price and counts one discount.
    int completes = 0;
    auto token = FuelingUIPopup::OnRefuelComplete.Add([&completes] { ++completes; });
    popup->OnAdDiscountClick();
    ASSERT_EQ(ads_->rewarded->shows, 2);
    ads_->rewarded->Finish(true);
    EXPECT_FALSE(Shown(ui_->fuelingPopup));
    EXPECT_EQ(TodaysDiscounts(), 2);
    // The amount charged is the rounded one. Taking the unrounded 15.375 x 0.5 = 7.6875 would
    // leave a quarter of a cent, well outside this tolerance.
    EXPECT_NEAR(Money(), 0, 1e-6);
    EXPECT_FLOAT_EQ(van_->GetFuelTankAmount(), 22.3f);
    EXPECT_EQ(Count("SC_SPEND_DELIVERY_CAR_FUELING"), 1u);
    EXPECT_FLOAT_EQ(pump_->interactionCooldown, 2.0f);
    EXPECT_EQ(completes, 1);
    FuelingUIPopup::OnRefuelComplete.Remove(token);

    // With none left the button is grey and a tap does nothing, with money enough.
    host_.Step(30, 0.02f);
    // Money is made plentiful so that the used-up discounts are the only thing left that can stop
    // the ad.
    currencies_->Set(money_.get(), 100);
    popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->discountButtonBg->sprite, popup->grayButtonSprite);
    EXPECT_NE(popup->grayButtonSprite, popup->orangeButtonSprite);
    popup->OnAdDiscountClick();
    // Still the two shows from before: the tap has started no third ad.
    EXPECT_EQ(ads_->rewarded->shows, 2);
    EXPECT_TRUE(Shown(ui_->fuelingPopup));
}

TEST_F(FuelingAndRateUsTest, TheShippedFuelingPopupIsPlayedByTaps) {
    currencies_->Set(money_.get(), 100);
    auto* popup = OpenFueling();
    ASSERT_NE(popup, nullptr);
    host_.Step(20, 0.02f);          // its show animation has played
    popup->slider->SetValue(8.0f);  // 10.00
    Tap(ScreenPointOf(popup->discountButtonBg->sceneObject()));
    ASSERT_EQ(ads_->rewarded->shows, 1);
    // Failing the ad keeps the popup open, so the pay button can be tapped next. That purchase is
    // at the full price: 100 - 10.00 = 90, and 10 + 8 = 18 litres.
    ads_->rewarded->Finish(false);
    // The path follows the object names inside the shipped popup, so renaming or moving the button
    // there makes this test fail.
    Tap(ScreenPointOf(Child(*popup, "Content/Panel/AcceptButton")));
    EXPECT_FALSE(Shown(ui_->fuelingPopup));
    EXPECT_NEAR(Money(), 90, 1e-4);
    EXPECT_FLOAT_EQ(van_->GetFuelTankAmount(), 18.0f);
    host_.Step(30, 0.02f);
    popup = OpenFueling();
    host_.Step(20, 0.02f);
    Tap(ScreenPointOf(Child(*popup, "Content/Panel/CloseButton")));
    EXPECT_FALSE(Shown(ui_->fuelingPopup));
    EXPECT_NEAR(Money(), 90, 1e-4);
}

// ---- rate us ----

TEST_F(FuelingAndRateUsTest, RateUsComesAfterItsIntervalsAtMostOnceADayAndNeverAfterRating) {
    CultureScope culture("en-US");
    // The clock is pinned in UTC but the daily limit goes by local time, 2 h ahead. 10:00 here is
    // therefore stored as 12:00, and the local day ends at 22:00 UTC.
    PinnedClock clock(Engine::DateTime(2026, 3, 4, 10, 0, 0, Engine::DateTimeKind::Utc));
    LogCapture log;
    for (int delivered = 1; delivered <= 4; ++delivered) EXPECT_FALSE(rateUs_->TryShowRateUs(delivered)) << delivered;
    EXPECT_FALSE(Shown(ui_->rateUsPopup));
    ASSERT_TRUE(rateUs_->TryShowRateUs(5));
    EXPECT_TRUE(Shown(ui_->rateUsPopup));
    auto record = saver_->GetRateUsData();
    EXPECT_EQ(record->ShownPopupCounter, 1);
    EXPECT_EQ(record->LastAppearanceDeliveriesCount, 5);
    EXPECT_EQ(record->LastTimeAppearance, "2026-03-04 12:00:00") << "local time";
    EXPECT_EQ(Count("RATE_US_SHOWN"), 1u);
    EXPECT_EQ(Testing::DiskWrites(log), 1) << "saved at once";
    ui_->HideRateUsPopup();

    // Standard interval 10: the next needs 15, and not on the same local day.
    EXPECT_EQ(rateUs_->GetRequiredDeliveriesForNextAppearance(*record), 10);
    // The two refusals have different reasons. 14 is below 5 + 10 = 15, while 15 is enough and
    // only the day stands in the way.
    EXPECT_FALSE(rateUs_->TryShowRateUs(14));
    EXPECT_FALSE(rateUs_->TryShowRateUs(15)) << "shown today already";
    clock.now = Engine::DateTime(2026, 3, 4, 21, 59, 59, Engine::DateTimeKind::Utc);
    EXPECT_FALSE(rateUs_->TryShowRateUs(15)) << "23:59:59 local";
    // In UTC this is still the 4th, so a limit that compared UTC dates would refuse. Local time is
    // 00:30 on the 5th, which allows the showing.
    clock.now = Engine::DateTime(2026, 3, 4, 22, 30, 0, Engine::DateTimeKind::Utc);
    ASSERT_TRUE(rateUs_->TryShowRateUs(16)) << "the first delivery of the next local day";
    EXPECT_EQ(saver_->GetRateUsData()->LastTimeAppearance, "2026-03-05 00:30:00");
    // The next interval counts from the delivery at which the popup was really shown, 16, and not
    // from the 15 at which it first became due.
    EXPECT_EQ(saver_->GetRateUsData()->LastAppearanceDeliveriesCount, 16);
    EXPECT_EQ(saver_->GetRateUsData()->ShownPopupCounter, 2);

    // Once rated, never again; a reset starts from the first interval.
    rateUs_->OnRateUsClick();
    // Weeks later and with 1000 deliveries, both the day and the interval are met, so only the
    // rating can be what refuses.
    clock.now = Engine::DateTime(2026, 4, 1, 9, 0, 0, Engine::DateTimeKind::Utc);
    EXPECT_FALSE(rateUs_->TryShowRateUs(1000));
    rateUs_->ResetData();
    EXPECT_EQ(saver_->GetRateUsData()->ShownPopupCounter, 0);
    EXPECT_FALSE(rateUs_->TryShowRateUs(4));
    EXPECT_TRUE(rateUs_->TryShowRateUs(5));
    EXPECT_FALSE(rateUs_->TryShowRateUs(15)) << "today";
    // This reset clears the date alone. The count of 5 stays, so 15 is still the number needed,
    // and with the date gone it is enough on the same day.
    rateUs_->ResetLastAppearanceDate();
    EXPECT_EQ(saver_->GetRateUsData()->LastTimeAppearance, "");
    EXPECT_TRUE(rateUs_->TryShowRateUs(15)) << "again today after the tester's reset";

    // After feedback the interval is 20: from a showing at 5, the next needs 25.
    rateUs_->ResetData();
    ASSERT_TRUE(rateUs_->TryShowRateUs(5));
    rateUs_->OnFeedbackClick();
    EXPECT_EQ(rateUs_->GetRequiredDeliveriesForNextAppearance(*saver_->GetRateUsData()), 20);
    // Moving on a day takes the daily limit out of play, so the step from 24 to 25 tests the
    // interval alone.
    clock.now = Engine::DateTime(2026, 4, 2, 9, 0, 0, Engine::DateTimeKind::Utc);
    EXPECT_FALSE(rateUs_->TryShowRateUs(24));
    EXPECT_TRUE(rateUs_->TryShowRateUs(25));
    EXPECT_FALSE(log.Contains(Engine::LogType::Warning, "RateUsManager")) << log.Text();
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
}

TEST_F(FuelingAndRateUsTest, ALastShowingThatDoesNotReadBackCountsAsNotTodayWithAWarning) {
    PinnedClock clock(Engine::DateTime(2026, 3, 4, 10, 0, 0, Engine::DateTimeKind::Utc));
    {
        // Written where the time separator is a point; read after the culture changed.
        CultureScope finnish("fi-FI");
        ASSERT_TRUE(rateUs_->TryShowRateUs(5));
        EXPECT_EQ(saver_->GetRateUsData()->LastTimeAppearance, "2026-03-04 12.00.00");
    }
    CultureScope english("en-US");
    // Three ways to be unreadable: separators of another culture, text that is no date, and the
    // right shape with a month and an hour out of range. None may throw, and none may keep the
    // popup away.
    for (const char* stored : {"2026-03-04 12.00.00", "not a date", "2026-13-45 99:00:00"}) {
        SCOPED_TRACE(stored);
        auto record = saver_->GetRateUsData();
        record->LastTimeAppearance = stored;
        // With 100 deliveries since a last showing at 0 the interval is surely met, so the stored
        // date alone decides the outcome.
        record->LastAppearanceDeliveriesCount = 0;
        saver_->SetRateUsData(record);
        // A fresh capture in each round, so the warning has to come from this round's string and
        // not from an earlier one.
        LogCapture log;
        bool shown = false;
        EXPECT_NO_THROW(shown = rateUs_->TryShowRateUs(100));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "does not read as a date")) << log.Text();
        // The showing replaces the unreadable text with one that reads back, so the warning does
        // not return at the next attempt.
        EXPECT_EQ(saver_->GetRateUsData()->LastTimeAppearance, "2026-03-04 12:00:00");
    }
    // A stored time that reads back keeps today's showing away.
    EXPECT_FALSE(rateUs_->TryShowRateUs(1000));
}

TEST_F(FuelingAndRateUsTest, FeedbackOpensTheMailLinkAndRateLaunchesTheReviewOrJustSavesWithoutOne) {
    LogCapture log;
    rateUs_->OnLikeClick();
    rateUs_->OnDislikeClick();
    rateUs_->OnFeedbackClick();
    EXPECT_EQ(Engine::SystemBrowser::OpenedUrls(),
              std::vector<std::string>{"mailto:help@example.org?subject=Tollmere%20Feedback&body="});
    // Three clicks but a single write. Of the three answers it is feedback that changes the
    // interval until the next showing and so has to last.
    EXPECT_EQ(Testing::DiskWrites(log), 1);

    // The rating counts even when no review can be launched, so such a player is not asked again.
    rateUs_->OnRateUsClick();  // no review service
    EXPECT_TRUE(saver_->GetRateUsData()->WasRated);
    EXPECT_EQ(Testing::DiskWrites(log), 2);
    EXPECT_EQ(*recording_->calls,
              (std::vector<std::string>{"RATE_US_LIKE", "RATE_US_DISLIKE", "RATE_US_FEEDBACK", "RATE_US_RATE"}));

    auto review = std::make_shared<CountingRateMeService>();
    // The service is set while the manager is already running, after a click that found none. The
    // next click launches it, so the service has to be looked up at the click and not kept from
    // the start.
    Vantorin::Core::SetServices({ads_, review});
    rateUs_->OnRateUsClick();
    EXPECT_EQ(review->launches, 1);
    EXPECT_EQ(Testing::DiskWrites(log), 3);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
}

TEST_F(FuelingAndRateUsTest, ThePopupStartsOnTheQuestionAndSwitchesScreensByScaling) {
    PinnedClock clock(Engine::DateTime(2026, 3, 4, 10, 0, 0, Engine::DateTimeKind::Utc));
    auto review = std::make_shared<CountingRateMeService>();
    Vantorin::Core::SetServices({ads_, review});
    ASSERT_TRUE(rateUs_->TryShowRateUs(5));
    auto* popup = Testing::ShownPopup<RateUsPopup>(built_, ui_->rateUsPopup);
    ASSERT_NE(popup, nullptr);
    SceneObject& primary = *popup->primaryScreen;
    SceneObject& like = *popup->likeScreen;
    SceneObject& dislike = *popup->dislikeScreen;
    // Only the question may be active at first; a second active screen would lie over it or under
    // it and could take its taps.
    EXPECT_TRUE(primary.activeSelf());
    EXPECT_FALSE(like.activeSelf());
    EXPECT_FALSE(dislike.activeSelf());
    host_.Step(20, 0.02f);

    Engine::Time::SetTimeScale(0.0f);  // UI switches run in real time
    // Tap would run a second frame after the release, and the time taken below would then be a
    // frame late. Here a single frame of 0.01 s follows it, so the measurement starts with the
    // click.
    Engine::Input::InputInjection::TouchDown(2, ScreenPointOf(Child(*popup, "Content/Panel/Primary/LikeButton")));
    host_.Step(1, 0.01f);
    Engine::Input::InputInjection::TouchUp(2, ScreenPointOf(Child(*popup, "Content/Panel/Primary/LikeButton")));
    host_.Step(1, 0.01f);  // the click
    EXPECT_EQ(Count("RATE_US_LIKE"), 1u);
    // In-back first grows past the start (about 1.09 at its middle), then falls to 0; out-back
    // overshoots 1 on the way up.
    const double clicked = Engine::Time::realtimeSinceStartupAsDouble();
    float primaryMax = 0, likeMax = 0;
    // The loop ends when the question is switched off, which marks the end of its shrinking. The
    // limit of 1 s only keeps a switch that never happens from hanging the test.
    while (primary.activeSelf() && Engine::Time::realtimeSinceStartupAsDouble() - clicked < 1) {
        primaryMax = std::max(primaryMax, primary.transform().localScale().x);
        host_.Step(1, 0.01f);
    }
    EXPECT_NEAR(Engine::Time::realtimeSinceStartupAsDouble() - clicked, 0.3, 0.025);
    // The in-back curve dips to about -0.1 some 42% of the way through, a little before its
    // middle, which puts the largest scale at 1 + 0.1 = 1.1.
    EXPECT_NEAR(primaryMax, 1.1f, 0.02f);
    EXPECT_TRUE(like.activeSelf());
    EXPECT_FALSE(dislike.activeSelf());
    const double switched = Engine::Time::realtimeSinceStartupAsDouble();
    while (Engine::Time::realtimeSinceStartupAsDouble() - switched < 0.5) {
        likeMax = std::max(likeMax, like.transform().localScale().x);
        // While the screen is growing, the overshoot may reach about 1.1, so 1.11 leaves a
        // hundredth to spare and catches a curve that swings wider.
        if (Engine::Time::realtimeSinceStartupAsDouble() - switched < 0.28) {
            EXPECT_LT(like.transform().localScale().x, 1.11f);
        }
        host_.Step(1, 0.01f);
    }
    EXPECT_NEAR(likeMax, 1.1f, 0.02f);
    EXPECT_FLOAT_EQ(like.transform().localScale().x, 1.0f);
    Tap(ScreenPointOf(Child(*popup, "Content/Panel/Like/RateButton")));
    EXPECT_EQ(review->launches, 1);
    EXPECT_FALSE(Shown(ui_->rateUsPopup));
    Engine::Time::SetTimeScale(1.0f);

    // The next showing starts on the question again; the dislike side offers the mail.
    host_.StepSeconds(1.5f, 0.02f);
    // The popup was rated and shown today, and either would refuse another showing. The reset
    // clears both.
    rateUs_->ResetData();
    ASSERT_TRUE(rateUs_->TryShowRateUs(5));
    popup = Testing::ShownPopup<RateUsPopup>(built_, ui_->rateUsPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->primaryScreen->activeSelf());
    // The first showing shrank this screen to 0. Without putting the scale back on opening, the
    // question would be active but invisible the second time.
    EXPECT_FLOAT_EQ(popup->primaryScreen->transform().localScale().x, 1.0f);
    EXPECT_FALSE(popup->likeScreen->activeSelf());
    host_.Step(20, 0.02f);
    popup->OnDontLikeClick();
    // Covers the 0.3 s in which the question shrinks and the growth of the next screen, so the
    // button below has its final size and place when it is tapped.
    host_.StepSeconds(0.7f, 0.02f);
    EXPECT_TRUE(popup->dislikeScreen->activeSelf());
    Tap(ScreenPointOf(Child(*popup, "Content/Panel/Dislike/FeedbackButton")));
    EXPECT_EQ(Engine::SystemBrowser::OpenedUrls().size(), 1u);
    EXPECT_FALSE(Shown(ui_->rateUsPopup));
    EXPECT_EQ(Count("RATE_US_DISLIKE"), 1u);
    EXPECT_EQ(Count("RATE_US_FEEDBACK"), 1u);
}

TEST_F(FuelingAndRateUsTest, APaidDeliveryGoesOnToTheDelayedInterstitialOnlyWhenRateUsDidNotShow) {
    PinnedClock clock(Engine::DateTime(2026, 3, 4, 10, 0, 0, Engine::DateTimeKind::Utc));
    auto& npcObject = SceneObject::Create("Customer");
    auto& customer = npcObject.AddComponent<WaitForDeliveryNpc>();
    auto& moneyObject = SceneObject::Create("Money", npcObject.transform());
    auto& moneyInteractable = moneyObject.AddComponent<NpcMoneyInteractable>();
    customer.moneyInteractable = Engine::Ref<NpcMoneyInteractable>(moneyInteractable);
    host_.Step();
    // Makes the money collectable again before each payment, so the same customer can pay twice.
    // The 2.2 s then outlast the delay before the interstitial; with a shorter wait, a count of 0
    // would prove nothing.
    auto pay = [&] {
        moneyObject.SetActive(true);
        moneyInteractable.canInteract = true;
        customer.OnGetMoney();
        host_.StepSeconds(2.2f, 0.02f);
    };
    // 5 deliveries meet the first rate-us interval, so the popup is due at this payment.
    saver_->SetDeliveredPackagesCount(5);
    pay();
    EXPECT_TRUE(Shown(ui_->rateUsPopup));
    EXPECT_EQ(ads_->interstitial->shows, 0) << "the popup takes the interstitial's place";
    ui_->HideRateUsPopup();
    // After a showing at 5 the next needs 15 deliveries and another day, so at 6 rate-us declines
    // and the interstitial follows. SetUp has opened the interstitial's time gate, without which
    // the count could stay at 0 here too.
    saver_->SetDeliveredPackagesCount(6);
    pay();
    EXPECT_EQ(ads_->interstitial->shows, 1);
}

// ---- the authored scene ----

// The game scene as the app starts it, on a fresh save, past the controls intro.
class FuelingInTheGameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareAuthoredGameScene();
        // A fatal assertion inside a helper only leaves the helper. The wrapper passes it on, so
        // SetUp stops before it uses a scene that did not start.
        ASSERT_NO_FATAL_FAILURE(Testing::StartAuthoredGameScene(host_));
        ui_ = UIManager::Instance();
        // The intro is completed only if it is on screen, so the fixture does not depend on the
        // save making it appear.
        if (UIPanel::IsVisible(ui_->controlsTutorialPopup)) {
            ui_->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui_->controlsTutorialPopup)->OnComplete.Raise();
            host_.StepSeconds(1.5f, 0.02f);
        }
        player_ = PlayerManager::Instance()->Player();
        ASSERT_NE(player_, nullptr);
    }
    void TearDown() override { Testing::ClearPanelLists(); }

    void Tap(Engine::Vector2 at) { Testing::TapScreen(host_, at); }
    void Drag(Engine::Vector2 from, Engine::Vector2 by, int finger = 4) {
        Testing::DragScreen(host_, from, by, finger);
    }
    // Turns the player, by a drag of the look-around area, until the view's centre points at `target`.
    void LookAt(const Engine::Vector3& target) { Drag(kLookArea, Testing::LookAroundDragTowards(*player_, target)); }

    // A point right of the screen's middle where no control is expected. A drag from it turns the
    // view, and a tap on it uses whatever the player is looking at.
    static constexpr Engine::Vector2 kLookArea{1300, 700};
    Engine::Testing::TestHost host_;
    UIManager* ui_ = nullptr;
    PlayerController* player_ = nullptr;
};

TEST_F(FuelingInTheGameSceneTest, AtThePumpATapOpensTheFuelingADragPicksTheLitresAndPayPaysWhatItShowed) {
    auto* vehicles = VehiclesManager::Instance();
    DeliveryCarVehicle* van = vehicles->GetDeliveryCar();
    ASSERT_NE(van, nullptr);
    auto* pumpObject = SceneObject::Find("World/City/GasStation/Pump");
    auto* laneObject = SceneObject::Find("World/City/GasStation/PumpLane");
    ASSERT_NE(pumpObject, nullptr);
    ASSERT_NE(laneObject, nullptr);
    auto* pump = pumpObject->GetComponent<GasPump>();
    ASSERT_NE(pump, nullptr);

    // The van stands in the pump's lane with 10 litres; the player faces the pump on foot.
    // (Until the driving HUD's pedals exist, the van is put there rather than driven.)
    van->SetFuelAmount(10.0f);
    const Engine::Vector3 lane = laneObject->transform().position();
    vehicles->MoveVehicleTo(*van, Engine::Vector3(lane.x, 0.4f, lane.z), Engine::Quaternion::Euler(0, 0, 0));
    // Gives the physics a second to settle the van and to notice it in the lane. The check below
    // then relies on the scene's own detection, not on a flag set by the test.
    host_.StepSeconds(1.0f, 0.02f);
    ASSERT_TRUE(pump->deliveryCarInRange);
    auto& stand = SceneObject::Create("Stand");
    // The stand is 2.5 units from the pump along x and turned by -90 degrees to face it. LookAt
    // afterwards only has to correct the aim.
    stand.transform().SetPositionAndRotation(pumpObject->transform().position() + Engine::Vector3(2.5f, -1.0f, 0),
                                             Engine::Quaternion::Euler(0, -90, 0));
    player_->MoveToPoint(stand.transform(), true);
    Engine::Object::Destroy(&stand);
    host_.Step(5, 0.02f);
    LookAt(pumpObject->transform().position());
    // The tap acts on the focused object, so this separates a failure to aim from a failure to
    // open the popup.
    ASSERT_EQ(player_->interactionController->currentFocused.get(), pump);

    auto* currencies = GameCurrencies::Instance();
    currencies->Set(GameCurrencies::MoneyCurrency.get(), 100);
    Tap(kLookArea);
    auto* popup = ui_->mainMasterCanvas->GetPopup<FuelingUIPopup>(ui_->fuelingPopup);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(UIPanel::IsVisible(ui_->fuelingPopup));
    host_.StepSeconds(0.5f, 0.02f);  // its show animation has played
    const float capacity = van->GetFuelTankCapacity();
    EXPECT_FLOAT_EQ(popup->slider->value(), capacity - 10.0f);

    // A drag from the slider's middle a quarter of its width to the left.
    auto* track = dynamic_cast<Engine::UI::RectTransform*>(&popup->slider->transform());
    ASSERT_NE(track, nullptr);
    const Engine::Rect area = track->screenRect();
    // The press in the middle takes the handle to 50% and the drag moves it by a quarter of the
    // width to 25%. For a 40-litre tank that would be 0.1 + 29.9 x 0.25 = 7.575 litres.
    Drag(area.center(), {-area.width / 4, 0});
    const float litres = popup->buyingValue;
    EXPECT_NEAR(litres, 0.1f + (capacity - 10.0f - 0.1f) * 0.25f, 0.05f);
    const float price = GasStationManager::Instance()->FuelPrice();
    const float product = litres * price;
    // The scene sets its own price, so the expected sum is worked out from the litres the popup
    // holds. The product is formed in single precision first and then rounded to cents;
    // multiplying in double could land on the other side of a tie.
    const double toPay = Engine::Decimal::Round(Engine::Decimal::FromFloat(product), 2).ToDouble();
    EXPECT_EQ(popup->toPay.ToDouble(), toPay);

    auto* pay = popup->transform().Find("Content/Panel/AcceptButton");
    ASSERT_NE(pay, nullptr);
    Tap(dynamic_cast<Engine::UI::RectTransform&>(*pay).screenRect().center());
    EXPECT_FALSE(UIPanel::IsVisible(ui_->fuelingPopup));
    EXPECT_NEAR(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()), 100 - toPay, 1e-4);
    EXPECT_NEAR(van->GetFuelTankAmount(), 10.0f + litres, 0.01f) << "less what the engine burnt";
    // The tolerance allows for the frames the tap runs after the payment, which already take a
    // little off the 2 s.
    EXPECT_NEAR(pump->interactionCooldown, 2.0f, 0.05f);
}

}  // namespace
}  // namespace Tollmere
