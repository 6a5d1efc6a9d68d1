#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

namespace Vantorin::CrossPromo {

// Fires impression URLs through the network handler, with its retries and its replay of addresses
// that failed for lack of a connection; asked when the engine web-request target had no success.
// Holds no state; errors reach the caller.
class DefaultImpressionTarget : public IImpressionTarget {
public:
    int Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    ::Engine::Task<bool> ExecuteImpression(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) override;
    // Processes the URLs through the ad's tracking events first.
    ::Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                           std::vector<std::string> trackingUrls) override;
    ::Engine::Task<bool> ExecuteImpression(std::shared_ptr<IAdInfo> adInfo, std::vector<std::string> trackingUrls,
                                           bool processUrls) override;

private:
    static ::Engine::Task<bool> SendAll(std::vector<std::string> urls, bool skipEmpty);
};

}  // namespace Vantorin::CrossPromo
