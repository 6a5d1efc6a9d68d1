// The game core: event reporting, clock, currencies, level, developer tools, tuning, achievements, start-up.

#include "game/core/AchievementsManager.h"
#include "game/core/DevCenter.h"
#include "game/core/GameAnalyticsManager.h"
#include "game/core/SceneTypes.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrency.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/core/GameTestSupport_test.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/GameTuning.h"
#include "game/core/LevelManager.h"
#include "game/core/Rotate.h"
#include "game/core/SettingsManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/ScriptedGameServicesService.h"
#include "studio/analytics/AnalyticsLogger.h"
#include "studio/analytics/AnalyticsManager.h"
#include "studio/ads/AdsManager.h"
#include "studio/common/InitializationHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::Testing::LogCapture;
using Testing::DiskWrites;
using Testing::RecordingAnalyticsSettings;
using VorlGames::VorlAnalytics::Scripts::AnalyticsManager;
using VorlGames::VorlGameResources::GameCurrency;
using VorlGames::VorlGameResources::GameCurrencyManager;
using VorlGames::VorlGameResources::GameCurrencyType;

using Engine::Testing::CultureScope;

// The game core's managers on one object over a fresh save from the template, with a recording
// analytics plug-in. The clock runs 60 game seconds per second, as the game's tuning does.
class GameCoreTest : public ::testing::Test {
protected:
    // Builds every manager on one object, then loads the save and starts analytics. The
    // currencies, the levels and the clock are not initialised here: a test first puts its own
    // values in the store and then calls Initialize, which reads them.
    void SetUp() override {
        {
            Engine::ObjectBuildScope scope;
            auto& object = host_.CreateObject("Game");
            saver_ = &object.AddComponent<GameDataSaver>();
            analytics_ = &object.AddComponent<AnalyticsManager>();
            analytics_->plugins = {recording_};
            registry_ = &object.AddComponent<GameCurrencyManager>();
            currencies_ = &object.AddComponent<GameCurrencies>();
            currencies_->moneyCurrency = money_;
            currencies_->premiumCurrency = premium_;
            levels_ = &object.AddComponent<LevelManager>();
            clock_ = &object.AddComponent<GameTimeManager>();
            clock_->_timeMultiplier = 60;
            dev_ = &object.AddComponent<DevCenter>();
        }
        // True asks for a new game from the template. Tests that want a saved slot read back call
        // LoadData(false) instead.
        saver_->LoadData(true);
        analytics_->Initialize();
        // CurrencyTexts relies on these formats and tags: Float writes two decimals, Int writes a
        // whole number, and the tag follows the amount when the icon is asked for.
        money_->currencyFormat = CurrencyFormat::Float;
        money_->textIconTag = "<sprite=0>";
        premium_->currencyFormat = CurrencyFormat::Int;
        premium_->textIconTag = "<sprite=1>";
    }

    // Stores a moment and starts the clock on it, as the ordered start-up would.
    void StartClockAt(int day, float time) {
        // Both values must be in the store before Initialize, because the clock takes its day and
        // time from there. A test that only needs a moment to calculate from sets the clock's
        // fields directly instead.
        saver_->SetDayNumber(day);
        saver_->SetDayTime(time);
        clock_->Initialize();
    }

    // This is a reference to the recorder's live list, so it also shows events sent after the
    // call, and ClearEvents empties the same list.
    const std::vector<std::string>& Events() const { return *recording_->calls; }
    void ClearEvents() { recording_->calls->clear(); }

    // Members are destroyed in reverse order, so the host and its components go first, while the
    // recorder and the currency types they use still exist. Keep these three above host_.
    std::shared_ptr<RecordingAnalyticsSettings> recording_ = std::make_shared<RecordingAnalyticsSettings>();
    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    std::shared_ptr<MyGameCurrencyType> premium_ = std::make_shared<MyGameCurrencyType>();
    Engine::Testing::TestHost host_;
    // These are borrowed pointers to components on the host's object. They are set in SetUp and
    // must not be deleted.
    GameDataSaver* saver_ = nullptr;
    AnalyticsManager* analytics_ = nullptr;
    GameCurrencyManager* registry_ = nullptr;
    GameCurrencies* currencies_ = nullptr;
    LevelManager* levels_ = nullptr;
    GameTimeManager* clock_ = nullptr;
    DevCenter* dev_ = nullptr;
};

// ---- event reporting ----

TEST_F(GameCoreTest, EveryReportSendsItsEventName) {
    // Two of the reports upper-case their text by the current culture, so the culture is pinned.
    // Under tr-TR the expected RATE_US_LIKE would not match.
    CultureScope culture("en-US");
    using G = GameAnalyticsManager;
    // Each row holds one report and the exact list it must log. The ad rows expect two entries,
    // the event and then the plug-in's own ad record; an empty list means that nothing at all may
    // be sent, as for an upgrade id in the wrong case.
    const struct {
        std::function<void()> report;
        std::vector<std::string> sent;
    } cases[] = {
        {[] { G::ReportControlsIntroShown(); }, {"TUTORIAL_CONTROLS_INTRO_SHOWN"}},
        {[] { G::ReportControlsIntroFinished(); }, {"TUTORIAL_CONTROLS_INTRO_FINISHED"}},
        {[] { G::ReportTutorialComplete(3); }, {"TUTORIAL_3_COMPLETE"}},
        {[] { G::ReportTutorialComplete(0); }, {"TUTORIAL_0_COMPLETE"}},
        {[] { G::ReportTutorialComplete(-2); }, {"TUTORIAL_-2_COMPLETE"}},
        {[] { G::ReportTutorialCompleteAll(); }, {"TUTORIAL_COMPLETE_ALL"}},
        {[] { G::ReportAdInterstitialShow(G::InterstitialSource::CLOSE_AND_SHIP_TRUCK); },
         {"AD_SHOW_INTERSTITIAL", "interstitial-success:CLOSE_AND_SHIP_TRUCK"}},
        {[] { G::ReportAdInterstitialShowFail(G::InterstitialSource::NEXT_DAY); },
         {"AD_SHOW_FAIL_INTERSTITIAL", "interstitial-failure:NEXT_DAY"}},
        {[] { G::ReportAdRewardedShow(G::RewardedSource::SHIPMENT_DOUBLE_REWARD); },
         {"AD_SHOW_REWARDED", "rewarded-success:SHIPMENT_DOUBLE_REWARD"}},
        {[] { G::ReportAdRewardedShowFail(G::RewardedSource::EMERGENCY_FUEL); },
         {"AD_SHOW_FAIL_REWARDED", "rewarded-failure:EMERGENCY_FUEL"}},
        {[] { G::ReportPremiumSpend(G::PremiumSpendSource::AUTO_GPS, 5); }, {"PREMIUM_SPEND_AUTO_GPS"}},
        {[] { G::ReportPremiumSpend(G::PremiumSpendSource::UNLOCK_DELIVERY_CONTRACT, 50); },
         {"PREMIUM_SPEND_UNLOCK_DELIVERY_CONTRACT"}},
        {[] { G::ReportMoneySpend(G::MoneySpendSource::DELIVERY_CAR_FUELING, 12.5f); },
         {"SC_SPEND_DELIVERY_CAR_FUELING"}},
        {[] { G::ReportMoneySpend(G::MoneySpendSource::DELIVERY_CAR_FUELING, 3); }, {"SC_SPEND_DELIVERY_CAR_FUELING"}},
        {[] { G::ReportMoneyReward(G::MoneyRewardSource::DELIVERY, 0); }, {"SC_REWARD_DELIVERY"}},
        {[] { G::ReportMoneyReward(G::MoneyRewardSource::PACKAGE_SCAN, 1); }, {"SC_REWARD_PACKAGE_SCAN"}},
        {[] { G::ReportRateUsAction("like"); }, {"RATE_US_LIKE"}},
        {[] { G::ReportRateUsAction("shown"); }, {"RATE_US_SHOWN"}},
        {[] { G::ReportLeveLUp(4); }, {"LEVEL_UPGRADE"}},
        {[] { G::ReportDayEnd(2); }, {"DAY_END"}},
        {[] { G::ReportPackageShipped(); }, {"PACKAGE_SHIPPED"}},
        {[] { G::ReportPackageDelivered(); }, {"PACKAGE_DELIVERED"}},
        {[] { G::ReportDeliveryUpgrade("Truck_b"); }, {"UPGRADE_TRUCK_B"}},
        {[] { G::ReportUpgradesUpgrade("delivery_car_fuel"); }, {"UPGRADE_FUEL"}},
        {[] { G::ReportUpgradesUpgrade("base_warehouse"); }, {"UPGRADE_STORAGE"}},
        {[] { G::ReportUpgradesUpgrade("moving_speed"); }, {"UPGRADE_WALKINGSPEED"}},
        {[] { G::ReportUpgradesUpgrade("delivery_car_package_storage"); }, {"UPGRADE_TRUCK_CAPACITY"}},
        {[] { G::ReportUpgradesUpgrade("Moving_Speed"); }, {}},
        {[] { G::ReportUpgradesUpgrade("jetpack"); }, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Clearing first lets each row be compared on its own, so one failing row does not spoil
        // those after it.
        ClearEvents();
        cases[i].report();
        EXPECT_EQ(Events(), cases[i].sent) << "case " << i;
    }
}

TEST_F(GameCoreTest, EveryMemberOfEachSourceEnumerationIsSentByItsName) {
    using G = GameAnalyticsManager;
    // The names repeat the enumeration's declaration order, because the index is cast to the
    // member below. Inserting a member in the middle of an enumeration needs the same insertion
    // here.
    const std::vector<std::string> interstitial = {"CLOSE_AND_SHIP_TRUCK", "DELIVERY_PACKAGE_TO_NPC",
                                                   "PICKUP_PACKAGE_FROM_NPC", "FUELED_DELIVERY_CAR", "NEXT_DAY"};
    const std::vector<std::string> rewarded = {"UNKNOWN",       "EMERGENCY_FUEL",         "EMERGENCY_REPAIR",
                                               "FUEL_DISCOUNT", "SHIPMENT_DOUBLE_REWARD", "PROLONG_PRIORITY_PACKAGES"};
    const std::vector<std::string> premium = {"UNKNOWN",
                                              "UNLOCK_UPGRADE_CONTRACT",
                                              "UPGRADE_UPGRADE_CONTRACT",
                                              "BUY_EMERGENCY_FUEL",
                                              "BUY_EMERGENCY_REPAIR",
                                              "DELIVERY_TRUCK_SHIPMENT",
                                              "DELIVERY_TRUCK_AUTO_UNLOAD",
                                              "AUTO_GPS",
                                              "DELIVERY_TRUCK_SUMMON",
                                              "BUY_FUEL_FOR_PREMIUM",
                                              "BUY_REPAIR_FOR_PREMIUM",
                                              "UPGRADE_DELIVERY_CONTRACT",
                                              "UNLOCK_DELIVERY_CONTRACT"};
    const std::vector<std::string> moneySpend = {"UPGRADE_UPGRADE_CONTRACT",  "UNLOCK_UPGRADE_CONTRACT",
                                                 "DELIVERY_CAR_REPAIR",       "DELIVERY_CAR_FUELING",
                                                 "UPGRADE_DELIVERY_CONTRACT", "UNLOCK_DELIVERY_CONTRACT"};
    const std::vector<std::string> moneyReward = {"SHIPMENT", "DELIVERY", "PACKAGE_SCAN"};

    // Members in declaration order: the value i is the i-th name. Each report logs its events in `kinds`
    // order; a kind ending in ':' is followed by the member's name, any other kind is the event itself,
    // and a kind ending in '_' is the prefix of an event named after the member.
    std::vector<std::string> expected;
    // Runs the report for each index and appends what it should have logged. For interstitial
    // index 0 that is AD_SHOW_INTERSTITIAL, interstitial-success:CLOSE_AND_SHIP_TRUCK,
    // AD_SHOW_FAIL_INTERSTITIAL and interstitial-failure:CLOSE_AND_SHIP_TRUCK.
    auto every = [&](const std::vector<std::string>& names, std::vector<std::string> kinds, auto report) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            report(i);
            for (const auto& kind : kinds)
                expected.push_back(kind.ends_with(':') || kind.ends_with('_') ? kind + names[i] : kind);
        }
    };
    every(interstitial,
          {"AD_SHOW_INTERSTITIAL", "interstitial-success:", "AD_SHOW_FAIL_INTERSTITIAL", "interstitial-failure:"},
          [&](std::size_t i) {
              const auto source = static_cast<G::InterstitialSource>(i);
              EXPECT_EQ(ToString(source), interstitial[i]);
              // The shown report must come before the failed one, since the kinds above list its
              // two entries first.
              G::ReportAdInterstitialShow(source);
              G::ReportAdInterstitialShowFail(source);
          });
    every(rewarded, {"AD_SHOW_REWARDED", "rewarded-success:", "AD_SHOW_FAIL_REWARDED", "rewarded-failure:"},
          [&](std::size_t i) {
              const auto source = static_cast<G::RewardedSource>(i);
              EXPECT_EQ(ToString(source), rewarded[i]);
              G::ReportAdRewardedShow(source);
              G::ReportAdRewardedShowFail(source);
          });
    every(premium, {"PREMIUM_SPEND_"}, [&](std::size_t i) {
        EXPECT_EQ(ToString(static_cast<G::PremiumSpendSource>(i)), premium[i]);
        G::ReportPremiumSpend(static_cast<G::PremiumSpendSource>(i), 1);
    });
    every(moneySpend, {"SC_SPEND_"}, [&](std::size_t i) {
        EXPECT_EQ(ToString(static_cast<G::MoneySpendSource>(i)), moneySpend[i]);
        G::ReportMoneySpend(static_cast<G::MoneySpendSource>(i), 1);
    });
    every(moneyReward, {"SC_REWARD_"}, [&](std::size_t i) {
        EXPECT_EQ(ToString(static_cast<G::MoneyRewardSource>(i)), moneyReward[i]);
        G::ReportMoneyReward(static_cast<G::MoneyRewardSource>(i), 1);
    });
    // The log is never cleared between the groups, so one comparison checks names, order and count
    // together: 5 and 6 ad sources with 4 entries each, then 13, 6 and 3 single events, 66 in all.
    EXPECT_EQ(Events(), expected);
}

TEST_F(GameCoreTest, UpperCasingFollowsTheDeviceCulture) {
    {
        // Turkish upper-cases a dotted i to U+0130, not to a plain I. The scope ends before the
        // en-US one begins, so the last report shows the plain letter again.
        CultureScope culture("tr-TR");
        GameAnalyticsManager::ReportRateUsAction("like");
        GameAnalyticsManager::ReportDeliveryUpgrade("city");
    }
    {
        CultureScope culture("en-US");
        GameAnalyticsManager::ReportRateUsAction("like");
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"RATE_US_L\u0130KE", "UPGRADE_C\u0130TY", "RATE_US_LIKE"}));
}

// ---- clock ----

TEST_F(GameCoreTest, ClockLoadsFromTheStoreAndRaisesTheFraction) {
    std::vector<float> fractions;
    clock_->OnDayTimeChanged.Add([&](float f) { fractions.push_back(f); });
    std::vector<DayStateType> states;
    auto token = GameTimeManager::e_OnDayStateChanged.Add([&](DayStateType s) { states.push_back(s); });
    // 79200 is 22:00, the day end, so the clock loads straight into night with the fraction (79200
    // - 21600) / 57600 = 1. Day 0 is a Monday, which makes day 6 a Sunday and day 7 a Monday
    // again.
    StartClockAt(6, 79200);
    EXPECT_EQ(clock_->CurrentDayState, DayStateType::Night);
    EXPECT_EQ(clock_->CurrentDayType, DayType::Sunday);
    EXPECT_EQ(clock_->GetNextDayType(), DayType::Monday);
    EXPECT_EQ(GameTimeManager::GetDayType(7), DayType::Monday);
    EXPECT_EQ(fractions, std::vector<float>{1.0f});
    host_.Step(60);
    // The event is static and outlives the test, so a handler that refers to a local list has to
    // be removed before that list goes.
    GameTimeManager::e_OnDayStateChanged.Remove(token);
    EXPECT_EQ(clock_->CurrentTime, 79200);                   // night: the clock stands
    EXPECT_EQ(fractions, (std::vector<float>{1.0f, 1.0f}));  // once more at the end of the loading frame
    EXPECT_EQ(states, std::vector<DayStateType>{DayStateType::Night});

    clock_->CurrentTime = 21600;
    EXPECT_FLOAT_EQ(clock_->GetTimeFactor(), 0);
    clock_->CurrentTime = 50400;
    // 50400 is 14:00, the middle of the span: (50400 - 21600) / 57600 = 0.5.
    EXPECT_FLOAT_EQ(clock_->GetTimeFactor(), 0.5f);
}

TEST_F(GameCoreTest, DayNamesAndTimesAreLocalized) {
    std::vector<std::string> keys;
    // SetLookup hands back the lookup it replaces. It is kept and put back below, because the
    // handler refers to the local list of keys.
    auto previous = GameText::SetLookup([&](std::string_view key) {
        keys.emplace_back(key);
        return std::string("Sonntag");
    });
    EXPECT_EQ(GameTimeManager::GetDayLocalized(DayType::Sunday), "Sonntag");
    GameText::SetLookup(previous);
    EXPECT_EQ(keys, std::vector<std::string>{"DAY_7"});
    // With the earlier lookup back in place the key itself is the text, so the expected value is
    // the key. Monday is 1 and Sunday is 7 in these keys.
    EXPECT_EQ(GameTimeManager::GetDayLocalized(DayType::Monday), "DAY_1");
    // 46800 seconds are 13 hours after midnight, which is written on a twelve-hour clock.
    EXPECT_EQ(GameTimeManager::GetTimeLocalized(46800), "01:00 PM");
}

TEST_F(GameCoreTest, NightfallStopsExactlyAtTheDayEndWithOneWrite) {
    StartClockAt(2, 79100);
    host_.Step();
    // The capture opens after the first frame, so the single disk write counted below can only
    // come from nightfall.
    LogCapture log;
    std::vector<DayStateType> states;
    auto token = GameTimeManager::e_OnDayStateChanged.Add([&](DayStateType s) { states.push_back(s); });
    host_.Step(6, 0.3f);  // 108 game seconds: past 79200
    // Ten more frames after nightfall show that the clock stands still and that neither the event
    // nor the write is repeated.
    host_.Step(10);
    GameTimeManager::e_OnDayStateChanged.Remove(token);
    // The six steps lead to at least 79208, but the time is held at the day end, and that exact
    // value is the one stored.
    EXPECT_EQ(clock_->CurrentTime, 79200);
    EXPECT_EQ(clock_->CurrentDayState, DayStateType::Night);
    EXPECT_EQ(states, std::vector<DayStateType>{DayStateType::Night});
    EXPECT_EQ(DiskWrites(log), 1);
    EXPECT_EQ(saver_->GetDayTime(), 79200);
    EXPECT_EQ(saver_->GetDayNumber(), 2);
}

TEST_F(GameCoreTest, NextDayStartsTheMorningAndReportsTheDayEnd) {
    // Starts at night on day 4, the moment from which the player would move on to the next day.
    StartClockAt(4, 79200);
    std::vector<std::string> order;
    // DayEnd must be raised before DayBegin, and the day number must already be the new one when
    // DayBegin runs: its handler reads it from the clock and expects 5.
    auto end = GameTimeManager::DayEnd.Add([&] { order.push_back("end"); });
    auto begin =
        GameTimeManager::DayBegin.Add([&] { order.push_back("begin:" + std::to_string(clock_->CurrentDayNumber)); });
    LogCapture log;
    // Earlier events are dropped so that only what SetNextDay itself sends is compared.
    ClearEvents();
    clock_->SetNextDay();
    GameTimeManager::DayEnd.Remove(end);
    GameTimeManager::DayBegin.Remove(begin);
    EXPECT_EQ(order, (std::vector<std::string>{"end", "begin:5"}));
    EXPECT_EQ(Events(), std::vector<std::string>{"DAY_END"});
    EXPECT_EQ(clock_->CurrentDayType, DayType::Saturday);
    EXPECT_EQ(clock_->CurrentTime, 21600);
    EXPECT_EQ(clock_->CurrentDayState, DayStateType::Day);
    // The new day and its start time reach the disk in one write, so no save can be left with the
    // new day and the old evening.
    EXPECT_EQ(DiskWrites(log), 1);
    EXPECT_EQ(saver_->GetDayNumber(), 5);
    EXPECT_EQ(saver_->GetDayTime(), 21600);
}

TEST_F(GameCoreTest, TimeAheadCountsOnlyDaySpanTime) {
    // Only the 57600 seconds from 06:00 to 22:00 count, and the night is skipped. In the first row
    // 77400 + 3600 is 1800 past the day end, so the result is the next day at 21600 + 1800 =
    // 23400. In the last row 3600 reaches the end of day 4, two whole spans pass days 5 and 6, and
    // the remaining 60 give day 7 at 21660.
    const struct {
        int day;
        float time;
        float seconds;
        GameTimeSpan result;
    } cases[] = {
        {4, 77400, 3600, {5, 23400}},       // 21:30 + 1 h
        {4, 75600, 17 * 3600, {6, 21600}},  // 21:00 + 17 h: a remainder of exactly 0 lands on the day start
        {4, 36000, 3600, {4, 39600}},       // inside the day
        {4, 75600, 3600, {5, 21600}},       // exactly to the day end
        {4, 75600, 3600 + 2 * 57600 + 60, {7, 21660}},
    };
    for (const auto& c : cases) {
        // The calculation needs just the current day and time, so they are set directly and the
        // clock is never started.
        clock_->CurrentDayNumber = static_cast<unsigned int>(c.day);
        clock_->CurrentTime = c.time;
        const GameTimeSpan result = clock_->AddToCurrentGameTime(c.seconds);
        EXPECT_EQ(result.Day, c.result.Day) << c.time << " + " << c.seconds;
        EXPECT_FLOAT_EQ(result.DayTime, c.result.DayTime) << c.time << " + " << c.seconds;
    }
    LogCapture log;
    // The clock still holds day 4 and 75600 from the last row. An endless amount could be reduced
    // by day spans for ever, so the call has to give up, and it answers with the next day.
    EXPECT_EQ(clock_->AddToCurrentGameTime(std::numeric_limits<float>::infinity()).Day, 5);  // ends, with an error line
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
}

TEST_F(GameCoreTest, DayInHalfOnceAtTheFirstStepAfterTwoPm) {
    // Ten game seconds before the middle of the day. The event needs a time past 50400, so the
    // tenth frame, which lands on it, stays silent and the eleventh raises it.
    StartClockAt(0, 50390);
    int raised = 0;
    auto token = GameTimeManager::DayInHalf.Add([&] { ++raised; });
    host_.Step(10);  // 60 game seconds per second: one second per frame, 50400 is not past the middle
    EXPECT_EQ(raised, 0);
    host_.Step();
    EXPECT_EQ(raised, 1);
    host_.Step(30);
    EXPECT_EQ(raised, 1);

    // The next day raises it again, once, at its own first step past the middle.
    clock_->CurrentTime = 79200;
    // Moving to the next day has to arm the event again, otherwise the second day would pass its
    // middle in silence.
    clock_->SetNextDay();
    // A quarter of a second is exact in binary, so each frame adds exactly 15 game seconds and
    // 1920 of them reach 50400 with no rounding error. The equality below depends on that.
    host_.Step(1920, 0.25f);  // 28800 game seconds: exactly 14:00, not past it
    EXPECT_EQ(clock_->CurrentTime, 50400);
    EXPECT_EQ(raised, 1);
    host_.Step();
    EXPECT_EQ(raised, 2);
    host_.Step(30);
    EXPECT_EQ(raised, 2);
    GameTimeManager::DayInHalf.Remove(token);
}

TEST_F(GameCoreTest, AWholeDayAtSevenFramesASecond) {
    // 1/7 s is no whole part of a second in binary: the steps never land on round times.
    StartClockAt(3, 21600);
    host_.Step(1, 1 / 7.f);  // the loading frame
    // Plain counters show that each event came once over the whole day, which a flag could not
    // tell from twice.
    int halves = 0, nightfalls = 0;
    auto half = GameTimeManager::DayInHalf.Add([&] { ++halves; });
    auto state =
        GameTimeManager::e_OnDayStateChanged.Add([&](DayStateType s) { nightfalls += s == DayStateType::Night; });
    std::vector<float> fractions;
    float halfFraction = -1;
    clock_->OnDayTimeChanged.Add([&](float f) { fractions.push_back(f); });
    // Reads the clock inside the event, to see how far past the middle the crossing step had gone
    // when it was raised.
    auto halfAt = GameTimeManager::DayInHalf.Add([&] { halfFraction = clock_->GetTimeFactor(); });
    LogCapture log;
    int frames = 0;
    // The frame limit ends the test with a failure, instead of a hang, if night never comes.
    while (clock_->CurrentDayState == DayStateType::Day && frames < 10000) {
        host_.Step(1, 1 / 7.f);
        ++frames;
    }
    // Runs on into the night, so that a repeated nightfall, middle of the day or disk write would
    // show in the counts.
    host_.Step(20, 1 / 7.f);
    GameTimeManager::DayInHalf.Remove(half);
    GameTimeManager::DayInHalf.Remove(halfAt);
    GameTimeManager::e_OnDayStateChanged.Remove(state);

    // 57600 game seconds at 60 per second: 960 s, 6720 frames of 1/7 s.
    EXPECT_NEAR(frames, 6720, 2);
    EXPECT_EQ(clock_->CurrentTime, 79200);
    EXPECT_EQ(clock_->CurrentDayNumber, 3u);
    EXPECT_EQ(halves, 1);
    EXPECT_GT(halfFraction, 0.5f);
    // One frame adds about 8.57 game seconds, or 0.00015 of the day, so the event may come at most
    // that far past one half. The limit of 0.0002 leaves a little room for rounding.
    EXPECT_LT(halfFraction, 0.5002f);
    EXPECT_EQ(nightfalls, 1);
    // The step that crosses the day end raises its own fraction, then nightfall the day end's.
    ASSERT_GE(fractions.size(), 2u);
    EXPECT_EQ(fractions.back(), 1.0f);
    // The last entry is left out of the order check because the crossing step may report slightly
    // more than 1 before nightfall reports exactly 1.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end() - 1));
    EXPECT_GE(fractions.end()[-2], 1.0f);
    EXPECT_EQ(DiskWrites(log), 1);  // nightfall only
    EXPECT_EQ(saver_->GetDayTime(), 79200);
}

TEST_F(GameCoreTest, ADamagedSlotStartsWithTheNewGamesValuesAndTheClockRunsADay) {
    // The field is the name the warning must contain; the time, day and level are all written into
    // the slot.
    struct Case {
        const char* field;
        float time;
        std::int32_t day, level;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row damages only the field it names, and the other two keep usable values such as
    // 30000, 4 and 2. The bad times cover not a number, far too large and negative.
    const std::vector<Case> cases = {
        {"DateTime_Time", nan, 4, 2}, {"DateTime_Time", 1e30f, 4, 2},
        {"DateTime_Time", -5, 4, 2},  {"DateTime_Day", 30000, -1, 2},
        {"Level", 30000, 4, -3},      {"Level", 30000, 4, std::numeric_limits<std::int32_t>::min()},
    };
    Engine::Storage::Database initial;
    // An untouched template is kept beside the damaged copy, to say which start time a replaced
    // one must have.
    ASSERT_TRUE(initial.LoadFromText(*Engine::Storage::Resources::LoadText(saver_->initialSaveFileName)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Engine::Storage::Database damaged;
        // Each row begins from the template again, so damage from an earlier row cannot add to the
        // next.
        ASSERT_TRUE(damaged.LoadFromText(*Engine::Storage::Resources::LoadText(saver_->initialSaveFileName)));
        damaged.SetFloat("Main", "Player", "DateTime_Time", c.time);
        damaged.SetInt("Main", "Player", "DateTime_Day", c.day);
        damaged.SetInt("Main", "Player", "Level", c.level);
        // Newer than what the last case's day wrote.
        damaged.AddInt("Main", "SaveSlot", "Sequence", 1000 * (1 + static_cast<int>(&c - cases.data())));
        // The slot is written to disk and named as the last save, so that LoadData(false) meets
        // the damaged values by the normal loading path. The raised sequence number makes it the
        // newest.
        ASSERT_TRUE(damaged.SaveFile(GameDataSaver::GetPath(1)));
        GameDataSaver::SetLastSaveIndex(1);
        LogCapture log;
        saver_->LoadData(false);
        EXPECT_TRUE(log.Contains(Engine::LogType::Warning, std::string("DataSaver: the saved ") + c.field))
            << log.Text();
        // A damaged time falls back to the template's time; in the other rows the sound 30000 has
        // to survive the repair of its neighbour.
        const float startTime =
            std::string(c.field) == "DateTime_Time" ? *initial.GetFloat("Main", "Player", "DateTime_Time") : 30000;
        EXPECT_EQ(saver_->GetDayTime(), startTime);
        EXPECT_GE(saver_->GetDayNumber(), 0);
        EXPECT_GE(saver_->GetLevel(), 0);
        // Formats the raw damaged time, not the repaired one: even not a number or 1e30 must not
        // throw.
        EXPECT_NO_THROW(GameTimeManager::GetTimeLocalized(c.time));

        clock_->Initialize();
        levels_->Initialize();
        int frames = 0;
        // A frame counts for at most a third of a second, so each step adds 20 game seconds. A
        // full day of 57600 then needs 2880 frames, far below the limit of 20000.
        while (clock_->CurrentDayState == DayStateType::Day && frames < 20000) {
            host_.Step(1, 0.5f);
            ++frames;
        }
        EXPECT_EQ(clock_->CurrentTime, 79200);
        EXPECT_EQ(saver_->GetDayTime(), 79200);
        // Only the row with day -1 is changed by the maximum: it starts on day 0, and the next day
        // must be 1.
        EXPECT_EQ(clock_->CurrentDayNumber, static_cast<unsigned>(std::max(c.day, 0)));
        clock_->SetNextDay();
        EXPECT_EQ(clock_->CurrentDayNumber, static_cast<unsigned>(std::max(c.day, 0)) + 1);
    }
}

TEST_F(GameCoreTest, PauseLockAndPeriodicStoreWrites) {
    StartClockAt(1, 30000);
    host_.Step();
    // Reads the time after the loading frame, since that frame may already have moved the clock.
    const float start = clock_->CurrentTime;
    clock_->SetPause(true);
    host_.Step(30);
    EXPECT_EQ(clock_->CurrentTime, start);
    clock_->SetPause(false);

    LogCapture log;
    host_.Step(80, 0.25f);  // 1200 game seconds: written into the store, not to disk
    // While the day runs, the clock copies its time into the store in memory at intervals. After
    // these 1200 game seconds the copy equals the running time, and the disk is left alone until
    // an event such as nightfall saves it.
    EXPECT_FLOAT_EQ(saver_->GetDayTime(), clock_->CurrentTime);
    EXPECT_EQ(DiskWrites(log), 0);

    // Sixty frames would add 60 game seconds, but the lock holds the clock at 30. ResetTimeLock
    // lets it go on from there, without catching up the lost half.
    clock_->SetTimeLock(clock_->CurrentTime + 30);
    host_.Step(60);
    EXPECT_FLOAT_EQ(clock_->CurrentTime, start + 1200 + 30);
    clock_->ResetTimeLock();
    host_.Step(1);
    EXPECT_GT(clock_->CurrentTime, start + 1230);
}

TEST_F(GameCoreTest, TimeAwayFromTheAppIsNeverAdded) {
    StartClockAt(1, 30000);
    host_.Step();
    const float before = clock_->CurrentTime;
    host_.SetFocus(false);
    // The frame spent out of focus and the first one after it both last 61 s here, and neither may
    // move the clock. The pause below is checked in the same way with 300 s.
    host_.Step(1, 61);
    host_.SetFocus(true);
    host_.Step(1, 61);  // the first frame back spans the time away
    EXPECT_EQ(clock_->CurrentTime, before);
    host_.SetPaused(true);
    host_.Step(1, 300);
    host_.SetPaused(false);
    host_.Step(1, 300);
    EXPECT_EQ(clock_->CurrentTime, before);
    // The second frame after the return counts normally again: 0.25 s at 60 game seconds per
    // second is 15.
    host_.Step(1, 0.25f);
    EXPECT_FLOAT_EQ(clock_->CurrentTime, before + 15);
    // A stalled frame moves the clock by the maximum frame time only.
    host_.Step(1, 1);
    // The frame lasts 1 s but counts as a third of a second, so it adds 20 game seconds and not
    // 60.
    EXPECT_FLOAT_EQ(clock_->CurrentTime, before + 15 + 60.0f / 3.0f);
}

TEST_F(GameCoreTest, TimeScaleIsTheProductOfTheModifiers) {
    // Only the addresses matter: each one names the owner of a factor, so the values are never
    // read.
    int a = 0, b = 0;
    clock_->AddTimeScaleModifier(&a, 0.5f);
    clock_->AddTimeScaleModifier(&b, 4);
    // 0.5 times 4 is 2. With the second factor replaced by 3 it is 1.5, and without the first it
    // is 3.
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 2);
    clock_->AddTimeScaleModifier(&b, 3);  // replaces b's factor
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.5f);
    clock_->RemoveTimeScaleModifier(&a);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 3);
    Engine::Time::SetTimeScale(0.25f);  // someone else's change survives a second removal
    // This owner has no factor any more, so the removal must not work out the product again; doing
    // so would overwrite the 0.25 with 3.
    clock_->RemoveTimeScaleModifier(&a);
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.25f);
    clock_->RemoveTimeScaleModifier(&b);
    // With no factors left the product is 1, which also replaces the 0.25 set from outside.
    EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1);
}

TEST_F(GameCoreTest, SettingTheTimeWritesTheOldTimeThenSteps) {
    StartClockAt(3, 79200);
    // A normalised time counts from the day start: 21600 + 0.375 * 57600 = 43200, which is noon.
    // Only this entry is listed, so the later request for Night finds nothing.
    clock_->timeOfDayDatas = {{TimeOfDayType::Noon, 0.375f}};
    LogCapture log;
    clock_->DebugSetTimeOfDayType(TimeOfDayType::Noon);
    // The clock stood in the night at 79200, so setting an earlier time must also bring the day
    // state back.
    EXPECT_EQ(clock_->CurrentDayState, DayStateType::Day);
    EXPECT_EQ(clock_->CurrentTime, 43200);
    EXPECT_EQ(saver_->GetDayTime(), 43200);  // the step's own write: far from the last one
    EXPECT_EQ(DiskWrites(log), 1);
    clock_->DebugSetTimeOfDayType(TimeOfDayType::Night);  // not listed: nothing
    EXPECT_EQ(DiskWrites(log), 1);
    clock_->SetCurrentTime(60000);
    // Setting the time also steps the clock, so it may already be a little past 60000.
    EXPECT_GE(clock_->CurrentTime, 60000);
    EXPECT_EQ(DiskWrites(log), 2);
}

// ---- currencies ----

TEST_F(GameCoreTest, CurrenciesSpendSetAndSave) {
    // The amounts go into the store first, because Initialize registers each currency with the
    // amount it finds there.
    saver_->SetMoneyCurrency(10.5);
    saver_->SetPremiumCurrency(3);
    currencies_->Initialize();
    // Initialize publishes the scene's currency type as the shared static one, which is the key
    // DevCenter passes.
    ASSERT_EQ(GameCurrencies::MoneyCurrency, money_);

    std::vector<std::string> seen;
    EXPECT_TRUE(registry_->SubscribeOnValueChanged(money_.get(),
                                                   [&](double v) { seen.push_back("changed " + std::to_string(v)); }));
    registry_->SubscribeOnValueIncreased(money_.get(), [&](double v) { seen.push_back("up " + std::to_string(v)); });
    registry_->SubscribeOnValueDecreased(money_.get(), [&](double v) { seen.push_back("down " + std::to_string(v)); });

    // Spending the whole amount is allowed. The general event comes before the direction event,
    // and both carry the new value 0, not the amount spent.
    EXPECT_TRUE(currencies_->TrySpend(money_.get(), 10.5));
    EXPECT_EQ(currencies_->GetAmount(money_.get()), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"changed 0.000000", "down 0.000000"}));
    EXPECT_EQ(saver_->GetMoneyCurrency(), 0);

    currencies_->Set(money_.get(), 10);
    seen.clear();
    // One hundredth more than the balance is refused as a whole: no event, no partial spend and no
    // change in the store.
    EXPECT_FALSE(currencies_->TrySpend(money_.get(), 10.01));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(saver_->GetMoneyCurrency(), 10);

    // The difference is below what the events report, yet it is still added and saved, so small
    // amounts are not lost.
    currencies_->Add(money_.get(), 0.00005);  // too small to announce
    EXPECT_TRUE(seen.empty());
    EXPECT_FLOAT_EQ(saver_->GetMoneyCurrency(), 10.00005f);

    std::vector<std::string> premiumSeen;
    registry_->SubscribeOnValueChanged(premium_.get(),
                                       [&](double v) { premiumSeen.push_back("changed " + std::to_string(v)); });
    registry_->SubscribeOnValueIncreased(premium_.get(),
                                         [&](double v) { premiumSeen.push_back("up " + std::to_string(v)); });
    // Premium holds whole numbers, so 3.4 is kept as 3, but the events carry the 3.4 that was
    // asked for. That is also why it counts as an increase over 3.
    currencies_->Set(premium_.get(), 3.4);
    EXPECT_EQ(currencies_->GetAmount(premium_.get()), 3);
    EXPECT_EQ(premiumSeen, (std::vector<std::string>{"changed 3.400000", "up 3.400000"}));
    EXPECT_EQ(saver_->GetPremiumCurrency(), 3);
    // 3 + 2.5 is cut to 5, not rounded up, and 5.5 is then more than the balance.
    currencies_->Add(premium_.get(), 2.5);
    EXPECT_EQ(saver_->GetPremiumCurrency(), 5);
    EXPECT_TRUE(currencies_->HasEnough(premium_.get(), 5));
    EXPECT_FALSE(currencies_->HasEnough(premium_.get(), 5.5));
}

TEST_F(GameCoreTest, NonFiniteAmountsAreRefusedAndNeverSaved) {
    saver_->SetMoneyCurrency(12.5);
    saver_->SetPremiumCurrency(4);
    currencies_->Initialize();
    int events = 0;
    // Listens to both currencies with one counter: a refused amount must raise nothing, so the
    // total at the end shows only the accepted changes.
    for (auto* type : {money_.get(), premium_.get()})
        registry_->SubscribeOnValueChanged(type, [&](double) { ++events; });
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (auto* type : {money_.get(), premium_.get()}) {
        for (double value : {nan, inf, -inf}) {
            SCOPED_TRACE((type == money_.get() ? "money " : "premium ") + std::to_string(value));
            const double before = currencies_->GetAmount(type);
            LogCapture log;
            EXPECT_NO_THROW(currencies_->Add(type, value));
            EXPECT_FALSE(currencies_->TrySpend(type, value));
            EXPECT_NO_THROW(currencies_->Set(type, value));
            // Add, TrySpend and Set each log their own refusal, which makes three errors per
            // value.
            EXPECT_EQ(log.Count(Engine::LogType::Error), 3) << log.Text();
            EXPECT_TRUE(log.Contains(Engine::LogType::Error, "refused: an amount must be a finite number"));
            EXPECT_EQ(currencies_->GetAmount(type), before);
            // A comparison with not a number is false, so this would fail if such a value had
            // reached the balance.
            EXPECT_TRUE(currencies_->HasEnough(type, 0));
        }
    }
    // A sum that no float can hold is refused as well.
    currencies_->Set(money_.get(), 3e38);
    LogCapture log;
    // 3e38 fits in a float, whose largest value is about 3.4e38, but twice that does not. The sum
    // is refused and the old balance stays.
    currencies_->Add(money_.get(), 3e38);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    // The balance is held as a float, so the expected number has to pass through float before it
    // is compared as a double.
    EXPECT_EQ(currencies_->GetAmount(money_.get()), static_cast<double>(3e38f));
    currencies_->Set(money_.get(), 12.5);
    EXPECT_EQ(events, 2);  // the two finite sets only

    saver_->SaveData();
    // Emptying the database in memory makes sure that the amounts checked next really come from
    // the disk.
    saver_->database.Clear();
    saver_->LoadData(false);
    EXPECT_EQ(saver_->GetMoneyCurrency(), 12.5f);
    EXPECT_EQ(saver_->GetPremiumCurrency(), 4);

    // A damaged save that already holds a non-finite money starts it from 0.
    saver_->SetMoneyCurrency(nan);
    // A fresh type is needed because the first registration wins: with money_ again, Initialize
    // would leave the balance of 12.5 and never use the damaged amount.
    auto other = std::make_shared<MyGameCurrencyType>();
    currencies_->moneyCurrency = other;
    log.Clear();
    currencies_->Initialize();
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "is not a finite number; it starts from 0"));
    EXPECT_EQ(currencies_->GetAmount(other.get()), 0);
    EXPECT_TRUE(currencies_->HasEnough(other.get(), 0));
    // The corrected 0 is written back to the store, so the damaged value cannot return with the
    // next save.
    EXPECT_EQ(saver_->GetMoneyCurrency(), 0);
}

TEST_F(GameCoreTest, UnregisteredCurrencyAndFirstRegistrationWins) {
    // Never registered, so each question gets its empty answer. Even an amount of 0 is not enough
    // and cannot be spent, which tells an unknown currency from one with a balance of 0.
    MyGameCurrencyType other;
    EXPECT_EQ(currencies_->GetAmount(&other), 0);
    EXPECT_FALSE(currencies_->HasEnough(&other, 0));
    EXPECT_FALSE(currencies_->TrySpend(&other, 0));
    EXPECT_FALSE(registry_->SubscribeOnValueChanged(&other, [](double) {}));

    currencies_->Initialize();
    const double before = currencies_->GetAmount(money_.get());
    // A second registration of the same type is ignored, so its 999 must not replace the balance.
    registry_->RegisterCurrency(std::make_unique<GameCurrency<float>>(money_, 999.0f));
    EXPECT_EQ(currencies_->GetAmount(money_.get()), before);
    // A type the store does not know is changed but not saved.
    auto extra = std::make_shared<MyGameCurrencyType>();
    registry_->RegisterCurrency(std::make_unique<GameCurrency<int>>(extra, 1));
    const float savedMoney = saver_->GetMoneyCurrency();
    currencies_->Add(extra.get(), 4);
    EXPECT_EQ(currencies_->GetAmount(extra.get()), 5);
    // Adding to the unknown type must not be mistaken for a change of money in the store.
    EXPECT_EQ(saver_->GetMoneyCurrency(), savedMoney);
}

TEST_F(GameCoreTest, CurrencyTexts) {
    // The first switch adds the icon tag and the second drops the trailing zeros, so 1234.50
    // becomes 1234.5.
    EXPECT_EQ(money_->GetText(1234.5f, true, false), "1234.50 <sprite=0>");
    EXPECT_EQ(money_->GetText(1234.5f, true, true), "1234.5 <sprite=0>");
    EXPECT_EQ(money_->GetText(2, false, false), "2.00");
    EXPECT_EQ(premium_->GetText(2.6f, false, false), "3");
    // Text rounds a half up, so 2.5 reads as 3, although a premium balance itself is cut down to a
    // whole number.
    EXPECT_EQ(premium_->GetText(2.5f, true, false), "3 <sprite=1>");
    money_->displayName = "CURRENCY_MONEY";
    EXPECT_EQ(money_->GetDisplayName(), "CURRENCY_MONEY");
}

// ---- level ----

TEST_F(GameCoreTest, LevelRuleCarriesExperienceOver) {
    // lastLevel starts at -1 only to mark that no event has come yet; it is read just for the rows
    // that expect a level-up.
    int levelUps = 0, lastLevel = -1, expChanges = 0;
    auto up = LevelManager::OnLevelUp.Add([&](int level) {
        ++levelUps;
        lastLevel = level;
    });
    auto changed = LevelManager::OnExpChanged.Add([&] { ++expChanges; });
    // Level n asks for 100 + 50 * n to go up, and what is left carries over. From level 0 with
    // 300: 300 - 100 = 200, then 200 - 150 = 50, which is too little for the 200 of level 2. Level
    // -3 asks for -50, so going up from it adds 50 experience: 0 becomes 50 at -2, stays 50 at -1
    // and pays for level 0 exactly.
    const struct {
        int level, exp, add;
        int wantLevel, wantExp, wantUps;
    } cases[] = {
        {0, 0, 300, 2, 50, 1},
        {0, 90, 70, 1, 60, 1},
        {1, 149, 1, 2, 0, 1},
        {2, 10, -20, 2, -10, 0},
        {3, 5, 0, 3, 5, 0},
        // Negative levels (the developer tools reach them) ask for nothing or less until level -1.
        {-3, 0, 0, 0, 0, 1},
        {-10, 0, 0, 7, 0, 1},
        {-3, -60, 0, -3, -60, 0},
        {-3, -40, 0, -1, 10, 1},
    };
    for (const auto& c : cases) {
        // Writes level and experience straight into the store, so the rule does not run before
        // AddExp and no event is raised for the set-up.
        saver_->SetLevel(c.level);
        saver_->SetExp(c.exp);
        levelUps = expChanges = 0;
        ClearEvents();
        LogCapture log;
        levels_->AddExp(c.add);
        EXPECT_EQ(levels_->GetLevel(), c.wantLevel) << c.level << "/" << c.exp << " + " << c.add;
        EXPECT_EQ(levels_->GetExp(), c.wantExp) << c.level << "/" << c.exp << " + " << c.add;
        EXPECT_EQ(levelUps, c.wantUps);
        // One call raises either the level-up event or the experience event, never both: a row
        // with a level-up expects no experience change. Passing several levels at once still gives
        // one event with the final level.
        EXPECT_EQ(expChanges, 1 - c.wantUps);
        EXPECT_EQ(DiskWrites(log), 1);
        EXPECT_EQ(Events(), c.wantUps ? std::vector<std::string>{"LEVEL_UPGRADE"} : std::vector<std::string>{});
        if (c.wantUps) {
            EXPECT_EQ(lastLevel, c.wantLevel);
        }
    }
    levelUps = expChanges = 0;
    // Setting a level also empties the experience, and it is announced as an experience change,
    // not as a level-up.
    levels_->SetLevel(3);
    EXPECT_EQ(levels_->GetLevel(), 3);
    EXPECT_EQ(levels_->GetExp(), 0);
    EXPECT_EQ(levelUps, 0);
    EXPECT_EQ(expChanges, 1);

    // Huge levels: the requirement saturates, and the rule ends quickly with a sound level.
    EXPECT_EQ(levels_->GetExpForNextLevel(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(levels_->GetExpForNextLevel(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
    // 100 + 50 * 42949672 is 2147483700, just over the largest int of 2147483647, so the result is
    // held at that limit and does not wrap to a negative number.
    EXPECT_EQ(levels_->GetExpForNextLevel(42949672), std::numeric_limits<int>::max());
    EXPECT_EQ(levels_->GetExpForNextLevel(7), 450);
    levelUps = 0;
    // From the lowest level each step up gives experience back, so the rule climbs to a positive
    // level. The checks ask for a valid end state, not for exact numbers, and for a single event.
    levels_->SetLevel(std::numeric_limits<int>::min());
    EXPECT_EQ(levelUps, 1);
    EXPECT_GT(levels_->GetLevel(), 0);
    EXPECT_GE(levels_->GetExp(), 0);
    EXPECT_LT(levels_->GetExp(), levels_->GetExpForNextLevel(levels_->GetLevel()));
    levels_->SetLevel(std::numeric_limits<int>::max());
    // The requirement at the highest level is the largest int too, so this amount reaches it, and
    // the level must then stay where it is and not overflow.
    levels_->AddExp(std::numeric_limits<int>::max());
    EXPECT_EQ(levels_->GetLevel(), std::numeric_limits<int>::max());
    LevelManager::OnLevelUp.Remove(up);
    LevelManager::OnExpChanged.Remove(changed);
}

TEST_F(GameCoreTest, LevelTableThatAsksForNothingStopsAndLogs) {
    // With both values at 0, each level would cost nothing and the rule could climb without end.
    // It must stop at once and keep the 10 experience.
    levels_->baseXP = 0;
    levels_->xpIncrement = 0;
    LogCapture log;
    levels_->AddExp(10);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "the level table must ask for more than 0"));
    EXPECT_EQ(levels_->GetLevel(), 0);
    EXPECT_EQ(levels_->GetExp(), 10);

    // Falling to nothing after some levels stops there.
    levels_->baseXP = 100;
    levels_->xpIncrement = -60;
    levels_->SetExp(150);  // 100 to reach level 1, then level 1 asks for 40, level 2 for -20
    EXPECT_EQ(levels_->GetLevel(), 2);
    EXPECT_EQ(levels_->GetExp(), 10);

    // No increment with a positive base is a flat table.
    levels_->baseXP = 100;
    levels_->xpIncrement = 0;
    levels_->SetLevel(0);
    // Each level costs 100 here, so 350 pays for three and leaves 50.
    levels_->AddExp(350);
    EXPECT_EQ(levels_->GetLevel(), 3);
    EXPECT_EQ(levels_->GetExp(), 50);
}

// ---- developer tools ----

TEST_F(GameCoreTest, DevCenterGoesThroughTheNormalOperations) {
    // The tools pass the shared currency types, which exist only once this has run.
    currencies_->Initialize();
    int levelUps = 0;
    auto token = LevelManager::OnLevelUp.Add([&](int) { ++levelUps; });
    LogCapture log;
    // A direct jump to level 5 leaves no experience to spend, so no level-up event may follow, and
    // the change is saved with one disk write.
    dev_->SetLevel(5);
    LevelManager::OnLevelUp.Remove(token);
    EXPECT_EQ(levels_->GetLevel(), 5);
    EXPECT_EQ(levels_->GetExp(), 0);
    EXPECT_EQ(levelUps, 0);
    EXPECT_EQ(DiskWrites(log), 1);
    dev_->AddLevel(2);
    EXPECT_EQ(levels_->GetLevel(), 7);
    dev_->SetExp(20);
    // 20 + 5 stays below the 450 that level 7 asks for, so no level is gained and the sum can be
    // read as it is.
    dev_->AddExp(5);
    EXPECT_EQ(levels_->GetExp(), 25);

    dev_->SetMoney(20);
    EXPECT_FALSE(dev_->TrySpendMoney(25));
    EXPECT_EQ(currencies_->GetAmount(money_.get()), 20);
    // 20 - 5 + 1.5 gives the 16.5 read back from the store; the refused 25 before it has taken
    // nothing.
    EXPECT_TRUE(dev_->TrySpendMoney(5));
    dev_->AddMoney(1.5f);
    EXPECT_FLOAT_EQ(saver_->GetMoneyCurrency(), 16.5f);
    dev_->SetPremium(4);
    dev_->AddPremium(3);
    EXPECT_TRUE(dev_->TrySpendPremium(7));
    EXPECT_EQ(saver_->GetPremiumCurrency(), 0);
}

// ---- tuning ----

TEST_F(GameCoreTest, TuningAssetsLoadAndApply) {
    // Opened before the first load, so that the shipped tuning files are held to loading without a
    // single error or warning.
    LogCapture log;
    auto clockTuning = GameTuning::LoadClock();
    auto levelTable = GameTuning::LoadLevelTable();
    auto gameplay = GameTuning::LoadGameplay();
    auto benchmark = GameTuning::LoadBenchmark();
    auto currencyAssets = GameTuning::LoadCurrencies();
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
    EXPECT_EQ(log.Count(Engine::LogType::Warning), 0) << log.Text();
    ASSERT_TRUE(clockTuning && levelTable && gameplay && benchmark && currencyAssets);

    // A day of 06:00 to 22:00 takes 15 to 20 real minutes at normal speed.
    const float dayMinutes =
        static_cast<float>(clockTuning->dayEndTime - clockTuning->dayStartTime) / clockTuning->timeMultiplier / 60;
    // The span of 57600 game seconds divided by the multiplier and by 60 gives minutes: a
    // multiplier of 60 means 16. The limits allow multipliers from 48 to 64.
    EXPECT_GE(dayMinutes, 15);
    EXPECT_LE(dayMinutes, 20);
    EXPECT_EQ(gameplay->Premium.PremiumCostForSummonDeliveryTruck, 10);

    // Puts values in the scene that the tuning must replace, and removes the premium type so that
    // it has to be supplied.
    clock_->_timeMultiplier = 1;
    levels_->baseXP = 1;
    currencies_->premiumCurrency = nullptr;
    GameTuning::ApplyToScene();
    EXPECT_EQ(clock_->_timeMultiplier, clockTuning->timeMultiplier);
    EXPECT_EQ(clock_->_dayStartTime, 21600);
    EXPECT_EQ(clock_->timeOfDayDatas.size(), 4u);
    // A base of 100 plus 2 times the increment of 50, which shows that the scene's base of 1 is
    // gone.
    EXPECT_EQ(levels_->GetExpForNextLevel(2), 200);
    EXPECT_EQ(currencies_->moneyCurrency, money_);  // a currency the scene set stays
    ASSERT_TRUE(currencies_->premiumCurrency);
    EXPECT_EQ(currencies_->premiumCurrency->textIconTag, "<sprite=1>");
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
    EXPECT_EQ(currencyAssets->premium->currencyFormat, CurrencyFormat::Int);
    EXPECT_TRUE(benchmark->isEnabled);

    // A second scene start finds the same assets, so it registers no second money or premium.
    currencies_->Initialize();
    // Gives premium a balance that differs from the store's, so that the last check can tell a
    // kept registration from a new one.
    currencies_->Add(currencies_->premiumCurrency.get(), 5);
    const double premiumAmount = currencies_->GetAmount(currencies_->premiumCurrency.get());
    const auto firstPremium = currencies_->premiumCurrency;
    // Emptying the field imitates a new scene. The type supplied must be the very same object,
    // because balances are found by the type's address.
    currencies_->premiumCurrency = nullptr;
    GameTuning::ApplyToScene();
    EXPECT_EQ(currencies_->premiumCurrency, firstPremium);
    EXPECT_EQ(GameTuning::LoadCurrencies()->money, currencyAssets->money);
    // A new registration would start from this 0, so the old amount at the end proves that
    // Initialize did not replace the first one.
    saver_->SetPremiumCurrency(0);
    currencies_->Initialize();
    EXPECT_EQ(currencies_->GetAmount(firstPremium.get()), premiumAmount);  // the first registration stays
}

TEST(GameTuningTest, RejectsBrokenTablesWithAClearLine) {
    // Each row pairs a broken table with the words its error must contain after the asset's name:
    // values out of range, a wrong type, cut-off text and a list in place of an object.
    const struct {
        const char* text;
        const char* complaint;
    } levelCases[] = {
        {R"({"baseXP": 0, "xpIncrement": 50})", "\"baseXP\" is 0, it must be at least 1"},
        {R"({"baseXP": 100, "xpIncrement": -1})", "\"xpIncrement\" is -1"},
        {R"({"baseXP": "many"})", "field 'baseXP' on LevelTable: expected an integer, got the string 'many'"},
        {R"({"baseXP": 100,)", "not valid JSON"},
        {R"([1, 2])", "the top level must be an object"},
    };
    for (const auto& c : levelCases) {
        LogCapture log;
        EXPECT_FALSE(GameTuning::ParseLevelTable(c.text, "Tuning/LevelTable")) << c.text;
        EXPECT_TRUE(log.Contains(Engine::LogType::Error, std::string("Tuning/LevelTable: ") + c.complaint))
            << log.Text();
    }
    {
        LogCapture log;
        // An increment of 0 is valid and gives a flat table. The misspelt third field is only
        // warned about, so one typing error does not reject the asset.
        auto flat = GameTuning::ParseLevelTable(R"({"baseXP": 100, "xpIncrement": 0, "xpIncrment": 3})", "t");
        ASSERT_TRUE(flat);
        EXPECT_EQ(flat->xpIncrement, 0);
        EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "unknown field 'xpIncrment' on LevelTable"));
    }
    LogCapture log;
    // Each of these has one fault and must give no result: a day that ends before it starts, a
    // clock that stands, an unknown time of day, a benchmark without samples, a negative price and
    // an unknown format.
    EXPECT_FALSE(GameTuning::ParseClock(R"({"dayStartTime": 79200, "dayEndTime": 21600})", "c"));
    EXPECT_FALSE(GameTuning::ParseClock(R"({"timeMultiplier": 0})", "c"));
    EXPECT_FALSE(GameTuning::ParseClock(R"({"timeOfDayDatas": [{"type": "Dusk", "normalizedStartTime": 0.5}]})", "c"));
    EXPECT_FALSE(GameTuning::ParseBenchmark(R"({"benchmarkDurationInSeconds": 0})", "b"));
    EXPECT_FALSE(GameTuning::ParseGameplay(R"({"Premium": {"PremiumCostForAutoGPS": -5}})", "g"));
    EXPECT_FALSE(GameTuning::ParseCurrencies(R"({"money": {"currencyFormat": "Gold"}})", "m"));
    EXPECT_FALSE(GameTuning::LoadLevelTable("Tuning/NoSuchTable"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Tuning/NoSuchTable: tuning asset not found"));
}

TEST(GameCoreSceneTypesTest, DataScenesSetTheCoreFields) {
    // The loader finds components and fields by their registered names, so this has to come before
    // the scene text is read.
    RegisterGameCoreSceneTypes();
    Engine::Testing::TestHost host;
    LogCapture log;
    const auto result = Engine::SceneLoader::LoadText(R"({"objects": [
        {"name": "Managers", "components": [
            {"type": "GameTimeManager", "fields": {"_timeMultiplier": 30, "_dayEndTime": 72000,
                "timeOfDayDatas": [{"TimeOfDayType": "Noon", "NormalizedStartTime": 0.4}]}},
            {"type": "LevelManager", "fields": {"baseXP": 80, "xpIncrement": 0}},
            {"type": "AchievementsManager", "fields": {"InitializeOrder": 5, "deliveryCountRequirements": 12,
                "gettingRichCountRequirements": 500, "stockingCountRequirements": 4}},
            {"type": "GameplaySetting", "fields": {"Premium": {"PremiumCostForAutoGPS": 7}}}]},
        {"name": "Spinner", "components": [{"type": "Rotate", "fields": {"directions": [0, 5, 0], "space": "World"}}]}
    ]})",
                                                      "test", host.scene());
    // Shows the log on failure, since the count alone does not say which field was not accepted.
    EXPECT_EQ(result.errors, 0) << log.Text();
    ASSERT_NE(GameTimeManager::Instance(), nullptr);
    EXPECT_EQ(GameTimeManager::Instance()->_timeMultiplier, 30);
    EXPECT_EQ(GameTimeManager::Instance()->_dayEndTime, 72000);
    ASSERT_EQ(GameTimeManager::Instance()->timeOfDayDatas.size(), 1u);
    EXPECT_EQ(GameTimeManager::Instance()->timeOfDayDatas[0].TimeOfDayType, TimeOfDayType::Noon);
    EXPECT_EQ(LevelManager::Instance()->baseXP, 80);
    const AchievementsManager& achievements = *AchievementsManager::Instance();
    EXPECT_EQ(achievements.InitializeOrder(), 5);
    EXPECT_EQ(achievements.deliveryCountRequirements, 12);
    EXPECT_EQ(achievements.gettingRichCountRequirements, 500);
    EXPECT_EQ(achievements.stockingCountRequirements, 4);
    EXPECT_EQ(GameplaySetting::Instance()->Premium.PremiumCostForAutoGPS, 7);
    // The scene text leaves this price out, so it must keep its default of 10 although its
    // neighbour in the same struct was set.
    EXPECT_EQ(GameplaySetting::Instance()->Premium.PremiumCostForSummonDeliveryTruck, 10);
    EXPECT_EQ(Engine::SceneObject::Find("Spinner")->GetComponent<VorlGames::VorlMisc::Rotate>()->space,
              Engine::Space::World);
}

// ---- achievements ----

using Vantorin::GameServices::Testing::ScriptedGameServicesService;
using Report = std::pair<std::string, float>;

// The core managers with the achievements beside them and a scripted game-services service in the SDK
// core; Start() runs the achievements' initialisation.
class AchievementsTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // The service has to be in place before Start, because the achievements' initialisation
        // looks at it and asks it to sign in.
        Vantorin::Core::SetServices({service_});
        Engine::ObjectBuildScope scope;
        achievements_ = &host_.CreateObject("Achievements").AddComponent<AchievementsManager>();
    }
    // The service list is shared by the whole process, so it is emptied here to keep it from
    // reaching the next test.
    void TearDown() override { Vantorin::Core::ClearServices(); }
    // Kept apart from SetUp so that a test can first choose the sign-in state and fill the save.
    void Start() { achievements_->Initialize(); }
    std::vector<std::string> Completed() const { return saver_->GetAchievementsData()->CompletedAchievements; }

    std::shared_ptr<ScriptedGameServicesService> service_ = std::make_shared<ScriptedGameServicesService>();
    AchievementsManager* achievements_ = nullptr;
};

TEST_F(AchievementsTest, SignedOutReportsAreDroppedWithAWarning) {
    Start();
    // Start found the player signed out and asked for a sign-in, which the script leaves
    // unanswered here.
    EXPECT_EQ(service_->logIns, 1);
    LogCapture log;
    achievements_->UpdateAchievement(AchievementConsts::Delivery, 5);
    achievements_->ReportAchievement(AchievementConsts::First_Steps, 100);
    // The percentage is worked out before the report is dropped: 5 of 10 deliveries make 50.
    EXPECT_EQ(log.messages(Engine::LogType::Warning),
              (std::vector<std::string>{
                  "[ReportAchievement] GameServices is not logged in. achievementId=Delivery percent=50",
                  "[ReportAchievement] GameServices is not logged in. achievementId=First_Steps percent=100"}));
    EXPECT_TRUE(service_->reports.empty());
    EXPECT_TRUE(Completed().empty());
    // A dropped report must not mark anything as completed, or the achievement would never be sent
    // later.
    EXPECT_FALSE(saver_->IsSaveRequested());
}

TEST_F(AchievementsTest, CountersBecomePercentagesAndCompletionsAreStoredOnce) {
    service_->loggedIn = true;
    Start();
    EXPECT_EQ(service_->logIns, 0);
    LogCapture log;
    // 20 of 10 deliveries give 200; the percentage is passed on without a cap, and anything from
    // 100 up counts as completed.
    achievements_->UpdateAchievement(AchievementConsts::Delivery, 20);
    EXPECT_EQ(log.messages(Engine::LogType::Warning),
              std::vector<std::string>{"[ReportAchievement] GameServices achievementId=Delivery percent=200"});
    EXPECT_TRUE(saver_->IsSaveRequested());
    achievements_->UpdateAchievement(AchievementConsts::Delivery, 21);  // stored and reached: silent
    // The default requirement is 1000, so 250 and 500 report 25 and 50 percent, and neither is
    // stored as completed.
    achievements_->UpdateAchievement(AchievementConsts::Getting_rich, 250);
    achievements_->UpdateAchievement(AchievementConsts::Getting_rich, 500);
    achievements_->UpdateAchievement(AchievementConsts::Stocking, 3);
    achievements_->UpdateAchievement(AchievementConsts::Refuel, 50);  // not a counted achievement
    // Just short of 100 is sent to the service but not stored, so it may be reported again.
    achievements_->ReportAchievement(AchievementConsts::Upgrades, 99.5f);
    EXPECT_EQ(service_->reports, (std::vector<Report>{{"Delivery", 200.0f},
                                                      {"Getting_rich", 25.0f},
                                                      {"Getting_rich", 50.0f},
                                                      {"Stocking", 100.0f},
                                                      {"Upgrades", 99.5f}}));
    EXPECT_EQ(Completed(), (std::vector<std::string>{"Delivery", "Stocking"}));
    EXPECT_TRUE(achievements_->IsAchievementCompleted("Stocking"));
    // Ids are compared with exact case.
    EXPECT_FALSE(achievements_->IsAchievementCompleted("stocking"));
    EXPECT_FALSE(achievements_->IsAchievementCompleted("Upgrades"));
}

TEST_F(AchievementsTest, SaveAndServiceDisagreeingReportsAgainWithoutASecondEntry) {
    service_->loggedIn = true;
    Start();
    auto record = saver_->GetAchievementsData();
    record->CompletedAchievements = {"Refuel"};
    saver_->SetAchievementsData(record);
    // The two records now disagree in both directions. A report is skipped only when the save and
    // the service both have the achievement, so each side can make good what the other lacks.
    service_->reached = {"New_Day"};

    achievements_->ReportAchievement(AchievementConsts::Refuel, 100);   // in the save, not known to the service
    achievements_->ReportAchievement(AchievementConsts::New_Day, 100);  // known to the service, not in the save
    achievements_->ReportAchievement(AchievementConsts::Refuel, 100);   // now both: silent
    EXPECT_EQ(service_->reports, (std::vector<Report>{{"Refuel", 100.0f}, {"New_Day", 100.0f}}));
    // The order shows that Refuel kept its single entry when it was reported again, and that
    // New_Day was added behind it.
    EXPECT_EQ(Completed(), (std::vector<std::string>{"Refuel", "New_Day"}));
}

TEST_F(AchievementsTest, CatchUpAfterSignInReportsWhatTheSaveShowsInOrder) {
    // Each counter exactly at its requirement, the tutorial one step short of every threshold.
    struct Case {
        int step, stocked;
        float earned;
        int day, delivered;
        bool controls;
        std::vector<std::string> expected;
    };
    // The first row stands exactly on the limits of 3 stocked, 1000 earned and 10 delivered, and
    // earns nothing: the catch-up asks for more than the requirement. The second row goes one step
    // beyond each. The last two move only the tutorial step, which brings more of its achievements
    // the further it has come.
    const std::vector<Case> cases = {
        {3, 3, 1000.0f, 0, 10, false, {}},
        {9, 4, 1000.5f, 1, 11, true, {"First_Steps", "Full_Van", "Stocking", "Getting_rich", "New_Day", "Delivery"}},
        {12, 0, 0, 0, 0, false, {"Full_Van", "GPS_Navigation", "First_Parcel", "First_Pay"}},
        {std::numeric_limits<std::int32_t>::max(),
         0,
         0,
         0,
         0,
         false,
         {"Full_Van", "GPS_Navigation", "First_Parcel", "First_Pay", "Refuel", "Upgrades"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // First_Steps depends on this stored flag and not on the tutorial step, so only the row
        // with the flag set expects it.
        Engine::Storage::Preferences::SetInt(GameManager::ControlsTutorialCompletedKey, c.controls ? 1 : 0);
        saver_->SetTutorialStep(c.step);
        saver_->SetStockedPackagesCount(c.stocked);
        saver_->SetEarnedMoneyFromDelivery(c.earned);
        clock_->CurrentDayNumber = static_cast<unsigned int>(c.day);
        saver_->SetDeliveredPackagesCount(c.delivered);
        // A new record and an emptied service keep completions of an earlier row from silencing
        // the reports of this one.
        saver_->SetAchievementsData(std::make_shared<AchievementsDatabox>());
        service_->loggedIn = false;
        service_->reached.clear();
        service_->reports.clear();
        Start();
        // Nothing may be reported before the sign-in is answered, even when the save already shows
        // completed achievements.
        EXPECT_TRUE(service_->reports.empty());
        LogCapture log;
        service_->SucceedLogIn();
        EXPECT_TRUE(log.Contains(Engine::LogType::Log, "[Achievements] GameServices login success"));
        std::vector<std::string> reported;
        for (const auto& [id, percent] : service_->reports) {
            reported.push_back(id);
            EXPECT_EQ(percent, 100.0f);
        }
        EXPECT_EQ(reported, c.expected);
        EXPECT_EQ(Completed(), c.expected);
        // The handlers went with the sign-in: a second answer runs no second catch-up.
        service_->SucceedLogIn();
        EXPECT_EQ(service_->reports.size(), c.expected.size());
    }
}

TEST_F(AchievementsTest, TenDeliveriesWhileSignedOutCompleteWithTheEleventh) {
    Start();
    saver_->SetDeliveredPackagesCount(10);
    achievements_->UpdateAchievement(AchievementConsts::Delivery, 10);  // dropped: signed out
    service_->SucceedLogIn();
    // The catch-up wants more than 10 deliveries, while a live update is complete at exactly 10.
    // The tenth was dropped while signed out, so the achievement waits for the next one, which
    // reports 11 of 10 as 110.
    EXPECT_TRUE(service_->reports.empty());
    achievements_->UpdateAchievement(AchievementConsts::Delivery, 11);
    EXPECT_EQ(service_->reports, (std::vector<Report>{{"Delivery", 110.0f}}));
    EXPECT_EQ(Completed(), std::vector<std::string>{"Delivery"});
}

TEST_F(AchievementsTest, AFailedSignInIsNotRetried) {
    // Step 20 is far enough for several achievements, so an unwanted catch-up would show up in the
    // reports.
    saver_->SetTutorialStep(20);
    Start();
    LogCapture log;
    service_->FailLogIn();
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "[Achievements] GameServices login failed"));
    // A later sign-in of the player's own is not this start's: no catch-up.
    service_->SucceedLogIn();
    EXPECT_TRUE(service_->reports.empty());
    // Still the one request made by Start: a failure must not lead to another attempt.
    EXPECT_EQ(service_->logIns, 1);
}

TEST_F(AchievementsTest, WithoutAServiceReportsAreDroppedWithAWarning) {
    Vantorin::Core::ClearServices();
    // An empty list sets the core up without a game-services service, so the lookup has to cope
    // with finding none.
    Vantorin::Core::SetServices({});
    LogCapture log;
    Start();
    achievements_->ReportAchievement(AchievementConsts::Maintenance, 100);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "[Achievements] GameServices service is missing"));
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "achievementId=Maintenance percent=100"));
    EXPECT_TRUE(Completed().empty());
}

// ---- start-up ----

// The game scene with the real core managers behind the ordered start-up.
class StartUpWithClockTest : public ::testing::Test {
protected:
    // Builds the scene in code, runs the start-up to its end and leaves the game ready for the
    // test. It returns nothing because the ASSERT macros need a void function. Preferences and
    // services must be set before the call.
    void LoadGame(bool withAchievements = false) {
        // The lambda gets its own shared pointer, so it does not depend on the fixture's this.
        auto plugin = recording_;
        host_.LoadScene("Game", [plugin, withAchievements](Engine::Scene&) {
            using VorlGames::VorlMisc::Initialization::InitializationHandler;
            Engine::SceneObject::Create("GameDataSaver").AddComponent<GameDataSaver>();
            Engine::SceneObject::Create("AnalyticsManager").AddComponent<AnalyticsManager>().plugins = {plugin};
            Engine::SceneObject::Create("AdsManager").AddComponent<VorlGames::VorlAds::Runtime::AdsManager>();
            auto& managers = Engine::SceneObject::Create("Managers");
            managers.AddComponent<SettingsManager>();
            managers.AddComponent<LevelManager>();
            managers.AddComponent<GameTimeManager>()._timeMultiplier = 60;
            // Optional, because the achievements look for the game-services service during
            // start-up, which only some of the tests set up.
            if (withAchievements) managers.AddComponent<AchievementsManager>();
            managers.AddComponent<InitializationHandler>();
            auto& ui = Engine::SceneObject::Create("UIManager");
            Tollmere::Testing::BuildGameUI(ui.AddComponent<UIManager>());
            ui.AddComponent<InitializationHandler>();
            Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        });
        // Steps up to 600 frames of 0.02 s, so the start-up has 12 s of game time. Validity is
        // asked first, since the task does not exist until the start-up has created it.
        ASSERT_TRUE(host_.StepUntil(
            [] {
                return GameManager::InitializationAndSaveLoaded.IsValid() &&
                       GameManager::InitializationAndSaveLoaded.IsCompleted();
            },
            600, 0.02f));
        ASSERT_TRUE(GameManager::Instance()->IsInitialized());
    }
    // Looks only for the name, not for its place or number, because the start-up may log other
    // events around it.
    bool Sent(const std::string& name) const { return recording_->Count(name) > 0; }

    std::shared_ptr<RecordingAnalyticsSettings> recording_ = std::make_shared<RecordingAnalyticsSettings>();
    Engine::Testing::TestHost host_;
};

TEST_F(StartUpWithClockTest, ControlsIntroHoldsTheClockUntilCompleted) {
    LoadGame();
    GameTimeManager& clock = *GameTimeManager::Instance();
    EXPECT_TRUE(VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(
        UIManager::Instance()->controlsTutorialPopup));
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_TRUE(Sent("TUTORIAL_CONTROLS_INTRO_SHOWN"));
    EXPECT_FALSE(Sent("TUTORIAL_CONTROLS_INTRO_FINISHED"));
    const float held = clock.CurrentTime;
    // These 2.4 s would add 144 game seconds to a running clock, so an unchanged time shows that
    // the pause holds.
    host_.Step(120, 0.02f);
    EXPECT_EQ(clock.CurrentTime, held);

    UIManager* ui = UIManager::Instance();
    // Raises the popup's own event in place of a player finishing it. The clock must be released
    // at once, before another frame runs.
    ui->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup)->OnComplete.Raise();
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_TRUE(Sent("TUTORIAL_CONTROLS_INTRO_FINISHED"));
    host_.Step(10, 0.02f);
    EXPECT_GT(clock.CurrentTime, held);
}

TEST_F(StartUpWithClockTest, CompletedIntroNeverPausesTheClock) {
    // Stored before the scene loads, because the start-up reads it to decide whether to show the
    // introduction.
    Engine::Storage::Preferences::SetInt(GameManager::ControlsTutorialCompletedKey, 1);
    LoadGame();
    EXPECT_FALSE(GameTimeManager::Instance()->IsPaused());
    EXPECT_FALSE(Sent("TUTORIAL_CONTROLS_INTRO_SHOWN"));
    EXPECT_GT(GameTimeManager::Instance()->CurrentTime, 21600);  // the template's 06:00, running since its start
}

TEST_F(StartUpWithClockTest, CompletingTheIntroReportsFirstSteps) {
    auto service = std::make_shared<ScriptedGameServicesService>();
    // Already signed in, so the catch-up runs during the start-up. The save is new, and so it must
    // find nothing to report before the popup is completed.
    service->loggedIn = true;
    Vantorin::Core::SetServices({service});
    LoadGame(true);
    EXPECT_TRUE(service->reports.empty());
    UIManager* ui = UIManager::Instance();
    ui->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup)->OnComplete.Raise();
    EXPECT_EQ(service->reports, (std::vector<Report>{{"First_Steps", 100.0f}}));
    EXPECT_TRUE(AchievementsManager::Instance()->IsAchievementCompleted(AchievementConsts::First_Steps));
    // This fixture has no TearDown of its own, so the test removes the shared service itself.
    Vantorin::Core::ClearServices();
}

TEST_F(StartUpWithClockTest, WithoutAGameServicesServiceTheSplashHidesAsUsual) {
    Vantorin::Core::SetServices({});
    LoadGame(true);
    using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
    // A missing service must not hold the ordered start-up: the splash screen has to go and the
    // introduction has to appear as without achievements.
    EXPECT_FALSE(UIPanel::IsVisible(UIManager::Instance()->splashScreen));
    EXPECT_TRUE(UIPanel::IsVisible(UIManager::Instance()->controlsTutorialPopup));
    Vantorin::Core::ClearServices();
}

}  // namespace
}  // namespace Tollmere
