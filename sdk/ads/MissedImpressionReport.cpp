/*
 * Turns one report into ordered name and value strings for analytics. The constructor stores the
 * raw values, and shortening the unit name and formatting wait until ToDictionary, so changes made
 * to the public fields before that call are included.
 */
#include "sdk/ads/MissedImpressionReport.h"

#include "platform/runtime/Format.h"

namespace Vantorin::Advertisements::Selectors::Patterns {

namespace {

// The part must not be empty, or the loop would never end. Each search restarts at the beginning,
// so a match formed by joining the remains is erased too.
void EraseAll(std::string& text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
}

// "IInterstitialAdResult" -> "Interstitial".
std::string UnitNameOf(std::string resultName) {
    EraseAll(resultName, "AdResult");
    if (!resultName.empty() && resultName.front() == 'I') resultName.erase(0, 1);
    return resultName;
}

}  // namespace

MissedImpressionReport::MissedImpressionReport(float realtimeSinceStartup, std::string placement,
                                               const ::Engine::TypeInfo* providerType, std::string adUnitName,
                                               SelectionReason reason)
    : realtimeSinceStartup(realtimeSinceStartup),
      providerType(providerType),
      adUnitName(std::move(adUnitName)),
      placement(std::move(placement)),
      crossPromoSelectionReason(reason) {}

std::vector<std::pair<std::string, std::string>> MissedImpressionReport::ToDictionary() const {
    return {
        {"providerType", providerType ? providerType->Name() : std::string()},
        {"adPlacement", placement},
        {"adUnitName", UnitNameOf(adUnitName)},
        {"timeSinceStartup", ::Engine::Format("{0}", realtimeSinceStartup)},
        {"reason", ToString(crossPromoSelectionReason)},
        {"wasOfflineFillCp", wasOfflineFillCp ? "True" : "False"},
    };
}

}  // namespace Vantorin::Advertisements::Selectors::Patterns
