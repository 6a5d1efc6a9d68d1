#pragma once

#include "platform/services/MaxSdk.h"
#include "studio/fennet/IAdsNetwork.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Fennet::Ads {

enum class AdsUnits : std::int32_t { Interstitial = 0, Rewarded = 1, Banner = 2 };

// The AppLovin MAX mediation network. After the service reports it is ready, it keeps one
// interstitial and one rewarded ad loaded: a new load after every close, display failure and load
// failure. Its lines go straight to the engine console.
class AdsNetworkApplovinMaxSdk : public IAdsNetwork,
                                 public IHasInterstitial,
                                 public IHasRewardedVideo,
                                 public IHasBanner {
public:
    static constexpr const char* FullTypeName = "Fennet.Ads.AdsNetworkApplovinMaxSdk";

    // Raised when the service reports that it is initialised.
    static std::function<void()> OnFinishedSdkInitialization;

    ~AdsNetworkApplovinMaxSdk() override;

    void Initialize() override;
    bool ShowInterstitial(AdCallback onCompleted, AdCallback onFailed) override;
    void PreloadInterstitial() override;
    bool HasInterstitial() override;
    bool ShowRewardedVideo(AdCallback onCompleted, AdCallback onFailed) override;
    void PreloadRewardedVideos() override;
    bool HasRewardedVideo() override;
    void ShowBanner() override;
    void HideBanner() override;

    // Any value other than the three units changes nothing.
    static void SetIdForAdUnit(AdsUnits unit, const std::string& id);
    static void OverrideSdkKey(const std::string& sdkKey);
    static const std::string& SdkKey();
    static const std::string& AdUnitId(AdsUnits unit);

    // The placeholder ids and key again, and a do-nothing initialisation handler (tests).
    static void ResetForTests();

private:
    using AdInfo = Engine::Services::MaxAdInfo;
    using ErrorInfo = Engine::Services::MaxErrorInfo;

    void OnSdkInitialized(const Engine::Services::MaxSdkConfiguration& configuration);
    void OnInterstitialAdLoaded(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialAdLoadFailed(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnInterstitialAdDisplayFailed(const std::string& adUnitId, const ErrorInfo& errorInfo, const AdInfo& adInfo);
    void OnInterstitialAdHidden(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoaded(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailed(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnRewardedAdDisplayFailed(const std::string& adUnitId, const ErrorInfo& errorInfo, const AdInfo& adInfo);
    void OnRewardedAdHidden(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdReceivedReward(const std::string& adUnitId, const Engine::Services::MaxReward& reward,
                                    const AdInfo& adInfo);
    void Unsubscribe();

    static void Take(AdCallback& callback);

    AdCallback _onCompleted;
    AdCallback _onFailed;
};

}  // namespace Fennet::Ads
