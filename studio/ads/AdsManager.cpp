/*
 * Passes the game's ad requests to the units of the advertisements service and runs the caller's
 * callbacks when a unit reports back. Init fetches the service and its units and subscribes the
 * handlers. A fullscreen request stores its callbacks before it starts the show, and a later event
 * picks the one to run. An interstitial result clears only the callback it ran, while a rewarded
 * result clears both.
 */
#include "studio/ads/AdsManager.h"

#include "platform/core/Debug.h"
#include "sdk/foundation/core/Core.h"
#include "studio/ads/WaitingScreenLink.h"

namespace VorlGames::VorlAds::Runtime {

using namespace Vantorin::Advertisements;

namespace {
// Runs and clears a stored callback; the slot is emptied first so the callback may store a new one.
void RunOnce(AdsManager::Action& slot) {
    auto action = std::move(slot);
    // A moved-from std::function has an unspecified value, so this assignment is what makes the
    // slot empty.
    slot = nullptr;
    if (action) action();
}
}  // namespace

void AdsManager::Start() {
    if (initializeOnStart) Init();
}

// The events were given this object's address, so the handlers must come off before it goes.
// Hiding here releases the waiting screen when the facade is destroyed in the middle of an ad.
void AdsManager::OnDestroy() {
    Unsubscribe();
    WaitingScreenLink::Hide(this);
}

void AdsManager::Init() {
    // A second call would otherwise subscribe every handler twice.
    Unsubscribe();
    // Set before the service is looked up, so IsInitialized tells that Init has run, not that ads
    // are available.
    initialized = true;
    advertsService = Vantorin::Core::GetService<IAdvertisementsService>();
    if (!advertsService) {
        Engine::Debug::LogWarning("AdsManager: no advertisements service; ads are not available");
        return;
    }
    // A missing unit leaves its slot empty, so its requests take the paths for no ad unit.
    rewardedController = AdvertisementsServiceExtensions::GetRewardedController(*advertsService);
    if (rewardedController) {
        rewardedController->Finished().Add(this, &AdsManager::OnRewardedFinished);
        rewardedController->ShowFailed().Add(this, &AdsManager::OnRewardedShowFailed);
    } else {
        Engine::Debug::LogWarning("AdsManager: the advertisements service has no rewarded controller");
    }
    interstitialController = AdvertisementsServiceExtensions::GetInterstitialController(*advertsService);
    if (interstitialController) {
        interstitialController->Finished().Add(this, &AdsManager::OnInterstitialFinished);
        interstitialController->ShowFailed().Add(this, &AdsManager::OnInterstitialShowFailed);
    } else {
        Engine::Debug::LogWarning("AdsManager: the advertisements service has no interstitial controller");
    }
    bannerController = AdvertisementsServiceExtensions::GetBannerController(*advertsService);
    if (!bannerController) Engine::Debug::LogWarning("AdsManager: the advertisements service has no banner controller");
    // This event belongs to the service and not to a unit, so it is subscribed even when units are
    // missing.
    advertsService->FullscreenAdShown().Add(this, &AdsManager::OnFullscreenAdShown);
}

// Mirrors the subscriptions made in Init; a handler added there needs its removal here. It works
// on the stored pointers, so Init must call it before replacing them, and before the first Init it
// does nothing.
void AdsManager::Unsubscribe() {
    if (rewardedController) {
        rewardedController->Finished().Remove(this, &AdsManager::OnRewardedFinished);
        rewardedController->ShowFailed().Remove(this, &AdsManager::OnRewardedShowFailed);
    }
    if (interstitialController) {
        interstitialController->Finished().Remove(this, &AdsManager::OnInterstitialFinished);
        interstitialController->ShowFailed().Remove(this, &AdsManager::OnInterstitialShowFailed);
    }
    if (advertsService) advertsService->FullscreenAdShown().Remove(this, &AdsManager::OnFullscreenAdShown);
}

bool AdsManager::ShowInterstitial(Action onFail, Action onComplete) {
    interstitialSuccessAction = std::move(onComplete);
    interstitialFailAction = std::move(onFail);
    if (auto controller = interstitialController) {
        if (controller->IsReady()) {
            controller->Show();
        } else {
            // The unit may keep this callback, and a strong pointer in it would let the unit keep
            // itself alive. The preparation's answer is ignored: Show is called either way.
            std::weak_ptr<IInterstitialController> weak = controller;
            controller->Prepare([weak](bool) {
                if (auto c = weak.lock()) c->Show();
            });
        }
        return true;
    }
    // Reached only without a unit; an existing interstitial unit is used even when the shortcut is
    // on.
    if (developmentRunShortcut) {
        RunOnce(interstitialSuccessAction);
        return true;
    }
    RunOnce(interstitialFailAction);
    return false;
}

void AdsManager::OnInterstitialFinished(const IInterstitialAdResult&) { RunOnce(interstitialSuccessAction); }
void AdsManager::OnInterstitialShowFailed() { RunOnce(interstitialFailAction); }

bool AdsManager::ShowRewarded(Action onFail, Action onComplete) {
    // Returns before the callbacks are stored, so the new pair is dropped without running.
    if (!rewardedController) return false;
    rewardedSuccessAction = std::move(onComplete);
    rewardedFailAction = std::move(onFail);
    if (developmentRunShortcut) {
        RewardedAdResult rewarded(DefaultPlacement);
        // The shortcut runs through the same handler as a real result, which would call the fail
        // callback without this flag.
        rewarded.SetWasRewarded(true);
        OnRewardedFinished(rewarded);
    } else {
        rewardedController->Show();
    }
    return true;
}

void AdsManager::OnRewardedFinished(const IRewardedAdResult& result) {
    if (!result.WasRewarded()) return RewardedFailed();
    // Both slots are emptied before the callback runs, so a callback that requests the next
    // rewarded ad does not lose its new pair.
    auto success = std::move(rewardedSuccessAction);
    rewardedSuccessAction = nullptr;
    rewardedFailAction = nullptr;
    if (success) success();
    Engine::Debug::Log("Rewarded Success");
}

void AdsManager::OnRewardedShowFailed() { RewardedFailed(); }

// Serves both a failed show and an ad that finished without a reward. When no callback is left, it
// still writes the log line.
void AdsManager::RewardedFailed() {
    auto fail = std::move(rewardedFailAction);
    rewardedSuccessAction = nullptr;
    rewardedFailAction = nullptr;
    if (fail) fail();
    Engine::Debug::Log("Rewarded Fail");
}

void AdsManager::OnFullscreenAdShown(bool shown) {
    if (shown)
        WaitingScreenLink::Show(this);
    else
        WaitingScreenLink::Hide(this);
}

bool AdsManager::ShowBanner() {
    // The setting is checked only for showing; HideBanner works after banners have been switched
    // off.
    if (!bannerController || !bannersEnabled) return false;
    bannerController->Show();
    return true;
}

void AdsManager::HideBanner() {
    if (bannerController) bannerController->Hide();
}

}  // namespace VorlGames::VorlAds::Runtime
