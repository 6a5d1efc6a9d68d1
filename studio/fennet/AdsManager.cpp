/*
 * Creates every registered ad network, sorts the instances by what they can show, and passes ad
 * requests to them. Initialize must run first: it fills the lists in the shared State, starts the
 * networks and only then sets the flag that the interstitial and rewarded calls check. A show
 * request tries networks until one accepts, while a readiness query asks whether at least one has
 * an ad.
 */
#include "studio/fennet/AdsManager.h"

#include "platform/core/Debug.h"
#include "platform/core/Random.h"
#include "platform/runtime/TypeRegistry.h"
#include "studio/fennet/Logger.h"

namespace Fennet::Ads {
namespace {
struct State {
    // These three lists are held by shared pointer because GetCachedComponentsBundle hands them
    // out. A bundle taken earlier keeps its lists alive after ResetForTests replaces the state.
    std::shared_ptr<std::vector<std::shared_ptr<IAdsNetwork>>> _adsNetworks =
        std::make_shared<std::vector<std::shared_ptr<IAdsNetwork>>>();
    std::shared_ptr<std::vector<std::shared_ptr<IHasInterstitial>>> _interstitialNetworks =
        std::make_shared<std::vector<std::shared_ptr<IHasInterstitial>>>();
    std::shared_ptr<std::vector<std::shared_ptr<IHasRewardedVideo>>> _rewardingNetworks =
        std::make_shared<std::vector<std::shared_ptr<IHasRewardedVideo>>>();
    std::vector<std::shared_ptr<IHasBanner>> _networksWithBanner;
    bool Initialized = false;
};
State& S() {
    static State state;
    return state;
}

void CreateAdsNetworks() {
    // The types must be registered before the registry is asked for implementations.
    RegisterAdsNetworkTypes();
    const auto& registry = Engine::TypeRegistry::Instance();
    for (const Engine::TypeInfo* type : registry.ImplementationsOf<IAdsNetwork>()) {
        // The try block sits inside the loop so that one network whose construction throws is
        // logged and skipped while the others are still created.
        try {
            if (auto network = type->CreateInstance<IAdsNetwork>()) S()._adsNetworks->push_back(std::move(network));
        } catch (const std::exception& e) {
            Engine::Debug::LogError("Couldn't create the ad network " + type->FullName() + ": " + e.what());
        }
    }
}

// The cast shares ownership, so a network with several capabilities appears in several lists as
// the same instance.
template <class Capability>
void CacheCapability(std::vector<std::shared_ptr<Capability>>& out) {
    for (const auto& network : *S()._adsNetworks)
        if (auto capable = std::dynamic_pointer_cast<Capability>(network)) out.push_back(std::move(capable));
}

// A random network first, then each in order (the random one included) until one shows.
template <class Network, class Show>
bool ShowFromAny(const std::vector<std::shared_ptr<Network>>& networks, const AdCallback& onFailed, Show show) {
    if (!networks.empty()) {
        // Used directly as an index, so the upper bound has to be exclusive. With networks A, B, C
        // and a first pick of 1, the attempts run B, A, B, C until one returns true.
        const auto first = static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(networks.size())));
        if (show(*networks[first])) return true;
        for (const auto& network : networks)
            if (show(*network)) return true;
    }
    // Reached when the list is empty or every network refused, so the caller gets one failure call
    // rather than one for each refusal.
    if (onFailed) onFailed();
    return false;
}

template <class Network, class Ready>
bool AnyReady(const std::vector<std::shared_ptr<Network>>& networks, Ready ready) {
    if (!S().Initialized) return false;
    for (const auto& network : networks)
        if (ready(*network)) return true;
    return false;
}
}  // namespace

void AdsManager::Initialize() {
    if (S().Initialized) return;
    CreateAdsNetworks();
    // The lists are built from the created networks, so this follows CreateAdsNetworks.
    CacheCapability(*S()._interstitialNetworks);
    CacheCapability(*S()._rewardingNetworks);
    CacheCapability(S()._networksWithBanner);
    for (const auto& network : *S()._adsNetworks) network->Initialize();
    // Set last, so readiness queries made while the networks start still answer false.
    S().Initialized = true;
}

bool AdsManager::Initialized() { return S().Initialized; }

AdsManagerCachedComponentsBundle AdsManager::GetCachedComponentsBundle() {
    return {S()._adsNetworks, S()._interstitialNetworks, S()._rewardingNetworks};
}

bool AdsManager::ShowInterstitial(AdCallback onCompleted, AdCallback onFailed) {
    // This early exit reports only through the log and the return value; onFailed is not called.
    if (!S().Initialized) {
        Engine::Debug::LogError("Ads Manager is not initialized!");
        return false;
    }
    return ShowFromAny(*S()._interstitialNetworks, onFailed,
                       [&](IHasInterstitial& network) { return network.ShowInterstitial(onCompleted, onFailed); });
}

bool AdsManager::HasInterstitial() {
    return AnyReady(*S()._interstitialNetworks, [](IHasInterstitial& network) { return network.HasInterstitial(); });
}

bool AdsManager::ShowRewardedVideo(AdCallback onComplete, AdCallback onFailed) {
    if (!S().Initialized) {
        Utils::Logger::Error("Ads Manager is not initialized!");
        return false;
    }
    return ShowFromAny(*S()._rewardingNetworks, onFailed,
                       [&](IHasRewardedVideo& network) { return network.ShowRewardedVideo(onComplete, onFailed); });
}

bool AdsManager::HasRewardedVideo() {
    return AnyReady(*S()._rewardingNetworks, [](IHasRewardedVideo& network) { return network.HasRewardedVideo(); });
}

bool AdsManager::ShowBanner() {
    // The list is empty until Initialize has run, so an early call touches no network.
    const auto& banners = S()._networksWithBanner;
    if (!banners.empty())
        banners[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(banners.size())))]->ShowBanner();
    return true;
}

void AdsManager::HideBanner() {
    // The network picked by ShowBanner is not remembered, so all of them are told to hide.
    for (const auto& network : S()._networksWithBanner) network->HideBanner();
}

void AdsManager::ResetForTests() { S() = State{}; }

}  // namespace Fennet::Ads
