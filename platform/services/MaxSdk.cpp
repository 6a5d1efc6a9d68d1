#include "platform/services/MaxSdk.h"

#include "platform/core/MainThreadQueue.h"

#include <algorithm>
#include <functional>
#include <set>

namespace Engine::Services {

Event<const MaxSdkConfiguration&> MaxSdk::OnSdkInitializedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnInterstitialLoadedEvent;
Event<const std::string&, const MaxErrorInfo&> MaxSdk::OnInterstitialLoadFailedEvent;
Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> MaxSdk::OnInterstitialAdFailedToDisplayEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnInterstitialHiddenEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnRewardedAdLoadedEvent;
Event<const std::string&, const MaxErrorInfo&> MaxSdk::OnRewardedAdLoadFailedEvent;
Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> MaxSdk::OnRewardedAdFailedToDisplayEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnRewardedAdHiddenEvent;
Event<const std::string&, const MaxReward&, const MaxAdInfo&> MaxSdk::OnRewardedAdReceivedRewardEvent;

namespace {
// Error codes the service uses for a load without fill and for a failed display.
constexpr int NoFillCode = 204;
constexpr int LoadErrorCode = -1;
constexpr int DisplayErrorCode = -23;

struct State {
    bool initialized = false;
    bool initializing = false;
    bool consent = false;
    MaxSdk::Behaviour behaviour;
    std::set<std::string> loadedInterstitials;
    std::set<std::string> loadedRewarded;
    std::map<std::string, MaxSdk::Banner> banners;
    std::vector<std::string> calls;
    unsigned generation = 0;  // events posted before a reset are dropped
};
State& S() {
    static State state;
    return state;
}

void Record(std::string name, const std::string& unit = {}) {
    if (!unit.empty()) name += "(" + unit + ")";
    S().calls.push_back(std::move(name));
}

void Later(std::function<void()> raise) {
    const unsigned generation = S().generation;
    MainThreadQueue::Post([generation, raise = std::move(raise)] {
        if (S().generation == generation) raise();
    });
}

MaxAdInfo InfoFor(const std::string& unit) { return {unit, S().behaviour.networkName, S().behaviour.revenue}; }

template <class Loaded, class Failed>
void Load(std::set<std::string>& loaded, const std::string& unit, Loaded& onLoaded, Failed& onFailed) {
    const MaxSdk::Behaviour behaviour = S().behaviour;
    Later([&loaded, &onLoaded, &onFailed, unit, behaviour] {
        if (behaviour.failLoads) {
            onFailed.Raise(unit, MaxErrorInfo{LoadErrorCode, "Simulated load failure"});
        } else if (!behaviour.fill) {
            onFailed.Raise(unit, MaxErrorInfo{NoFillCode, "No fill"});
        } else {
            loaded.insert(unit);
            onLoaded.Raise(unit, InfoFor(unit));
        }
    });
}
}  // namespace

void MaxSdk::InitializeSdk() {
    Record("InitializeSdk");
    if (S().initialized || S().initializing) return;
    S().initializing = true;
    Later([] {
        S().initializing = false;
        S().initialized = true;
        OnSdkInitializedEvent.Raise(MaxSdkConfiguration{true});
    });
}

bool MaxSdk::IsInitialized() { return S().initialized; }

void MaxSdk::SetHasUserConsent(bool hasUserConsent) {
    Record(hasUserConsent ? "SetHasUserConsent(true)" : "SetHasUserConsent(false)");
    S().consent = hasUserConsent;
}

bool MaxSdk::HasUserConsent() { return S().consent; }

bool MaxSdk::IsInterstitialReady(const std::string& adUnitId) {
    Record("IsInterstitialReady", adUnitId);
    return S().initialized && S().loadedInterstitials.contains(adUnitId);
}

void MaxSdk::ShowInterstitial(const std::string& adUnitId, const std::string&, const std::string&) {
    Record("ShowInterstitial", adUnitId);
    const bool shown = S().initialized && S().loadedInterstitials.erase(adUnitId) > 0 && !S().behaviour.failDisplays;
    Later([adUnitId, shown] {
        if (shown)
            OnInterstitialHiddenEvent.Raise(adUnitId, InfoFor(adUnitId));
        else
            OnInterstitialAdFailedToDisplayEvent.Raise(adUnitId, MaxErrorInfo{DisplayErrorCode, "Simulated display failure"},
                                                       InfoFor(adUnitId));
    });
}

void MaxSdk::LoadInterstitial(const std::string& adUnitId) {
    Record("LoadInterstitial", adUnitId);
    if (!S().initialized) return;  // the real service ignores loads before it is ready
    Load(S().loadedInterstitials, adUnitId, OnInterstitialLoadedEvent, OnInterstitialLoadFailedEvent);
}

bool MaxSdk::IsRewardedAdReady(const std::string& adUnitId) {
    Record("IsRewardedAdReady", adUnitId);
    return S().initialized && S().loadedRewarded.contains(adUnitId);
}

void MaxSdk::ShowRewardedAd(const std::string& adUnitId, const std::string&, const std::string&) {
    Record("ShowRewardedAd", adUnitId);
    const bool shown = S().initialized && S().loadedRewarded.erase(adUnitId) > 0 && !S().behaviour.failDisplays;
    const bool rewarded = S().behaviour.grantRewards;
    Later([adUnitId, shown, rewarded] {
        if (!shown) {
            OnRewardedAdFailedToDisplayEvent.Raise(adUnitId, MaxErrorInfo{DisplayErrorCode, "Simulated display failure"},
                                                   InfoFor(adUnitId));
            return;
        }
        if (rewarded) OnRewardedAdReceivedRewardEvent.Raise(adUnitId, MaxReward{"coins", 1}, InfoFor(adUnitId));
        OnRewardedAdHiddenEvent.Raise(adUnitId, InfoFor(adUnitId));
    });
}

void MaxSdk::LoadRewardedAd(const std::string& adUnitId) {
    Record("LoadRewardedAd", adUnitId);
    if (!S().initialized) return;
    Load(S().loadedRewarded, adUnitId, OnRewardedAdLoadedEvent, OnRewardedAdLoadFailedEvent);
}

void MaxSdk::CreateBanner(const std::string& adUnitId, MaxBannerPosition position) {
    Record("CreateBanner", adUnitId);
    Banner& banner = S().banners[adUnitId];
    banner.exists = true;
    banner.visible = false;
    banner.position = position;
    banner.background = Color::clear();
    ++banner.created;
}

void MaxSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    Record("SetBannerBackgroundColor", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end() && it->second.exists) it->second.background = color;
}

void MaxSdk::ShowBanner(const std::string& adUnitId) {
    Record("ShowBanner", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end() && it->second.exists) it->second.visible = true;
}

void MaxSdk::HideBanner(const std::string& adUnitId) {
    Record("HideBanner", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end()) it->second.visible = false;
}

void MaxSdk::DestroyBanner(const std::string& adUnitId) {
    Record("DestroyBanner", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end()) {
        it->second.exists = false;
        it->second.visible = false;
    }
}

MaxSdk::Behaviour& MaxSdk::Simulation() { return S().behaviour; }

MaxSdk::Banner MaxSdk::BannerOf(const std::string& adUnitId) {
    const auto it = S().banners.find(adUnitId);
    return it == S().banners.end() ? Banner{} : it->second;
}

const std::vector<std::string>& MaxSdk::Calls() { return S().calls; }

int MaxSdk::CountCalls(const std::string& call) {
    return static_cast<int>(std::count(S().calls.begin(), S().calls.end(), call));
}

void MaxSdk::ClearCalls() { S().calls.clear(); }

void MaxSdk::ResetForTests() {
    const unsigned generation = S().generation + 1;
    S() = State{};
    S().generation = generation;
    OnSdkInitializedEvent.Clear();
    OnInterstitialLoadedEvent.Clear();
    OnInterstitialLoadFailedEvent.Clear();
    OnInterstitialAdFailedToDisplayEvent.Clear();
    OnInterstitialHiddenEvent.Clear();
    OnRewardedAdLoadedEvent.Clear();
    OnRewardedAdLoadFailedEvent.Clear();
    OnRewardedAdFailedToDisplayEvent.Clear();
    OnRewardedAdHiddenEvent.Clear();
    OnRewardedAdReceivedRewardEvent.Clear();
}

}  // namespace Engine::Services
