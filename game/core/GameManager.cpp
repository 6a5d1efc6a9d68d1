/*
 * Drives the game scene from loading to play and then serves it. Start launches one coroutine that
 * waits for the save, sets up analytics and ads, runs the registered initialisers and then sets
 * `initialized`, which the focus handler checks before it saves or measures time away. The static
 * InitializationAndSaveLoaded lets other code wait for that sequence. The interstitial gate rests
 * on interstitialInProgress and nextInterstitialTime, and the end-of-day routine passes through it
 * after its truck scenes. Callbacks that can outlive the manager hold an Engine::Ref and test it
 * before use.
 */
#include "game/core/GameManager.h"

#include "game/core/DayEndTrucks.h"
#include "game/core/GameAnalyticsManager.h"
#include "game/core/GameAudioManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/ui/RateUsManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/environment/EnvironmentManager.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/city/NpcManager.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "game/world/tutorial/TutorialManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/net/NetworkReachability.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Format.h"
#include "platform/storage/Preferences.h"
#include "studio/ads/AdsManager.h"
#include "studio/ads/WaitingScreenLink.h"
#include "studio/analytics/AnalyticsManager.h"

#include <chrono>
#include "studio/audio/AudioManager.h"
#include "studio/common/GameInitialization.h"
#include "studio/common/Logger.h"
#include "studio/review/ReviewManager.h"

#include <cmath>
#include <stdexcept>

namespace Tollmere {
namespace {

using Engine::Debug;
using Engine::Format;
using Engine::Time;
using VorlGames::Common::DescribeException;
using VorlGames::VorlAds::Runtime::AdsManager;
using VorlGames::VorlAnalytics::Scripts::AnalyticsManager;
using VorlGames::VorlMisc::Initialization::GameInitialization;

// Compared with a strict greater-than in OnApplicationFocus, so a focus change at exactly 5.0 is
// still ignored.
constexpr float kFocusGraceSeconds = 5.0f;
// In seconds. UpdateTimePassed drops an absence of 1.9 and reports one of 2.0.
constexpr double kLeastTimeAway = 2.0;
// How long the focus-loss save may hold the frame for its write.
constexpr std::chrono::milliseconds kFocusLossWriteBound{3000};

// For managers the calling step cannot do without: a missing one throws, and `what` serves only
// the message. Optional managers are looked up with Instance() and a null test instead.
template <class T>
T& Require(const char* what) {
    if (T* instance = T::Instance()) return *instance;
    throw std::runtime_error(std::string("GameManager: no ") + what + " in the scene");
}

// Operations of the world managers; each does nothing when its manager is not in the scene.
void FixTrucks() {
    if (DeliveryTrucksManager* trucks = DeliveryTrucksManager::Instance()) trucks->FixTrucks();
}
void OnFirstGameStartOfWorld() {
    if (PackagesManager* packages = PackagesManager::Instance()) packages->OnFirstGameStart();
    if (VehiclesManager* vehicles = VehiclesManager::Instance()) vehicles->OnFirstGameStart();
}
void PlayDefaultMusic() {
    if (GameAudioManager* audio = GameAudioManager::Instance()) audio->PlayDefaultMusic();
}
// A premium price is reported in whole units, halves to even; a contract paid in neither of the two
// currencies reports no spend.
template <class C>
void ReportSpend(const C& contract, float price, GameAnalyticsManager::PremiumSpendSource premiumSource,
                 GameAnalyticsManager::MoneySpendSource moneySource) {
    // Currencies are matched by address against the two shared objects. Null has to leave first,
    // since it would compare equal to a shared currency that is not set.
    const MyGameCurrencyType* currency = contract.GetUpgradeCurrency();
    if (!currency) return;
    if (currency == GameCurrencies::PremiumCurrency.get())
        GameAnalyticsManager::ReportPremiumSpend(premiumSource, GameManager::PremiumSpendAmount(price));
    else if (currency == GameCurrencies::MoneyCurrency.get())
        GameAnalyticsManager::ReportMoneySpend(moneySource, price);
}

// Attached once: a later start replaces the earlier subscriptions.
void SubscribeSpendReporters() {
    using Premium = GameAnalyticsManager::PremiumSpendSource;
    using Money = GameAnalyticsManager::MoneySpendSource;
    // Static, so a later scene's manager can remove what an earlier one added. Without the removal
    // each restart would add another set of handlers, and one purchase would be reported several
    // times.
    static Engine::EventToken tokens[4] = {};
    ContractManager::OnUnlockedUpgradeContract.Remove(tokens[0]);
    ContractManager::OnUpgradeUpgradeContract.Remove(tokens[1]);
    ContractManager::OnUnlockedDeliveryContract.Remove(tokens[2]);
    ContractManager::OnUpgradeDeliveryContract.Remove(tokens[3]);
    // The four handlers capture nothing, so they stay valid after the manager that subscribed them
    // is gone.
    tokens[0] = ContractManager::OnUnlockedUpgradeContract.Add([](UpgradeContract* contract, float price) {
        if (contract) ReportSpend(*contract, price, Premium::UNLOCK_UPGRADE_CONTRACT, Money::UNLOCK_UPGRADE_CONTRACT);
    });
    tokens[1] = ContractManager::OnUpgradeUpgradeContract.Add([](UpgradeContract* contract, float price) {
        if (!contract) return;
        ReportSpend(*contract, price, Premium::UPGRADE_UPGRADE_CONTRACT, Money::UPGRADE_UPGRADE_CONTRACT);
        GameAnalyticsManager::ReportUpgradesUpgrade(contract->id);
    });
    tokens[2] = ContractManager::OnUnlockedDeliveryContract.Add([](DeliveryContract* contract, float price) {
        if (contract) ReportSpend(*contract, price, Premium::UNLOCK_DELIVERY_CONTRACT, Money::UNLOCK_DELIVERY_CONTRACT);
    });
    tokens[3] = ContractManager::OnUpgradeDeliveryContract.Add([](DeliveryContract* contract, float price) {
        if (!contract) return;
        ReportSpend(*contract, price, Premium::UPGRADE_DELIVERY_CONTRACT, Money::UPGRADE_DELIVERY_CONTRACT);
        GameAnalyticsManager::ReportDeliveryUpgrade(contract->GetTruckName());
    });
}
void SetGameClockPaused(bool value) {
    if (GameTimeManager* clock = GameTimeManager::Instance()) clock->SetPause(value);
}
void ReportControlsIntroShown() { GameAnalyticsManager::ReportControlsIntroShown(); }
void ReportControlsIntroFinished() { GameAnalyticsManager::ReportControlsIntroFinished(); }
void TryStartTutorial() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->TryStartTutorial();
}

// The action is a by-value parameter, so the coroutine frame keeps it alive across the wait. An
// exception thrown by the action lands in the same catch-all as one from the wait; the task is
// forgotten by its caller, so the log is where it shows.
Engine::Task<> RunAfterInitialization(std::function<void()> action) {
    try {
        co_await GameManager::WaitForInitializationDone();
        if (action) action();
    } catch (const Engine::OperationCanceledException&) {
        // The game manager went (a scene change) before start-up ended: nothing to do after it.
    } catch (...) {
        VorlGames::Common::Logger::LogException(std::current_exception());
    }
}

}  // namespace

// Static, so code can wait on it without a manager at hand, even before one has started.
Engine::Task<> GameManager::InitializationAndSaveLoaded;

int GameManager::PremiumSpendAmount(float price) {
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2, 3.5 gives 4 and 2.6 gives 3.
    return static_cast<int>(std::nearbyint(static_cast<double>(price)));
}

// May be called before the manager exists: it looks again each frame until Start has stored a
// task.
Engine::Task<> GameManager::WaitForInitializationDone() {
    while (!InitializationAndSaveLoaded.IsValid()) co_await Engine::Tasks::NextFrame();
    // OnDestroy can reset the static, and a later Start can replace it, during the wait. Awaiting
    // a local copy keeps this waiter on the sequence it found.
    auto sequence = InitializationAndSaveLoaded;
    co_await sequence;
}

// Returns at once. The action also runs when the managers failed to initialise, because that path
// ends the sequence with a plain co_return; an action that needs a ready game has to check
// IsInitialized().
void GameManager::DoAfterInitialization(std::function<void()> action) {
    RunAfterInitialization(std::move(action)).Forget();
}

bool GameManager::IsControlsTutorialCompleted() {
    using Engine::Storage::Preferences;
    // A missing key and a value other than 1 both count as not completed.
    return Preferences::HasKey(ControlsTutorialCompletedKey) && Preferences::GetInt(ControlsTutorialCompletedKey) == 1;
}

void GameManager::SetControlsTutorialCompleted() {
    using Engine::Storage::Preferences;
    Preferences::SetInt(ControlsTutorialCompletedKey, 1);
    // A failed write is logged but not passed on, so the caller cannot tell it from a good one.
    if (auto status = Preferences::Save(); !status)
        Debug::LogWarning("GameManager: preferences not saved: " + status.Error());
}

void GameManager::StartTutorialIfNeeded() { TryStartTutorial(); }

void GameManager::Start() {
    // A duplicate leaves before ownsSequence_ is set, so its OnDestroy does not clear the real
    // manager's sequence.
    if (IsDuplicate()) return;
    Require<UIManager>("UIManager").ShowSplashScreen();
    ownsSequence_ = true;
    InitializationAndSaveLoaded = DoInitialization();
}

void GameManager::Update() { deltaTime_ = Time::deltaTime(); }

void GameManager::OnDestroy() {
    // The sequence belongs to this scene's game manager; a later one starts its own.
    if (ownsSequence_) InitializationAndSaveLoaded = {};
}

// Bound to this manager: destroyed while it waits, the sequence ends canceled.
Engine::Task<> GameManager::DoInitialization() {
    try {
        co_await Engine::Tasks::NextFrame();
        Debug::Log(Format("GameManager start game initialization, time: {0:0.00}", Time::realtimeSinceStartup()));

        auto& saver = Require<GameDataSaver>("GameDataSaver");
        // Held by shared_ptr because the OnDataLoaded handler can outlive this coroutine's frame;
        // a local captured by reference would then dangle.
        auto dataLoaded = std::make_shared<bool>(false);
        // Both handlers are added before StartLoad, so an event raised during that call is not
        // missed.
        saver.e_OnCloudSaveInitialized.Add(this, &GameManager::OnCloudSaveInitialized);
        saver.OnDataLoaded.Add([dataLoaded] { *dataLoaded = true; });
        saver.StartLoad();
        Engine::Ref<GameDataSaver> saverRef(saver);
        // The Ref tests false once the saver is destroyed, and then only the flag can end the
        // wait.
        auto loaded = [dataLoaded, saverRef] {
            Debug::Log(Format("GameManager wait for dataLoaded, time: {0:0.00}", Time::realtimeSinceStartup()));
            // A store made ready before we subscribed raises no second OnDataLoaded.
            return *dataLoaded || (saverRef && saverRef->IsDataLoaded());
        };
        co_await Engine::Tasks::WaitUntilTrue(loaded);

        auto& analytics = Require<AnalyticsManager>("AnalyticsManager");
        analytics.Initialize();
        analytics.UpdateConsent(true);
        // An asset set beforehand wins over the resource name. If there is still none afterwards,
        // the cooldown comes from a default-constructed InterstitialsSettings.
        if (!interstitialsSettings && !interstitialsSettingsResource.empty())
            interstitialsSettings = InterstitialsSettings::Load(interstitialsSettingsResource);
        const float cooldown = interstitialsSettings ? interstitialsSettings->InitialCooldownInterstitials
                                                     : InterstitialsSettings().InitialCooldownInterstitials;
        // Counted from this point of start-up, not from launch: reached at 12 s of real time with
        // a cooldown of 30 s, the gate opens at 42 s.
        nextInterstitialTime = Time::realtimeSinceStartup() + cooldown;
        // The facade holds the game's waiting screen while a fullscreen ad shows.
        VorlGames::VorlAds::Runtime::WaitingScreenLink::Bind(
            [](const void* holder) {
                // The screen is looked up at each call, so the binding keeps no pointer to one
                // that a scene change could destroy.
                if (auto* screen = WaitingScreenSystem::Instance()) screen->Show(holder);
            },
            [](const void* holder) {
                if (auto* screen = WaitingScreenSystem::Instance()) screen->Hide(holder);
            });
        // Comes after the binding, so that the waiting screen is already connected when the facade
        // starts.
        Require<AdsManager>("AdsManager").Init();

        co_await Engine::Tasks::Delay(0.5);
        Debug::Log(Format("GameManager: before initialization, time: {0:0.00}", Time::realtimeSinceStartup()));

        // Carries the exception out of the handler, so the time below is logged for both outcomes
        // before the paths part.
        std::exception_ptr failure;
        try {
            // The synchronous pass ends before the asynchronous one begins. FixTrucks follows both
            // by a second and is skipped when either throws.
            GameInitialization::InitializeSync();
            co_await GameInitialization::InitializeAsync();
            co_await Engine::Tasks::Delay(1.0);
            FixTrucks();
        } catch (...) {
            failure = std::current_exception();
        }
        Debug::Log(Format("GameManager: after initialization, time: {0:0.00}", Time::realtimeSinceStartup()));
        if (failure) {
            // The game stays on the splash; waiters are released as after a good start.
            Debug::LogError("GameManager: initialization failed with exception!\n" + DescribeException(failure));
            // `initialized` stays false here, so focus changes neither save nor report time away,
            // and AfterSaveLoaded is not raised.
            co_return;
        }

        // From here on focus changes are acted on. No co_await follows, so the first-run setup,
        // the AfterSaveLoaded listeners and the hiding of the splash run without a frame between
        // them.
        initialized = true;
        PrepareGame();
        AfterSaveLoaded.Raise();
        Require<UIManager>("UIManager").HideSplashScreen();
        ShowStartGameUI();
    } catch (...) {
        // Nobody may be awaiting the sequence: say why it ended before its waiters hear of it.
        VorlGames::Common::Logger::LogException(std::current_exception());
        // Rethrown so that the task itself fails and code awaiting it receives the same exception.
        throw;
    }
}

void GameManager::OnCloudSaveInitialized(bool initSuccess) {
    (void)initSuccess;
    // LoadData is requested after a successful and a failed cloud start alike. The task is
    // forgotten, so this handler returns to the saver at once.
    LoadDataAfterCloudInit().Forget();
}

Engine::Task<> GameManager::LoadDataAfterCloudInit() {
    // Moves the LoadData call out of the saver's own event, which is still being raised when this
    // coroutine is started.
    co_await Engine::Tasks::Delay(0.1);
    Require<GameDataSaver>("GameDataSaver").LoadData(false);
}

void GameManager::PrepareGame() {
    // A failure in here is logged and goes no further, so start-up still raises AfterSaveLoaded
    // and hides the splash.
    try {
        auto& saver = Require<GameDataSaver>("GameDataSaver");
        auto& analytics = Require<AnalyticsManager>("AnalyticsManager");
        // Read before IncreaseGameRuns below. In the other order the count would already be raised
        // on a first run, and the world's first-run setup would be skipped.
        if (saver.GetGameRuns() == 0) {
            Debug::Log("First game run!");
            OnFirstGameStartOfWorld();
            analytics.ReportTenjinCVOnFirstGameRun();
        } else {
            analytics.ReportTenjinCVOnOtherGameRun();
        }
        saver.IncreaseGameRuns(false);
        PlayDefaultMusic();
        SubscribeSpendReporters();
    } catch (...) {
        Debug::LogError("Failed prepare game\n" + DescribeException(std::current_exception()));
    }
}

void GameManager::ShowStartGameUI() {
    auto& ui = Require<UIManager>("UIManager");
    ui.SetTopBarVisible(true, true);
    // The player hears once that the saved game could not be used (it is kept, not deleted).
    if (auto* saver = GameDataSaver::Instance(); saver && saver->StartedOverRejectedSlots()) {
        Debug::Log("GameManager: the saved game could not be used; the player is told");
        ui.ShowQuickInfo(GameText::Localize("UI_SAVE_REJECTED_INFO"));
    }
    const bool completed = IsControlsTutorialCompleted();
    Debug::Log(Format("isControlsTutorialCompleted: {0}", completed));
    if (completed) {
        StartTutorialIfNeeded();
        return;
    }
    // Game time stands still while the controls intro is up. Only the callback passed to
    // ShowControlsTutorial starts it again here, so that callback has to run for the day to move
    // on.
    SetGameClockPaused(true);
    ReportControlsIntroShown();
    Engine::Ref<GameManager> self(this);
    // The clock and the report do not depend on this manager and run even if it has gone; only the
    // tutorial step needs it.
    ui.ShowControlsTutorial([self] {
        SetGameClockPaused(false);
        ReportControlsIntroFinished();
        if (GameManager* manager = self.get()) manager->StartTutorialIfNeeded();
    });
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    // Keeps a focus loss during start-up from writing a save before the managers are initialised.
    if (!initialized || !(Time::time() > kFocusGraceSeconds)) return;
    if (hasFocus)
        UpdateTimePassed();
    else
        SaveOnExit();
}

void GameManager::SaveOnExit() {
    // While blocked, the exit time is not stamped and AfterLostFocus is not raised either, so the
    // next return is measured from the older stamp.
    if (blockSavingOnLostFocus_) return;
    auto& saver = Require<GameDataSaver>("GameDataSaver");
    Debug::Log(Format("Saving state on exit {0}", Time::time()));
    // Stamp first, then the listeners, then the write: anything set after SaveData would not be
    // part of this save.
    saver.SetGameExitTime(Engine::DateTime::UtcNow());
    AfterLostFocus.Raise();
    saver.SaveData();
    // The platform may end an app that lost the focus at any moment: the save must be on the disk.
    (void)saver.WaitForWrites(kFocusLossWriteBound);
}

void GameManager::UpdateTimePassed() {
    using VorlGames::Common::Logger;
    auto& saver = Require<GameDataSaver>("GameDataSaver");
    Logger::Log(this, "UpdateTimePassed");
    const auto now = Engine::DateTime::UtcNow();
    // Both times are UTC, so a change of time zone does not alter the difference. A device clock
    // set back gives a negative number, which the next test drops as well.
    const double seconds = (now - saver.GetGameExitTime()).TotalSeconds();
    if (seconds < kLeastTimeAway) return;
    Logger::Log(this, Format("Time lasted in seconds: {0}", seconds));
    AfterRestoreFocus.Raise(static_cast<float>(seconds));
    // Moves the starting point to this return, so a second focus gain without a loss in between
    // does not count the same time twice. With an exit at 0 s and a return at 90 s, a further gain
    // at 100 s reports 10 and not 100.
    saver.SetGameExitTime(now);
}

// ---- ad gates and payments ----

namespace {
const InterstitialsSettings& SettingsOrDefaults(const std::shared_ptr<InterstitialsSettings>& settings) {
    // Lives until the program ends, so the returned reference stays valid when there are no
    // settings. Otherwise the reference lasts only as long as the caller's settings object.
    static const InterstitialsSettings defaults;
    return settings ? *settings : defaults;
}

// A sound the scene leaves unset plays nothing.
void PlaySfx(const std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound>& sound) {
    if (!sound) return;
    if (auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance()) audio->PlaySfx(sound);
}
}  // namespace

// When a condition refuses, this returns false and onCompleted is not called; a show that fails
// later does not call it either. Callers must not rely on it to continue.
bool GameManager::ShowInterstitialAd(InterstitialSource source, Action onCompleted) {
    const auto& settings = SettingsOrDefaults(interstitialsSettings);
    auto* saver = GameDataSaver::Instance();
    const int deliveriesAndPickups = saver ? saver->GetDeliveredPackagesCount() + saver->GetPickedUpPackagesCount() : 0;
    const bool fromCustomer =
        source == InterstitialSource::DELIVERY_PACKAGE_TO_NPC || source == InterstitialSource::PICKUP_PACKAGE_FROM_NPC;
    // Only the two customer sources need this much trade first. Both counts are added: with a
    // threshold of 5, 3 deliveries and 1 pickup refuse, 3 and 2 pass. A missing saver counts as 0.
    if (fromCustomer && deliveriesAndPickups < settings.DeliveriesAndPickupsToShowInterstitials) return false;
    if (interstitialInProgress) return false;
    // The field keeps a float: compare in its precision, so that the time it was set to counts as reached.
    if (nextInterstitialTime > static_cast<float>(Time::realtimeSinceStartup())) return false;
    auto* ads = AdsManager::Instance();
    if (!ads) return false;

    // Set before the request, so that a handler called from within ShowInterstitial can clear it
    // and the cleared value stands.
    interstitialInProgress = true;
    Engine::Ref<GameManager> self(this);
    auto onFail = [self, source] {
        // Frees the gate but leaves nextInterstitialTime alone, so a failed show costs no cooldown
        // and another request may follow at once.
        if (GameManager* manager = self.get()) manager->interstitialInProgress = false;
        GameAnalyticsManager::ReportAdInterstitialShowFail(source);
    };
    auto onComplete = [self, source, onCompleted] {
        if (GameManager* manager = self.get()) {
            manager->interstitialInProgress = false;
            // The cooldown starts at this report, not at the request, so the length of the ad does
            // not use it up.
            manager->nextInterstitialTime =
                Time::realtimeSinceStartup() +
                SettingsOrDefaults(manager->interstitialsSettings).CooldownBetweenInterstitials;
        }
        // Outside the manager check, so the caller's continuation runs even when a scene change
        // removed the manager during the ad. The gate is already free and the cooldown set by
        // then.
        if (onCompleted) onCompleted();
        GameAnalyticsManager::ReportAdInterstitialShow(source);
    };
    return ads->ShowInterstitial(onFail, onComplete);
}

void GameManager::TryShowInterstitialDelayed(float delay, InterstitialSource source, Action onCompleted) {
    Engine::Ref<GameManager> self(this);
    StartRoutine(DelayedAction(delay, [self, source, onCompleted] {
        // The gate's answer is dropped: if it refuses at that time, onCompleted is simply not
        // called.
        if (GameManager* manager = self.get()) manager->ShowInterstitialAd(source, onCompleted);
    }));
}

Engine::Routine GameManager::DelayedAction(float delay, Action action) {
    co_await Engine::Tasks::WaitRealSeconds(delay);
    if (action) action();
}

bool GameManager::ShowRewardedAd(RewardedSource source, Action onCompleted, Action onFail) {
    auto* ads = AdsManager::Instance();
    // Without an ads facade neither callback runs, and the false result is the only sign of it.
    if (!ads) return false;
    Engine::Ref<GameManager> self(this);
    auto rewarded = [self, source, onCompleted] {
        // Only the sound depends on the manager. The reward below is given even if the manager
        // went while the ad was showing.
        if (GameManager* manager = self.get()) manager->PlayCompletePaymentSound();
        if (onCompleted) onCompleted();
        GameAnalyticsManager::ReportAdRewardedShow(source);
    };
    auto failed = [self, source, onFail] {
        if (GameManager* manager = self.get()) manager->PlayWrongPaymentSound();
        GameAnalyticsManager::ReportAdRewardedShowFail(source);
        if (onFail) onFail();
    };
    return ads->ShowRewarded(failed, rewarded);
}

bool GameManager::ShowBannerAd() {
    if (!Engine::Net::NetworkReachability::IsReachable()) return bannerAdActive;
    auto* ads = AdsManager::Instance();
    // Without an ads facade the state becomes false. The event follows even when the value did not
    // change, so listeners must accept repeats.
    bannerAdActive = ads && ads->ShowBanner();
    BannerAdActiveChanged.Raise();
    return bannerAdActive;
}

void GameManager::HideBannerAd() {
    bannerAdActive = false;
    if (auto* ads = AdsManager::Instance()) ads->HideBanner();
    BannerAdActiveChanged.Raise();
}

bool GameManager::HaveEnoughCurrency(const MyGameCurrencyType* currencyType, double value) const {
    auto* currencies = GameCurrencies::Instance();
    // Without GameCurrencies in the scene nothing is affordable.
    return currencies && currencies->HasEnough(currencyType, value);
}

void GameManager::TrySpendCurrency(const MyGameCurrencyType* currencyType, double value, Action onComplete,
                                   Action onFail) {
    auto* currencies = GameCurrencies::Instance();
    // A missing GameCurrencies takes the same path as a refused spend. Of the two callbacks only
    // the matching one is called, before this method returns and ahead of its sound.
    if (currencies && currencies->TrySpend(currencyType, value)) {
        if (onComplete) onComplete();
        PlayCompletePaymentSound();
        return;
    }
    if (onFail) onFail();
    OnWrongPayment();
}

void GameManager::PlayCompletePaymentSound() { PlaySfx(completePaymentSound); }
void GameManager::PlayWrongPaymentSound() { PlaySfx(wrongPaymentSound); }
void GameManager::OnWrongPayment() { PlayWrongPaymentSound(); }

bool GameManager::TryShowRateUsPopup() {
    auto* rateUs = RateUsManager::Instance();
    auto* saver = GameDataSaver::Instance();
    return rateUs && saver && rateUs->TryShowRateUs(saver->GetDeliveredPackagesCount());
}

// ---- end of day ----

namespace {
void ShowTutorialIfActive() {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->ShowTutorialIfActive();
}

void SetPlayerFrozen(bool frozen) {
    auto* players = PlayerManager::Instance();
    if (PlayerController* player = players ? players->Player() : nullptr) player->SetControlsEnabled(!frozen);
}

ITrucksMoveSequence* TrucksSequence(bool leaving) {
    IDayEndTrucks* trucks = IDayEndTrucks::Find();
    // The callers test for null, since a scene may have no truck provider.
    if (!trucks) return nullptr;
    return leaving ? trucks->PlayerBaseLeaveTruckSequence() : trucks->PlayerBaseEnterTruckSequence();
}

void SetLights(bool night) {
    if (auto* environment = EnvironmentManager::Instance())
        night ? environment->SetNightLights() : environment->SetDayLights();
}
}  // namespace

void GameManager::EndDay() {
    // A second tap while the night screen is up would skip a whole day.
    if (endDayRunning_) {
        Debug::LogWarning("GameManager: the day is already ending");
        return;
    }
    StartRoutine(EndDayRoutine());
}

Engine::Routine GameManager::EndDayRoutine() {
    // Set before the first co_await and cleared once the morning is on screen, so EndDay turns
    // away calls made during the waits between.
    endDayRunning_ = true;
    SetPlayerFrozen(true);
    if (auto* ui = UIManager::Instance()) {
        co_await ui->ShowNightBackgroundRoutine();
        ui->SetPlayerMovementInputsVisible(false);
        ui->SetTopBarVisible(false, true);
        ui->HideTutorialIfVisible(true);
    }

    IDayEndTrucks* trucks = IDayEndTrucks::Find();
    // Both counts are taken before the day changes below, because the day-change handlers may
    // alter which trucks are due.
    const int leaving = trucks ? trucks->TruckLeaveTodayCount() : 0;
    const int arriving = trucks ? trucks->TruckEnterNextDayCount() : 0;

    SetGameClockPaused(true);
    if (auto* clock = GameTimeManager::Instance()) clock->SetNextDay();
    if (auto* npcs = NpcManager::Instance()) npcs->OnDayChanged();
    if (IDayEndTrucks* current = IDayEndTrucks::Find()) current->OnDayChange();
    if (auto* packages = PackagesManager::Instance()) packages->OnDayChange();
    if (auto* gasStation = GasStationManager::Instance()) gasStation->OnDayChange();
    // Requested after the day-change handlers, so it includes their results, and before the truck
    // scenes and the ad, so the new day's save does not depend on those waits finishing.
    if (auto* saver = GameDataSaver::Instance()) saver->SaveData();

    // A count of 0 skips its scene, together with the change of lights inside it.
    if (leaving > 0) co_await LeaveTrucksRoutine(leaving);
    if (arriving > 0) co_await EnterTrucksRoutine(arriving);
    co_await WaitForShowInterstitialOnNextDay(1.0f);

    // Needed although the arrival scene sets day lights too: with 2 trucks leaving and 0 arriving,
    // only the leaving scene ran, and it left the night lights on.
    SetLights(false);
    SetPlayerFrozen(false);
    // The UI is looked up again, since the pointer from the start of the routine may be stale
    // after the waits.
    if (auto* shown = UIManager::Instance()) {
        shown->SetPlayerMovementInputsVisible(true);
        shown->SetTopBarVisible(true, true);
    }
    ShowTutorialIfActive();
    SetGameClockPaused(false);
    // Comes after lights, controls and top bar are restored, so the player does not see them
    // change.
    if (auto* shown = UIManager::Instance()) shown->HideNightBackground(false);
    endDayRunning_ = false;
    TryShowReviewRequest();
}

Engine::Routine GameManager::LeaveTrucksRoutine(int trucksCount) { co_await TrucksRoutine(trucksCount, true); }
Engine::Routine GameManager::EnterTrucksRoutine(int trucksCount) { co_await TrucksRoutine(trucksCount, false); }

Engine::Routine GameManager::TrucksRoutine(int trucksCount, bool leaving) {
    co_await Engine::Tasks::WaitScaledSeconds(1.0);
    // Switched while the night screen still covers the scene: night for departures, day for
    // arrivals.
    SetLights(leaving);
    ITrucksMoveSequence* sequence = TrucksSequence(leaving);
    // Without a sequence the scene is still uncovered for the half-second wait and then covered
    // again.
    if (sequence) {
        sequence->SetEnableSequence(true);
        sequence->PrepareTrucks(trucksCount);
    }
    if (auto* ui = UIManager::Instance()) ui->HideNightBackground(false);
    if (sequence) co_await sequence->Play();
    co_await Engine::Tasks::WaitScaledSeconds(0.5);
    // Covers the scene again, so the arrivals or the ad that follow start from the same state as
    // this routine did.
    if (auto* ui = UIManager::Instance()) co_await ui->ShowNightBackgroundRoutine();
    // Looked up again: the scene may have outlived its provider.
    if (ITrucksMoveSequence* done = TrucksSequence(leaving)) done->SetEnableSequence(false);
}

Engine::Routine GameManager::WaitForShowInterstitialOnNextDay(float defaultWaitTime) {
    // Shared with the ad callback, which can run after this routine has stopped waiting.
    auto adEnded = std::make_shared<bool>(false);
    // A refused ad costs the day change only defaultWaitTime; an accepted one adds its own wait
    // before that.
    const bool showing = ShowInterstitialAd(InterstitialSource::NEXT_DAY, [adEnded] { *adEnded = true; });
    if (showing) {
        // A failed show clears interstitialInProgress; an ads facade that never reports is waited for
        // only so long.
        const float deadline = Time::realtimeSinceStartup() + interstitialWaitBound;
        Engine::Ref<GameManager> self(this);
        auto over = [adEnded, self, deadline] {
            const GameManager* manager = self.get();
            // Ends on a completed ad, a destroyed manager, a failed show or the deadline. Asked at
            // 100 s with a bound of 60 s, the wait is over at 160 s of real time at the latest,
            // checked once the condition is next evaluated.
            return *adEnded || !manager || !manager->interstitialInProgress || Time::realtimeSinceStartup() >= deadline;
        };
        co_await Engine::Tasks::WaitUntilTrue(over);
        // Still in progress means that neither handler has reported. A failed show has cleared the
        // flag and gives no warning.
        if (!*adEnded && interstitialInProgress)
            Debug::LogWarning(
                Format("GameManager: the next-day interstitial did not report within {0} s; the day goes on",
                       interstitialWaitBound));
    }
    co_await Engine::Tasks::WaitScaledSeconds(defaultWaitTime);
}

void GameManager::TryShowReviewRequest() {
    using Engine::Storage::Preferences;
    const int counter = Preferences::HasKey(ReviewRequestCounterKey) ? Preferences::GetInt(ReviewRequestCounterKey) : 0;
    // Stored values 0, 1 and 2 pass and leave 1, 2 and 3, so the request stops after three day
    // ends. A day without a ReviewManager in the scene counts as one of them.
    if (counter > 2) return;
    if (auto* review = VorlGames::VorlReview::Runtime::ReviewManager::Instance()) review->ShowReview();
    Preferences::SetInt(ReviewRequestCounterKey, counter + 1);
    if (auto status = Preferences::Save(); !status)
        Debug::LogWarning("GameManager: preferences not saved: " + status.Error());
}

}  // namespace Tollmere
