/*
 * Runs the MAX formats that cover the screen through one shared flow, with the format's own calls,
 * events and texts taken from Traits at compile time. Preparing and showing only start work in the
 * plugin; the subscribed callbacks then record the outcome in the current result and move the
 * state on. A usual run goes from Ready through Showing to Finished, with PrepareFailed and
 * ShowFailed for the failures.
 */
#pragma once

#include "sdk/ads/AlMaxProviderBase.h"

#include <string>

namespace Vantorin::Advertisements::AppLovinMAX {

// What sets the interstitial, rewarded and app-open providers apart: the plugin calls and callbacks
// of their format, their ids and their log texts. The providers themselves are one template.
template <class Traits>
class AlMaxFullscreenProvider : public AlMaxProviderBase<typename Traits::Result> {
    using Base = AlMaxProviderBase<typename Traits::Result>;
    using MaxAdInfo = ::Engine::Services::MaxAdInfo;
    using MaxErrorInfo = ::Engine::Services::MaxErrorInfo;

public:
    // Asks the plugin on each call instead of remembering the loaded callback, so the answer
    // follows what the plugin holds now. The id is not looked up until the SDK is initialised.
    bool IsReady() const override {
        return ::Engine::Services::MaxSdk::IsInitialized() && Traits::IsLoaded(AdUnitId());
    }

protected:
    AlMaxFullscreenProvider() : Base(Traits::ClassName) {}

    std::shared_ptr<typename Traits::Result> CreateResult(const std::string& placement) override {
        return std::make_shared<typename Traits::Record>(placement);
    }
    std::string preamble() const override { return Traits::Preamble; }

    void PrepareInternal() override {
        // Without an id no load is started. Formats that do not set RequiresId pass even an empty
        // id on to the plugin.
        if (Traits::RequiresId && AdUnitId().empty()) {
            Log::Error(
                ::Engine::Format("{0} AppOpenId is not set! Please check your Almax Provider config.", preamble()));
            return;
        }
        Traits::Load(AdUnitId());
    }

    void ShowInternal() override {
        // With the check on, an ad that is not ready ends the call here: the plugin is not asked
        // and no state is set. With it off, the plugin decides.
        if (Traits::ChecksReadyOnShow && !IsReady()) {
            Log::Info(std::string("[") + Traits::ClassName + ":ShowInternal] " + Traits::NotReadyText);
            return;
        }
        Traits::Show(AdUnitId(), this->currentPlacement, this->currentCustomData.value_or(std::string()));
    }

    void BindEvents() override {
        using Self = AlMaxFullscreenProvider;
        // Self is named because the handlers are private members of this class, and the template
        // keyword is needed because Subscribe belongs to a base that depends on Traits.
        this->template Subscribe<Self>(Traits::LoadedEvent(), &Self::OnLoaded);
        this->template Subscribe<Self>(Traits::LoadFailedEvent(), &Self::OnLoadFailed);
        this->template Subscribe<Self>(Traits::DisplayedEvent(), &Self::OnDisplayed);
        this->template Subscribe<Self>(Traits::DisplayFailedEvent(), &Self::OnDisplayFailed);
        this->template Subscribe<Self>(Traits::ClickedEvent(), &Self::OnClicked);
        this->template Subscribe<Self>(Traits::HiddenEvent(), &Self::OnHidden);
        this->template Subscribe<Self>(Traits::RevenuePaidEvent(), &Self::OnRevenuePaid);
        // Discarded at compile time for formats without rewards, so their traits need not define
        // RewardEvent.
        if constexpr (Traits::Rewards) this->template Subscribe<Self>(Traits::RewardEvent(), &Self::OnRewardReceived);
    }
    void UnbindEvents() override { this->UnsubscribeAll(); }

private:
    // Picks this format's id out of the shared set on every call, so no copy can go stale when the
    // set is changed for a segment.
    static const std::string& AdUnitId() { return Base::Ids().*Traits::Id; }

    void LogEvent(const char* text, const std::string& adUnitId, const std::string& details) const {
        Log::Info(preamble() + text + adUnitId + " " + details);
    }

    void OnLoaded(const std::string& adUnitId, const MaxAdInfo& adInfo) {
        Log::Info(::Engine::Format(std::string("{0} ") + Traits::LoadedName + " AdUnit = {1} {2}", preamble(), adUnitId,
                                   ExpandAdInfo(&adInfo)));
        // Stored before the state changes, so the revenue is already in place once the provider is
        // Ready.
        this->SetExpectedRevenue(adInfo.Revenue);
        this->SetState(AdState::Ready);
    }
    void OnLoadFailed(const std::string& adUnitId, const MaxErrorInfo& errorInfo) {
        Log::Info(::Engine::Format(std::string("{0} ") + Traits::LoadFailedName + " AdUnit = {1} {2}", preamble(),
                                   adUnitId, ExpandErrorInfo(&errorInfo)));
        this->SetState(AdState::PrepareFailed);
    }
    void OnDisplayed(const std::string& adUnitId, const MaxAdInfo& adInfo) {
        LogEvent(Traits::DisplayedText, adUnitId, ExpandAdInfo(&adInfo));
        // Success is recorded here, when the ad is really on screen, and not when the show was
        // requested; it is set before the state so that both agree at Showing.
        this->CurrentResult()->SetWasSuccess(true);
        this->SetState(AdState::Showing);
    }
    void OnDisplayFailed(const std::string& adUnitId, const MaxErrorInfo& errorInfo, const MaxAdInfo& adInfo) {
        // Formats with rewards log the ad, the others the error.
        LogEvent(Traits::DisplayFailedText, adUnitId,
                 Traits::Rewards ? ExpandAdInfo(&adInfo) : ExpandErrorInfo(&errorInfo));
        this->SetState(AdState::ShowFailed);
    }
    void OnClicked(const std::string& adUnitId, const MaxAdInfo& adInfo) {
        LogEvent(Traits::ClickedText, adUnitId, ExpandAdInfo(&adInfo));
        this->CurrentResult()->SetWasClicked(true);
        this->SetState(AdState::Clicked);
    }
    // Finished means closed, not rewarded: the reward comes through its own callback and is kept
    // in the result.
    void OnHidden(const std::string& adUnitId, const MaxAdInfo& adInfo) {
        LogEvent(Traits::HiddenText, adUnitId, ExpandAdInfo(&adInfo));
        this->SetState(AdState::Finished);
    }
    void OnRevenuePaid(const std::string& adUnitId, const MaxAdInfo& adInfo) {
        this->OnImpressionSuccessEvent(adUnitId, adInfo);
    }
    void OnRewardReceived(const std::string& adUnitId, const ::Engine::Services::MaxReward& reward,
                          const MaxAdInfo& adInfo) {
        Log::Info(preamble() + " OnRewardedAdReceivedRewardEvent AdUnit = " + adUnitId + "  Label=" + reward.Label +
                  " " + ExpandAdInfo(&adInfo));
        // The handler exists in each format but is subscribed only where Rewards is set. The
        // compile-time test lets it build for results that have no SetWasRewarded.
        if constexpr (Traits::Rewards) this->CurrentResult()->SetWasRewarded(true);
    }
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
