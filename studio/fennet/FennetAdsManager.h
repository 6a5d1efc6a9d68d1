#pragma once

#include "studio/fennet/AdsManager.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class TypeInfo;
}

namespace Fennet {

// The SDK's ads interface: with a parsed configuration it paces interstitials per location and tries
// networks in the order the networks system hands them out; without one it falls back to Ads::AdsManager.
class FennetAdsManager {
public:
    using AdCallback = Ads::AdCallback;

    static void Initialize();
    static bool Initialized();
    // Registers `id` as a network name for the implementation `type`; the first registration stays.
    static void SetIdForAd(const std::string& id, const Engine::TypeInfo* type);

    static bool ShowInterstitial(AdCallback onCompleted, AdCallback onFailed, const std::string& location);
    static bool HasInterstitial(const std::string& location);
    static bool CanShowInterstitial(const std::string& location);
    static void ResetInterstitialTimer(const std::string& location);
    // -1 for a location never asked about; never below 0 otherwise.
    static float GetInterstitialTimeLeftToShow(const std::string& location);

    static bool ShowRewardedVideo(AdCallback onCompleted, AdCallback onFailed);
    static bool HasRewardedVideo();
    static bool ShowBanner();
    static void HideBanner();

    static std::int32_t GetInterstitialDelay(const std::string& location);
    static float CalculateNextInterstitialTimeForLocation(const std::string& location);
    static bool ShowDefaultInterstitial(AdCallback onCompleted, AdCallback onFailed, const std::string& location);
    static std::shared_ptr<Ads::IHasInterstitial> GetInterstitialNetworkByName(std::string_view networkName);
    static std::shared_ptr<Ads::IHasRewardedVideo> GetRewardedNetworkByName(std::string_view networkName);

    static const std::map<std::string, const Engine::TypeInfo*, std::less<>>& IdMap();
    // The time from which each location may show its next interstitial; -1: switched off.
    static const std::map<std::string, float, std::less<>>& NextInterstitialsTimesMap();

    static void ResetForTests();
};

}  // namespace Fennet
