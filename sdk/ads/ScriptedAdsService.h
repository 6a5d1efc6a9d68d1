/*
 * Serves one fixed unit for each of three ad formats, looked up by result type, with no loading
 * and no timing of its own. A show or prepare bumps a counter; a show may also leave a result
 * callback in the unit, where it waits until the test calls Finish. Finish builds a result, raises
 * it to the Finished subscribers and then hands the same result to the waiting callback. Readiness
 * and the prepare answer are plain fields the test sets, and changing them raises nothing, so a
 * test that needs another event raises it on the event object itself.
 */
#pragma once

#include "sdk/ads/IAdvertisementsService.h"

#include <functional>
#include <map>
#include <memory>

// An ads service whose ad units a test drives: shows and preparations are counted, results raised on
// demand. Tests put it into the SDK core with Core::SetServices.
namespace Vantorin::Advertisements::Testing {

namespace Ads = Vantorin::Advertisements;

// One scripted unit: ready or not, prepare answers at once with `prepareAnswer`, results on demand.
template <class Contract, class Result, class ResultRecord>
class ScriptedUnit : public Contract {
public:
    using Controller = Ads::IAdUnitController<Result>;
    using PrepareCallback = typename Controller::PrepareCallback;
    using Provider = typename Controller::Provider;
    using ResultCallback = typename Controller::ResultCallback;

    // Starts true, so a test of the no-ad case clears it. Code that listens to AvailabilityChanged
    // hears of the change only if the test raises that event too.
    bool ready = true;
    bool prepareAnswer = false;
    int shows = 0, prepares = 0;

    // Stays Default, because nothing here writes state_. Code under test has to ask IsReady to see
    // the `ready` flag.
    Ads::AdState State() const override { return state_; }
    ::Engine::Event<Ads::AdState>& StateChanged() override { return stateChanged_; }
    bool IsReady() const override { return ready; }
    bool IsShowing() const override { return false; }
    ::Engine::Event<bool>& AvailabilityChanged() override { return availabilityChanged_; }
    void Initialize() override {}
    void Deinitialize() override {}
    void Prepare(const std::string&) override { ++prepares; }
    void Prepare() override { ++prepares; }
    // Forwards to the callback overload, which does the counting. Counting here as well would make
    // one call show up as two prepares.
    void Prepare(PrepareCallback callback, const std::string&) override { Prepare(std::move(callback)); }
    void Prepare(PrepareCallback callback) override {
        ++prepares;
        // The answer arrives inside the Prepare call, before it returns, so the caller must
        // already be in a state to take it. `ready` is not touched: a false answer can go with an
        // IsReady of true.
        if (callback) callback(prepareAnswer);
    }
    void Show(const std::string&) override { ++shows; }
    void Show(const std::string&, const std::string&) override { ++shows; }
    void Show() override { ++shows; }
    void Show(ResultCallback callback, const std::string&) override { Show(std::move(callback)); }
    void Show(ResultCallback callback, const std::string&, const std::string&) override { Show(std::move(callback)); }
    void Show(ResultCallback callback) override {
        ++shows;
        // There is one slot. A second show with a callback replaces one that still waits, while
        // the shows without a callback leave it in place.
        resultCallback_ = std::move(callback);
    }
    // The source a click is told to come from; none unless a test sets one.
    Provider currentProvider;
    Provider CurrentProvider() const override { return currentProvider; }
    const std::vector<Provider>& Providers() const override { return providers_; }
    // The selector is ignored, and currentProvider keeps its value whatever list is supplied.
    void Initialize(std::vector<Provider> supplied, std::shared_ptr<Ads::ISelector<Result>>) override {
        providers_ = std::move(supplied);
    }

    ::Engine::Event<>& Ready() override { return readyEvent_; }
    ::Engine::Event<>& PrepareFailed() override { return prepareFailed_; }
    ::Engine::Event<>& WillShow() override { return willShow_; }
    ::Engine::Event<>& Showing() override { return showing_; }
    ::Engine::Event<>& ShowFailed() override { return showFailed_; }
    ::Engine::Event<>& Clicked() override { return clicked_; }
    ::Engine::Event<const Result&>& Finished() override { return finished_; }

    // Only the event is raised. A waiting result callback is kept, and a later Finish still calls
    // it.
    void Fail() { showFailed_.Raise(); }

protected:
    void RaiseFinished(const ResultRecord& result) {
        finished_.Raise(result);
        // Subscribers hear the result before the callback does. The callback is moved into a local
        // before it runs, so one that calls Show again can store its successor without replacing
        // the function being executed.
        if (auto callback = std::move(resultCallback_)) callback(result);
    }

private:
    Ads::AdState state_ = Ads::AdState::Default;
    std::vector<Provider> providers_;
    ResultCallback resultCallback_;
    ::Engine::Event<Ads::AdState> stateChanged_;
    ::Engine::Event<bool> availabilityChanged_;
    ::Engine::Event<> readyEvent_, prepareFailed_, willShow_, showing_, showFailed_, clicked_;
    ::Engine::Event<const Result&> finished_;
};

class ScriptedInterstitial final
    : public ScriptedUnit<Ads::IInterstitialController, Ads::IInterstitialAdResult, Ads::InterstitialAdResult> {
public:
    // The result names the default placement, whichever placement was passed to Show.
    void Finish() { RaiseFinished(Ads::InterstitialAdResult(Ads::DefaultPlacement)); }
};

class ScriptedRewarded final
    : public ScriptedUnit<Ads::IRewardedController, Ads::IRewardedAdResult, Ads::RewardedAdResult> {
public:
    void Finish(bool rewarded) {
        Ads::RewardedAdResult result(Ads::DefaultPlacement);
        // Set before the raise, because subscribers and the callback receive the result as const.
        // Finish(false) plays an ad that ended without a reward.
        result.SetWasRewarded(rewarded);
        RaiseFinished(result);
    }
};

class ScriptedBanner final : public ScriptedUnit<Ads::IBannerController, Ads::IBannerAdResult, Ads::BannerAdResult> {
public:
    // Counted apart from the shows. A banner has no Finish, so a result callback given to its Show
    // is stored but not called.
    int hides = 0, destroys = 0;
    void Hide() override { ++hides; }
    void Destroy() override { ++destroys; }
};

class ScriptedAdsService final : public Ads::IAdvertisementsService {
public:
    // True from construction, so a test need not call Initialize first.
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<Ads::IAdUnitControllerBase> GetAdUnitControllerByType(std::type_index resultType) override {
        // The match is on the exact interface type. Asking with the record class RewardedAdResult,
        // or with another type, falls through to nullptr.
        if (resultType == typeid(Ads::IRewardedAdResult)) return rewarded;
        if (resultType == typeid(Ads::IInterstitialAdResult)) return interstitial;
        if (resultType == typeid(Ads::IBannerAdResult)) return banner;
        return nullptr;
    }
    ::Engine::Event<const Ads::IAdImpressionInfo&>& AdImpression() override { return impression; }
    ::Engine::Event<bool>& FullscreenAdShown() override { return fullscreen; }

    // Public and typed, so the test can call Finish or Fail on the same object that the code under
    // test receives through the base interface.
    std::shared_ptr<ScriptedRewarded> rewarded = std::make_shared<ScriptedRewarded>();
    std::shared_ptr<ScriptedInterstitial> interstitial = std::make_shared<ScriptedInterstitial>();
    std::shared_ptr<ScriptedBanner> banner = std::make_shared<ScriptedBanner>();
    ::Engine::Event<const Ads::IAdImpressionInfo&> impression;
    ::Engine::Event<bool> fullscreen;
};

}  // namespace Vantorin::Advertisements::Testing
