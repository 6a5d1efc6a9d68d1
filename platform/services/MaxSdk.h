#pragma once

#include "platform/core/Color.h"
#include "platform/core/Event.h"

#include <map>
#include <string>
#include <vector>

namespace Engine::Services {

// What the mediation service tells about an ad.
struct MaxAdInfo {
    std::string AdUnitIdentifier;
    std::string NetworkName;
    double Revenue = 0;
};

struct MaxErrorInfo {
    int Code = 0;
    std::string Message;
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

    static void InitializeSdk();
    static bool IsInitialized();
    static void SetHasUserConsent(bool hasUserConsent);
    static bool HasUserConsent();

    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = {}, const std::string& customData = {});
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = {}, const std::string& customData = {});
    static void LoadRewardedAd(const std::string& adUnitId);

    static void CreateBanner(const std::string& adUnitId, MaxBannerPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static void DestroyBanner(const std::string& adUnitId);

    // --- Simulated backend ---
    struct Behaviour {
        bool fill = true;              // a load finds an ad
        bool failLoads = false;        // a load fails with an error (also when there would be fill)
        bool failDisplays = false;     // a show fails to display
        bool grantRewards = true;      // a rewarded view is watched to the end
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
    };
    // The banner of a unit as the last calls left it.
    static Banner BannerOf(const std::string& adUnitId);

    // Every call made, in order, as "Name" or "Name(unit)" (e.g. "LoadInterstitial(unit)").
    static const std::vector<std::string>& Calls();
    static int CountCalls(const std::string& call);
    static void ClearCalls();

    // A fresh service, as a new run of the app starts: not initialised, nothing loaded, no
    // handlers, default behaviour, empty record.
    static void ResetForTests();
};

}  // namespace Engine::Services
