/*
 * Turns the queue client's settings into what a request needs: a server address, the wire names of
 * the enabled ad units, and a warning for the build step. The methods only read the node's fields
 * and keep nothing between calls, so they can run in any order and see a changed field on the next
 * call.
 */
#include "sdk/crosspromo/CrossPromoWaterfallSourceConfigNode.h"

#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo::WaterfallSource {

std::string CrossPromoWaterfallSourceConfigNode::ServiceUrl() const {
    if (useProductionServer) return productionServerUrl;
    // An empty custom address is not an error: the production one is used and the warning is
    // logged again on each such call.
    if (!customServerUrl.empty()) return customServerUrl;
    Log::Warning("Custom server url is empty. Will use production server url instead.");
    return productionServerUrl;
}

std::vector<std::string> CrossPromoWaterfallSourceConfigNode::GetSupportedAdUnits() const {
    std::vector<std::string> units;
    // The order of these lines is the order of the list; with every flag off the list is empty.
    if (queryForBanners) units.emplace_back("banner");
    if (queryForEmbeddedSquare) units.emplace_back("embedded");
    if (queryForRewarded) units.emplace_back("rewarded");
    if (queryForInterstitials) units.emplace_back("interstitial");
    if (queryForInteractiveIcons) units.emplace_back("interactiveIcons");
    return units;
}

bool CrossPromoWaterfallSourceConfigNode::AnyAdUnitEnabled() const {
    // queryForMoreGames is left out, so more games alone does not count as an enabled unit.
    return queryForBanners || queryForEmbeddedSquare || queryForInterstitials || queryForRewarded ||
           queryForInteractiveIcons;
}

std::vector<ValidationResult> CrossPromoWaterfallSourceConfigNode::ValidatePrebuild() const {
    if (useProductionServer) return {};
    // The warning comes whether or not customServerUrl is filled in, since the address is not
    // looked at.
    return {ValidationResult(ValidationSeverity::Warning,
                             "Production server usage is disabled. Ensure you have a valid server URL set up.")};
}

}  // namespace Vantorin::CrossPromo::WaterfallSource
