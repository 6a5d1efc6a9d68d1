/*
 * Holds one paid impression as ready-made text and a revenue figure. The constructor turns the
 * mediation value into its text once, so the getters only hand out references to stored strings,
 * which stay valid as long as the object does.
 */
#include "sdk/ads/businesslogic/CustomAdImpressionInfo.h"

#include <utility>

namespace Vantorin::BusinessLogic {

using Attribution::AdRevenueMediation;

CustomAdImpressionInfo::CustomAdImpressionInfo(AdRevenueMediation mediation, std::string placement, double revenue,
                                               std::string adNetwork, std::string adFormat, std::string adUnitId)
    : mediation_(MediationText(mediation)),
      adNetwork_(std::move(adNetwork)),
      adFormat_(std::move(adFormat)),
      adUnitId_(std::move(adUnitId)),
      placement_(std::move(placement)),
      revenue_(revenue) {}

std::string CustomAdImpressionInfo::MediationText(AdRevenueMediation mediation) {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a newly added mediation.
    switch (mediation) {
        case AdRevenueMediation::LevelPlay: return "LevelPlay";
        case AdRevenueMediation::AppLovinMax: return "AlMAX";
        case AdRevenueMediation::AdMob: return "AdMob";
        case AdRevenueMediation::CloudX: return "CloudX";
        case AdRevenueMediation::Custom:
        case AdRevenueMediation::Direct:
        case AdRevenueMediation::Other: break;
    }
    return "Custom";
}

}  // namespace Vantorin::BusinessLogic
