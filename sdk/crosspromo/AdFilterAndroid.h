#pragma once

#include "sdk/crosspromo/AdFilterArgs.h"

#include <unordered_set>

namespace Vantorin::CrossPromo {

// The installed-app filter on Android: a game is installed when the package manager has a launch
// intent for its package, or when it was added to the filter. A failing bridge call never blocks an
// ad: the game then counts as missing. Every bridge handle is released on all paths. Main thread.
class AdFilterAndroid : public IAdFilter {
public:
    // Games treated as installed besides those the device has; only grows.
    const std::unordered_set<AdFilterArgs>& AdditionalFilter() const { return additionalFilter_; }

    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const IAdFilterArgs& args) override { return IsTargetAppNotInstalled(args); }
    std::string GetIosSchema(const IAdFilterArgs&) override { return {}; }
    bool IsTargetAppNotInstalled(const IAdFilterArgs& args) override;
    void AddToFilter(const IAdFilterArgs& args) override { additionalFilter_.insert(AdFilterArgs::From(args)); }

    // Whether the package manager can launch the package; bridge errors reach the caller.
    static bool HasLaunchIntent(const std::string& packageName);

private:
    std::unordered_set<AdFilterArgs> additionalFilter_;
};

// The same test without the additional set and without declaring IAdFilter, so the service never picks
// it; nothing in the SDK creates it.
class LocalAdFilter {
public:
    void Initialize() {}
    void Deinitialize() {}
    std::string GetIosSchema(const IAdFilterArgs& args) { return "NewPluginManager" + args.NumericId(); }
    bool CanShowAd(const IAdFilterArgs& args) { return IsTargetAppNotInstalled(args); }
    bool IsTargetAppNotInstalled(const IAdFilterArgs& args);
};

}  // namespace Vantorin::CrossPromo
