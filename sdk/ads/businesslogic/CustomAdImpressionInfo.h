#pragma once

#include "sdk/ads/AdResults.h"
#include "sdk/privacy/IAttributionService.h"

#include <string>

namespace Vantorin::BusinessLogic {

// A paid impression that code outside the ads service hands in (IBusinessLogicService).
class CustomAdImpressionInfo final : public Advertisements::IAdImpressionInfo {
public:
    CustomAdImpressionInfo(Attribution::AdRevenueMediation mediation, std::string placement, double revenue,
                           std::string adNetwork, std::string adFormat, std::string adUnitId);

    const std::string& Mediation() const override { return mediation_; }
    const std::string& AdNetwork() const override { return adNetwork_; }
    const std::string& AdFormat() const override { return adFormat_; }
    const std::string& AdUnitId() const override { return adUnitId_; }
    const std::string& Placement() const override { return placement_; }
    double Revenue() const override { return revenue_; }

    // "AlMAX" for AppLovin MAX, "LevelPlay", "AdMob", "CloudX"; every other value "Custom".
    static std::string MediationText(Attribution::AdRevenueMediation mediation);

private:
    std::string mediation_, adNetwork_, adFormat_, adUnitId_, placement_;
    double revenue_;
};

}  // namespace Vantorin::BusinessLogic
