#pragma once

#include "game/core/GameAnalyticsManager.h"
#include "game/core/InterstitialsSettings.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class Sound;
}

namespace Tollmere {

class MyGameCurrencyType;

// Turns the freshly loaded game scene into a running game: behind the splash it loads the save,
// starts the studio analytics and the ads facade, initialises the registered managers in order,
// prepares a first run, announces that the saved state is live, hides the splash and shows the
// controls intro or hands over to the tutorial. On focus loss it stamps the exit time, lets the
// managers push their state into the save and writes it.
//
// Game code asks it for ads and payments: it decides whether an interstitial may show now, shows
// rewarded ads with the payment sounds and reports, keeps the driving banner's state, and spends
// currency with the matching sounds.
class GameManager : public VorlGames::Common::Singleton<GameManager> {
public:
    using Action = std::function<void()>;
    using InterstitialSource = GameAnalyticsManager::InterstitialSource;
    using RewardedSource = GameAnalyticsManager::RewardedSource;

    // A premium price as the spend reports give it: whole units, halves to even.
    static int PremiumSpendAmount(float price);

    static constexpr std::string_view ControlsTutorialCompletedKey = "GameManager.ControlsTutorialCompleted";

    // Scene settings: the interstitial settings asset, by its resource name. Unset, the first
    // cooldown is the asset's default of 30 s.
    std::string interstitialsSettingsResource;
    // The asset itself, loaded from the resource name at start-up unless already set.
    std::shared_ptr<InterstitialsSettings> interstitialsSettings;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> completePaymentSound;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> wrongPaymentSound;
    bool showAdBannerInVehicle = false;

    // An interstitial was requested and has not reported back.
    bool interstitialInProgress = false;

    bool ShowAdBannerInVehicle() const { return showAdBannerInVehicle; }
    // The banner is believed to be showing.
    static bool BannerAdActive() { return bannerAdActive; }
    // Raised after BannerAdActive was set by showing or hiding the banner.
    static inline Engine::Event<> BannerAdActiveChanged;

    // The interstitial gate: whether an interstitial is under way.
    bool ShowInterstitialAd(InterstitialSource source, Action onCompleted = nullptr);
    // Runs the gate after `delay` real seconds, with its conditions as they are then.
    void TryShowInterstitialDelayed(float delay, InterstitialSource source, Action onCompleted = nullptr);
    Engine::Routine DelayedAction(float delay, Action action);
    // Whether the request reached a rewarded ad unit.
    bool ShowRewardedAd(RewardedSource source, Action onCompleted = nullptr, Action onFail = nullptr);
    // BannerAdActive after the call; without network nothing changes.
    bool ShowBannerAd();
    void HideBannerAd();
    bool HaveEnoughCurrency(const MyGameCurrencyType* currencyType, double value) const;
    void TrySpendCurrency(const MyGameCurrencyType* currencyType, double value, Action onComplete = nullptr,
                          Action onFail = nullptr);
    void PlayCompletePaymentSound();
    void PlayWrongPaymentSound();
    void OnWrongPayment();
    // True when the rate-us popup was shown.
    bool TryShowRateUsPopup();

    // ---- end of day ----
    static constexpr std::string_view ReviewRequestCounterKey = "REVIEW_REQUEST_COUNTER";
    // Real seconds the day change waits for an accepted interstitial to report before it goes on.
    float interstitialWaitBound = 60.0f;
    // Plays the change of day behind the night screen, over frames.
    void EndDay();
    Engine::Routine EndDayRoutine();
    Engine::Routine LeaveTrucksRoutine(int trucksCount);
    Engine::Routine EnterTrucksRoutine(int trucksCount);
    Engine::Routine WaitForShowInterstitialOnNextDay(float defaultWaitTime);
    void TryShowReviewRequest();

    // Raised once, after a successful start-up and the first-run preparation, before the splash hides.
    Engine::Event<> AfterSaveLoaded;
    // Raised on focus loss after the exit time is stored, before the save is written.
    Engine::Event<> AfterLostFocus;
    // Raised on focus regain with the seconds spent away (2 or more).
    Engine::Event<float> AfterRestoreFocus;

    // The running start-up sequence; empty until launched.
    static Engine::Task<> InitializationAndSaveLoaded;
    // Completes when the start-up sequence has ended (a failed manager initialisation included);
    // fails with the sequence's own failure.
    static Engine::Task<> WaitForInitializationDone();
    // Runs the action once start-up has ended; a failure on the way is logged.
    static void DoAfterInitialization(std::function<void()> action);

    static bool IsControlsTutorialCompleted();
    static void SetControlsTutorialCompleted();
    void StartTutorialIfNeeded();

    bool BlockSavingOnLostFocus() const { return blockSavingOnLostFocus_; }
    void SetBlockSavingOnLostFocus(bool value) { blockSavingOnLostFocus_ = value; }
    float DeltaTime() const { return deltaTime_; }
    bool IsInitialized() const { return initialized; }
    // Earliest real time for the next interstitial.
    float nextInterstitialTime = 0.0f;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    Engine::Task<> DoInitialization();
    Engine::Task<> LoadDataAfterCloudInit();
    void OnCloudSaveInitialized(bool initSuccess);
    void PrepareGame();
    void ShowStartGameUI();
    void SaveOnExit();
    void UpdateTimePassed();
    Engine::Routine TrucksRoutine(int trucksCount, bool leaving);

    static inline bool bannerAdActive = false;

    bool initialized = false;
    bool ownsSequence_ = false;
    bool blockSavingOnLostFocus_ = false;
    bool endDayRunning_ = false;
    float deltaTime_ = 0.0f;
};

}  // namespace Tollmere
