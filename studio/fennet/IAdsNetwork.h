#pragma once

#include <functional>

namespace Fennet::Ads {

using AdCallback = std::function<void()>;

// An ad network built into the app. Its capabilities are the interfaces below; a network that
// returns true from a show call later calls exactly one of the two callbacks (either may be empty).
class IAdsNetwork {
public:
    virtual ~IAdsNetwork() = default;
    virtual void Initialize() = 0;
};

class IHasInterstitial {
public:
    virtual ~IHasInterstitial() = default;
    virtual bool ShowInterstitial(AdCallback onCompleted, AdCallback onFailed) = 0;
    virtual void PreloadInterstitial() = 0;
    virtual bool HasInterstitial() = 0;
};

class IHasRewardedVideo {
public:
    virtual ~IHasRewardedVideo() = default;
    virtual bool ShowRewardedVideo(AdCallback onComplete, AdCallback onFailed) = 0;
    virtual void PreloadRewardedVideos() = 0;
    virtual bool HasRewardedVideo() = 0;
};

class IHasBanner {
public:
    virtual ~IHasBanner() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// Registers the network interfaces, so that every implementation the app registers is found.
void RegisterAdsNetworkTypes();

}  // namespace Fennet::Ads
