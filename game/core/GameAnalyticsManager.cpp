/*
 * Sends play events to analytics under fixed names. Each report method builds a name from a
 * literal, a number, an enum member or upper-cased text and hands it to LogEvent, which passes it
 * on when an analytics manager exists. The ad reports also call the manager's own ad methods with
 * the source's name. The ToString overloads supply the member names, so changing a returned string
 * changes what is sent.
 */
#include "game/core/GameAnalyticsManager.h"

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Format.h"
#include "studio/analytics/AnalyticsManager.h"

namespace Tollmere {

namespace {
using Analytics = VorlGames::VorlAnalytics::Scripts::AnalyticsManager;

// Without an analytics manager the event is dropped and not queued, so callers need no check of
// their own.
void LogEvent(const std::string& name) {
    if (Analytics* analytics = Analytics::Instance()) analytics->LogEvent(name);
}

std::string ToUpperCurrentCulture(std::string_view text) {
    return Engine::CultureInfo::CurrentCulture().TextInfo().ToUpper(text);
}
}  // namespace

// A value outside the enumeration falls through the switch and is written as its number, so 9
// gives "9".
std::string ToString(GameAnalyticsManager::InterstitialSource value) {
    using S = GameAnalyticsManager::InterstitialSource;
    switch (value) {
        case S::CLOSE_AND_SHIP_TRUCK: return "CLOSE_AND_SHIP_TRUCK";
        case S::DELIVERY_PACKAGE_TO_NPC: return "DELIVERY_PACKAGE_TO_NPC";
        case S::PICKUP_PACKAGE_FROM_NPC: return "PICKUP_PACKAGE_FROM_NPC";
        case S::FUELED_DELIVERY_CAR: return "FUELED_DELIVERY_CAR";
        case S::NEXT_DAY: return "NEXT_DAY";
    }
    return std::to_string(static_cast<int>(value));
}

// UNKNOWN is an ordinary member and is sent by that name, unlike an out-of-range value, which is
// sent as its number.
std::string ToString(GameAnalyticsManager::RewardedSource value) {
    using S = GameAnalyticsManager::RewardedSource;
    switch (value) {
        case S::UNKNOWN: return "UNKNOWN";
        case S::EMERGENCY_FUEL: return "EMERGENCY_FUEL";
        case S::EMERGENCY_REPAIR: return "EMERGENCY_REPAIR";
        case S::FUEL_DISCOUNT: return "FUEL_DISCOUNT";
        case S::SHIPMENT_DOUBLE_REWARD: return "SHIPMENT_DOUBLE_REWARD";
        case S::PROLONG_PRIORITY_PACKAGES: return "PROLONG_PRIORITY_PACKAGES";
    }
    return std::to_string(static_cast<int>(value));
}

// These strings follow PREMIUM_SPEND_ in the event, so AUTO_GPS is sent as PREMIUM_SPEND_AUTO_GPS.
std::string ToString(GameAnalyticsManager::PremiumSpendSource value) {
    using S = GameAnalyticsManager::PremiumSpendSource;
    switch (value) {
        case S::UNKNOWN: return "UNKNOWN";
        case S::UNLOCK_UPGRADE_CONTRACT: return "UNLOCK_UPGRADE_CONTRACT";
        case S::UPGRADE_UPGRADE_CONTRACT: return "UPGRADE_UPGRADE_CONTRACT";
        case S::BUY_EMERGENCY_FUEL: return "BUY_EMERGENCY_FUEL";
        case S::BUY_EMERGENCY_REPAIR: return "BUY_EMERGENCY_REPAIR";
        case S::DELIVERY_TRUCK_SHIPMENT: return "DELIVERY_TRUCK_SHIPMENT";
        case S::DELIVERY_TRUCK_AUTO_UNLOAD: return "DELIVERY_TRUCK_AUTO_UNLOAD";
        case S::AUTO_GPS: return "AUTO_GPS";
        case S::DELIVERY_TRUCK_SUMMON: return "DELIVERY_TRUCK_SUMMON";
        case S::BUY_FUEL_FOR_PREMIUM: return "BUY_FUEL_FOR_PREMIUM";
        case S::BUY_REPAIR_FOR_PREMIUM: return "BUY_REPAIR_FOR_PREMIUM";
        case S::UPGRADE_DELIVERY_CONTRACT: return "UPGRADE_DELIVERY_CONTRACT";
        case S::UNLOCK_DELIVERY_CONTRACT: return "UNLOCK_DELIVERY_CONTRACT";
    }
    return std::to_string(static_cast<int>(value));
}

// The four contract members also exist as premium sources; the SC_SPEND_ prefix keeps the two
// kinds of spending apart.
std::string ToString(GameAnalyticsManager::MoneySpendSource value) {
    using S = GameAnalyticsManager::MoneySpendSource;
    switch (value) {
        case S::UPGRADE_UPGRADE_CONTRACT: return "UPGRADE_UPGRADE_CONTRACT";
        case S::UNLOCK_UPGRADE_CONTRACT: return "UNLOCK_UPGRADE_CONTRACT";
        case S::DELIVERY_CAR_REPAIR: return "DELIVERY_CAR_REPAIR";
        case S::DELIVERY_CAR_FUELING: return "DELIVERY_CAR_FUELING";
        case S::UPGRADE_DELIVERY_CONTRACT: return "UPGRADE_DELIVERY_CONTRACT";
        case S::UNLOCK_DELIVERY_CONTRACT: return "UNLOCK_DELIVERY_CONTRACT";
    }
    return std::to_string(static_cast<int>(value));
}

std::string ToString(GameAnalyticsManager::MoneyRewardSource value) {
    using S = GameAnalyticsManager::MoneyRewardSource;
    switch (value) {
        case S::SHIPMENT: return "SHIPMENT";
        case S::DELIVERY: return "DELIVERY";
        case S::PACKAGE_SCAN: return "PACKAGE_SCAN";
    }
    return std::to_string(static_cast<int>(value));
}

void GameAnalyticsManager::ReportControlsIntroShown() { LogEvent("TUTORIAL_CONTROLS_INTRO_SHOWN"); }
void GameAnalyticsManager::ReportControlsIntroFinished() { LogEvent("TUTORIAL_CONTROLS_INTRO_FINISHED"); }
// The step goes in as a plain number with its sign: 3 gives TUTORIAL_3_COMPLETE and -2 gives
// TUTORIAL_-2_COMPLETE.
void GameAnalyticsManager::ReportTutorialComplete(int step) { LogEvent(Engine::Format("TUTORIAL_{0}_COMPLETE", step)); }
void GameAnalyticsManager::ReportTutorialCompleteAll() { LogEvent("TUTORIAL_COMPLETE_ALL"); }

// Makes two records in this order: the bare event, which carries no source, then the manager's ad
// call, which names it. The other three ad reports follow the same pattern.
void GameAnalyticsManager::ReportAdInterstitialShow(InterstitialSource source) {
    LogEvent("AD_SHOW_INTERSTITIAL");
    if (Analytics* analytics = Analytics::Instance()) analytics->LogInterstitialShowSuccessEvent(ToString(source));
}
void GameAnalyticsManager::ReportAdInterstitialShowFail(InterstitialSource source) {
    LogEvent("AD_SHOW_FAIL_INTERSTITIAL");
    if (Analytics* analytics = Analytics::Instance()) analytics->LogInterstitialAdShowFailureEvent(ToString(source));
}
void GameAnalyticsManager::ReportAdRewardedShow(RewardedSource source) {
    LogEvent("AD_SHOW_REWARDED");
    if (Analytics* analytics = Analytics::Instance()) analytics->LogRewardedAdShowSuccessEvent(ToString(source));
}
void GameAnalyticsManager::ReportAdRewardedShowFail(RewardedSource source) {
    LogEvent("AD_SHOW_FAIL_REWARDED");
    if (Analytics* analytics = Analytics::Instance()) analytics->LogRewardedAdShowFailureEvent(ToString(source));
}

void GameAnalyticsManager::ReportPremiumSpend(PremiumSpendSource source, int) {
    LogEvent("PREMIUM_SPEND_" + ToString(source));
}
void GameAnalyticsManager::ReportMoneySpend(MoneySpendSource source, float) {
    LogEvent("SC_SPEND_" + ToString(source));
}
void GameAnalyticsManager::ReportMoneyReward(MoneyRewardSource source, float) {
    LogEvent("SC_REWARD_" + ToString(source));
}
void GameAnalyticsManager::ReportRateUsAction(std::string_view action) {
    LogEvent("RATE_US_" + ToUpperCurrentCulture(action));
}
void GameAnalyticsManager::ReportLeveLUp(int) { LogEvent("LEVEL_UPGRADE"); }
void GameAnalyticsManager::ReportDayEnd(int) { LogEvent("DAY_END"); }
void GameAnalyticsManager::ReportPackageShipped() { LogEvent("PACKAGE_SHIPPED"); }
void GameAnalyticsManager::ReportPackageDelivered() { LogEvent("PACKAGE_DELIVERED"); }
// Shares the UPGRADE_ prefix with ReportUpgradesUpgrade, so a truck name equal to one of its words
// would be sent as the same event.
void GameAnalyticsManager::ReportDeliveryUpgrade(std::string_view destination) {
    LogEvent("UPGRADE_" + ToUpperCurrentCulture(destination));
}

// The event word is looked up, not derived from the id: base_warehouse becomes UPGRADE_STORAGE. A
// new upgrade id needs its own branch here, since word otherwise stays null and no event goes out.
void GameAnalyticsManager::ReportUpgradesUpgrade(std::string_view upgradeId) {
    const char* word = nullptr;
    if (upgradeId == "delivery_car_fuel")
        word = "FUEL";
    else if (upgradeId == "base_warehouse")
        word = "STORAGE";
    else if (upgradeId == "moving_speed")
        word = "WALKINGSPEED";
    else if (upgradeId == "delivery_car_package_storage")
        word = "TRUCK_CAPACITY";
    if (word) LogEvent(std::string("UPGRADE_") + word);
}

}  // namespace Tollmere
