#pragma once

#include "sdk/ads/IAdvertisementsService.h"

#include <functional>
#include <memory>

// An ads service whose ad units a test drives: shows and preparations are counted, results raised on
// demand. Tests put it into the SDK core with Core::SetServices.
namespace Vantorin::Advertisements::Testing {

namespace Ads = Vantorin::Advertisements;

class ScriptedInterstitial final : public Ads::IInterstitialController {
public:
    bool ready = true;
    bool prepareAnswer = false;
    int shows = 0, prepares = 0;
    bool IsReady() const override { return ready; }
    void Show() override { ++shows; }
    void Prepare(std::function<void(bool)> callback) override {
        ++prepares;
        callback(prepareAnswer);
    }
    Engine::Event<const Ads::IInterstitialAdResult&>& Finished() override { return finished; }
    Engine::Event<const Ads::IInterstitialAdResult&>& ShowFailed() override { return failed; }
    void Finish() { finished.Raise(Ads::InterstitialAdResult(Ads::DefaultPlacement)); }
    void Fail() { failed.Raise(Ads::InterstitialAdResult(Ads::DefaultPlacement)); }

private:
    Engine::Event<const Ads::IInterstitialAdResult&> finished, failed;
};

class ScriptedRewarded final : public Ads::IRewardedController {
public:
    int shows = 0;
    bool IsReady() const override { return true; }
    void Show() override { ++shows; }
    Engine::Event<const Ads::IRewardedAdResult&>& Finished() override { return finished; }
    Engine::Event<const Ads::IRewardedAdResult&>& ShowFailed() override { return failed; }
    void Finish(bool rewarded) {
        Ads::RewardedAdResult result(Ads::DefaultPlacement);
        result.wasRewarded = rewarded;
        finished.Raise(result);
    }
    void Fail() { failed.Raise(Ads::RewardedAdResult(Ads::DefaultPlacement)); }

private:
    Engine::Event<const Ads::IRewardedAdResult&> finished, failed;
};

class ScriptedBanner final : public Ads::IBannerController {
public:
    int shows = 0, hides = 0;
    void Show() override { ++shows; }
    void Hide() override { ++hides; }
};

class ScriptedAdsService final : public Ads::IAdvertisementsService {
public:
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<Ads::IRewardedController> GetRewardedController() override { return rewarded; }
    std::shared_ptr<Ads::IInterstitialController> GetInterstitialController() override { return interstitial; }
    std::shared_ptr<Ads::IBannerController> GetBannerController() override { return banner; }
    Engine::Event<bool>& FullscreenAdShown() override { return fullscreen; }

    std::shared_ptr<ScriptedRewarded> rewarded = std::make_shared<ScriptedRewarded>();
    std::shared_ptr<ScriptedInterstitial> interstitial = std::make_shared<ScriptedInterstitial>();
    std::shared_ptr<ScriptedBanner> banner = std::make_shared<ScriptedBanner>();
    Engine::Event<bool> fullscreen;
};

}  // namespace Vantorin::Advertisements::Testing
