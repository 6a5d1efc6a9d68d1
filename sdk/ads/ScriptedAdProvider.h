#pragma once

#include "platform/runtime/Decimal.h"
#include "sdk/ads/AdUnitContracts.h"
#include "sdk/ads/StateEventBase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Providers whose loads a test drives, behind the real provider contract. Prepare records the call,
// reports Preparing and then what `onPrepare` says; Load and FailLoad finish a load later. A provider
// is ready while its state is Ready.
namespace Vantorin::Advertisements::Testing {

namespace Ads = Vantorin::Advertisements;

enum class PrepareAnswer {
    Later,        // stays Preparing until the test calls Load or FailLoad
    ReadyAtOnce,  // Ready inside Prepare
    FailAtOnce,   // PrepareFailed inside Prepare
};

// T: the result interface; Record: its result class.
template <class T, class Record>
class ScriptedAdProvider : public Ads::StateEventBase, public virtual Ads::IAdUnitProvider<T> {
public:
    PrepareAnswer onPrepare = PrepareAnswer::Later;
    double expectedRevenue = 0;
    int prepares = 0, initializes = 0, deinitializes = 0;
    std::vector<std::string> preparedPlacements;
    // "placement" or "placement|custom data", one per show.
    std::vector<std::string> shows;

    std::shared_ptr<T> CurrentResult() override {
        if (!result_)
            result_ = std::make_shared<Record>(preparedPlacements.empty() ? std::string() : preparedPlacements.back());
        return result_;
    }
    void Initialize() override { ++initializes; }
    void Deinitialize() override { ++deinitializes; }
    void Prepare(const std::string& placement) override {
        ++prepares;
        preparedPlacements.push_back(placement);
        SetState(Ads::AdState::Preparing);
        if (onPrepare == PrepareAnswer::ReadyAtOnce) Load();
        if (onPrepare == PrepareAnswer::FailAtOnce) FailLoad();
    }
    void Show(const std::string& placement) override { shows.push_back(placement); }
    void Show(const std::string& placement, const std::string& customData) override {
        shows.push_back(placement + "|" + customData);
    }
    bool IsReady() const override { return State() == Ads::AdState::Ready; }
    double ExpectedRevenue() const override { return expectedRevenue; }

    void Load() { SetState(Ads::AdState::Ready); }
    void FailLoad() { SetState(Ads::AdState::PrepareFailed); }

private:
    std::shared_ptr<T> result_;
};

template <class T, class Record>
class ScriptedMediationProvider : public ScriptedAdProvider<T, Record>, public Ads::IMediationProvider {};

template <class T, class Record>
class ScriptedBiddingProvider : public ScriptedAdProvider<T, Record>, public Ads::IBiddingProvider {
public:
    std::vector<std::string> bidFloors;
    void SetBidFloor(const ::Engine::Decimal& bidFloor, const std::string& bidCurrency) override {
        bidFloors.push_back(bidFloor.ToString() + " " + bidCurrency);
    }
};

// A house-ad provider: it must learn the placement before it prepares.
template <class T, class Record>
class ScriptedCrossPromoProvider : public ScriptedAdProvider<T, Record>,
                                   public Ads::ICrossPromoProvider,
                                   public Ads::IPlacementAwareAdProvider {
public:
    bool requiresPreparationCompletion = false;
    bool offlineFill = false;
    std::vector<std::string> updatedPlacements;
    std::vector<std::pair<std::string, std::string>> trackingParameters;

    void AddTrackingParameter(const std::string& key, const std::string& value) override {
        trackingParameters.emplace_back(key, value);
    }
    bool IsOfflineFill() const override { return offlineFill; }
    bool RequiresPreparationCompletion() const override { return requiresPreparationCompletion; }
    void UpdatePlacement(const std::string& placement) override { updatedPlacements.push_back(placement); }
};

}  // namespace Vantorin::Advertisements::Testing
