/*
 * Supplies the default revenue thresholds for each sink and puts configured lists into the order
 * the calculators expect.
 */
#include "sdk/ads/businesslogic/BusinessLogicConfigNode.h"

#include <algorithm>

namespace Vantorin::BusinessLogic::Configuration {

void ThresholdCalculatorConfiguration::Validate() {
    // Sorting comes first because the next line looks only at the front: {0.5, 0.1} becomes {0.1,
    // 0.5} and then {0, 0.1, 0.5}. Duplicates are kept.
    std::sort(thresholds.begin(), thresholds.end());
    if (thresholds.empty() || thresholds.front() != 0.0f) thresholds.insert(thresholds.begin(), 0.0f);
}

// The attribution service's list starts with its events switched off. Facebook and TikTok get
// separate objects, so changing one does not affect the other.
BusinessLogicConfigNode::BusinessLogicConfigNode()
    : firebaseAdRevenueThresholds(std::make_shared<ThresholdCalculatorConfiguration>(FirebaseDefaultThresholds())),
      mmpAdRevenueThresholds(std::make_shared<ThresholdCalculatorConfiguration>(MmpDefaultThresholds(), false)),
      facebookAdRevenueThresholds(std::make_shared<ThresholdCalculatorConfiguration>(SocialDefaultThresholds())),
      tikTokAdRevenueThresholds(std::make_shared<ThresholdCalculatorConfiguration>(SocialDefaultThresholds())) {}

bool BusinessLogicConfigNode::Validate() {
    // The loop copies pointers, not lists, so the shared objects are sorted in place; a null one
    // is skipped.
    for (const auto& list :
         {firebaseAdRevenueThresholds, mmpAdRevenueThresholds, facebookAdRevenueThresholds, tikTokAdRevenueThresholds})
        if (list) list->Validate();
    return ConfigNode::Validate();
}

std::vector<float> BusinessLogicConfigNode::FirebaseDefaultThresholds() {
    return {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1.0f, 2.0f};
}

std::vector<float> BusinessLogicConfigNode::MmpDefaultThresholds() {
    return {0.0f, 0.3f, 0.4f, 0.5f, 0.7f, 1.0f, 2.0f};
}

std::vector<float> BusinessLogicConfigNode::SocialDefaultThresholds() {
    return {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,  0.9f,  1.0f,
            1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f, 10.0f, 20.0f, 50.0f};
}

}  // namespace Vantorin::BusinessLogic::Configuration
