/*
 * Simulates an ad mediation backend in memory. Calls are recorded and change one shared state at
 * once, while their outcome is posted to the main-thread queue and raised from there as a static
 * event. InitializeSdk has to be answered before loads and shows can succeed; a load then puts the
 * unit into the loaded set of its format, and a show takes it out again. Scripted behaviour
 * decides between success and failure. A generation number ties each posted answer to the state it
 * was made for, so a reset silences answers still in the queue.
 */
#include "platform/services/MaxSdk.h"

#include "platform/core/MainThreadQueue.h"

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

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
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnInterstitialDisplayedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnInterstitialClickedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnInterstitialRevenuePaidEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnRewardedAdDisplayedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnRewardedAdClickedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnRewardedAdRevenuePaidEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnAppOpenAdLoadedEvent;
Event<const std::string&, const MaxErrorInfo&> MaxSdk::OnAppOpenAdLoadFailedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnAppOpenAdDisplayedEvent;
Event<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> MaxSdk::OnAppOpenAdFailedToDisplayEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnAppOpenAdClickedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnAppOpenAdHiddenEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnAppOpenAdRevenuePaidEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnBannerAdLoadedEvent;
Event<const std::string&, const MaxErrorInfo&> MaxSdk::OnBannerAdLoadFailedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnBannerAdClickedEvent;
Event<const std::string&, const MaxAdInfo&> MaxSdk::OnBannerAdRevenuePaidEvent;

const char* ToString(MaxErrorCode code) {
    switch (code) {
        case MaxErrorCode::NoFill: return "NoFill";
        case MaxErrorCode::AdDisplayFailed: return "AdDisplayFailed";
        case MaxErrorCode::Unspecified: break;
    }
    return "Unspecified";
}

// Maps the raw code back to a named one. Code is a plain int and may hold a number outside the
// enum, which ends up as Unspecified: 204 gives NoFill, 500 gives Unspecified.
MaxErrorCode MaxErrorInfo::CodeName() const {
    switch (Code) {
        case static_cast<int>(MaxErrorCode::NoFill): return MaxErrorCode::NoFill;
        case static_cast<int>(MaxErrorCode::AdDisplayFailed): return MaxErrorCode::AdDisplayFailed;
        default: return MaxErrorCode::Unspecified;
    }
}

std::string MaxErrorInfo::ToString() const {
    // The full qualification is needed because inside this class the name ToString finds the
    // member first, which takes no code.
    return std::string("MaxError{code=") + ::Engine::Services::ToString(CodeName()) + ", message=" + Message + "}";
}

namespace {
// Error codes the service uses for a load without fill and for a failed display.
constexpr int NoFillCode = static_cast<int>(MaxErrorCode::NoFill);
// A scripted load failure therefore carries -1, which keeps it distinct from the 204 of a load
// without fill.
constexpr int LoadErrorCode = static_cast<int>(MaxErrorCode::Unspecified);
constexpr int DisplayErrorCode = static_cast<int>(MaxErrorCode::AdDisplayFailed);

// Everything a reset has to forget, apart from the generation, which must carry on. A field added
// here is reset without further work as long as it has a default value.
struct State {
    bool initialized = false;
    bool initializing = false;
    bool consent = false;
    bool doNotSell = false;
    bool verboseLogging = false;
    std::string sdkKey;
    std::string userId;
    std::map<std::string, std::string> extraParameters;
    std::set<std::string> loadedAppOpen;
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

// Builds the text that CountCalls compares against. Without a unit, or with an empty one, the bare
// name is stored, so "ShowBanner" for the unit "b" becomes "ShowBanner(b)".
void Record(std::string name, const std::string& unit = {}) {
    if (!unit.empty()) name += "(" + unit + ")";
    S().calls.push_back(std::move(name));
}

// Every simulated answer goes through here, which is what keeps events out of the call that causes
// them. Answers posted directly to the queue would survive a reset.
void Later(std::function<void()> raise) {
    const unsigned generation = S().generation;
    // The generation is copied at posting and compared when the task runs. An answer posted in
    // generation 0 does nothing if a reset has since made it 1.
    MainThreadQueue::Post([generation, raise = std::move(raise)] {
        if (S().generation == generation) raise();
    });
}

MaxErrorInfo ErrorOf(int code, std::string message) {
    return {code, std::move(message), "simulated load failure info", "simulated network error"};
}

// Reads the network name and revenue at the moment it runs. Answers call it from inside the posted
// task, so a test that changes these values before the next frame changes the record of an ad
// already requested.
MaxAdInfo InfoFor(const std::string& unit, const std::string& format = {}, const std::string& placement = {}) {
    return {unit, S().behaviour.networkName, S().behaviour.revenue, "creative-" + unit, placement, format};
}

// Shared by the three full-screen formats. The set and the events are captured by reference, which
// works because both have static lifetime and a reset assigns the state in place instead of
// replacing the object. The unit and format are copied, since the caller's strings may be gone
// when the task runs.
template <class Loaded, class Failed>
void Load(std::set<std::string>& loaded, const std::string& unit, Loaded& onLoaded, Failed& onFailed,
          std::string format) {
    // The copy fixes the outcome at the time of the call, so a test can script two loads
    // differently and let both answer on the same frame.
    const MaxSdk::Behaviour behaviour = S().behaviour;
    Later([&loaded, &onLoaded, &onFailed, unit, behaviour, format] {
        // A scripted failure is tested first and wins over missing fill, so with both set the code
        // is -1 and not 204.
        if (behaviour.failLoads) {
            onFailed.Raise(unit, ErrorOf(LoadErrorCode, "Simulated load failure"));
        } else if (!behaviour.fill) {
            onFailed.Raise(unit, ErrorOf(NoFillCode, "No fill"));
        } else {
            // The unit is marked loaded before the event goes out, so a handler that asks for
            // readiness or shows the ad at once finds it. Loading a unit twice leaves one entry
            // but still raises the event twice.
            loaded.insert(unit);
            onLoaded.Raise(unit, InfoFor(unit, format));
        }
    });
}
}  // namespace

void MaxSdk::InitializeSdk() {
    Record("InitializeSdk");
    // A repeated call is recorded but posts no second answer, whether the first is still under way
    // or already delivered.
    if (S().initialized || S().initializing) return;
    S().initializing = true;
    Later([] {
        // Both flags are settled before the event, so a handler can start loading ads straight
        // away.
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

void MaxSdk::SetSdkKey(const std::string& sdkKey) {
    Record("SetSdkKey");  // the key itself stays out of the record
    S().sdkKey = sdkKey;
}

void MaxSdk::SetVerboseLogging(bool enabled) {
    Record(enabled ? "SetVerboseLogging(true)" : "SetVerboseLogging(false)");
    S().verboseLogging = enabled;
}

void MaxSdk::SetExtraParameter(const std::string& key, const std::string& value) {
    // Unlike the SDK key and the user id, the value is written into the record in full.
    Record("SetExtraParameter(" + key + "=" + value + ")");
    S().extraParameters[key] = value;
}

void MaxSdk::SetUserId(const std::string& userId) {
    Record("SetUserId");
    S().userId = userId;
}

void MaxSdk::SetDoNotSell(bool doNotSell) {
    Record(doNotSell ? "SetDoNotSell(true)" : "SetDoNotSell(false)");
    S().doNotSell = doNotSell;
}

void MaxSdk::ShowMediationDebugger() { Record("ShowMediationDebugger"); }

std::string MaxSdk::SdkKey() { return S().sdkKey; }
bool MaxSdk::IsVerboseLoggingEnabled() { return S().verboseLogging; }
std::string MaxSdk::ExtraParameter(const std::string& key) {
    // Uses find because the index operator would add an empty entry for an unknown key.
    const auto it = S().extraParameters.find(key);
    return it == S().extraParameters.end() ? std::string() : it->second;
}
std::string MaxSdk::UserId() { return S().userId; }
bool MaxSdk::IsDoNotSell() { return S().doNotSell; }

bool MaxSdk::HasUserConsent() { return S().consent; }

bool MaxSdk::IsInterstitialReady(const std::string& adUnitId) {
    // Readiness queries are recorded as well, so a test comparing the whole record has to expect
    // them.
    Record("IsInterstitialReady", adUnitId);
    return S().initialized && S().loadedInterstitials.contains(adUnitId);
}

void MaxSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement, const std::string&) {
    Record("ShowInterstitial", adUnitId);
    // The order of the conditions matters. Before initialisation nothing is erased; after it the
    // ad is used up even when failDisplays then makes the show fail, so the unit must be loaded
    // again. The result is fixed during the call, and a second show before the next frame already
    // finds no ad.
    const bool shown = S().initialized && S().loadedInterstitials.erase(adUnitId) > 0 && !S().behaviour.failDisplays;
    Later([adUnitId, shown, placement] {
        const MaxAdInfo info = InfoFor(adUnitId, "INTER", placement);
        // A show without a loaded ad and a scripted display failure end in the same event with the
        // same code, -23.
        if (!shown) {
            OnInterstitialAdFailedToDisplayEvent.Raise(adUnitId, ErrorOf(DisplayErrorCode, "Simulated display failure"),
                                                       info);
            return;
        }
        // Listeners see the ad open, pay and close in this order, all within one task.
        OnInterstitialDisplayedEvent.Raise(adUnitId, info);
        OnInterstitialRevenuePaidEvent.Raise(adUnitId, info);
        OnInterstitialHiddenEvent.Raise(adUnitId, info);
    });
}

void MaxSdk::LoadInterstitial(const std::string& adUnitId) {
    Record("LoadInterstitial", adUnitId);
    if (!S().initialized) return;  // the real service ignores loads before it is ready
    Load(S().loadedInterstitials, adUnitId, OnInterstitialLoadedEvent, OnInterstitialLoadFailedEvent, "INTER");
}

bool MaxSdk::IsRewardedAdReady(const std::string& adUnitId) {
    Record("IsRewardedAdReady", adUnitId);
    return S().initialized && S().loadedRewarded.contains(adUnitId);
}

void MaxSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement, const std::string&) {
    Record("ShowRewardedAd", adUnitId);
    const bool shown = S().initialized && S().loadedRewarded.erase(adUnitId) > 0 && !S().behaviour.failDisplays;
    // Taken at the call, like the display result, so later changes to the setting do not affect
    // this view.
    const bool rewarded = S().behaviour.grantRewards;
    Later([adUnitId, shown, rewarded, placement] {
        const MaxAdInfo info = InfoFor(adUnitId, "REWARDED", placement);
        if (!shown) {
            OnRewardedAdFailedToDisplayEvent.Raise(adUnitId, ErrorOf(DisplayErrorCode, "Simulated display failure"),
                                                   info);
            return;
        }
        OnRewardedAdDisplayedEvent.Raise(adUnitId, info);
        OnRewardedAdRevenuePaidEvent.Raise(adUnitId, info);
        // The reward comes before the hidden event, so a handler that settles the view on closing
        // already knows whether it was earned. With grantRewards off the ad still displays, pays
        // and closes.
        if (rewarded) OnRewardedAdReceivedRewardEvent.Raise(adUnitId, MaxReward{"coins", 1}, info);
        OnRewardedAdHiddenEvent.Raise(adUnitId, info);
    });
}

void MaxSdk::LoadRewardedAd(const std::string& adUnitId) {
    Record("LoadRewardedAd", adUnitId);
    // Returns without posting anything, so the caller gets neither a loaded nor a failed event and
    // must load again after initialisation.
    if (!S().initialized) return;
    Load(S().loadedRewarded, adUnitId, OnRewardedAdLoadedEvent, OnRewardedAdLoadFailedEvent, "REWARDED");
}

bool MaxSdk::IsAppOpenAdReady(const std::string& adUnitId) {
    Record("IsAppOpenAdReady", adUnitId);
    return S().initialized && S().loadedAppOpen.contains(adUnitId);
}

void MaxSdk::ShowAppOpenAd(const std::string& adUnitId, const std::string& placement, const std::string&) {
    Record("ShowAppOpenAd", adUnitId);
    // Follows the interstitial rules: one load allows one show, and a failed display uses it up
    // too.
    const bool shown = S().initialized && S().loadedAppOpen.erase(adUnitId) > 0 && !S().behaviour.failDisplays;
    Later([adUnitId, shown, placement] {
        const MaxAdInfo info = InfoFor(adUnitId, "APPOPEN", placement);
        if (!shown) {
            OnAppOpenAdFailedToDisplayEvent.Raise(adUnitId, ErrorOf(DisplayErrorCode, "Simulated display failure"),
                                                  info);
            return;
        }
        OnAppOpenAdDisplayedEvent.Raise(adUnitId, info);
        OnAppOpenAdRevenuePaidEvent.Raise(adUnitId, info);
        OnAppOpenAdHiddenEvent.Raise(adUnitId, info);
    });
}

void MaxSdk::LoadAppOpenAd(const std::string& adUnitId) {
    Record("LoadAppOpenAd", adUnitId);
    if (!S().initialized) return;
    Load(S().loadedAppOpen, adUnitId, OnAppOpenAdLoadedEvent, OnAppOpenAdLoadFailedEvent, "APPOPEN");
}

void MaxSdk::CreateBanner(const std::string& adUnitId, MaxBannerPosition position) {
    Record("CreateBanner", adUnitId);
    // Creating an existing unit reuses its entry and resets everything except the creation count.
    // The banner starts hidden with a clear background and no custom data, so those must be set
    // after this call.
    Banner& banner = S().banners[adUnitId];
    banner.exists = true;
    banner.visible = false;
    banner.position = position;
    banner.background = Color::clear();
    banner.customData.clear();
    ++banner.created;
    // Such a banner exists and can be shown, but initialising later does not load it; only
    // creating it again does.
    if (!S().initialized) return;
    // The banner loads on its own once created; the generation drops the answer of a banner destroyed
    // or created again meanwhile.
    const int createdAs = banner.created;
    const MaxSdk::Behaviour behaviour = S().behaviour;
    Later([adUnitId, createdAs, behaviour] {
        // Looked up afresh because the entry may have changed since. If a unit is created,
        // destroyed and created again within a frame, the count goes from 1 to 2, so the first
        // answer is dropped and only the second is raised.
        const auto it = S().banners.find(adUnitId);
        if (it == S().banners.end() || !it->second.exists || it->second.created != createdAs) return;
        if (behaviour.failLoads || !behaviour.fill)
            OnBannerAdLoadFailedEvent.Raise(adUnitId,
                                            ErrorOf(behaviour.failLoads ? LoadErrorCode : NoFillCode,
                                                    behaviour.failLoads ? "Simulated load failure" : "No fill"));
        else
            OnBannerAdLoadedEvent.Raise(adUnitId, InfoFor(adUnitId, "BANNER"));
    });
}

void MaxSdk::SetBannerCustomData(const std::string& adUnitId, const std::string& customData) {
    Record("SetBannerCustomData", adUnitId);
    // Custom data for a unit never created or already destroyed is ignored, though the call is
    // still recorded. Background colour and showing follow the same rule.
    if (auto it = S().banners.find(adUnitId); it != S().banners.end() && it->second.exists)
        it->second.customData = customData;
}

void MaxSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    Record("SetBannerBackgroundColor", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end() && it->second.exists)
        it->second.background = color;
}

void MaxSdk::ShowBanner(const std::string& adUnitId) {
    Record("ShowBanner", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end() && it->second.exists) it->second.visible = true;
}

void MaxSdk::HideBanner(const std::string& adUnitId) {
    Record("HideBanner", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end()) it->second.visible = false;
}

// The entry stays in the map so that its creation count survives; erasing it would let a new
// banner start at 1 again and match an old answer.
void MaxSdk::DestroyBanner(const std::string& adUnitId) {
    Record("DestroyBanner", adUnitId);
    if (auto it = S().banners.find(adUnitId); it != S().banners.end()) {
        it->second.exists = false;
        it->second.visible = false;
    }
}

// Hands out the live settings, so changes apply until the next reset restores the defaults.
MaxSdk::Behaviour& MaxSdk::Simulation() { return S().behaviour; }

MaxSdk::Banner MaxSdk::BannerOf(const std::string& adUnitId) {
    const auto it = S().banners.find(adUnitId);
    // An unknown unit yields a default banner with exists false. The result is a copy and does not
    // follow later calls.
    return it == S().banners.end() ? Banner{} : it->second;
}

void MaxSdk::RaiseFromAnotherThread(const std::function<void()>& raise) {
    // Joining keeps the referenced callable alive for the whole run and means its effects are
    // visible on return. An exception must not escape from it, as that would end the program.
    std::thread worker(raise);
    worker.join();
}

// This refers to the live list, which later calls extend and a reset empties; copy it to compare
// two moments.
const std::vector<std::string>& MaxSdk::Calls() { return S().calls; }

// Matches whole entries only, so "LoadInterstitial" does not count "LoadInterstitial(i)".
int MaxSdk::CountCalls(const std::string& call) {
    return static_cast<int>(std::count(S().calls.begin(), S().calls.end(), call));
}

void MaxSdk::ClearCalls() { S().calls.clear(); }

void MaxSdk::ResetForTests() {
    // Worked out before the state is replaced, because the fresh state would start at 0 again and
    // could match answers still queued.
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
    // The list needs pointers of one type, so it takes events that carry only a unit and an ad
    // info. Events with an error or a reward have other types and are cleared singly. A new event
    // must be added to one of the two groups, or its handlers outlive the reset.
    for (auto* event :
         {&OnInterstitialDisplayedEvent, &OnInterstitialClickedEvent, &OnInterstitialRevenuePaidEvent,
          &OnRewardedAdDisplayedEvent, &OnRewardedAdClickedEvent, &OnRewardedAdRevenuePaidEvent,
          &OnAppOpenAdLoadedEvent, &OnAppOpenAdDisplayedEvent, &OnAppOpenAdClickedEvent, &OnAppOpenAdHiddenEvent,
          &OnAppOpenAdRevenuePaidEvent, &OnBannerAdLoadedEvent, &OnBannerAdClickedEvent, &OnBannerAdRevenuePaidEvent})
        event->Clear();
    OnAppOpenAdLoadFailedEvent.Clear();
    OnAppOpenAdFailedToDisplayEvent.Clear();
    OnBannerAdLoadFailedEvent.Clear();
}

}  // namespace Engine::Services
