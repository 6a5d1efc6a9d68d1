/*
 * Supplies the interstitial format's plugin calls, events, id and log texts to the shared
 * fullscreen provider, which does the actual work.
 */
#pragma once

#include "sdk/ads/AlMaxFullscreenProvider.h"

namespace Vantorin::Advertisements::AppLovinMAX {

// Holds no state. A member missing here shows up as a compile error in AlMaxFullscreenProvider
// once the code using it is instantiated.
struct AlMaxInterstitialTraits {
    using Result = IInterstitialAdResult;
    using Record = InterstitialAdResult;
    using MaxSdk = ::Engine::Services::MaxSdk;
    static constexpr const char* ClassName = "AlMaxInterstitialProvider";
    static constexpr const char* Preamble = "[AlMAX Interstitial]";
    // A pointer to the member, not the id itself: it is fixed at compile time, while the string is
    // read from the current ids at run time.
    static constexpr std::string AlMaxAdUnitIds::*Id = &AlMaxAdUnitIds::interstitialId;
    static constexpr bool RequiresId = false;
    static constexpr bool ChecksReadyOnShow = true;
    // Being false, it keeps the reward subscription from being compiled, which is why no
    // RewardEvent appears below.
    static constexpr bool Rewards = false;
    static constexpr const char* NotReadyText = "IronSource interstitial is not ready while calling show!";
    // The two names ending in Name are spliced into a format string, so they must not contain
    // braces; spaces and the "AdUnit" label are added there.
    static constexpr const char* LoadedName = "OnInterstitialLoadedEvent";
    static constexpr const char* LoadFailedName = "OnInterstitialFailedEvent";
    // The Text constants are joined as they are, so they carry their own spaces and label: "[AlMAX
    // Interstitial] OnInterstitialDisplayEvent AdUnit = " and then the id.
    static constexpr const char* DisplayedText = " OnInterstitialDisplayEvent AdUnit = ";
    static constexpr const char* DisplayFailedText = " InterstitialFailedToDisplayEvent AdUnit = ";
    static constexpr const char* ClickedText = " OnInterstitialClickedEvent AdUnit = ";
    static constexpr const char* HiddenText = " OnInterstitialDismissedEvent AdUnit = ";
    static bool IsLoaded(const std::string& id) { return MaxSdk::IsInterstitialReady(id); }
    static void Load(const std::string& id) { MaxSdk::LoadInterstitial(id); }
    static void Show(const std::string& id, const std::string& placement, const std::string& customData) {
        MaxSdk::ShowInterstitial(id, placement, customData);
    }
    // These return references, since subscribing has to reach the plugin's own event object and
    // not a copy.
    static auto& LoadedEvent() { return MaxSdk::OnInterstitialLoadedEvent; }
    static auto& LoadFailedEvent() { return MaxSdk::OnInterstitialLoadFailedEvent; }
    static auto& DisplayedEvent() { return MaxSdk::OnInterstitialDisplayedEvent; }
    static auto& DisplayFailedEvent() { return MaxSdk::OnInterstitialAdFailedToDisplayEvent; }
    static auto& ClickedEvent() { return MaxSdk::OnInterstitialClickedEvent; }
    static auto& HiddenEvent() { return MaxSdk::OnInterstitialHiddenEvent; }
    static auto& RevenuePaidEvent() { return MaxSdk::OnInterstitialRevenuePaidEvent; }
};

// Serves the interstitial unit from MAX.
class AlMaxInterstitialProvider final : public AlMaxFullscreenProvider<AlMaxInterstitialTraits> {};

}  // namespace Vantorin::Advertisements::AppLovinMAX
