#pragma once

#include "sdk/crosspromo/ClickTarget.h"

namespace Vantorin::CrossPromo {

// The fallback click target: fires the ad's click URLs (unless fired before) and opens the game's web
// page when it has one. Its errors reach the service, which logs them. A split click only raises Click.
class ClickTargetWeb : public ClickTarget {
public:
    int Priority() const override { return 99; }
    ::Engine::Task<bool> ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) override;
    using ClickTarget::ExecuteClick;
    // Never: the web target follows no redirect to a store.
    bool MatchStoreUrl(const std::string&) const override { return false; }

private:
    static ::Engine::Task<bool> Click(std::shared_ptr<ClickTargetWeb> self, AdUnit adUnit,
                                      std::shared_ptr<IAdInfo> adInfo);
};

}  // namespace Vantorin::CrossPromo
