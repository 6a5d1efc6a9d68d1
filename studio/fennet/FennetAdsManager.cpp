/*
 * Paces interstitials per location and tries the configured ad networks until one shows. A show
 * call checks that the ad type is configured, asks CanShowInterstitial whether the location is
 * due, then lets TryNetworks take network names from the Fennet functions, resolve each to a
 * cached implementation and report the result back. Initialize must run after
 * Fennet::Initialized() has become true; until then calls go to Ads::AdsManager. The shared state
 * holds the cached networks, the aliases and a map of due times, in seconds on the engine clock.
 */
#include "studio/fennet/FennetAdsManager.h"

#include "platform/core/Time.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TypeRegistry.h"
#include "studio/fennet/Fennet.h"
#include "studio/fennet/FennetSettings.h"
#include "studio/fennet/Logger.h"

#include <typeinfo>

namespace Fennet {
namespace {
using Utils::Logger;

constexpr int MaxShowAttempts = 10;
constexpr std::int32_t DefaultFirstBoot = 60;

// In NextInterstitialsTimesMap a negative time means switched off, and a missing entry means the
// location has not been asked about yet. std::less<> lets FindByName search IdMap with a
// string_view without building a string.
struct State {
    Ads::AdsManagerCachedComponentsBundle _cachedComponents;
    std::map<std::string, const Engine::TypeInfo*, std::less<>> IdMap;
    bool Initialized = false;
    std::map<std::string, float, std::less<>> NextInterstitialsTimesMap;
};
State& S() {
    static State state;
    return state;
}

float Now() { return Engine::Time::time(); }

std::int32_t MetadataInt(std::string_view key, std::int32_t absent) {
    const std::string name(key);
    // The absent value applies to a missing key alone. A key that is present but not a number
    // gives 0: "soon" as the first-boot time means no wait, not 60 s.
    return Fennet::HasMetadataKey(name) ? Fennet::GetMetadataValue<std::int32_t>(name, 0) : absent;
}

// An alias finds the first network of exactly its type; any other name is a full type name.
template <class Network>
std::shared_ptr<Network> FindByName(const std::vector<std::shared_ptr<Network>>* networks, std::string_view name) {
    if (!networks) return nullptr;
    const auto& registry = Engine::TypeRegistry::Instance();
    const auto alias = S().IdMap.find(name);
    for (const auto& network : *networks) {
        // typeid of a dereferenced polymorphic pointer gives the object's real class, so an alias
        // for a base class does not match a class derived from it.
        const std::type_info& type = typeid(*network);
        // A known alias is final: if its type is null, has no native type or is not in the list,
        // nothing is found, even when a full type name equals the alias.
        if (alias != S().IdMap.end()) {
            const Engine::TypeInfo* registered = alias->second;
            if (registered && registered->NativeType() && *registered->NativeType() == type) return network;
        } else if (registry.NameOf(type) == name) {
            return network;
        }
    }
    return nullptr;
}

// The entry is an absolute time, so the log shows the difference: due at 120 and asked at 0 gives
// 120s. A switched-off location, stored as -1, logs a negative count.
void LogNotReady(const std::string& location, float entry) {
    Logger::Info("Interstitial " + location + " is not ready! " + Engine::Number::ToString(entry - Now()) +
                 "s to display ad");
}

// Up to MaxShowAttempts networks in the order the networks system hands them out, each attempt reported back.
template <class Find, class Show, class LogFailure>
bool TryNetworks(const std::string& type, Find find, Show show, LogFailure logFailure) {
    for (int attempt = 0; attempt < MaxShowAttempts; ++attempt) {
        // The pick can be the same network again, so a group with one network that cannot show
        // uses up all ten attempts on it.
        const std::string name = Fennet::NextAdNetworkForType(type).NetworkName;
        const auto network = find(name);
        if (network && show(*network)) {
            Fennet::ReportAdNetworkSuccess(type, name);
            return true;
        }
        // Reported before the next pick, because the networks system may use a failure to move on
        // to another network.
        Fennet::ReportAdNetworkFail(type, name);
        logFailure(name, network != nullptr);
    }
    return false;
}

// The -1 is a fallback; both callers run CanShowInterstitial first, which creates the entry.
float Entry(const std::string& location) {
    const auto it = S().NextInterstitialsTimesMap.find(location);
    return it == S().NextInterstitialsTimesMap.end() ? -1.0f : it->second;
}
}  // namespace

void FennetAdsManager::Initialize() {
    // Runs before the check below, so the path without a configuration has its manager even when
    // this class stays uninitialized.
    Ads::AdsManager::Initialize();
    if (S().Initialized) return;
    // The qualifier matters: a plain Initialized() would call this class's own function, which is
    // still false here.
    if (!Fennet::Initialized()) {
        Logger::Error("fennet plugin is not initialized! Call Fennet.Initialize first.");
        return;
    }
    S()._cachedComponents = Ads::AdsManager::GetCachedComponentsBundle();
    S().Initialized = true;
    Logger::Info("FennetAdsManagers successfully initialized");
}

bool FennetAdsManager::Initialized() { return S().Initialized; }

void FennetAdsManager::SetIdForAd(const std::string& id, const Engine::TypeInfo* type) {
    if (S().IdMap.contains(id)) {
        Logger::Error(id + " is already set!");
        return;
    }
    S().IdMap.emplace(id, type);
}

std::int32_t FennetAdsManager::GetInterstitialDelay(const std::string& location) {
    // The location's own key comes first, then the general key, then the built-in default. With 10
    // for "fast" and 30 in general, "fast" gets 10 and "other" gets 30.
    const std::string locationKey = Engine::Format(FennetSettings::InterstitialDelayKeyLocationTemplate, location);
    if (Fennet::HasMetadataKey(locationKey)) return Fennet::GetMetadataValue<std::int32_t>(locationKey, 0);
    return MetadataInt(FennetSettings::InterstitialDelayKey,
                       static_cast<std::int32_t>(FennetSettings::DefaultInterstitialDelay));
}

float FennetAdsManager::CalculateNextInterstitialTimeForLocation(const std::string& location) {
    const std::int32_t delay = GetInterstitialDelay(location);
    // A negative delay turns the location off. Otherwise the wait starts now: a delay of 30 at
    // time 100 gives 130.
    return delay < 0 ? -1.0f : Now() + static_cast<float>(delay);
}

// The query also changes state: the first one for a location stores its due time. With a first
// boot of 120, a location first asked about at 100 has 20 s left, not 120.
bool FennetAdsManager::CanShowInterstitial(const std::string& location) {
    auto it = S().NextInterstitialsTimesMap.find(location);
    if (it == S().NextInterstitialsTimesMap.end()) {
        // The first boot counts from the app's start, not from this query.
        const float first =
            GetInterstitialDelay(location) < 0
                ? -1.0f
                : static_cast<float>(MetadataInt(FennetSettings::InterstitialFirstBootKey, DefaultFirstBoot));
        it = S().NextInterstitialsTimesMap.emplace(location, first).first;
    }
    // The second test is needed because the clock is past -1 at any time, so a switched-off
    // location would otherwise count as due.
    return Now() >= it->second && it->second >= 0;
}

void FennetAdsManager::ResetInterstitialTimer(const std::string& location) {
    S().NextInterstitialsTimesMap.insert_or_assign(location, CalculateNextInterstitialTimeForLocation(location));
}

float FennetAdsManager::GetInterstitialTimeLeftToShow(const std::string& location) {
    const auto it = S().NextInterstitialsTimesMap.find(location);
    if (it == S().NextInterstitialsTimesMap.end()) return -1.0f;
    // A switched-off location gives 0 here as well, since -1 minus the clock is below 0; ask
    // CanShowInterstitial before taking 0 as ready.
    return std::max(it->second - Now(), 0.0f);
}

bool FennetAdsManager::ShowInterstitial(AdCallback onCompleted, AdCallback onFailed, const std::string& location) {
    if (!S().Initialized) {
        Logger::Info("FennetAdsManager is not initialized!");
        // Without a configuration, every location shares the timer of "gameover".
        return ShowDefaultInterstitial(std::move(onCompleted), std::move(onFailed), "gameover");
    }
    const std::string type(FennetSettings::InterstitialAdTypeString);
    // Tested before the pacing, so an application without interstitials gets no timer entry from
    // this call.
    if (!Fennet::IsAdTypeSupported(type)) {
        Logger::Error("interstitial is not enabled for this application!");
        if (onFailed) onFailed();
        return false;
    }
    if (!CanShowInterstitial(location)) {
        LogNotReady(location, Entry(location));
        if (onFailed) onFailed();
        return false;
    }
    const bool shown = TryNetworks(
        type, &FennetAdsManager::GetInterstitialNetworkByName,
        [&](Ads::IHasInterstitial& network) { return network.ShowInterstitial(onCompleted, onFailed); },
        [](const std::string& name, bool) { Logger::Error(Engine::Format("Cant show {0}", name)); });
    if (shown) {
        // Restarted only after a successful show, so after failed attempts the location stays due.
        ResetInterstitialTimer(location);
        return true;
    }
    if (onFailed) onFailed();
    return false;
}

bool FennetAdsManager::ShowDefaultInterstitial(AdCallback onCompleted, AdCallback onFailed,
                                               const std::string& location) {
    if (CanShowInterstitial(location)) {
        // Here the timer moves on before the manager is asked, whatever it returns, unlike in
        // ShowInterstitial.
        S().NextInterstitialsTimesMap.insert_or_assign(location, CalculateNextInterstitialTimeForLocation(location));
        return Ads::AdsManager::ShowInterstitial(std::move(onCompleted), std::move(onFailed));
    }
    if (onFailed) onFailed();
    return false;
}

// Rewarded videos are not paced. A missing ad type returns false without calling onFailed, while
// ten failed attempts do call it.
bool FennetAdsManager::ShowRewardedVideo(AdCallback onCompleted, AdCallback onFailed) {
    if (!S().Initialized) {
        Logger::Info("FennetManager is not initialized!");
        return Ads::AdsManager::ShowRewardedVideo(std::move(onCompleted), std::move(onFailed));
    }
    const std::string type(FennetSettings::RewardedAdTypeString);
    if (!Fennet::IsAdTypeSupported(type)) {
        Logger::Error(Engine::Format("{0} is not enabled for this application!", type));
        return false;
    }
    const bool shown = TryNetworks(
        type, &FennetAdsManager::GetRewardedNetworkByName,
        [&](Ads::IHasRewardedVideo& network) { return network.ShowRewardedVideo(onCompleted, onFailed); },
        [](const std::string& name, bool found) {
            Logger::Error(Engine::Format("Cant show {0}, implementation found: {1}", name, found ? "True" : "False"));
        });
    if (shown) return true;
    if (onFailed) onFailed();
    return false;
}

bool FennetAdsManager::HasInterstitial(const std::string& location) {
    if (!S().Initialized) return Ads::AdsManager::HasInterstitial();
    if (!CanShowInterstitial(location)) {
        LogNotReady(location, Entry(location));
        return false;
    }
    // Goes through the group's list instead of NextAdNetworkForType, so asking does not advance
    // the order in which networks are handed out.
    for (const auto& supported :
         Fennet::GetSupportedAdsNetworksForType(std::string(FennetSettings::InterstitialAdTypeString)))
        if (const auto network = GetInterstitialNetworkByName(supported.NetworkName);
            network && network->HasInterstitial())
            return true;
    return false;
}

bool FennetAdsManager::HasRewardedVideo() {
    if (!S().Initialized) return Ads::AdsManager::HasRewardedVideo();
    for (const auto& supported :
         Fennet::GetSupportedAdsNetworksForType(std::string(FennetSettings::RewardedAdTypeString)))
        if (const auto network = GetRewardedNetworkByName(supported.NetworkName);
            network && network->HasRewardedVideo())
            return true;
    return false;
}

// Banners bypass the configuration: neither the ad type nor the aliases are looked at.
bool FennetAdsManager::ShowBanner() { return Ads::AdsManager::ShowBanner(); }

void FennetAdsManager::HideBanner() { Ads::AdsManager::HideBanner(); }

std::shared_ptr<Ads::IHasInterstitial> FennetAdsManager::GetInterstitialNetworkByName(std::string_view networkName) {
    return FindByName(S()._cachedComponents.InterstitialsNetworks.get(), networkName);
}

std::shared_ptr<Ads::IHasRewardedVideo> FennetAdsManager::GetRewardedNetworkByName(std::string_view networkName) {
    return FindByName(S()._cachedComponents.RewardedVideos.get(), networkName);
}

const std::map<std::string, const Engine::TypeInfo*, std::less<>>& FennetAdsManager::IdMap() { return S().IdMap; }

const std::map<std::string, float, std::less<>>& FennetAdsManager::NextInterstitialsTimesMap() {
    return S().NextInterstitialsTimesMap;
}

void FennetAdsManager::ResetForTests() { S() = State{}; }

}  // namespace Fennet
