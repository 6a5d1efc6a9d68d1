#pragma once

#include "sdk/crosspromo/ClickTarget.h"

namespace Vantorin::CrossPromo {

// The click target asked first: fires the ad's click URLs (unless they were fired before), then opens
// exactly one thing: the deeplink, the direct link, the store page the redirects led to, the ad's store
// URL, the store link when the game is missing, or else the installed game. Any error makes the click
// false, so that the next target is asked.
class ClickTargetAndroid final : public ClickTarget {
public:
    int Priority() const override { return 100; }
    ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) override;
    ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                      std::vector<std::string> trackingEndpoints) override;
    // A Google Play store page.
    bool MatchStoreUrl(const std::string& url) const override;

private:
    static ::Engine::Task<bool> Click(std::shared_ptr<ClickTargetAndroid> self, AdUnit adUnit,
                                      std::shared_ptr<IAdInfo> adInfo);
    static ::Engine::Task<bool> SplitClick(std::shared_ptr<ClickTargetAndroid> self, AdUnit adUnit,
                                           std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                           std::vector<std::string> trackingEndpoints);
    std::shared_ptr<ClickTargetAndroid> Self();
};

}  // namespace Vantorin::CrossPromo
