#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::BusinessLogic::Configuration {

// One sink's lifetime-revenue thresholds (US dollars, ascending once validated) and whether passing one
// is reported. Shared between the node and the sink's calculator, so a switch written through the
// calculator is the node's.
class ThresholdCalculatorConfiguration {
public:
    ThresholdCalculatorConfiguration() = default;
    ThresholdCalculatorConfiguration(std::vector<float> thresholds, bool eventsEnabled = true)
        : thresholds(std::move(thresholds)), eventsEnabled(eventsEnabled) {}

    std::vector<float> thresholds;
    bool eventsEnabled = true;

    // Sorts the list and makes it start at 0.
    void Validate();
};

// The "businessLogic" section: which ad events reach which sink, and each sink's revenue thresholds.
class BusinessLogicConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "businessLogic";

    BusinessLogicConfigNode();

    bool importFirebaseConfig = true;
    bool facebookMediationClickedEvents = false;
    bool mmpMediationClickedEvents = false;
    bool tiktokMediationClickedEvents = false;
    bool useDynamicRevenueFb = false;
    bool useDynamicRevenueMmp = false;
    bool useDynamicRevenueTikTok = false;
    bool facebookCrossPromotionClickedEvents = false;
    bool mmpCrossPromotionClickedEvents = false;
    bool tikTokCrossPromotionClickedEvents = false;
    std::shared_ptr<ThresholdCalculatorConfiguration> firebaseAdRevenueThresholds;
    std::shared_ptr<ThresholdCalculatorConfiguration> mmpAdRevenueThresholds;
    std::shared_ptr<ThresholdCalculatorConfiguration> facebookAdRevenueThresholds;
    std::shared_ptr<ThresholdCalculatorConfiguration> tikTokAdRevenueThresholds;

    std::string Key() const override { return ConfigKey; }
    bool Validate() override;

    // The shipped lists: Firebase's, the attribution service's and the one Facebook and TikTok each get a copy of.
    static std::vector<float> FirebaseDefaultThresholds();
    static std::vector<float> MmpDefaultThresholds();
    static std::vector<float> SocialDefaultThresholds();
};

}  // namespace Vantorin::BusinessLogic::Configuration
