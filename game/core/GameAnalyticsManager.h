#pragma once

#include <string>
#include <string_view>

namespace Tollmere {

// Turns what happens in play into analytics event names. Amounts, levels and day numbers are taken
// and dropped: every event is a bare name.
class GameAnalyticsManager {
public:
    enum class InterstitialSource {
        CLOSE_AND_SHIP_TRUCK,
        DELIVERY_PACKAGE_TO_NPC,
        PICKUP_PACKAGE_FROM_NPC,
        FUELED_DELIVERY_CAR,
        NEXT_DAY
    };
    enum class RewardedSource {
        UNKNOWN,
        EMERGENCY_FUEL,
        EMERGENCY_REPAIR,
        FUEL_DISCOUNT,
        SHIPMENT_DOUBLE_REWARD,
        PROLONG_PRIORITY_PACKAGES
    };
    enum class PremiumSpendSource {
        UNKNOWN,
        UNLOCK_UPGRADE_CONTRACT,
        UPGRADE_UPGRADE_CONTRACT,
        BUY_EMERGENCY_FUEL,
        BUY_EMERGENCY_REPAIR,
        DELIVERY_TRUCK_SHIPMENT,
        DELIVERY_TRUCK_AUTO_UNLOAD,
        AUTO_GPS,
        DELIVERY_TRUCK_SUMMON,
        BUY_FUEL_FOR_PREMIUM,
        BUY_REPAIR_FOR_PREMIUM,
        UPGRADE_DELIVERY_CONTRACT,
        UNLOCK_DELIVERY_CONTRACT,
    };
    enum class MoneySpendSource {
        UPGRADE_UPGRADE_CONTRACT,
        UNLOCK_UPGRADE_CONTRACT,
        DELIVERY_CAR_REPAIR,
        DELIVERY_CAR_FUELING,
        UPGRADE_DELIVERY_CONTRACT,
        UNLOCK_DELIVERY_CONTRACT,
    };
    enum class MoneyRewardSource { SHIPMENT, DELIVERY, PACKAGE_SCAN };

    static void ReportControlsIntroShown();
    static void ReportControlsIntroFinished();
    static void ReportTutorialComplete(int step);
    static void ReportTutorialCompleteAll();
    static void ReportAdInterstitialShow(InterstitialSource source);
    static void ReportAdInterstitialShowFail(InterstitialSource source);
    static void ReportAdRewardedShow(RewardedSource source);
    static void ReportAdRewardedShowFail(RewardedSource source);
    static void ReportPremiumSpend(PremiumSpendSource source, int value);
    static void ReportMoneySpend(MoneySpendSource source, float value);
    static void ReportMoneyReward(MoneyRewardSource source, float value);
    // Upper-cased by the device culture's rules.
    static void ReportRateUsAction(std::string_view action);
    static void ReportLeveLUp(int level);
    static void ReportDayEnd(int currentDay);
    static void ReportPackageShipped();
    static void ReportPackageDelivered();
    // Upper-cased by the device culture's rules; callers pass a delivery contract's truck name.
    static void ReportDeliveryUpgrade(std::string_view destination);
    // Only the four known upgrade ids (exact case) send anything.
    static void ReportUpgradesUpgrade(std::string_view upgradeId);
};

std::string ToString(GameAnalyticsManager::InterstitialSource value);
std::string ToString(GameAnalyticsManager::RewardedSource value);
std::string ToString(GameAnalyticsManager::PremiumSpendSource value);
std::string ToString(GameAnalyticsManager::MoneySpendSource value);
std::string ToString(GameAnalyticsManager::MoneyRewardSource value);

}  // namespace Tollmere
