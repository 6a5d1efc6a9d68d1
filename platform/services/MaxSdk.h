#pragma once

#include "platform/core/Color.h"
#include "platform/core/Event.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine::Services {

// What the mediation service tells about an ad.
struct MaxAdInfo {
    std::string AdUnitIdentifier;
    std::string NetworkName;
    double Revenue = 0;
    std::string CreativeIdentifier;
    std::string Placement;
    std::string AdFormat;  // "INTER", "REWARDED", "BANNER", "APPOPEN"
};

// The service's error codes, as the adapter names them in logs.
enum class MaxErrorCode { Unspecified = -1, NoFill = 204, AdDisplayFailed = -23 };
const char* ToString(MaxErrorCode code);

struct MaxErrorInfo {
    int Code = 0;
    std::string Message;
    std::string AdLoadFailureInfo;
    std::string MediatedNetworkErrorMessage;

    MaxErrorCode CodeName() const;
    // The record's own text form.
    std::string ToString() const;
};

struct MaxReward {
    std::string Label;
    int Amount = 0;
};

struct MaxSdkConfiguration {
    bool IsSuccessfullyInitialized = true;
};

enum class MaxBannerPosition { TopCenter, BottomCenter };

// Stand-in for the AppLovin MAX engine plugin: the calls an adapter makes, the ad events it
// listens to, and a simulated backend that tests script. Like the real service, every event is
// raised on a later frame (through the main-thread queue), never inside the call that caused it.
// A show raises displayed, revenue paid, (for rewarded ads) the reward and hidden on one later frame;
// creating a banner once the SDK runs loads it on the next frame. The settings (key, logging, extra
// parameters, user id, consent flags) are only kept, for tests to read.
class MaxSdk {
public:
    static Event<const MaxSdkConfiguration&> OnSdkInitializedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnInterstitialLoadedEvent;
    static Event<const std::string&, const MaxErrorInfo&> OnInterstitialLoadFailedEvent;
    static Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> OnInterstitialAdFailedToDisplayEvent;
    static Event<const std::string&, const MaxAdInfo&> OnInterstitialHiddenEvent;
    static Event<const std::string&, const MaxAdInfo&> OnRewardedAdLoadedEvent;
    static Event<const std::string&, const MaxErrorInfo&> OnRewardedAdLoadFailedEvent;
    static Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> OnRewardedAdFailedToDisplayEvent;
    static Event<const std::string&, const MaxAdInfo&> OnRewardedAdHiddenEvent;
    static Event<const std::string&, const MaxReward&, const MaxAdInfo&> OnRewardedAdReceivedRewardEvent;
    static Event<const std::string&, const MaxAdInfo&> OnInterstitialDisplayedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnInterstitialClickedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnInterstitialRevenuePaidEvent;
    static Event<const std::string&, const MaxAdInfo&> OnRewardedAdDisplayedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnRewardedAdClickedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnRewardedAdRevenuePaidEvent;
    static Event<const std::string&, const MaxAdInfo&> OnAppOpenAdLoadedEvent;
    static Event<const std::string&, const MaxErrorInfo&> OnAppOpenAdLoadFailedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnAppOpenAdDisplayedEvent;
    static Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> OnAppOpenAdFailedToDisplayEvent;
    static Event<const std::string&, const MaxAdInfo&> OnAppOpenAdClickedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnAppOpenAdHiddenEvent;
    static Event<const std::string&, const MaxAdInfo&> OnAppOpenAdRevenuePaidEvent;
    static Event<const std::string&, const MaxAdInfo&> OnBannerAdLoadedEvent;
    static Event<const std::string&, const MaxErrorInfo&> OnBannerAdLoadFailedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnBannerAdClickedEvent;
    static Event<const std::string&, const MaxAdInfo&> OnBannerAdRevenuePaidEvent;

    static void InitializeSdk();
    static bool IsInitialized();
    static void SetHasUserConsent(bool hasUserConsent);
    static bool HasUserConsent();
    static void SetSdkKey(const std::string& sdkKey);
    static void SetVerboseLogging(bool enabled);
    static void SetExtraParameter(const std::string& key, const std::string& value);
    static void SetUserId(const std::string& userId);
    static void SetDoNotSell(bool doNotSell);
    static void ShowMediationDebugger();
    static std::string SdkKey();
    static bool IsVerboseLoggingEnabled();
    static std::string ExtraParameter(const std::string& key);  // "" when never set
    static std::string UserId();
    static bool IsDoNotSell();

    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {},
                                 const std::string& customData = {});
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {},
                               const std::string& customData = {});
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsAppOpenAdReady(const std::string& adUnitId);
    static void ShowAppOpenAd(const std::string& adUnitId, const std::string& placement = {},
                              const std::string& customData = {});
    static void LoadAppOpenAd(const std::string& adUnitId);

    static void CreateBanner(const std::string& adUnitId, MaxBannerPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static void DestroyBanner(const std::string& adUnitId);
    static void SetBannerCustomData(const std::string& adUnitId, const std::string& customData);

    // --- Simulated backend ---
    struct Behaviour {
        bool fill = true;           // a load finds an ad
        bool failLoads = false;     // a load fails with an error (also when there would be fill)
        bool failDisplays = false;  // a show fails to display
        bool grantRewards = true;   // a rewarded view is watched to the end
        std::string networkName = "SimulatedNetwork";
        double revenue = 0.01;
    };
    static Behaviour& Simulation();

    struct Banner {
        bool exists = false;
        bool visible = false;
        MaxBannerPosition position = MaxBannerPosition::BottomCenter;
        Color background = Color::clear();
        int created = 0;  // how often it was created
        std::string customData;
    };
    // The banner of a unit as the last calls left it.
    static Banner BannerOf(const std::string& adUnitId);

    // Runs `raise` on a thread of its own and waits for it, as the real plugin may deliver a callback
    // off the main thread; the receiver must hand it over.
    static void RaiseFromAnotherThread(const std::function<void()>& raise);

    // Every call made, in order, as "Name" or "Name(unit)" (e.g. "LoadInterstitial(unit)").
    static const std::vector<std::string>& Calls();
    static int CountCalls(const std::string& call);
    static void ClearCalls();

    // A fresh service, as a new run of the app starts: not initialised, nothing loaded, no
    // handlers, default behaviour, empty record.
    static void ResetForTests();
};

}  // namespace Engine::Services
