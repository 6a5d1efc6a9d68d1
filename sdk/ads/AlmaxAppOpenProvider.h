/*
 * Adapts the shared fullscreen provider template to app-open ads: the traits bind result types,
 * log texts, flags and SDK calls at compile time, and the provider class adds nothing to the
 * template. The traits hold no state, so each readiness query, load and show goes straight to the
 * static MaxSdk functions with the id it was given. An app-open change that concerns just this
 * format belongs in the traits.
 */
#pragma once

#include "sdk/ads/AlMaxFullscreenProvider.h"

namespace Vantorin::Advertisements::AppLovinMAX {

struct AlmaxAppOpenTraits {
    using Result = IAppOpenAdResult;
    using Record = AppOpenAdResult;
    using MaxSdk = ::Engine::Services::MaxSdk;
    static constexpr const char* ClassName = "AlmaxAppOpenProvider";
    static constexpr const char* Preamble = "[AlMAX AppOpen]";
    // A pointer to member, not an id: it picks the field, and the value is read only when it is
    // applied to an AlMaxAdUnitIds object.
    static constexpr std::string AlMaxAdUnitIds::*Id = &AlMaxAdUnitIds::appOpenId;
    static constexpr bool RequiresId = true;
    static constexpr bool ChecksReadyOnShow = true;
    static constexpr bool Rewards = false;
    static constexpr const char* NotReadyText = "IronSource app open is not ready while calling show!";
    static constexpr const char* LoadedName = "OnAppOpenLoadedEvent";
    static constexpr const char* LoadFailedName = "OnAppOpenLoadFailedEvent";
    // The leading space and the closing "= " let a prefix and the ad unit id be joined on
    // directly.
    static constexpr const char* DisplayedText = " OnAppOpenDisplayEvent AdUnit = ";
    static constexpr const char* DisplayFailedText = " OnAppOpenFailedToDisplayEvent AdUnit = ";
    static constexpr const char* ClickedText = " OnAppOpenClickedEvent AdUnit = ";
    static constexpr const char* HiddenText = " OnAppOpenDismissedEvent AdUnit = ";
    static bool IsLoaded(const std::string& id) { return MaxSdk::IsAppOpenAdReady(id); }
    static void Load(const std::string& id) { MaxSdk::LoadAppOpenAd(id); }
    static void Show(const std::string& id, const std::string& placement, const std::string& customData) {
        MaxSdk::ShowAppOpenAd(id, placement, customData);
    }
    // The event getters return auto& so that a handler is added to the SDK's own event; plain auto
    // would yield a copy.
    static auto& LoadedEvent() { return MaxSdk::OnAppOpenAdLoadedEvent; }
    static auto& LoadFailedEvent() { return MaxSdk::OnAppOpenAdLoadFailedEvent; }
    static auto& DisplayedEvent() { return MaxSdk::OnAppOpenAdDisplayedEvent; }
    static auto& DisplayFailedEvent() { return MaxSdk::OnAppOpenAdFailedToDisplayEvent; }
    static auto& ClickedEvent() { return MaxSdk::OnAppOpenAdClickedEvent; }
    static auto& HiddenEvent() { return MaxSdk::OnAppOpenAdHiddenEvent; }
    static auto& RevenuePaidEvent() { return MaxSdk::OnAppOpenAdRevenuePaidEvent; }
};

}  // namespace Vantorin::Advertisements::AppLovinMAX

namespace Vantorin::Advertisements::AppOpenAds {

// Serves the app-open unit from MAX; no controller uses it in this game.
class AlmaxAppOpenProvider final : public AppLovinMAX::AlMaxFullscreenProvider<AppLovinMAX::AlmaxAppOpenTraits> {};

}  // namespace Vantorin::Advertisements::AppOpenAds
