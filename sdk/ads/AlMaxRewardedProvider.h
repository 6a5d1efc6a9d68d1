/*
 * Fits the rewarded ad to MAX without logic of its own: a traits struct gives the fullscreen
 * template the result types, log texts, plugin calls and plugin events, and the provider is just
 * that template instantiated with them. Control enters through the base's Prepare and Show, goes
 * out through Load and Show here, and comes back through the events. The traits hold no state.
 */
#pragma once

#include "sdk/ads/AlMaxFullscreenProvider.h"

namespace Vantorin::Advertisements::AppLovinMAX {

struct AlMaxRewardedTraits {
    using Result = IRewardedAdResult;
    using Record = RewardedAdResult;
    using MaxSdk = ::Engine::Services::MaxSdk;
    static constexpr const char* ClassName = "AlMaxRewardedProvider";
    static constexpr const char* Preamble = "[AlMAX Rewarded]";
    // Names a field, not a value: the base fills the ids in Initialize and may overwrite them for
    // a segment once MAX starts, so the id has to be read at the time of use.
    static constexpr std::string AlMaxAdUnitIds::*Id = &AlMaxAdUnitIds::videoId;
    static constexpr bool RequiresId = false;
    static constexpr bool ChecksReadyOnShow = false;
    static constexpr bool Rewards = true;
    static constexpr const char* NotReadyText = "";
    static constexpr const char* LoadedName = "OnRewardedAdLoadedEvent";
    static constexpr const char* LoadFailedName = "OnRewardedAdFailedEvent";
    static constexpr const char* DisplayedText = " OnRewardedAdDisplayedEvent AdUnit = ";
    static constexpr const char* DisplayFailedText = " OnRewardedAdFailedToDisplayEvent AdUnit = ";
    static constexpr const char* ClickedText = " OnRewardedAdClickedEvent AdUnit = ";
    static constexpr const char* HiddenText = " OnRewardedAdDismissedEvent AdUnit = ";
    static bool IsLoaded(const std::string& id) { return MaxSdk::IsRewardedAdReady(id); }
    static void Load(const std::string& id) { MaxSdk::LoadRewardedAd(id); }
    static void Show(const std::string& id, const std::string& placement, const std::string& customData) {
        MaxSdk::ShowRewardedAd(id, placement, customData);
    }
    // The events are returned by reference because the base's Subscribe keeps the event's address
    // to remove the handler later; returning a copy would leave that address dangling.
    static auto& LoadedEvent() { return MaxSdk::OnRewardedAdLoadedEvent; }
    static auto& LoadFailedEvent() { return MaxSdk::OnRewardedAdLoadFailedEvent; }
    static auto& DisplayedEvent() { return MaxSdk::OnRewardedAdDisplayedEvent; }
    static auto& DisplayFailedEvent() { return MaxSdk::OnRewardedAdFailedToDisplayEvent; }
    static auto& ClickedEvent() { return MaxSdk::OnRewardedAdClickedEvent; }
    static auto& HiddenEvent() { return MaxSdk::OnRewardedAdHiddenEvent; }
    static auto& RevenuePaidEvent() { return MaxSdk::OnRewardedAdRevenuePaidEvent; }
    static auto& RewardEvent() { return MaxSdk::OnRewardedAdReceivedRewardEvent; }
};

// Serves the rewarded unit from MAX.
class AlMaxRewardedProvider final : public AlMaxFullscreenProvider<AlMaxRewardedTraits> {};

}  // namespace Vantorin::Advertisements::AppLovinMAX
