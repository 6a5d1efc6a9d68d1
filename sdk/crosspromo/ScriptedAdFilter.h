#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

#include <set>
#include <string>

// An ad filter for tests: the games in `installed` are on the device, so their ads are not shown, and
// a game added to the filter joins them. Main thread.
namespace Vantorin::CrossPromo::Testing {

class ScriptedAdFilter : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const IAdFilterArgs& args) override { return IsTargetAppNotInstalled(args); }
    std::string GetIosSchema(const IAdFilterArgs&) override { return {}; }
    bool IsTargetAppNotInstalled(const IAdFilterArgs& args) override { return !installed.contains(args.BundleId()); }
    void AddToFilter(const IAdFilterArgs& args) override { installed.insert(args.BundleId()); }

    std::set<std::string> installed;
};

}  // namespace Vantorin::CrossPromo::Testing
