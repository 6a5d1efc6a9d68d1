#pragma once

#include "studio/fennet/IAdsNetwork.h"

#include <memory>
#include <vector>

namespace Fennet::Ads {

// The network lists, shared with the manager that made them.
struct AdsManagerCachedComponentsBundle {
    std::shared_ptr<const std::vector<std::shared_ptr<IAdsNetwork>>> AdsNetworks;
    std::shared_ptr<const std::vector<std::shared_ptr<IHasInterstitial>>> InterstitialsNetworks;
    std::shared_ptr<const std::vector<std::shared_ptr<IHasRewardedVideo>>> RewardedVideos;
};

// Owns one instance of every ad network implementation in the app and shows ads without a
// configuration: a random network first, then every network in turn.
class AdsManager {
public:
    // Effective once.
    static void Initialize();
    static bool Initialized();
    static AdsManagerCachedComponentsBundle GetCachedComponentsBundle();

    static bool ShowInterstitial(AdCallback onCompleted, AdCallback onFailed);
    static bool HasInterstitial();
    static bool ShowRewardedVideo(AdCallback onComplete, AdCallback onFailed);
    static bool HasRewardedVideo();
    static bool ShowBanner();
    static void HideBanner();

    // Drops the networks and the initialisation, as a new run of the app starts.
    static void ResetForTests();
};

}  // namespace Fennet::Ads
