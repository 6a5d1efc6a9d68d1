#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/SelectionReason.h"

#include <string>
#include <utility>
#include <vector>

namespace Vantorin::Advertisements::Selectors::Patterns {

// A cross-promotion ad shown where the selector had chosen a mediation ad, as analytics hears of it.
class MissedImpressionReport {
public:
    MissedImpressionReport(float realtimeSinceStartup, std::string placement, const ::Engine::TypeInfo* providerType,
                           std::string adUnitName, SelectionReason reason);

    float realtimeSinceStartup;
    const ::Engine::TypeInfo* providerType;
    // The result interface's name ("IInterstitialAdResult").
    std::string adUnitName;
    std::string placement;
    bool wasOfflineFillCp = false;

    SelectionReason CrossPromoSelectionReason() const { return crossPromoSelectionReason; }
    void SetCrossPromoSelectionReason(SelectionReason value) { crossPromoSelectionReason = value; }

    // The event parameters in their order: providerType, adPlacement, adUnitName ("Interstitial"),
    // timeSinceStartup, reason, wasOfflineFillCp.
    std::vector<std::pair<std::string, std::string>> ToDictionary() const;

private:
    SelectionReason crossPromoSelectionReason;
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
