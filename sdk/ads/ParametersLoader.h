#pragma once

#include "sdk/ads/IPatternParameterProvider.h"
#include "sdk/ads/PatternSelectorConfigNode.h"
#include "sdk/crosspromo/AdUnit.h"

#include <memory>

namespace Vantorin::Firebase {
class IFirebaseService;
}

namespace Vantorin::Advertisements::Selectors::Patterns {

// One cross-promotion ad unit's pattern parameters, loaded once: from the local record when remote
// loading is off, else from the cross-promotion service, else defaults. Until a record is loaded
// every parameter answers the defaults and there is no player. Main thread; the load holds the
// loader, so it may outlive its selector.
class ParametersLoader final : public IPatternParameterProvider, public std::enable_shared_from_this<ParametersLoader> {
public:
    explicit ParametersLoader(CrossPromo::AdUnit adUnit) : adUnit_(adUnit) {}

    ::Engine::Event<>& ParametersChanged() override { return parametersChanged_; }
    bool EcpmOn() const override { return Data().ecpmOn; }
    std::string DefaultPatternString() const override { return Data().defaultPattern; }
    double EcpmThreshold() const override { return static_cast<double>(Data().ecpmThreshold); }
    std::string AdUnit() const override { return CrossPromo::ToString(adUnit_); }
    bool PersistData() const override { return Data().persistData; }
    bool UseOpenRtbInNoFill() const override { return Data().useOpenRtbInNoFill; }
    float OpenRtbBidFloor() const override { return Data().openRtbBidFloor; }
    Player DefaultPatternPlayer() const override { return defaultPatternPlayer_; }
    Player CurrentPlayer() const override { return currentPlayer_; }
    void SetCurrentPlayer(Player player) override;
    std::int32_t TimeoutMs() const override {
        return selectorData_ ? selectorData_->timeoutMs : SelectorDataCreator::DefaultTimeout;
    }
    void OnSuccessfulImpression() override { parametersChanged_.Raise(); }
    // Must be called on a loader held by a shared pointer.
    ::Engine::Task<> EnsureConfigLoaded(::Engine::CancellationToken token) override;
    // Sends the reported reasons to Firebase analytics; a failure is logged.
    void ReportSelectedProvider(const MissedImpressionReport& report) override;

    CrossPromo::AdUnit Unit() const { return adUnit_; }
    const std::shared_ptr<CrossPromo::SelectorData>& SelectorData() const { return selectorData_; }

private:
    static ::Engine::Task<> Load(std::shared_ptr<ParametersLoader> self, ::Engine::CancellationToken token);
    const CrossPromo::SelectorData& Data() const;
    void Import(std::shared_ptr<CrossPromo::SelectorData> data);

    CrossPromo::AdUnit adUnit_;
    ::Engine::Event<> parametersChanged_;
    Player defaultPatternPlayer_;
    Player currentPlayer_;
    std::shared_ptr<CrossPromo::SelectorData> selectorData_;
    std::shared_ptr<Firebase::IFirebaseService> firebaseService_;
    std::shared_ptr<PatternSelectorConfigNode> configNode_;
};

}  // namespace Vantorin::Advertisements::Selectors::Patterns
