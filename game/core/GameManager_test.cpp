// The game manager: start-up, focus and pause, ad gates and payments, and the end of day.

#include "game/core/CameraManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/GameAudioManager.h"
#include "game/world/player/ActionsManager.h"
#include "game/world/player/ThrowAction.h"
#include "game/world/city/CityManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInputSystem.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/Vehicle.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/core/DayEndTrucks.h"
#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/world/environment/EnvironmentManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/minimap/MinimapRouteServices.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/interaction/Interactable.h"
#include "game/world/vehicles/Vehicle.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/tutorial/TutorialDefines.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/tutorial/TutorialObjectives.h"
#include "platform/input/InputInjection.h"
#include "platform/testing/LogCapture.h"
#include "game/core/SceneTypes.h"
#include "game/core/SettingsManager.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/ui/testing/GameUIFixture.h"
#include "studio/localization/LocalizationManager.h"
#include "studio/localization/SceneTypes.h"
#include "game/ui/MenuView.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "studio/localization/GameText.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanelIdentifier.h"
#include "game/world/SceneTypes.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/SceneTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/SceneTypes.h"
#include "platform/runtime/DateTime.h"
#include "platform/scene/SceneLoader.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/framework/UIBackInput.h"
#include "game/ui/framework/UIButton.h"
#include "game/core/Utilities.h"
#include "platform/storage/Database.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"
#include "platform/testing/Scopes.h"
#include "platform/testing/TestHost.h"
#include "platform/net/NetworkReachability.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/services/InAppReview.h"
#include "studio/review/ReviewManager.h"
#include "studio/review/SceneTypes.h"
#include "sdk/ads/ScriptedAdsService.h"
#include "sdk/ads/IAdvertisementsService.h"
#include "sdk/foundation/core/Core.h"
#include "studio/ads/AdsManager.h"
#include "studio/audio/AudioCategory.h"
#include "studio/audio/AudioManager.h"
#include "studio/audio/Sound.h"
#include "platform/audio/AudioSource.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/AnalyticsManager.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/common/IInitializable.h"
#include "studio/common/InitializationHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tollmere;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::SceneObject;
using Engine::LogType;
using Engine::Storage::Preferences;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using VorlGames::VorlMisc::Initialization::IInitializable;
using VorlGames::VorlMisc::Initialization::InitializationHandler;

namespace {

// A manager of the ordered start-up that logs "init <name>" and may throw.
class FakeManager : public Engine::SceneBehaviour, public IInitializable {
public:
    // The members are filled from parameters of the same names, so in the initialiser list the
    // outer name is the member and the one in brackets the parameter. The name is a by-value copy
    // that is moved in, which lets callers pass a temporary or an entry of a list they keep.
    FakeManager(std::string name, int order, bool throws)
        : managerName(std::move(name)), order(order), throws(throws) {}
    // Lower values start earlier: with -10000, -4000 and -1000 the tests expect settings, then
    // clock, then parcels. The number decides the sequence, not the order in which the objects
    // were created.
    int InitializeOrder() const override { return order; }
    // The line is logged before the throw. A test can therefore tell a manager that ran and failed
    // ("init clock" is present) from one the start-up did not reach ("init lighting" is absent).
    void Initialize() override {
        Engine::Debug::Log("init " + managerName);
        if (throws) throw std::runtime_error(managerName + " cannot start");
    }
    std::string managerName;
    int order;
    bool throws;
};

// One row of the start-up list for BuildGameScene. The flag comes last and defaults to false, so
// {"clock", -4000} is a working manager and {"clock", -4000, true} one that throws.
struct ManagerSetup {
    std::string name;
    int order;
    bool throws = false;
};

using Engine::Testing::PinnedClock;

// The game scene as the data builds it: the save store, the studio modules, the UI facade and the
// game manager, plus fake managers registered for the ordered start-up.
void BuildGameScene(const std::vector<ManagerSetup>& managers) {
    // The save store is created before the objects that read it. The fakes go in last and in the
    // order of the given list, so a list that is not sorted by order number shows whether the
    // start-up sorts it.
    SceneObject::Create("GameDataSaver").AddComponent<GameDataSaver>();
    SceneObject::Create("AnalyticsManager").AddComponent<VorlGames::VorlAnalytics::Scripts::AnalyticsManager>();
    SceneObject::Create("AdsManager").AddComponent<VorlGames::VorlAds::Runtime::AdsManager>();
    auto& ui = SceneObject::Create("UIManager");
    Tollmere::Testing::BuildGameUI(ui.AddComponent<UIManager>());
    // The UI object carries a handler of its own and so counts as one more initialisable object.
    // With three fake managers the start-up reports 4, and with an empty list the UI is still
    // initialised.
    ui.AddComponent<InitializationHandler>();
    SceneObject::Create("GameManager").AddComponent<GameManager>();
    for (const auto& m : managers) {
        auto& go = SceneObject::Create(m.name);
        go.AddComponent<FakeManager>(m.name, m.order, m.throws);
        go.AddComponent<InitializationHandler>();
    }
}

// What the facade shows, read from the panels.
bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
    // The question goes to the panel layer by identifier and not to a flag of the UI manager, so a
    // test sees whether the panel is really up. A panel that is playing its hide animation already
    // counts as not shown.
    return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(id);
}
// These helpers fetch the UI manager on each call and keep no pointer, so they still work after a
// scene reload has replaced it. They need a loaded scene, because the instance is dereferenced
// without a test.
bool SplashShown() { return PanelShown(UIManager::Instance()->splashScreen); }
bool TopBarShown() { return PanelShown(UIManager::Instance()->topBar); }
bool ControlsIntroShown() { return PanelShown(UIManager::Instance()->controlsTutorialPopup); }
// The player goes through the controls intro.
void CompleteControlsIntro() {
    // Raising the popup's completion event stands in for the taps of a player. Whatever listens to
    // it runs as it would in play: the popup hides, the preference is stored and, in the full
    // scene, the tutorial begins. The popup has to exist on the main master canvas.
    UIManager* ui = UIManager::Instance();
    ui->mainMasterCanvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup)->OnComplete.Raise();
}

// Base of the start-up, focus, ad and day-end tests. It loads nothing by itself, because the tests
// differ in what must exist before the scene does: save slots, a log capture, a waiter or an ads
// service. A test loads a scene first and then calls RunStartUp.
class StartUpTest : public ::testing::Test {
protected:
    void LoadGame(std::vector<ManagerSetup> managers = {{"settings", -10000}, {"clock", -4000}, {"parcels", -1000}}) {
        // The list is captured by value. The builder is handed to the host and may run after this
        // function has returned, when a reference to the parameter would dangle.
        host_.LoadScene("Game", [managers](Engine::Scene&) { BuildGameScene(managers); });
    }
    // Steps frames of 1/50 s until the start-up sequence has ended.
    void RunStartUp() {
        // Validity is tested first because the task is published only once the game manager has
        // started. Completed also covers faulted, so this helper passes for a start-up that
        // failed, and the tests look at the outcome themselves. The bound is 600 frames of 0.02 s,
        // or 12 s. A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(host_.StepUntil(
            [] {
                return GameManager::InitializationAndSaveLoaded.IsValid() &&
                       GameManager::InitializationAndSaveLoaded.IsCompleted();
            },
            600, 0.02f));
    }
    // Looks for a prefix, since many of the lines end in a time that changes from run to run. The
    // result is the first match, or -1 if there is none. Callers have to rule out -1 before they
    // compare positions, because -1 is less than any real index and would make a "comes before"
    // test pass.
    static std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
        return it == lines.end() ? -1 : it - lines.begin();
    }

    TestHost host_;
};

// The managers are listed with parcels first, although its order number puts it last. A start-up
// that followed creation order would fail the comparisons at the end of this test.
TEST_F(StartUpTest, StartsBehindTheSplashAndInitialisesTheManagersInOrderAfterTheSaveLoaded) {
    // The capture begins before the scene loads, because the first line the test looks for is
    // written as the sequence starts.
    LogCapture log;
    LoadGame({{"parcels", -1000}, {"settings", -10000}, {"clock", -4000}});
    host_.Step(1, 0.02f);
    ASSERT_NE(UIManager::Instance(), nullptr);
    EXPECT_TRUE(SplashShown());
    EXPECT_TRUE(GameManager::InitializationAndSaveLoaded.IsValid());  // published in the starting frame

    // The subscriber can be added after the first frame because the event is raised later, once
    // the save is loaded and the managers are through. It records what it sees at that moment, as
    // the splash is gone by the time the test could look.
    int afterSaveLoaded = 0;
    bool splashUpAtAfterSaveLoaded = false, firstRunLoggedAtAfterSaveLoaded = false;
    GameManager::Instance()->AfterSaveLoaded.Add([&] {
        ++afterSaveLoaded;
        splashUpAtAfterSaveLoaded = SplashShown();
        firstRunLoggedAtAfterSaveLoaded = log.Count("First game run!") == 1;
    });

    // Frame by frame to the end of the start-up, counting the wait lines of each frame.
    const std::string waitLine = "GameManager wait for dataLoaded, time: ";
    // Returns the running total of wait lines. The loop below subtracts the total before a step
    // from the total after it, which gives the number written in that one frame.
    auto countWaits = [&] {
        auto lines = log.messages();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(waitLine); });
    };
    std::vector<long> waitsPerFrame;
    // The frame already stepped above is not part of this list. The loop has its own limit of 600
    // frames, so a start-up that hangs ends in the assertion below and not in an endless loop.
    for (int frame = 0; frame < 600 && !GameManager::InitializationAndSaveLoaded.IsCompleted(); ++frame) {
        const auto before = countWaits();
        host_.Step(1, 0.02f);
        waitsPerFrame.push_back(countWaits() - before);
    }
    ASSERT_TRUE(GameManager::InitializationAndSaveLoaded.IsCompleted());
    // Exactly one per frame from the first test to the one that finds the save loaded.
    const auto firstWaitFrame = std::find(waitsPerFrame.begin(), waitsPerFrame.end(), 1);
    // Searching backwards and taking base() gives the position just past the last frame with one
    // wait line. For {0, 1, 1, 1, 0} the first iterator points at index 1 and this one at index 4,
    // so the half-open range between them holds the three waiting frames.
    const auto lastWaitFrame = std::find(waitsPerFrame.rbegin(), waitsPerFrame.rend(), 1).base();
    // This check has to stop the test. If no frame held a wait line, the first iterator would be
    // the end and the other one the beginning, and the middle range below would run backwards.
    ASSERT_NE(firstWaitFrame, waitsPerFrame.end());
    EXPECT_TRUE(std::all_of(waitsPerFrame.begin(), firstWaitFrame, [](long n) { return n == 0; }));
    // A 0 here would mean that the wait skipped a frame, a 2 that it was tested twice in one.
    // Together with the checks before and after it, this leaves a single unbroken run of waiting
    // frames.
    EXPECT_TRUE(std::all_of(firstWaitFrame, lastWaitFrame, [](long n) { return n == 1; }));
    EXPECT_TRUE(std::all_of(lastWaitFrame, waitsPerFrame.end(), [](long n) { return n == 0; }));

    auto lines = log.messages();
    auto waits =
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(waitLine); });
    // The wait of 0.1 s divided by the frame of 0.02 s gives 5. The upper limit leaves two more
    // frames for where the wait begins and ends within a frame.
    EXPECT_GE(waits, 5);  // 0.1 s of waiting in frames of 0.02 s
    EXPECT_LE(waits, 7);
    // This reads as "if a line is a wait line, then it ends in a number with two decimals". Other
    // lines satisfy the first half and are left alone. The regular expression must match the whole
    // line, so trailing text would fail.
    EXPECT_THAT(lines, ::testing::Each(::testing::AnyOf(::testing::Not(::testing::StartsWith(waitLine)),
                                                        ::testing::MatchesRegex(waitLine + "[0-9]+\\.[0-9][0-9]"))));
    EXPECT_THAT(lines, ::testing::Contains(::testing::MatchesRegex(
                           "GameManager start game initialization, time: [0-9]+\\.[0-9][0-9]")));

    const auto start = IndexOf(lines, "GameManager start game initialization, time: ");
    const auto firstWait = IndexOf(lines, waitLine);
    // The reverse search gives a position one past the match, so 1 is taken off to get the index
    // of the last wait line, in the same numbering that IndexOf uses.
    const auto lastWait =
        std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& l) { return l.starts_with(waitLine); })
            .base() -
        lines.begin() - 1;
    const auto ready = IndexOf(lines, "DataReady");
    const auto before = IndexOf(lines, "GameManager: before initialization, time: ");
    const auto settings = IndexOf(lines, "init settings");
    const auto clock = IndexOf(lines, "init clock");
    const auto parcels = IndexOf(lines, "init parcels");
    const auto count = IndexOf(lines, "Initialized 4 initializable objects!");  // three managers and the UI
    const auto after = IndexOf(lines, "GameManager: after initialization, time: ");
    const auto firstRun = IndexOf(lines, "First game run!");
    const auto startUi = IndexOf(lines, "isControlsTutorialCompleted: False");
    // A line that was not found has index -1. Checking this before the comparisons gives a plain
    // failure for it, where the chain below could partly pass by accident.
    for (auto index : {start, firstWait, ready, before, settings, clock, parcels, count, after, firstRun, startUi})
        EXPECT_GE(index, 0);
    EXPECT_LT(start, firstWait);
    EXPECT_LT(firstWait, ready);
    EXPECT_LT(ready, lastWait);  // the test that ends the wait comes after the save loaded
    EXPECT_LT(lastWait, before);
    EXPECT_LT(before, settings);
    EXPECT_LT(settings, clock);
    EXPECT_LT(clock, parcels);
    EXPECT_LT(parcels, count);
    EXPECT_LT(count, after);
    EXPECT_LT(after, firstRun);
    EXPECT_LT(firstRun, startUi);

    EXPECT_EQ(afterSaveLoaded, 1);
    // The splash has to cover the subscribers' work, and the first run's preparation has to be
    // done before they are told. A subscriber may rely on both.
    EXPECT_TRUE(splashUpAtAfterSaveLoaded);
    EXPECT_TRUE(firstRunLoggedAtAfterSaveLoaded);
    EXPECT_FALSE(SplashShown());
    EXPECT_TRUE(TopBarShown());
    EXPECT_TRUE(GameManager::Instance()->IsInitialized());
    EXPECT_TRUE(GameManager::InitializationAndSaveLoaded.IsCompletedSuccessfully());
    EXPECT_TRUE(VorlGames::VorlAnalytics::Scripts::AnalyticsManager::Instance()->IsInitialized());
    EXPECT_TRUE(VorlGames::VorlAds::Runtime::AdsManager::Instance()->IsInitialized());
    EXPECT_EQ(GameDataSaver::Instance()->GetGameRuns(), 1);
    // The first interstitial waits its initial cooldown from the start-up.
    EXPECT_GT(GameManager::Instance()->nextInterstitialTime, 30.0f);
}

// The game scene of the repository's data, as the app loads it.
void LoadRepositoryGameScene() {
    // The preparation has to come before the load, which finds the scene by name. The assertion
    // returns from this helper alone, so a test that goes on after a failed load fails at its next
    // check.
    Tollmere::Testing::PrepareAuthoredGameScene();
    ASSERT_TRUE(Engine::SceneManager::LoadScene("Game"));
}

// Runs the shipped scene data through the real start-up and checks the links between its objects:
// assets, identifiers, markers, camera and UI. When scene data changes, the counts and names here
// are the ones to bring in line.
TEST_F(StartUpTest, TheRepositorysGameSceneLoadsCleanlyAndStarts) {
    namespace Services = Engine::Services;
    // The plug-in records outlive a scene, so what another test left there is cleared before the
    // load. Clearing later would wipe the start-up calls that are counted below.
    Services::GameAnalyticsPlugin::Record().Clear();
    Services::TenjinPlugin::Reset();
    LogCapture log;
    LoadRepositoryGameScene();
    host_.Step(1, 0.02f);
    EXPECT_TRUE(SplashShown()) << "from the first frame";
    RunStartUp();
    // The splash goes with its animation once the start-up is through.
    EXPECT_FALSE(SplashShown());
    // The splash already counts as not shown, yet its object is still animating. Its own state is
    // therefore expected to be Hiding, which tells an animated exit from one that was cut off.
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup> splash(
        UIManager::Instance()->mainMasterCanvas->GetPopup(UIManager::Instance()->splashScreen));
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->Visibility, VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState::Hiding);
    // The scene's texts come from the string tables, with one language asset per table.
    auto* localization = VorlGames::VorlLocalization::Runtime::Scripts::LocalizationManager::Instance();
    ASSERT_NE(localization, nullptr);
    // The size check stops the test, since the lines after it read index 2. The third language is
    // Arabic, and its display name is a key into the string tables, not the text itself.
    ASSERT_EQ(localization->localeData.size(), 3u);
    EXPECT_EQ(localization->localeData[2]->LocaleCode(), "ar");
    EXPECT_EQ(localization->localeData[2]->DisplayName().EntryReference(), "LANGUAGE_AR");
    EXPECT_NE(localization->localeData[2]->DisplayIcon(), nullptr);
    EXPECT_EQ(GameText::Localize("UI_OPEN"), "Open");
    // The four analytics plug-ins started, were told consent is given, and the first run's
    // conversion values were reported once.
    EXPECT_EQ(VorlGames::VorlAnalytics::Scripts::AnalyticsManager::Instance()->LoggerCount(), 4);
    // A superset is enough, because the plug-in may record other calls as well. The two named here
    // have to be among them, in either order.
    EXPECT_THAT(Services::GameAnalyticsPlugin::Record().Calls(),
                ::testing::IsSupersetOf({"Initialize", "SetEnabledEventSubmission True"}));
    const auto& tenjin = Services::TenjinPlugin::Record().Calls();
    // The counts are exact, as a value sent twice would be wrong even though the stored value
    // would look right. Values 0 and 1 go out once each, and 1 is what remains stored.
    EXPECT_EQ(std::count(tenjin.begin(), tenjin.end(), "UpdatePostbackConversionValue 0 low"), 1);
    EXPECT_EQ(std::count(tenjin.begin(), tenjin.end(), "UpdatePostbackConversionValue 1 low"), 1);
    EXPECT_EQ(VorlGames::VorlAnalytics::Scripts::Loggers::Tenjin::TenjinAnalytics::GetCV(), 1);
    EXPECT_TRUE(VorlGames::VorlAds::Runtime::AdsManager::Instance()->bannersEnabled);
    EXPECT_NE(VorlGames::VorlReview::Runtime::ReviewManager::Instance(), nullptr);
    EXPECT_NE(WaitingScreenSystem::Instance(), nullptr);
    // The menu's third tab is the map screen.
    ASSERT_NE(UIManager::Instance()->GetMenuView(), nullptr);
    // The cast looks at the real type of the object behind the field. A different screen wired
    // into that slot gives null, even if the field itself is set.
    EXPECT_NE(dynamic_cast<MenuViewMapScreen*>(UIManager::Instance()->GetMenuView()->mapScreen.get()), nullptr);
    // The captured text is added to the failure message, so a failed run shows which error was
    // logged without a second run.
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
    EXPECT_EQ(log.Count(LogType::Exception), 0) << log.Text();
    ASSERT_NE(GameManager::Instance(), nullptr);
    ASSERT_NE(Engine::Input::EventSystem::current(), nullptr);
    EXPECT_NE(Engine::Input::EventSystem::current()->inputModule(), nullptr);
    EXPECT_TRUE(GameManager::Instance()->IsInitialized());
    EXPECT_EQ(GameDataSaver::Instance()->initialSaveFileName, "Saves/InitialSave");
    // The interstitial settings come from the asset the scene names.
    ASSERT_NE(GameManager::Instance()->interstitialsSettings, nullptr);
    EXPECT_EQ(GameManager::Instance()->interstitialsSettings->name(), "Tuning/InterstitialsSettings");
    // This compares pointers, not contents. Loading the asset by its name has to give the object
    // that the scene already refers to, so that there is one set of values to tune.
    EXPECT_EQ(GameManager::Instance()->interstitialsSettings,
              InterstitialsSettings::Load("Tuning/InterstitialsSettings"));
    EXPECT_FLOAT_EQ(GameManager::Instance()->interstitialsSettings->CooldownBetweenInterstitials, 120);
    EXPECT_EQ(GameManager::Instance()->interstitialsSettings->DeliveriesAndPickupsToShowInterstitials, 3);
    EXPECT_TRUE(GameManager::Instance()->ShowAdBannerInVehicle());
    EXPECT_GT(GameManager::Instance()->nextInterstitialTime, 30.0f);
    // Settings, currencies, level, clock, the achievements, the lighting, the player, the UI facade,
    // the two contract lists, the city, the customers, the parcels, the gas station, the player base,
    // the trucks, the vehicles, the tutorial and the minimap, through their handlers.
    EXPECT_EQ(log.Count("Initialized 19 initializable objects!"), 1);
    // No game-services service runs here: the achievements say so and the start-up goes on.
    EXPECT_TRUE(log.Contains(LogType::Warning, "[Achievements] GameServices service is missing")) << log.Text();
    // The first run's van stands at its spawn with a full tank; the day has its fuel price.
    ASSERT_NE(VehiclesManager::Instance(), nullptr);
    DeliveryCarVehicle* van = VehiclesManager::Instance()->GetDeliveryCar();
    ASSERT_NE(van, nullptr);
    EXPECT_GT(van->GetFuelTankCapacity(), 0.0f);
    // An exact comparison of floats is right here: a full tank holds the same value as the
    // capacity, with no arithmetic in between that could round.
    EXPECT_EQ(van->GetFuelTankAmount(), van->GetFuelTankCapacity());
    EXPECT_NE(VehiclesManager::Instance()->GetForklift(), nullptr);
    EXPECT_TRUE(GameDataSaver::Instance()->ExistFuelPrice());
    EXPECT_GE(GasStationManager::Instance()->FuelPrice(), 1.2f);
    // The map's routes reach the van's hold, the gas station's marker and the reset points.
    IMinimapRouteServices* routes = MinimapManager::RouteServices();
    ASSERT_NE(routes, nullptr);
    EXPECT_EQ(routes->GetDeliveryCarPackagesStorage(), van->GetPackagesStorage());
    ASSERT_NE(routes->GetGasStationMinimapItem(), nullptr);
    EXPECT_EQ(routes->GetGasStationMinimapItem()->type, GameMinimapItemTypes::GasStation);
    Engine::Vector3 resetPosition;
    Engine::Quaternion resetRotation;
    // The two variables are filled by the call and mean something only when it returns true. The
    // van's own position serves as the place from which a reset point is looked for.
    EXPECT_TRUE(routes->GetBestResetPoint(van->transform().position(), true, resetPosition, resetRotation));
    // A first run places two pick-ups at the city's customer spots; their markers wait for the
    // tutorial's reveal of pick-up spots.
    ASSERT_NE(PackagesManager::Instance(), nullptr);
    const auto pickups = PackagesManager::Instance()->GetActivePickupPackagesInCity();
    EXPECT_EQ(pickups.size(), 2u);
    for (Package* pickup : pickups) {
        // The link between parcel and spot is checked in both directions: the order's point id
        // leads to the spot, and the spot returns the same parcel. The spot pointer is tested
        // first because both checks after it use it.
        NpcCityPoint* spot = CityManager::Instance()->FindNpcCityPoint(pickup->DeliveryOrder->CityPointId);
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot->GetPackage(), pickup);
        EXPECT_FALSE(spot->GetGameMinimapItem()->enabled());
    }
    EXPECT_TRUE(std::filesystem::exists(host_.dataPath() / "save"));
    // The base shows the racks of its warehouse level, all empty on a first run.
    ASSERT_NE(PlayerBase::Instance(), nullptr);
    const int warehouseLevel = UpgradesContractsManager::PlayerBaseWarehouseContract()->level;
    // The number of free places equals the number of places the racks of this level have, so no
    // parcel is on a shelf. The level is read from the contract and not written as a number, which
    // keeps the check valid when the starting level is tuned.
    EXPECT_EQ(PlayerBase::Instance()->GetFreePackagesPlacesCount(),
              PlayerBase::Instance()->WarehouseLevels()->GetLevelRacksPlacesNumber(warehouseLevel));

    // The scene's camera follows the graphics setting through its own look-distance updater (the data
    // leaves its far clip at the default).
    struct QualityScope {
        // The quality settings are shared by the whole process. Restoring them in a destructor
        // also covers a failed assertion, which leaves the test early and would otherwise pass the
        // low setting on to the next test.
        ~QualityScope() { Engine::Render::QualitySettings::Reset(); }
    } qualityScope;
    Engine::Render::Camera* camera = Engine::Render::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->sceneObject().name(), "Main Camera");
    ASSERT_NE(CameraManager::Instance(), nullptr);
    EXPECT_EQ(CameraManager::Instance()->MainCamera(), camera);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 100);
    // The far clip goes from 100 to 70 and back to 100. The way back matters as much: an updater
    // that scaled the current value, and not the original one, would drift a little further with
    // each change of the setting.
    SettingsManager::Instance()->SetLowGraphic(true);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 70);
    SettingsManager::Instance()->SetLowGraphic(false);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 100);
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.3f);
    ASSERT_NE(Engine::SceneObject::Find("Directional Light"), nullptr);
    EXPECT_NE(Engine::SceneObject::Find("Directional Light")->GetComponent<Engine::Render::Light>(), nullptr);

    // The screen-sized master canvas: a graphic on it, on the UI layer, is what the world's touches
    // count as over the UI.
    Engine::SceneObject* canvas = Engine::SceneObject::Find("MainMasterCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(static_cast<Engine::UI::RectTransform&>(canvas->transform()).screenRect(),
              Engine::Rect(0, 0, static_cast<float>(Engine::Render::Screen::width()),
                           static_cast<float>(Engine::Render::Screen::height())));
    // Above the joystick's area and left of the look-around area the screen is empty, once the
    // splash and the controls intro are gone.
    CompleteControlsIntro();
    // Two seconds leave time for the hide animations of the splash and the intro. Until they are
    // gone they cover the screen, and the test of an empty spot below would find them.
    host_.StepSeconds(2.0f, 0.02f);
    EXPECT_FALSE(SplashShown());
    EXPECT_FALSE(ControlsIntroShown());
    EXPECT_FALSE(Utilities::IsPositionOverUI({100, 900, 0}));
    auto& button = Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Button", &canvas->transform());
    button.SetLayer(Engine::LayerMask::NameToLayer("UI"));
    auto& rect = static_cast<Engine::UI::RectTransform&>(button.transform());
    // With both anchors and the pivot at the lower-left corner, position and size can be read as a
    // plain rectangle: x from 0 to 200 and y from 800 to 1000. The point (100, 900) lies inside it
    // and (300, 900) to the right of it.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({0, 0});
    rect.SetPivot({0, 0});
    rect.SetAnchoredPosition({0, 800});
    rect.SetSizeDelta({200, 200});
    // The image is the graphic that a touch can land on. Before it was added, the same point was
    // reported as free, so the change in the answer comes from this object.
    button.AddComponent<Engine::UI::Image>();
    EXPECT_TRUE(Utilities::IsPositionOverUI({100, 900, 0}));
    EXPECT_FALSE(Utilities::IsPositionOverUI({300, 900, 0}));

    // The scene's quick-info strip shows a message and hides it after its default delay.
    UIManager* ui = UIManager::Instance();
    ui->ShowQuickInfo(GameText::Localize("UI_DESTINATION_REACHED"));
    auto* quickInfo = ui->mainMasterCanvas->FindView<QuickInfoView>(ui->quickInfoView);
    ASSERT_NE(quickInfo, nullptr);
    EXPECT_TRUE(PanelShown(ui->quickInfoView));
    EXPECT_EQ(quickInfo->label->text, GameText::Localize("UI_DESTINATION_REACHED"));
    // Stops half a second short of the delay, when the strip must still be fully visible. The next
    // 1.5 s pass the delay by one second, which leaves room for the hide animation.
    host_.StepSeconds(quickInfo->defaultHideDelay - 0.5f, 0.02f);
    EXPECT_EQ(quickInfo->Visibility, VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState::Visible);
    host_.StepSeconds(1.5f, 0.02f);
    EXPECT_FALSE(PanelShown(ui->quickInfoView));
}

// A plug-in that fails in its calls must not cost the player the start of the game, nor the other
// plug-ins their events. The failure is expected in the log as an error of that plug-in, not as a
// failed initialisation.
TEST_F(StartUpTest, AnAnalyticsPlugInThatThrowsDoesNotStopTheStartUp) {
    namespace Analytics = VorlGames::VorlAnalytics::Scripts;
    // Starts, then throws in every call the game's start-up makes into it.
    class ThrowingPlugIn : public Analytics::AnalyticsLogger, public Analytics::ICommonAnalyticsLogger {
    public:
        using AnalyticsLogger::AnalyticsLogger;
        // Starting without a throw is deliberate. The manager then treats this plug-in as running
        // and makes the later calls into it, and those are the ones under test.
        void Initialize() override {}
        void UpdateConsent(bool) override { throw std::runtime_error("consent"); }
        void OnApplicationPause(bool) override { throw std::runtime_error("pause"); }
        std::string TypeName() const override { return "ThrowingPlugIn"; }
        // Declares that the plug-in takes the common events, so that the game's events are passed
        // to the two Log functions, which throw.
        bool CommonEventsEnabled() const override { return true; }
        void Log(const std::string&) override { throw std::runtime_error("event"); }
        void Log(const std::string&, const Analytics::EventParameters&) override { throw std::runtime_error("event"); }
    };
    class ThrowingSettings : public Analytics::AnalyticsLoggerSettings {
    public:
        std::unique_ptr<Analytics::AnalyticsLogger> CreateLogger() override {
            // The logger keeps a shared pointer to its settings. shared_from_this works only on an
            // object that a shared pointer already owns, which is why the settings are created
            // with make_shared further down.
            return std::make_unique<ThrowingPlugIn>(shared_from_this());
        }
    };
    namespace Services = Engine::Services;
    Services::GameAnalyticsPlugin::Record().Clear();
    Services::TenjinPlugin::Reset();
    LogCapture log;
    LoadRepositoryGameScene();
    auto& plugins = Analytics::AnalyticsManager::Instance()->plugins;
    // Placed at the front, it throws before the other plug-ins have had their turn. At the back,
    // the test would pass even if the first exception ended the loop. It has to go in before the
    // first frame is stepped, as the start-up then works through this list.
    plugins.insert(plugins.begin(), std::make_shared<ThrowingSettings>());
    RunStartUp();

    EXPECT_TRUE(GameManager::Instance()->IsInitialized());
    EXPECT_FALSE(SplashShown());
    EXPECT_TRUE(log.Contains(LogType::Error, "Analytics plug-in ThrowingPlugIn failed: "));
    EXPECT_EQ(log.Count("GameManager: initialization failed with exception!"), 0);
    // The other plug-ins were told consent is given, and the first run's conversion values went out.
    EXPECT_THAT(Services::GameAnalyticsPlugin::Record().Calls(), ::testing::Contains("SetEnabledEventSubmission True"));
    const auto& tenjin = Services::TenjinPlugin::Record().Calls();
    EXPECT_EQ(std::count(tenjin.begin(), tenjin.end(), "UpdatePostbackConversionValue 1 low"), 1);
    EXPECT_EQ(GameDataSaver::Instance()->GetGameRuns(), 1);
}

TEST_F(StartUpTest, OnTheGameSceneTheFirstThreeDayEndsLaunchTheStoreReviewAndTheFourthDoesNot) {
    Engine::Services::ReviewServiceSimulation::Reset();
    LoadRepositoryGameScene();
    RunStartUp();
    // The counter is a stored preference, so it is removed to make the first day end below number
    // one of three.
    Engine::Storage::Preferences::DeleteKey(GameManager::ReviewRequestCounterKey);
    CompleteControlsIntro();
    ASSERT_TRUE(TutorialManager::Instance()->TutorialActive());
    GameTimeManager* clock = GameTimeManager::Instance();
    ASSERT_NE(clock, nullptr);
    // This is a reference to the live counts, not a copy. The loop reads it again after each day
    // and sees the new number.
    const auto& counts = Engine::Services::ReviewServiceSimulation::Counts();
    for (int dayEnd = 1; dayEnd <= 4; ++dayEnd) {
        SCOPED_TRACE(dayEnd);
        // The day is noted before EndDay, because the number changes behind the night screen. The
        // wait below asks for the next day and a running clock together: the new day number alone
        // would be reached while the night sequence is still going on.
        const unsigned int day = clock->CurrentDayNumber;
        GameManager::Instance()->EndDay();
        // The day ends behind the night screen, the trucks play, and the clock runs again.
        ASSERT_TRUE(
            host_.StepUntil([&] { return clock->CurrentDayNumber == day + 1 && !clock->IsPaused(); }, 3000, 0.05f));
        host_.StepSeconds(2.0f, 0.05f);
        // The expected launches are 1, 2, 3 and 3 for the four day ends. The review request has
        // its own limit of three and does not hold the fourth day change up.
        EXPECT_EQ(counts.launches, std::min(dayEnd, 3));
        // The running tutorial's banner, hidden for the night, is back.
        EXPECT_TRUE(PanelShown(UIManager::Instance()->tutorial));
    }
}

// Walks through the tutorial's steps by their index constants and checks type and wiring. A step
// that is inserted or moved in the scene data without its constant shows up as a wrong type here.
TEST_F(StartUpTest, TheGameScenesTutorialHoldsItsStepsInOrderAndAFreshPlayerWalksIntoTheFirst) {
    LogCapture log;
    LoadRepositoryGameScene();
    RunStartUp();
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
    TutorialManager* tutorial = TutorialManager::Instance();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_EQ(tutorial->ObjectivesCount(), 24);
    // Gives a plain pointer to the step at an index. The objectives stay owned by the tutorial,
    // and the cast turns the signed index constants into the container's index type.
    auto at = [tutorial](int index) { return tutorial->objectives[static_cast<std::size_t>(index)].get(); };
    using D = TutorialDefines;
    // The second argument is a typed null pointer that carries nothing but a type. The lambda
    // takes the class from it and returns the step cast to that class, or null if the step is of
    // another kind. That is why the results are compared with null before they are used.
    auto is = [&](int index, auto* kind) {
        using Kind = std::remove_pointer_t<decltype(kind)>;
        return dynamic_cast<Kind*>(at(index));
    };
    auto* goToPackages = is(D::GoToPackagesStepIndex, (EnterPlayerTriggerObjective*)nullptr);
    ASSERT_NE(goToPackages, nullptr);
    EXPECT_NE(goToPackages->triggerPlayer.get(), nullptr);
    auto* scanner = is(D::GetScannerToHandIndex, (SetToolObjective*)nullptr);
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->wantedPlayerToolId, "scanner");
    EXPECT_NE(is(D::ScanFirstPackageStepIndex, (ScanPackageObjective*)nullptr), nullptr);
    EXPECT_EQ(at(D::ScanFirstPackageStepIndex)->GetObjectiveKey(), "UI_TUTORIAL_2");
    EXPECT_NE(is(D::PutPackageToVanStepIndex, (PutInPackageIntoDeliveryCarStorage*)nullptr), nullptr);
    EXPECT_NE(is(D::ScanSecondPackageStepIndex, (ScanPackageObjective*)nullptr), nullptr);
    EXPECT_EQ(at(D::ScanSecondPackageStepIndex)->GetObjectiveKey(), "UI_TUTORIAL_4");
    EXPECT_NE(is(D::PutPackageToWarehouseStepIndex, (PutInPackageIntoPlayerBaseRack*)nullptr), nullptr);
    auto* unload = is(D::UnloadDeliveryTruckStepIndex, (WaitForEmptyDeliveryTruckCargo*)nullptr);
    ASSERT_NE(unload, nullptr);
    EXPECT_NE(unload->deliveryTruck.get(), nullptr);
    auto* van = is(D::GoToVanStepIndex, (EnterVehicleObjective*)nullptr);
    ASSERT_NE(van, nullptr);
    EXPECT_EQ(van->vehicleType, EnterVehicleObjective::Vehicles::DeliveryCar);
    EXPECT_NE(is(D::OpenMinimapStepIndex, (OpenMinimapObjective*)nullptr), nullptr);
    EXPECT_NE(is(D::SetDeliveryGPSTrackingStepIndex, (ClickDeliveryMinimapItemObjective*)nullptr), nullptr);
    EXPECT_NE(is(D::DeliverFirstPackageStepIndex, (DriveToNpcCityPointAndCompleteDeliveryObjective*)nullptr), nullptr);
    auto* deliver = is(D::DeliverMorePackagesStepIndex, (DeliverPackagesObjective*)nullptr);
    ASSERT_NE(deliver, nullptr);
    EXPECT_EQ(deliver->RequiredProgress(), 3.0f);
    EXPECT_NE(is(D::RefuelTheVanStepIndex, (RefuelDeliveryCarObjective*)nullptr), nullptr);
    EXPECT_NE(is(D::SetPickupGPSTrackingStepIndex, (ClickPickupMinimapItemObjective*)nullptr), nullptr);
    // Day 0 brings only the first run's two pick-ups, so the pick-up and truck-loading steps ask for two.
    auto* pickups = is(D::PickupPackagesStepIndex, (PickupPackagesObjective*)nullptr);
    ASSERT_NE(pickups, nullptr);
    EXPECT_EQ(pickups->RequiredProgress(), 2.0f);
    auto* load = is(D::LoadPackagesIntoDeliveryTruckStepIndex, (LoadPackagesIntoDeliveryTruckPackageStorage*)nullptr);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetObjectiveKey(), "UI_TUTORIAL_12");
    // Unloading, loading and shipping have to refer to one and the same truck. If they named
    // different ones, the player would fill a truck that the shipping step does not watch.
    EXPECT_EQ(load->deliveryTruck.get(), unload->deliveryTruck.get());
    EXPECT_EQ(load->RequiredProgress(), 2.0f);
    auto* ship = is(D::ShipDeliveryTruckStepIndex, (ShipDeliveryTruckObjective*)nullptr);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->deliveryTruck.get(), unload->deliveryTruck.get());
    EXPECT_NE(is(D::GoSleepStepIndex, (GoSleepObjective*)nullptr), nullptr);
    EXPECT_NE(is(D::GetPackagesFromWarehouseToVanStepIndex, (PutInPackageIntoDeliveryCarStorageCount*)nullptr),
              nullptr);
    for (int index : {D::BuyMovingSpeedUpgradeStepIndex, D::BuyFuelSizeUpgradeStepIndex,
                      D::BuyWarehouseSizeUpgradeStepIndex, D::BuyVanCapacityUpgradeStepIndex}) {
        auto* buy = is(index, (BuyUpgradeObjective*)nullptr);
        ASSERT_NE(buy, nullptr) << index;
        EXPECT_NE(buy->upgradeContract, nullptr) << index;
        // A required level of 1 is met by the first purchase of that upgrade, so a new player can
        // finish each of these four steps with one buy.
        EXPECT_EQ(buy->requiredLevel, 1) << index;
    }
    EXPECT_EQ(is(D::BuyMovingSpeedUpgradeStepIndex, (BuyUpgradeObjective*)nullptr)->upgradeContract.get(),
              UpgradesContractsManager::MoveSpeedContract());
    auto* contract = is(D::BuyNextDeliveryContractStepIndex, (BuyUnlockDeliveryContractObjective*)nullptr);
    ASSERT_NE(contract, nullptr);
    ASSERT_NE(contract->deliveryContract, nullptr);
    // The contract has to be locked at the start of the game, as the step is about unlocking it.
    EXPECT_FALSE(contract->deliveryContract->IsUnlocked());
    // The first delivery reports its three stages under its own step and the two after it.
    for (int index = 0; index < 24; ++index)
        EXPECT_EQ(at(index)->AnalyticsStepIndex(), index < D::DeliverFirstPackageStepIndex ? 0 : 3) << index;

    // A fresh player: the controls intro is answered, the first step shows and points at the parcels.
    EXPECT_FALSE(tutorial->TutorialActive());
    // The tutorial waits for the controls intro. It is inactive on the line above and active right
    // after the completion event, with no frame stepped in between.
    CompleteControlsIntro();
    EXPECT_TRUE(tutorial->TutorialActive());
    EXPECT_EQ(tutorial->TutorialStep(), D::GoToPackagesStepIndex);
    EXPECT_NE(goToPackages->WorldArrow(), nullptr);
    host_.StepSeconds(0.6f, 0.02f);
    EXPECT_FALSE(goToPackages->Completed());  // the spawn is outside the parcels' area
    // Walking forward from the spawn reaches them.
    Engine::Input::InputInjection::Key("w", true);
    const bool reached = host_.StepUntil([&] { return goToPackages->Completed(); }, 600, 0.02f);
    Engine::Input::InputInjection::Key("w", false);
    ASSERT_TRUE(reached);
    EXPECT_EQ(goToPackages->WorldArrow(), nullptr);
    // The tutorial moves on a short time after a step is completed, not in the same frame. The
    // index and the saved step are read after this pause.
    host_.StepSeconds(0.6f);
    EXPECT_EQ(tutorial->TutorialStep(), D::GetScannerToHandIndex);
    EXPECT_EQ(GameDataSaver::Instance()->GetTutorialStep(), D::GetScannerToHandIndex);
    EXPECT_NE(scanner->UIHand(), nullptr);
}

// Drives the real van with physics instead of placing it at its goals, so the gate, the streets
// and the yard have to be passable. Fuel use and damage are read from the same drive.
TEST_F(StartUpTest, OnTheGameSceneTheVanDrivesOutToACustomerAndBackBurningFuelAndACrashDamagesIt) {
    LoadRepositoryGameScene();
    RunStartUp();
    DeliveryCarVehicle* van = VehiclesManager::Instance()->GetDeliveryCar();
    ASSERT_NE(van, nullptr);
    PlayerController* player = PlayerManager::Instance()->Player();
    ASSERT_NE(player, nullptr);
    auto* door = van->MainEnterDoor()->GetComponent<Interactable>();
    ASSERT_NE(door, nullptr);
    // The player gets in through the door's interaction, as in play. That puts the game into the
    // driving state in which the input record below takes effect.
    door->Interact();
    ASSERT_TRUE(player->InVehicleDeliveryCar());
    const float fuelAtStart = van->GetFuelTankAmount();

    // The driving screen's record, steered towards each point in turn at town speed.
    const Engine::Vector3 spot = CityManager::Instance()->FindNpcCityPoint(1)->transform().position();
    // Starts far above any distance in the city, so the first measurement replaces it. It is
    // updated in each frame of each drive and holds the closest approach to the customer.
    float nearest = 1e9f;
    auto& inputs = *PlayerVehicleController::Inputs();
    // A small autopilot. The condition given to StepUntil also does the steering: in each frame it
    // reads the van's position, writes the inputs for the next one and returns false until the van
    // is near. The result is false if the frames run out, and the callers turn that into a message
    // with the place.
    auto driveTo = [&](Engine::Vector3 target, float kmh, int maxFrames) {
        return host_.StepUntil(
            [&] {
                const Engine::Vector3 at = van->transform().position();
                nearest = std::min(nearest, (at - spot).magnitude());
                Engine::Vector3 to = target - at;
                // The height is dropped, so a slope or the van's own height above the ground does
                // not count in the 4 m that are enough for arrival. The inputs are left as they
                // were at that moment, and the next drive takes over from them.
                to.y = 0;
                if (to.magnitude() < 4.0f) return true;
                const Engine::Vector3 forward = van->transform().forward();
                const float angle = Engine::Vector3::SignedAngle({forward.x, 0, forward.z}, to, Engine::Vector3::up());
                // The steering is in proportion to the angle between the van's nose and the
                // target. At 15 degrees it is 0.5, and from 30 degrees on it is held at full lock
                // by the clamp.
                inputs.steerInput = std::clamp(angle / 30.0f, -1.0f, 1.0f);
                // The throttle is either full or off, depending on the speed. With no braking, the
                // van may run a little over the limit, which is why the limits given for the turns
                // are low.
                inputs.throttleInput = van->CarController()->speed < kmh ? 1.0f : 0.0f;
                inputs.brakeInput = 0.0f;
                return false;
            },
            maxFrames, 0.02f);
    };
    ASSERT_TRUE(driveTo({2, 0, -32}, 25, 1500)) << "through the gate";
    ASSERT_TRUE(driveTo({-2, 0, -40}, 25, 1500)) << "onto the avenue";
    // A round of the blocks: west past the customer, south, east, north and back along the avenue.
    const Engine::Vector3 round[] = {{-42, 0, -40}, {-40, 0, -80}, {40, 0, -80}, {40, 0, -40}, {0, 0, -40}};
    for (const Engine::Vector3& corner : round)
        ASSERT_TRUE(driveTo(corner, 30, 3000))
            << "to " << corner.x << ", " << corner.z << "; at " << van->transform().position().x << ", "
            << van->transform().position().z;
    EXPECT_LT(nearest, 6.0f) << "the van passed the customer spot";
    ASSERT_TRUE(driveTo({0, 0, -22}, 25, 1500)) << "back into the yard";
    EXPECT_LT(van->GetFuelTankAmount(), fuelAtStart);
    // No damage after the whole round means that the route was driven without a hard hit. It also
    // makes the check after the crash meaningful, as the damage then begins at zero.
    EXPECT_EQ(van->GetDamage(), 0.0f) << "a clean run";

    // Straight into the warehouse wall beside its door, fast.
    ASSERT_TRUE(driveTo({6, 0, -14}, 20, 1500));
    // Full throttle straight ahead, until damage shows up or 1000 frames have passed. The result
    // is not looked at here, because the expectation after the loop covers both endings.
    host_.StepUntil(
        [&] {
            inputs.steerInput = 0;
            inputs.throttleInput = 1;
            return van->GetDamage() > 0.0f;
        },
        1000, 0.02f);
    // Lets go of the controls. The record is reached through a static accessor, so it would
    // otherwise keep the full throttle of the crash.
    inputs = {};
    EXPECT_GT(van->GetDamage(), 0.0f);
}

TEST_F(StartUpTest, TheVansHoldFuelAndDamageComeBackAfterASaveAndALoad) {
    LoadRepositoryGameScene();
    RunStartUp();
    DeliveryCarVehicle* van = VehiclesManager::Instance()->GetDeliveryCar();
    ASSERT_NE(van, nullptr);
    const auto pickups = PackagesManager::Instance()->GetActivePickupPackagesInCity();
    ASSERT_EQ(pickups.size(), 2u);
    for (Package* pickup : pickups) {
        // The parcel is taken from the customer before it goes into the hold. This moves it out of
        // its pick-up state, in which it would still belong to the spot in the city.
        pickup->MarkAsPickedUp();
        ASSERT_TRUE(van->GetPackagesStorage()->TryAddPackage(*pickup, false));
    }
    const auto ids = van->GetPackagesIds();
    // The fuel is set to 7.5 and the damage to 30, values that a new van does not have. Finding
    // them after the reload means that they were read from the save and not set up again.
    van->SetFuelAmount(7.5f);
    van->SetDamage(30);
    // The focus loss stores fuel and damage, which no hold change did, before it writes.
    GameManager::Instance()->AfterLostFocus.Raise();
    EXPECT_EQ(GameDataSaver::Instance()->GetDeliveryCarData()->FuelTankAmount, 7.5f);
    GameDataSaver::Instance()->SaveData();

    Engine::SceneManager::ReloadActiveScene();
    RunStartUp();
    // The reload has destroyed the old van, so the pointer from before must not be used. It is
    // looked up again, while the ids were copied earlier and are still valid.
    van = VehiclesManager::Instance()->GetDeliveryCar();
    ASSERT_NE(van, nullptr);
    auto restored = van->GetPackagesIds();
    // The order inside the hold is not part of what is promised, so both lists are sorted before
    // they are compared. The contents have to be equal, including the number of parcels.
    std::sort(restored.begin(), restored.end());
    auto expected = ids;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(van->GetFuelTankAmount(), 7.5f);
    EXPECT_EQ(van->GetDamage(), 30.0f);
}

TEST_F(StartUpTest, TheGameScenesMusicSettingsAndButtonSoundsComeFromData) {
    LogCapture log;
    LoadRepositoryGameScene();
    RunStartUp();
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
    using namespace VorlGames::VorlAudio::Runtime::Scripts;
    AudioManager* audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->channels.size(), 2u);
    // Both references point into the manager's list of channels. They stay valid as long as no
    // channel is added or removed, which holds for the rest of this test.
    AudioChannel& music = audio->channels[0];
    AudioChannel& sfx = audio->channels[1];
    ASSERT_NE(audio->defaultMusicCategory, nullptr);
    EXPECT_EQ(music.category, audio->defaultMusicCategory);
    EXPECT_EQ(sfx.category, audio->defaultOneShotSfxCategory);
    EXPECT_EQ(music.source->sceneObject().name(), "Music");
    EXPECT_EQ(SettingsManager::Instance()->musicAudioCategory, music.category);
    EXPECT_EQ(SettingsManager::Instance()->soundAudioCategory, sfx.category);

    // The default music plays from the start; driving swaps it on the same channel and back.
    ASSERT_NE(music.currentSound, nullptr);
    EXPECT_EQ(music.source->clip->name(), "VorlGames/VorlAudio/Clips/DefaultMusic");
    EXPECT_TRUE(music.source->isPlaying());
    EXPECT_TRUE(music.source->loop);
    // Driving music replaces the clip on the music channel. The effects channel must still have no
    // current sound afterwards, which shows that the sound was sent to the channel of its own
    // category.
    GameAudioManager::Instance()->PlayVehicleMusic();
    EXPECT_EQ(music.source->clip->name(), "VorlGames/VorlAudio/Clips/DrivingMusic");
    EXPECT_EQ(sfx.currentSound, nullptr);
    GameAudioManager::Instance()->PlayDefaultMusic();
    EXPECT_EQ(music.source->clip->name(), "VorlGames/VorlAudio/Clips/DefaultMusic");

    SettingsManager::Instance()->SetMusic(false);
    EXPECT_EQ(music.volume, 0.0f);
    EXPECT_EQ(music.source->volume, 0.0f);
    SettingsManager::Instance()->SetMusic(true);
    EXPECT_EQ(music.volume, 1.0f);
    // The channel's volume is 1 again, but its source plays at 0.6. The setting thus works as a
    // factor on top of the sound's own level, and switching music back on must not raise it to
    // full volume.
    EXPECT_FLOAT_EQ(music.source->volume, 0.6f);

    // A game button's press: the press sound, once, on the effects channel.
    using VorlGames::VorlUI::Runtime::Scripts::Components::UIButton;
    Engine::Transform* action =
        Engine::SceneObject::Find("MainMasterCanvas")->transform().Find("HUD/PlayerActions/ActionButton0");
    ASSERT_NE(action, nullptr);
    UIManager::Instance()->SetPlayerActionsVisible(true);
    // The action button is made visible and active by hand, as nothing near the player offers an
    // action here. The press is meant to go through a button in its normal, usable state.
    action->sceneObject().SetActive(true);
    auto* button = action->GetComponent<UIButton>();
    ASSERT_NE(button, nullptr);
    // The music channel's one-shots are counted before the press and compared after it. The press
    // sound could otherwise be played on both channels and still pass the check on the effects
    // channel.
    const std::size_t before = music.source->oneShots().size();
    button->Press();
    ASSERT_EQ(sfx.source->oneShots().size(), 1u);
    EXPECT_EQ(sfx.source->oneShots()[0].clip->name(), "VorlGames/VorlAudio/Clips/ButtonPress");
    EXPECT_EQ(music.source->oneShots().size(), before);

    ASSERT_NE(VorlGames::VorlUI::Runtime::Scripts::Misc::UIBackInput::Instance(), nullptr);
    EXPECT_FLOAT_EQ(VorlGames::VorlUI::Runtime::Scripts::Misc::UIBackInput::Instance()->cooldown, 0.1f);
}

TEST_F(StartUpTest, ANewestSlotThatCannotStartTheGameFallsBackToTheOlderSlotAndLeavesTheSplash) {
    RegisterSaveRecords();  // the template holds records
    // Writes a save slot from the game's own starting template, with a level that tells the slots
    // apart. Three earlier runs are noted in it, so a start from this slot is not taken for a
    // first run.
    auto slot = [&](int index, int level, bool withDayTime) {
        Engine::Storage::Database db;
        ASSERT_TRUE(db.LoadFromText(Engine::Storage::Resources::LoadText("Saves/InitialSave").value_or("")));
        db.SetInt("Main", "Player", "Level", level);
        db.SetInt("Main", "Player", "Game_Runs", 3);
        // Money and premium are there, the clock's time of day is not.
        if (!withDayTime) db.RemoveField("Main", "Player", "DateTime_Time");
        // The file gets the name that the save store uses for this index. Only then does the
        // start-up find it among its own slots.
        ASSERT_TRUE(db.SaveFile(host_.dataPath() / std::string(GameDataSaver::saveNames[index])));
    };
    slot(1, 4, true);
    slot(2, 9, false);
    // Makes the incomplete slot 2 the newest one, so it is tried first. Without this the loader
    // might begin with slot 1, and the fallback would not be exercised.
    GameDataSaver::SetLastSaveIndex(2);

    LogCapture log;
    LoadRepositoryGameScene();
    RunStartUp();
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
    EXPECT_TRUE(log.Contains(LogType::Warning, "DataSaver: slot save_2 lacks Main/Player/DateTime_Time"));
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_TRUE(GameManager::Instance()->IsInitialized());
    EXPECT_FALSE(SplashShown());
    // Level 4 comes from slot 1, while slot 2 holds 9. The run count goes from 3 to 4, so the
    // older slot was used as a full save and counted once.
    EXPECT_EQ(GameDataSaver::Instance()->GetLevel(), 4);
    EXPECT_EQ(GameDataSaver::Instance()->GetGameRuns(), 4);
    EXPECT_FALSE(log.Contains("First game run!"));
}

TEST_F(StartUpTest, AThrowingAfterSaveLoadedSubscriberFailsTheWaiters) {
    LogCapture log;
    LoadGame();
    // One frame is needed so that the game manager exists and has begun its sequence. The save is
    // still loading then, so a subscriber added now is in time for the event.
    host_.Step();
    GameManager::Instance()->AfterSaveLoaded.Add([] { throw std::runtime_error("subscriber broke"); });
    // The waiter is taken before the failure, as other code in the game would do. It has to end
    // with the same error and must not be left waiting.
    auto waiter = GameManager::WaitForInitializationDone();
    RunStartUp();
    host_.Step();
    ASSERT_TRUE(waiter.IsFaulted());
    // The stored exception is thrown again to check its type. A waiter thus gets the subscriber's
    // own error and not a general one.
    EXPECT_THROW(std::rethrow_exception(waiter.Exception()), std::runtime_error);
    EXPECT_TRUE(GameManager::InitializationAndSaveLoaded.IsFaulted());
    // The managers were started before the event was raised, so the game counts as initialised
    // although the sequence ended in an error. The task and this flag answer different questions.
    EXPECT_TRUE(GameManager::Instance()->IsInitialized());
    EXPECT_TRUE(SplashShown());  // the sequence ended before hiding it
    // The message is meant for a manager that fails to start. A subscriber's error travels through
    // the task instead.
    EXPECT_FALSE(log.Contains("initialization failed with exception"));
}

// The sequence belongs to its game manager: gone mid-way (a scene change), it stops where it waits.
TEST_F(StartUpTest, AGameManagerDestroyedDuringStartUpEndsItsSequenceQuietly) {
    LogCapture log;
    LoadGame();
    host_.Step();
    auto waiter = GameManager::WaitForInitializationDone();
    bool actionRan = false;
    GameManager::DoAfterInitialization([&] { actionRan = true; });
    // Stops inside the sequence: the line before the managers' start has been written, the one
    // after it has not. This is a point where the sequence is waiting, so destroying its owner has
    // to end that wait.
    host_.StepUntil([&] { return log.Contains("GameManager: before initialization"); }, 600, 0.02f);
    Engine::Object::Destroy(&GameManager::Instance()->sceneObject());
    // Three seconds are far more than the rest of the start-up needs. A sequence that had survived
    // its owner would have written its next line by then.
    host_.StepSeconds(3.0f, 0.02f);
    // The waiter ends as cancelled, which is neither success nor error. The action handed over for
    // after the initialisation is dropped, as the game it was meant for is gone.
    EXPECT_TRUE(waiter.IsCanceled());
    EXPECT_FALSE(actionRan);
    EXPECT_FALSE(log.Contains("GameManager: after initialization"));
    EXPECT_EQ(log.Count(LogType::Error), 0) << log.Text();
}

TEST_F(StartUpTest, AThrowingManagerLeavesTheSplashUpAndReleasesTheWaiters) {
    LogCapture log;
    // The failing manager stands in the middle. The one before it runs, the one after it is not
    // reached, and the summary line with the count is not written.
    LoadGame({{"settings", -10000}, {"clock", -4000, true}, {"lighting", -3500}});
    host_.Step();
    int afterSaveLoaded = 0;
    GameManager::Instance()->AfterSaveLoaded.Add([&] { ++afterSaveLoaded; });
    auto waiter = GameManager::WaitForInitializationDone();
    bool actionRan = false;
    GameManager::DoAfterInitialization([&] { actionRan = true; });
    RunStartUp();
    host_.Step();

    // The waiters are released as if the start had gone well, and the action runs. Code that needs
    // a working game therefore has to ask IsInitialized too, which is false here.
    EXPECT_TRUE(waiter.IsCompletedSuccessfully());
    EXPECT_TRUE(actionRan);
    EXPECT_TRUE(log.Contains(LogType::Log, "init clock"));
    EXPECT_FALSE(log.Contains("init lighting"));
    EXPECT_FALSE(log.Contains("initializable objects!"));
    auto errors = log.messages(LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("GameManager: initialization failed with exception!\n"));
    // The end of the message is the type and the text of the exception, so the log names the
    // manager that failed.
    EXPECT_THAT(errors[0], ::testing::EndsWith("runtime_error: clock cannot start"));
    EXPECT_TRUE(log.Contains("GameManager: after initialization, time: "));
    EXPECT_TRUE(SplashShown());
    EXPECT_FALSE(GameManager::Instance()->IsInitialized());
    EXPECT_EQ(afterSaveLoaded, 0);
    EXPECT_FALSE(TopBarShown());

    // No focus handling in the failed state.
    host_.StepSeconds(5.0f, 0.25f);
    int before = GameDataSaver::GetLastSaveIndex();
    host_.SetFocus(false);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), before);
    EXPECT_FALSE(log.Contains("Saving state on exit"));
}

TEST_F(StartUpTest, ALateJoinerWaitsUntilTheSequenceIsPublishedAndEnded) {
    // There is no scene yet and so no published task. The waiter must not take that for "already
    // done", which the three empty frames check.
    auto waiter = GameManager::WaitForInitializationDone();
    host_.Step(3);
    EXPECT_FALSE(waiter.IsCompleted());
    LoadGame();
    RunStartUp();
    host_.Step();
    EXPECT_TRUE(waiter.IsCompletedSuccessfully());
}

// A plain test and not one of the fixture's, because each case needs a host of its own. A shared
// one would carry the stored preference and the save of one case into the next.
TEST(StartUp, TheControlsIntroShowsUnlessThePreferenceHoldsOne) {
    struct Case {
        std::optional<int> stored;
        bool introShown;
    };
    // Of the stored values, 1 alone counts as completed. No value, 0 and 2 all show the intro, so
    // the code compares with 1 and does not merely test for something other than zero.
    for (const Case& c : {Case{std::nullopt, true}, Case{0, true}, Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        TestHost caseHost("Case");
        // The preference is written before the scene is loaded, since the start-up reads it once
        // to choose whether the intro is shown.
        if (c.stored) Preferences::SetInt(GameManager::ControlsTutorialCompletedKey, *c.stored);
        LogCapture log;
        caseHost.LoadScene("Game", [](Engine::Scene&) { BuildGameScene({}); });
        ASSERT_TRUE(caseHost.StepUntil(
            [] {
                return GameManager::InitializationAndSaveLoaded.IsValid() &&
                       GameManager::InitializationAndSaveLoaded.IsCompleted();
            },
            600, 0.02f));
        EXPECT_EQ(ControlsIntroShown(), c.introShown);
        EXPECT_EQ(log.Count(c.introShown ? "isControlsTutorialCompleted: False" : "isControlsTutorialCompleted: True"),
                  1);
        EXPECT_EQ(GameManager::IsControlsTutorialCompleted(), !c.introShown);
        if (c.introShown) {
            // The player completes the intro: it hides and is remembered, on disk too.
            CompleteControlsIntro();
            EXPECT_FALSE(ControlsIntroShown());
            // Reading the preferences again from the disk drops what is held in memory. A value
            // that was set but not written out would be lost here.
            Preferences::Reload();
            EXPECT_TRUE(GameManager::IsControlsTutorialCompleted());
        }
    }
}

TEST_F(StartUpTest, OnlyTheFirstRunPreparesTheWorldAndTheNextStartCountsTwoRuns) {
    LogCapture log;
    LoadGame();
    RunStartUp();
    EXPECT_EQ(log.Count("First game run!"), 1);
    // The write makes the first run a stored one. Without a slot on disk the second start would be
    // a first run again.
    GameDataSaver::Instance()->SaveData();

    log.Clear();
    Engine::SceneManager::ReloadActiveScene();
    RunStartUp();
    EXPECT_EQ(log.Count("First game run!"), 0);
    EXPECT_EQ(GameDataSaver::Instance()->GetGameRuns(), 2);
    EXPECT_TRUE(GameManager::Instance()->IsInitialized());
    // A reload builds the scene a second time, and the studio modules with it. One analytics
    // manager has to remain, or the events would be reported twice.
    EXPECT_EQ(Engine::Object::FindAllComponents<VorlGames::VorlAnalytics::Scripts::AnalyticsManager>().size(), 1u);
}

TEST_F(StartUpTest, AStartThatCouldUseNoSlotTellsThePlayerOnce) {
    // A slot file that no build of this game can read.
    host_.dataFolder().Write("save_1", "TollmereDB 9\n");
    LoadGame();
    RunStartUp();
    UIManager* ui = UIManager::Instance();
    auto* quickInfo = ui->mainMasterCanvas->FindView<QuickInfoView>(ui->quickInfoView);
    ASSERT_NE(quickInfo, nullptr);
    EXPECT_TRUE(PanelShown(ui->quickInfoView));
    EXPECT_EQ(quickInfo->label->text, GameText::Localize("UI_SAVE_REJECTED_INFO"));

    // The next start uses the new game's slot and says nothing.
    host_.StepSeconds(quickInfo->defaultHideDelay + 1.0f, 0.02f);
    GameDataSaver::Instance()->SaveData();
    Engine::SceneManager::ReloadActiveScene();
    RunStartUp();
    // The old UI manager went with the old scene, so the pointer is fetched again before its
    // identifier is read.
    ui = UIManager::Instance();
    EXPECT_FALSE(PanelShown(ui->quickInfoView));
}

// Begins with a started game and a fixed clock. The two handlers record how often focus was lost
// and which times away were reported, and the tests read these records instead of adding counters
// of their own.
class FocusTest : public StartUpTest {
protected:
    void SetUp() override {
        LoadGame();
        RunStartUp();
        manager_ = GameManager::Instance();
        saver_ = GameDataSaver::Instance();
        manager_->AfterLostFocus.Add([this] { ++lostFocus_; });
        manager_->AfterRestoreFocus.Add([this](float seconds) { restored_.push_back(seconds); });
    }
    // Brings the game time to 5.5 s, half a second past the limit under which a loss of focus is
    // ignored. The rest is computed from the current time, as the start-up has used up part of it.
    // It must be called while the time is still below 5.5 s.
    void PassGraceTime() { host_.StepSeconds(5.5f - Engine::Time::time(), 0.25f); }

    // The pinned clock exists before SetUp runs, so the start-up sees the same time as the test.
    // Time then moves only when a test changes it, which makes the times away exact.
    PinnedClock clock_{DateTime(2024, 6, 1, 12, 0, 0, DateTimeKind::Utc)};
    GameManager* manager_ = nullptr;
    GameDataSaver* saver_ = nullptr;
    int lostFocus_ = 0;
    std::vector<float> restored_;
};

TEST_F(FocusTest, FocusLossAfterFiveSecondsStampsTheExitTimeAndWritesOnce) {
    LogCapture log;
    // The next two lines test the early seconds, so the start-up must not have used them up. If it
    // grew longer than that, this assertion would say so and the test would not fail in a
    // confusing place.
    ASSERT_LT(Engine::Time::time(), 5.0f);
    host_.SetFocus(false);  // within the first 5 s: nothing
    host_.SetFocus(true);
    EXPECT_EQ(lostFocus_, 0);
    EXPECT_TRUE(log.lines().empty());

    PassGraceTime();
    // A manager pushing its state in: the exit time is already stamped, the save not yet written.
    std::optional<std::string> exitTimeAtEvent;
    int writesAtEvent = -1;
    // Added after the fixture's own handler, it looks at the moment between two steps: the exit
    // time is in the database, no file has been written. It also changes the level, as a manager
    // would when it stores its state.
    manager_->AfterLostFocus.Add([&] {
        exitTimeAtEvent = saver_->database.GetString("Main", "Player", "Game_ExitTime");
        writesAtEvent = log.Count("DATA SAVER : SAVE DATA");
        saver_->SetLevel(7);
    });
    const int before = GameDataSaver::GetLastSaveIndex();
    host_.SetFocus(false);
    EXPECT_EQ(lostFocus_, 1);
    EXPECT_EQ(log.Count("DATA SAVER : SAVE DATA"), 1);
    // The slot index goes up by one for each write. One loss of focus has to use one slot and
    // leave the previous save in place.
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), before + 1);
    EXPECT_EQ(saver_->GetGameExitTime(), clock_.now);
    EXPECT_EQ(exitTimeAtEvent, std::to_string(clock_.now.ToBinary()));
    EXPECT_EQ(writesAtEvent, 0);
    Engine::Storage::Database written;
    // The file is read back with a separate database, so the check covers what is on the disk.
    // Level 7 was set inside the event, so finding it here means that the write came after the
    // handlers.
    ASSERT_TRUE(written.LoadFile(host_.dataPath() / std::string(GameDataSaver::saveNames[before + 1])));
    EXPECT_EQ(written.GetInt("Main", "Player", "Level"), 7);
    EXPECT_EQ(written.GetString("Main", "Player", "Game_ExitTime"), std::to_string(clock_.now.ToBinary()));
    EXPECT_THAT(log.messages(LogType::Log),
                ::testing::Contains(::testing::MatchesRegex("Saving state on exit [0-9.]+")));
}

TEST_F(FocusTest, FocusLossAtExactlyFiveSecondsIsIgnoredAndJustAfterIsSaved) {
    // Frames no longer than the maximum frame time, the last one landing on 5 s.
    while (5.0 - Engine::Time::timeAsDouble() > 0.25) host_.Step(1, 0.25f);
    host_.Step(1, static_cast<float>(5.0 - Engine::Time::timeAsDouble()));
    ASSERT_EQ(Engine::Time::time(), 5.0f);
    const int before = GameDataSaver::GetLastSaveIndex();
    host_.SetFocus(false);
    host_.SetFocus(true);
    EXPECT_EQ(lostFocus_, 0);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), before);
    // A hundredth of a second later the same loss of focus is saved. The limit itself still
    // belongs to the ignored range.
    host_.Step(1, 0.01f);
    host_.SetFocus(false);
    EXPECT_EQ(lostFocus_, 1);
    // The slots form a ring of four, so after index 3 the next one is 0.
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), (before + 1) % 4);
}

TEST_F(FocusTest, NoStoredExitTimeMeansNoTimeAwayWhateverTheLocalOffset) {
    PassGraceTime();
    struct OffsetScope {
        // The offset is set for the whole process. The destructor puts the system's own one back,
        // even if an assertion ends the test inside the loop.
        ~OffsetScope() { DateTime::SetLocalTimeZoneOffset(std::nullopt); }
    } offsetScope;
    manager_->SetBlockSavingOnLostFocus(true);  // focus comes and goes without an exit time being stored
    for (int hours : {3, -5, 14, -12}) {
        SCOPED_TRACE(hours);
        DateTime::SetLocalTimeZoneOffset(Engine::TimeSpan::FromHours(hours));
        ASSERT_EQ(saver_->database.GetString("Main", "Player", "Game_ExitTime"), "");
        // With nothing stored, the exit time is read as the current time, so the time away is
        // zero. If a default date or a local time were mixed in, an offset of 14 or -12 hours
        // would show up as time away.
        EXPECT_EQ(saver_->GetGameExitTime(), clock_.now);
        host_.SetFocus(false);
        host_.SetFocus(true);
        EXPECT_TRUE(restored_.empty());
        EXPECT_EQ(saver_->database.GetString("Main", "Player", "Game_ExitTime"), "");
    }
}

TEST_F(FocusTest, BlockedSavingIgnoresFocusLoss) {
    PassGraceTime();
    // With the block on, a loss of focus does nothing at all: no event, no exit time, no file and
    // no log line. The wait before it makes sure that the block is the reason and not the early
    // seconds.
    manager_->SetBlockSavingOnLostFocus(true);
    LogCapture log;
    const int before = GameDataSaver::GetLastSaveIndex();
    host_.SetFocus(false);
    EXPECT_EQ(lostFocus_, 0);
    EXPECT_EQ(GameDataSaver::GetLastSaveIndex(), before);
    EXPECT_EQ(saver_->database.GetString("Main", "Player", "Game_ExitTime"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FocusTest, RegainReportsTheTimeAwayFromTwoSecondsOn) {
    PassGraceTime();
    host_.SetFocus(false);
    const DateTime exit = clock_.now;

    LogCapture log;
    // At 1.5 s the time away is below the limit of 2 s. The check is logged, but no time is
    // reported and the stored exit time stays as it was.
    clock_.now = exit.AddSeconds(1.5);
    host_.SetFocus(true);
    // Through the studio logger, under the app's tag.
    EXPECT_THAT(log.messages(), ::testing::ElementsAre(::testing::EndsWith("UpdateTimePassed")));
    EXPECT_EQ(log.lines()[0].context, manager_);
    EXPECT_TRUE(restored_.empty());
    EXPECT_EQ(saver_->GetGameExitTime(), exit);

    host_.SetFocus(false);
    // The second loss of focus stamps a new exit time, so the 61 s are counted from here and do
    // not include the 1.5 s from before.
    const DateTime secondExit = clock_.now;
    log.Clear();
    clock_.now = secondExit.AddSeconds(61);
    host_.SetFocus(true);
    ASSERT_EQ(restored_.size(), 1u);
    EXPECT_NEAR(restored_[0], 61.0f, 0.01f);
    EXPECT_TRUE(log.Contains("Time lasted in seconds: 61"));
    // After reporting, the exit time is moved up to the present. Otherwise the same 61 s could be
    // counted once more at the next return.
    EXPECT_EQ(saver_->GetGameExitTime(), clock_.now);
}

// ---- ad gates and payments ----

namespace Ads = Vantorin::Advertisements;

using namespace Ads::Testing;

using Source = GameManager::InterstitialSource;

// The started game with a scripted ads service in the SDK core, the currencies and a sound channel.
class AdGatesTest : public StartUpTest {
protected:
    void SetUp() override {
        // The service has to be in the core before the scene is loaded, because the ads manager
        // picks it up during the start-up.
        Vantorin::Core::SetServices({service_});
        host_.LoadScene("Game", [this](Engine::Scene&) {
            BuildGameScene({});
            SceneObject::Create("Currencies").AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
            auto& currencies = SceneObject::Create("GameCurrencies");
            currencies.AddComponent<GameCurrencies>().moneyCurrency = money_;
            currencies.AddComponent<InitializationHandler>();
            auto& audio =
                SceneObject::Create("Audio").AddComponent<VorlGames::VorlAudio::Runtime::Scripts::AudioManager>();
            // A single channel takes the one-shot effects, so the payment sounds end up in one
            // list that SoundsPlayed can count.
            audio.defaultOneShotSfxCategory = &sfx_;
            audio.channels.resize(1);
            audio.channels[0].category = &sfx_;
        });
        RunStartUp();
        game_ = GameManager::Instance();
        ASSERT_NE(game_, nullptr);
        // The scene was built in code, so the game manager has no sounds yet. They are set after
        // the start-up and before a test makes a payment, and both are given the same kind of
        // clip, as the tests count sounds and do not tell them apart.
        for (auto* sound : {&game_->completePaymentSound, &game_->wrongPaymentSound}) {
            *sound = std::make_shared<VorlGames::VorlAudio::Runtime::Scripts::Sound>();
            (*sound)->audioClipGetAsset.directAsset =
                VorlGames::VorlAudio::Runtime::Scripts::AudioClip::FromText("", "payment");
        }
        saver_ = GameDataSaver::Instance();
    }
    // The services belong to the process and not to the scene, so they are taken out again before
    // the next test builds its own game.
    void TearDown() override { Vantorin::Core::ClearServices(); }
    int SoundsPlayed() const {
        auto& audio = *VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance();
        return static_cast<int>(audio.channels[0].source->oneShots().size());
    }
    // One frame that ends at `seconds` of real time.
    void StepToRealTime(double seconds) {
        // The ad gates run on real time, so one long frame is enough to get there. The target has
        // to lie after the current moment, since the difference is used as the length of the
        // frame.
        host_.Step(1, static_cast<float>(seconds - Engine::Time::realtimeSinceStartupAsDouble()));
    }

    // The test keeps its own hold on the service. It can count the shows and decide when an ad
    // finishes or fails, while the game uses the same object.
    std::shared_ptr<ScriptedAdsService> service_ = std::make_shared<ScriptedAdsService>();
    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    VorlGames::VorlAudio::Runtime::Scripts::AudioCategory sfx_{"Sfx"};
    GameManager* game_ = nullptr;
    GameDataSaver* saver_ = nullptr;
};

TEST_F(AdGatesTest, TheGateWeighsSourceCountsProgressStartDelayAndCooldown) {
    // Two deliveries and no pick-up make 2, one short of the three that the parcel sources need.
    // The other sources do not look at this sum.
    saver_->SetDeliveredPackagesCount(2);
    saver_->SetPickedUpPackagesCount(0);
    // The first allowed time was set as the load's end plus the initial cooldown. Taking the
    // cooldown off again gives the load's end without depending on how long the start-up took.
    const double loadEnd = game_->nextInterstitialTime - InterstitialsSettings().InitialCooldownInterstitials;
    StepToRealTime(loadEnd + 29);
    EXPECT_FALSE(game_->ShowInterstitialAd(Source::NEXT_DAY)) << "29 s after the save load";
    StepToRealTime(loadEnd + 30);

    const struct {
        Source source;
        bool passes;
    } cases[] = {{Source::DELIVERY_PACKAGE_TO_NPC, false},
                 {Source::PICKUP_PACKAGE_FROM_NPC, false},
                 {Source::CLOSE_AND_SHIP_TRUCK, true},
                 {Source::FUELED_DELIVERY_CAR, true},
                 {Source::NEXT_DAY, true}};
    for (const auto& c : cases) {
        const int shows = service_->interstitial->shows;
        EXPECT_EQ(game_->ShowInterstitialAd(c.source), c.passes) << ToString(c.source);
        EXPECT_EQ(service_->interstitial->shows - shows, c.passes ? 1 : 0) << ToString(c.source);
        if (c.passes) {
            // While an ad is under way the gate refuses further requests, whatever their source.
            // The progress flag would otherwise be shared by two ads.
            EXPECT_FALSE(game_->ShowInterstitialAd(c.source)) << "a second request while one is under way";
            service_->interstitial->Fail();  // a failure frees the gate at once
            EXPECT_FALSE(game_->interstitialInProgress);
        }
    }
    // The sum goes from 2 to 3, deliveries and pick-ups taken together. The same source that was
    // refused in the table above now passes.
    saver_->IncreasePickedUpPackagesCount();
    EXPECT_TRUE(game_->ShowInterstitialAd(Source::DELIVERY_PACKAGE_TO_NPC)) << "three together are enough";

    // Completed at 500 s: the next from 620 s, with the completion action run.
    StepToRealTime(500);
    int completed = 0;
    // Ends the request that was let through just above. Without this the next one would be refused
    // because an ad is under way, and not for its cooldown.
    service_->interstitial->Fail();
    ASSERT_TRUE(game_->ShowInterstitialAd(Source::NEXT_DAY, [&completed] { ++completed; }));
    service_->interstitial->Finish();
    EXPECT_EQ(completed, 1);
    // The completion at 500 s plus the cooldown of 120 s gives 620 s. The times are stored as
    // floats, hence the small tolerance. The steps below show that 619.9 s is refused and 620 s
    // itself is allowed.
    EXPECT_NEAR(game_->nextInterstitialTime, 620.0f, 1e-3f);
    StepToRealTime(619.9);
    EXPECT_FALSE(game_->ShowInterstitialAd(Source::NEXT_DAY));
    StepToRealTime(620);
    EXPECT_TRUE(game_->ShowInterstitialAd(Source::NEXT_DAY, [&completed] { ++completed; }));
    // A failed ad starts no cooldown, so the last request passes in the same moment. The count of
    // completions stays at 1.
    service_->interstitial->Fail();
    EXPECT_EQ(completed, 1) << "a failed one runs no completion";
    EXPECT_TRUE(game_->ShowInterstitialAd(Source::NEXT_DAY)) << "and the next may follow at once";
}

TEST_F(AdGatesTest, ADelayedRequestWaitsRealTimeAndIsJudgedWhenItFires) {
    StepToRealTime(game_->nextInterstitialTime + 1.0);
    // The gate opens in 1.5 s, while the request fires in 2 s. Judged now it would be refused,
    // judged when it fires it passes, so a show at the end proves the later check.
    game_->nextInterstitialTime = Engine::Time::realtimeSinceStartup() + 1.5f;  // would refuse now
    game_->TryShowInterstitialDelayed(2.0f, Source::NEXT_DAY);
    Engine::Time::SetTimeScale(0);  // real time, not held by the time scale
    // Nineteen frames make 1.9 s, just under the delay. The two after them make 2.1 s. The steps
    // leave a margin on both sides of 2 s, so rounding does not decide the result.
    host_.Step(19, 0.1f);
    EXPECT_EQ(service_->interstitial->shows, 0);
    host_.Step(2, 0.1f);
    // The time scale is set back before the expectations, as it applies to the whole engine.
    Engine::Time::SetTimeScale(1);
    EXPECT_EQ(service_->interstitial->shows, 1);
    EXPECT_TRUE(game_->interstitialInProgress);
}

TEST_F(AdGatesTest, RewardedAdsPlayThePaymentSoundsAndRunTheirActions) {
    std::vector<std::string> calls;
    EXPECT_TRUE(game_->ShowRewardedAd(
        GameManager::RewardedSource::EMERGENCY_FUEL, [&] { calls.push_back("done"); },
        [&] { calls.push_back("fail"); }));
    EXPECT_EQ(service_->rewarded->shows, 1);
    // The argument says whether the reward was earned. True runs the first action and false the
    // second, and a payment sound goes with either.
    service_->rewarded->Finish(true);
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
    EXPECT_EQ(SoundsPlayed(), 1);
    game_->ShowRewardedAd(
        GameManager::RewardedSource::FUEL_DISCOUNT, [&] { calls.push_back("done"); }, [&] { calls.push_back("fail"); });
    service_->rewarded->Finish(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"done", "fail"}));
    EXPECT_EQ(SoundsPlayed(), 2);

    // Without a rewarded unit: false, and neither action ever runs.
    service_->rewarded.reset();
    // The ads manager is set up again so that it notices that the service no longer has a rewarded
    // unit. The return value then tells the caller at once that no action will follow.
    VorlGames::VorlAds::Runtime::AdsManager::Instance()->Init();
    EXPECT_FALSE(game_->ShowRewardedAd(
        GameManager::RewardedSource::UNKNOWN, [&] { calls.push_back("done"); }, [&] { calls.push_back("fail"); }));
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AdGatesTest, AFullscreenAdHoldsTheWaitingScreenBesideOtherHolders) {
    using VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState;
    // The scene's waiting screen on its main master canvas.
    UIManager* ui = UIManager::Instance();
    WaitingView* view = ui->mainMasterCanvas->FindView<WaitingView>(ui->waitingView);
    ASSERT_NE(view, nullptr);
    auto& screen = SceneObject::Create("WaitingScreen").AddComponent<WaitingScreenSystem>();
    // Hides the view without an animation, so that the test begins from a settled state and the
    // later changes come from the ad alone.
    view->Hide(true);
    host_.Step();
    ASSERT_EQ(view->Visibility, VisibilityState::NotVisible);

    service_->fullscreen.Raise(true);
    host_.Step(120);
    EXPECT_EQ(view->Visibility, VisibilityState::Visible);
    service_->fullscreen.Raise(false);
    host_.Step(120);
    EXPECT_EQ(view->Visibility, VisibilityState::NotVisible);

    // The address of this variable is the holder's key, its value plays no part. The screen is
    // meant to stay up while at least one holder remains, so hiding has to be done with the key
    // that was used for showing.
    int other = 0;
    screen.Show(&other);
    // The ad begins and ends while the other holder is still there. If the screen were a plain on
    // and off switch, the end of the ad would take it down.
    service_->fullscreen.Raise(true);
    service_->fullscreen.Raise(false);
    host_.Step(120);
    EXPECT_EQ(view->Visibility, VisibilityState::Visible) << "another holder keeps it";
    screen.Hide(&other);
    host_.Step(120);
    EXPECT_EQ(view->Visibility, VisibilityState::NotVisible);
}

TEST_F(AdGatesTest, TheBannerFollowsTheNetworkAndAnnouncesItsState) {
    auto* ads = VorlGames::VorlAds::Runtime::AdsManager::Instance();
    ads->bannersEnabled = true;
    int changes = 0;
    // The event is static and outlives the scene, and the handler refers to a local variable. The
    // token is kept so that the handler can be removed before that variable goes away.
    auto token = GameManager::BannerAdActiveChanged.Add([&changes] { ++changes; });
    Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::NotReachable);
    EXPECT_FALSE(game_->ShowBannerAd());
    // A refused request changes no state, so nobody is told and the service is not asked.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(service_->banner->shows, 0);
    Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::ViaCarrierData);
    EXPECT_TRUE(game_->ShowBannerAd());
    EXPECT_TRUE(GameManager::BannerAdActive());
    EXPECT_EQ(changes, 1);
    Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::NotReachable);
    // A lost network stops new banners but does not take down one that is already active. The
    // repeated request reports the present state, and no second change is announced.
    EXPECT_TRUE(game_->ShowBannerAd()) << "the state is kept without network";
    EXPECT_EQ(changes, 1);
    game_->HideBannerAd();
    EXPECT_FALSE(GameManager::BannerAdActive());
    EXPECT_EQ(service_->banner->hides, 1);
    EXPECT_EQ(changes, 2);
    GameManager::BannerAdActiveChanged.Remove(token);
}

// On foot: the menu takes the banner down while it covers the screen and does not ask for it again.
TEST_F(AdGatesTest, TheMenuTakesTheDrivingBannerDownAndOnFootLeavesItDown) {
    VorlGames::VorlAds::Runtime::AdsManager::Instance()->bannersEnabled = true;
    game_->showAdBannerInVehicle = true;
    Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::ViaCarrierData);
    ASSERT_TRUE(game_->ShowBannerAd());
    UIManager* ui = UIManager::Instance();
    ui->SetMenuVisible(true, 1);
    EXPECT_FALSE(GameManager::BannerAdActive());
    EXPECT_EQ(service_->banner->hides, 1);
    // The number is taken while the menu is open. Closing the menu on foot must leave it
    // unchanged, so the service was not asked again.
    const int shows = service_->banner->shows;
    ui->HideMenu();
    EXPECT_FALSE(PanelShown(ui->menu));
    EXPECT_FALSE(GameManager::BannerAdActive());
    EXPECT_EQ(service_->banner->shows, shows);
}

// Driving: the menu takes the banner down while it covers the screen and asks for it again on closing.
TEST_F(AdGatesTest, TheMenuWhileDrivingTakesTheBannerDownAndAsksForItAgain) {
    // The objects below are put together in code, outside the prepared scene. The types they rely
    // on are registered first.
    Engine::Render::RegisterSceneTypes();
    RegisterGameWorldSceneTypes();
    VorlGames::VorlAds::Runtime::AdsManager::Instance()->bannersEnabled = true;
    game_->showAdBannerInVehicle = true;
    Engine::Net::NetworkReachability::Set(Engine::Net::Reachability::ViaCarrierData);
    PlayerManager* players = nullptr;
    DeliveryCarVehicle* van = nullptr;
    {
        // The objects are built inside a scope of their own, and the camera and the throw action
        // are linked within it. The two pointers are declared outside, as the rest of the test
        // needs them after the scope has closed.
        Engine::ObjectBuildScope scope;
        auto& cameraObject = SceneObject::Create("Main Camera");
        auto* camera = &cameraObject.AddComponent<Engine::Render::Camera>();
        SceneObject::Create("Cameras").AddComponent<CameraManager>().mainCamera =
            Engine::Ref<Engine::Render::Camera>(camera);
        SceneObject::Create("Input").AddComponent<PlayerInputSystem>();
        SceneObject::Create("Actions").AddComponent<ActionsManager>().ThrowAction = std::make_shared<ThrowAction>();
        players = &SceneObject::Create("PlayerManager").AddComponent<PlayerManager>();
        van = &SceneObject::Create("Van").AddComponent<DeliveryCarVehicle>();
    }
    host_.Step();
    players->Initialize();
    ASSERT_NE(players->Player(), nullptr);
    // Getting in is what brings the banner up here: no test code asks for it, and the assertion
    // below expects it to be active.
    players->EnterVehicle(*van);
    ASSERT_TRUE(players->Player()->InVehicle());
    ASSERT_TRUE(GameManager::BannerAdActive());
    UIManager* ui = UIManager::Instance();
    ASSERT_TRUE(PanelShown(ui->playerVehicleInputs));

    ui->ShowMenuWithTab(2);
    EXPECT_FALSE(GameManager::BannerAdActive());
    EXPECT_FALSE(PanelShown(ui->playerVehicleInputs)) << "the driving controls make way";
    const int shows = service_->banner->shows;
    ui->HideMenu();
    EXPECT_TRUE(PanelShown(ui->playerVehicleInputs));
    EXPECT_TRUE(GameManager::BannerAdActive());
    // One more show than with the menu open. The banner comes back through a new request to the
    // service, and it is made once.
    EXPECT_EQ(service_->banner->shows, shows + 1);
}

TEST_F(AdGatesTest, SpendingRunsTheActionThenThePaymentSoundAndAFailureChangesNothing) {
    auto& currencies = *GameCurrencies::Instance();
    // The player has 25 and spends 25. An amount that is exactly enough has to be accepted, and it
    // leaves zero for the second part of the test.
    currencies.Set(money_.get(), 25);
    std::vector<std::string> calls;
    game_->TrySpendCurrency(
        money_.get(), 25, [&] { calls.push_back("paid, sounds " + std::to_string(SoundsPlayed())); },
        [&] { calls.push_back("refused"); });
    // The action notes how many sounds had been played when it ran. Zero there and one afterwards
    // gives the order: first the action, then the sound.
    EXPECT_EQ(calls, std::vector<std::string>{"paid, sounds 0"});
    EXPECT_EQ(SoundsPlayed(), 1);
    EXPECT_EQ(currencies.GetAmount(money_.get()), 0);

    game_->TrySpendCurrency(
        money_.get(), 1, [&] { calls.push_back("paid"); },
        [&] { calls.push_back("refused, sounds " + std::to_string(SoundsPlayed())); });
    // On a refusal too the action comes first: the one sound it sees is that of the earlier
    // payment, and the count is 2 after the call. The amount is still zero and not below it.
    EXPECT_EQ(calls.back(), "refused, sounds 1");
    EXPECT_EQ(SoundsPlayed(), 2);
    EXPECT_EQ(currencies.GetAmount(money_.get()), 0);
    EXPECT_FALSE(game_->HaveEnoughCurrency(money_.get(), 1));
    EXPECT_FALSE(game_->TryShowRateUsPopup());
}

// ---- end of day ----

// The truck side of the day change as a script: it records what the sequence asks of it.
class ScriptedTrucks final : public IDayEndTrucks, public ITrucksMoveSequence {
public:
    std::vector<std::string>* trace = nullptr;
    int leaving = 0, arriving = 0;
    // One object plays the part of both sequences, and this flag says which one was asked for
    // last. The names in the record are right as long as a sequence is used after its own getter
    // and before the other one's.
    bool leaveSequence = true;
    // With this on, the day change sets both counts to 99. A sequence that read the counts again
    // afterwards would then give itself away with "99" in the record.
    bool changeCounts = true;
    // Optional. If set, its text is added to the prepare line, which records the state of the game
    // at the moment when the trucks are placed. If empty, the line has just the name and the
    // number.
    std::function<std::string()> stateAtPrepare;

    int TruckLeaveTodayCount() override { return Note("count leaving", leaving); }
    int TruckEnterNextDayCount() override { return Note("count arriving", arriving); }
    void OnDayChange() override {
        trace->push_back("trucks day change");
        if (changeCounts) leaving = arriving = 99;  // the scenes keep the counts taken before
    }
    ITrucksMoveSequence* PlayerBaseLeaveTruckSequence() override {
        leaveSequence = true;
        return this;
    }
    ITrucksMoveSequence* PlayerBaseEnterTruckSequence() override {
        leaveSequence = false;
        return this;
    }
    void SetEnableSequence(bool enabled) override {
        trace->push_back(std::string(enabled ? "enable " : "disable ") + Which());
    }
    void PrepareTrucks(int count) override {
        trace->push_back("prepare " + std::string(Which()) + " " + std::to_string(count) +
                         (stateAtPrepare ? " " + stateAtPrepare() : ""));
    }
    Engine::Task<> Play() override {
        trace->push_back(std::string("play ") + Which());
        // Scaled time is used, so the scene takes 2 s of game time and would stand still if the
        // time scale were zero.
        co_await Engine::Tasks::WaitScaledSeconds(2.0);
    }

private:
    // Records that the question was asked and then answers it, so a test can see both the number
    // and the point in the sequence where it was read.
    int Note(const char* what, int value) {
        trace->push_back(what);
        return value;
    }
    const char* Which() const { return leaveSequence ? "leave" : "enter"; }
};

// Adds the world that a day change touches: clock, light, fuel station and scripted trucks. The
// script, the clock's event and the tests write to one shared record, so a single comparison
// checks the order across all of them.
class EndDayTest : public AdGatesTest {
protected:
    void SetUp() override {
        AdGatesTest::SetUp();
        ui_ = UIManager::Instance();
        clock_ = &SceneObject::Create("Clock").AddComponent<GameTimeManager>();
        clock_->CurrentDayNumber = 4;
        clock_->CurrentTime = 79200;
        auto& environmentObject = SceneObject::Create("Environment");
        light_ = &environmentObject.AddComponent<Engine::Render::Light>();
        environment_ = &environmentObject.AddComponent<EnvironmentManager>();
        environment_->mainLight = Engine::Ref<Engine::Render::Light>(light_);
        station_ = &SceneObject::Create("GasStation").AddComponent<GasStationManager>();
        // The range begins at 1, so a test can put in -1 as a price that the station would not
        // choose itself. Any price from 1 up then shows that a new one was drawn.
        station_->minFuelPrice = 1;
        station_->maxFuelPrice = 100;
        trucks_.trace = &trace_;
        // The day end asks for its trucks through this function. It refers to the fixture, so it
        // is cleared in TearDown before the fixture goes away.
        IDayEndTrucks::Current = [this] { return &trucks_; };
        dayEndToken_ = GameTimeManager::DayEnd.Add([this] { trace_.push_back("clock day end"); });
        Engine::Storage::Preferences::DeleteKey(GameManager::ReviewRequestCounterKey);
        lastSaveIndex_ = GameDataSaver::GetLastSaveIndex();
        // Describes three things at the time of the call: whether a save has been written since
        // SetUp, whether the light is that of the night, and whether the night screen is up. The
        // save is recognised by a changed slot index. As the slots form a ring of four, this works
        // for up to three writes.
        trucks_.stateAtPrepare = [this] {
            const bool written = GameDataSaver::GetLastSaveIndex() != lastSaveIndex_;
            return std::string(written ? "saved" : "unsaved") +
                   (light_->colorTemperature == environment_->nightLightTemp ? " night" : " day") +
                   (PanelShown(ui_->nightBackground) ? " screen" : " open");
        };
    }
    void TearDown() override {
        // The handlers and the truck function are taken away first, since they write into this
        // fixture. The base then removes the ads service.
        GameTimeManager::DayEnd.Remove(dayEndToken_);
        IDayEndTrucks::Current = nullptr;
        AdGatesTest::TearDown();
    }
    // Ends the day and steps frames of 0.1 s until the world is handed back; the real seconds it took.
    double RunEndDay(int maxFrames = 1000, bool started = false) {
        // Real time is measured because the wait for the ad runs on it. With `started` set, the
        // day has already been ended by the test, and the function merely steps on to the
        // hand-back.
        const double start = Engine::Time::realtimeSinceStartupAsDouble();
        if (!started) game_->EndDay();
        EXPECT_TRUE(
            host_.StepUntil([&] { return !PanelShown(ui_->nightBackground) && !clock_->IsPaused(); }, maxFrames, 0.1f));
        return Engine::Time::realtimeSinceStartupAsDouble() - start;
    }
    // Refuses interstitials for a while.
    void CoolDown() { game_->nextInterstitialTime = Engine::Time::realtimeSinceStartup() + 10000; }

    std::vector<std::string> trace_;
    ScriptedTrucks trucks_;
    Engine::EventToken dayEndToken_;
    UIManager* ui_ = nullptr;
    GameTimeManager* clock_ = nullptr;
    Engine::Render::Light* light_ = nullptr;
    EnvironmentManager* environment_ = nullptr;
    GasStationManager* station_ = nullptr;
    int lastSaveIndex_ = 0;
};

TEST_F(EndDayTest, TheDayChangesBehindTheNightScreenWritesThenPlaysTheLeavingTrucksAndHandsBack) {
    CoolDown();
    trucks_.leaving = 2;
    station_->SetFuelPrice(-1);
    // The old function is copied into the lambda before the assignment replaces it. Calling the
    // member from inside would make the new function call itself.
    trucks_.stateAtPrepare = [this, previous = trucks_.stateAtPrepare] {
        return previous() + (station_->FuelPrice() >= 1 ? " new price" : " old price") + " day " +
               std::to_string(clock_->CurrentDayNumber);
    };
    ui_->ShowEndDay();
    // The acceptance goes through the popup, as a tap would. The direct call that follows is then
    // the second request for the same day, and the record below shows that the day changed once.
    ui_->mainMasterCanvas->GetPopup<EndDayPopup>(ui_->endDay)->OnAcceptClick();
    EXPECT_FALSE(PanelShown(ui_->endDay));
    game_->EndDay();  // a second tap changes nothing
    host_.Step(1, 0.1f);
    EXPECT_TRUE(PanelShown(ui_->nightBackground));
    EXPECT_TRUE(trace_.empty()) << "nothing is counted before the night screen is fully shown";
    // The frame already stepped by hand is added as 0.1 s. The flag keeps the helper from ending
    // the day a third time.
    const double seconds = 0.1 + RunEndDay(1000, true);
    // The counts are taken before the day changes, and the 2 in the prepare line is that earlier
    // number. No arriving scene appears, as that count was 0. When the trucks are placed, the save
    // is written and day and price are new, while it is still night behind the screen.
    EXPECT_EQ(trace_, (std::vector<std::string>{"count leaving", "count arriving", "clock day end", "trucks day change",
                                                "enable leave", "prepare leave 2 saved night screen new price day 5",
                                                "play leave", "disable leave"}));
    EXPECT_EQ(clock_->CurrentDayNumber, 5u);
    EXPECT_EQ(light_->colorTemperature, environment_->dayLightTemp) << "day lights at the hand-back";
    EXPECT_TRUE(PanelShown(ui_->topBar));
    EXPECT_TRUE(PanelShown(ui_->playerMovementInputs));
    // 0.5 screen + 1 wait + 2 scene + 0.5 wait + 0.5 screen + 1 refused-ad wait
    EXPECT_NEAR(seconds, 5.5, 0.25);
    EXPECT_EQ(Engine::Storage::Preferences::GetInt(GameManager::ReviewRequestCounterKey), 1);
}

TEST_F(EndDayTest, TheInterstitialWaitEndsOnCloseOnFailureAndAfterItsBound) {
    // No truck either way: the night screen stays up until the hand-back.
    trucks_.changeCounts = false;
    CoolDown();
    // Half a second for the screen to appear and 1 s in place of the refused ad. With no trucks
    // there is no scene and no second fade.
    EXPECT_NEAR(RunEndDay(), 1.5, 0.15) << "the screen, then 1 s";

    game_->nextInterstitialTime = 0;
    game_->EndDay();
    ASSERT_TRUE(host_.StepUntil([&] { return game_->interstitialInProgress; }, 100, 0.1f));
    // Three seconds are longer than the pause of 1 s that follows a refused ad. The night screen
    // is still up, so the sequence is waiting for the ad itself.
    host_.Step(30, 0.1f);
    EXPECT_TRUE(PanelShown(ui_->nightBackground)) << "while the ad shows";
    service_->interstitial->Finish();
    // The time is taken at the moment the ad ends. The part before it depends on the test, while
    // the 1 s after it is what the sequence promises.
    double endedAt = Engine::Time::realtimeSinceStartupAsDouble();
    ASSERT_TRUE(host_.StepUntil([&] { return !PanelShown(ui_->nightBackground); }, 100, 0.1f));
    EXPECT_NEAR(Engine::Time::realtimeSinceStartupAsDouble() - endedAt, 1.0, 0.15) << "1 s after the ad";

    game_->nextInterstitialTime = 0;
    game_->EndDay();
    ASSERT_TRUE(host_.StepUntil([&] { return game_->interstitialInProgress; }, 100, 0.1f));
    // A failure has to release the wait as well. If only a finished ad did so, the player would
    // stay behind the night screen until the limit of 60 s.
    service_->interstitial->Fail();
    endedAt = Engine::Time::realtimeSinceStartupAsDouble();
    ASSERT_TRUE(host_.StepUntil([&] { return !PanelShown(ui_->nightBackground); }, 100, 0.1f));
    EXPECT_NEAR(Engine::Time::realtimeSinceStartupAsDouble() - endedAt, 1.0, 0.15) << "a failed show ends the wait too";

    game_->nextInterstitialTime = 0;
    Engine::Testing::LogCapture log;
    const double start = Engine::Time::realtimeSinceStartupAsDouble();
    game_->EndDay();
    ASSERT_TRUE(host_.StepUntil([&] { return game_->interstitialInProgress; }, 100, 0.1f));
    // Up to 2000 frames, or 200 s, are allowed, so that the limit of 60 s is reached with room to
    // spare. The ad is left without an answer.
    RunEndDay(2000, true);
    // Half a second for the screen, 60 s for the ad and 1 s after it make 61.5 s. The tolerance is
    // wider here, as the sum is built from several waits that each end on a frame.
    EXPECT_NEAR(Engine::Time::realtimeSinceStartupAsDouble() - start, 0.5 + 60 + 1, 0.3)
        << "an ad that never reports is waited for 60 s";

    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "did not report within 60 s"));
    // The test began on day 4 and ended four days, one for each way the wait can end.
    EXPECT_EQ(clock_->CurrentDayNumber, 8u);
}

TEST_F(EndDayTest, ArrivingTrucksPlayInDayLightAndOnlyTheFirstThreeDayEndsAskForAReview) {
    CoolDown();
    trucks_.arriving = 1;
    // Two requests are noted as already made, so the next day end is the third and last one that
    // asks.
    Engine::Storage::Preferences::SetInt(GameManager::ReviewRequestCounterKey, 2);
    RunEndDay();
    EXPECT_EQ(trace_.back(), "disable enter");
    // The arriving trucks are placed after the save and in day light, with the night screen still
    // covering the change. The leaving trucks are placed in night light, so the light is switched
    // between the two scenes.
    EXPECT_NE(std::find(trace_.begin(), trace_.end(), "prepare enter 1 saved day screen"), trace_.end());
    EXPECT_EQ(Engine::Storage::Preferences::GetInt(GameManager::ReviewRequestCounterKey), 3);
    trucks_.arriving = 0;
    CoolDown();
    RunEndDay();
    // The counter stays at 3 and does not go on counting days. It holds the number of requests
    // made, and the limit is compared with it.
    EXPECT_EQ(Engine::Storage::Preferences::GetInt(GameManager::ReviewRequestCounterKey), 3) << "at 3 nothing more";
}

}  // namespace
