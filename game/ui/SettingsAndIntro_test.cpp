// The settings popup and the controls intro.

#include "game/core/GameManager.h"
#include "game/core/GameTimeManager.h"
#include "game/core/GraphicManager.h"
#include "game/core/SceneTypes.h"
#include "game/core/SettingsManager.h"
#include "game/ui/ControlsTutorialPopup.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "platform/core/Time.h"
#include "platform/input/InputInjection.h"
#include "platform/localization/Localization.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/privacy/ScriptedConsentService.h"
#include "sdk/privacy/ScriptedGameServicesService.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/audio/AudioChannel.h"
#include "studio/audio/AudioManager.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tollmere;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Input::InputInjection;
using Engine::Storage::Preferences;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

// The authored game scene on a fresh save, played by injected touches on 0.02 s frames.
class SettingsAndIntroTest : public ::testing::Test {
protected:
    // Step counts and expected timers below are worked out from this frame length: half a second
    // is 25 frames.
    static constexpr float kFrame = 0.02f;
    // A touch that starts here works the walking stick; the intro test pushes it 100 units up.
    static constexpr Vector2 kJoystick{300, 300};
    // A touch that starts here turns the view when dragged, well away from the stick.
    static constexpr Vector2 kLookArea{1300, 700};

    // Only prepares the scene. Starting it is left to StartGame, so a test can register services
    // or write preferences first.
    void SetUp() override { Testing::PrepareAuthoredGameScene(); }
    // Time scale, registered services and the selected locale are global state that would leak
    // into the next test. The first available locale is put back because the language test leaves
    // another one selected.
    void TearDown() override {
        Engine::Time::SetTimeScale(1.0f);
        Vantorin::Core::ClearServices();
        const auto& locales = Engine::Localization::LocalizationSettings::AvailableLocales();
        if (!locales.empty()) Engine::Localization::LocalizationSettings::SetSelectedLocale(locales.front().get());
    }

    // Starts the scene and fills ui_ and player_. The completed flag has to be stored before the
    // scene starts, as it decides whether the intro appears. An ASSERT in here leaves only this
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void StartGame(bool introCompleted) {
        if (introCompleted) Preferences::SetInt(GameManager::ControlsTutorialCompletedKey, 1);
        ASSERT_NO_FATAL_FAILURE(Testing::StartAuthoredGameScene(host_, kFrame));
        host_.Step(2, kFrame);
        ui_ = UIManager::Instance();
        ASSERT_NE(ui_, nullptr);
        ASSERT_NE(PlayerManager::Instance(), nullptr);
        player_ = PlayerManager::Instance()->Player();
        ASSERT_NE(player_, nullptr);
    }

    // Gives null for a popup that is not visible, so one null check covers both a missing and a
    // hidden popup.
    template <class T>
    T* Shown(const UIManager::PopupId& id) {
        return UIPanel::IsVisible(id) ? ui_->mainMasterCanvas->GetPopup<T>(id) : nullptr;
    }
    // A null component gives the point (0, 0), so tapping a missing button does not crash but
    // shows up as a failed expectation later.
    static Vector2 CentreOf(const Engine::Component* component) {
        return component ? Testing::ScreenCentreOf(&component->transform()) : Vector2{};
    }
    void Tap(Vector2 at) { Testing::TapScreen(host_, at); }
    void Tap(const Engine::Component* component) { Tap(CentreOf(component)); }

    // Lets 25 frames pass after the request before looking the popup up. The result is null if it
    // is still not visible, so callers check it.
    SettingsPopup* OpenSettings() {
        ui_->ShowSettings();
        host_.StepSeconds(0.5f, kFrame);
        return Shown<SettingsPopup>(ui_->settingsPopup);
    }

    Engine::Testing::TestHost host_;
    // Borrowed from the running scene and null until StartGame has succeeded; the fixture never
    // deletes them.
    UIManager* ui_ = nullptr;
    PlayerController* player_ = nullptr;
};

// ---- settings ----

TEST_F(SettingsAndIntroTest, SettingsOpenedTwiceAttachOneHandlerEachAndToggleTapsApplyAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartGame(true));
    auto* settings = SettingsManager::Instance();
    ASSERT_NE(settings, nullptr);
    // Known starting values of on, on and off, so that each single tap below has one possible
    // outcome.
    settings->SetMusic(true);
    settings->SetSound(true);
    settings->SetLowGraphic(false);

    // Shown again while showing: its show start runs twice.
    ui_->ShowSettings();
    SettingsPopup* popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    // The count stays at one because the show start removes each handler before adding it again.
    for (auto* toggle : {popup->musicToggle.get(), popup->soundsToggle.get(), popup->lowGraphicToggle.get()}) {
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->onValueChanged.Count(), 1u);
    }
    // The language buttons are kept to one listener differently from the toggles: by the token
    // stored from the previous showing.
    EXPECT_EQ(popup->previousLanguageButton->onClick().count(), 1);
    EXPECT_EQ(popup->nextLanguageButton->onClick().count(), 1);
    EXPECT_TRUE(popup->musicToggle->IsOn());
    EXPECT_FALSE(popup->lowGraphicToggle->IsOn());

    int qualityChanges = 0;
    // The handler holds a reference to a local counter and the event is static, so it has to be
    // removed before the test returns.
    auto token = GraphicManager::QualityChanged.Add([&qualityChanges] { ++qualityChanges; });
    Tap(popup->lowGraphicToggle.get());
    EXPECT_EQ(qualityChanges, 1) << "one change, one call";
    EXPECT_TRUE(settings->GetLowGraphic());
    GraphicManager::QualityChanged.Remove(token);

    Tap(popup->musicToggle.get());
    EXPECT_FALSE(settings->GetMusic());
    // Checks the audio channel as well as the stored flag, since a flag that changed without
    // reaching the channel would leave the music playing.
    auto* audio = VorlGames::VorlAudio::Runtime::Scripts::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    VorlGames::VorlAudio::Runtime::Scripts::AudioChannel* music = nullptr;
    // The category comes from the settings manager itself, so the test looks at the same channel
    // the setting controls.
    ASSERT_TRUE(audio->TryGetChannel(settings->musicAudioCategory, music));
    EXPECT_EQ(music->volume, 0.0f) << "music off at once, the popup still open";
    Tap(popup->soundsToggle.get());
    EXPECT_FALSE(settings->GetSound());
    VorlGames::VorlAudio::Runtime::Scripts::AudioChannel* sounds = nullptr;
    ASSERT_TRUE(audio->TryGetChannel(settings->soundAudioCategory, sounds));
    EXPECT_EQ(sounds->volume, 0.0f);
    EXPECT_TRUE(UIPanel::IsVisible(ui_->settingsPopup));

    // The next showing reads the stored settings.
    ui_->HideSettings();
    // 75 frames let the hiding run to its end. The old popup pointer must not be used after this,
    // which is why it is fetched again.
    host_.StepSeconds(1.5f, kFrame);
    popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    // The reverse of the starting values: each toggle was tapped once, so on, on, off has become
    // off, off, on.
    EXPECT_FALSE(popup->musicToggle->IsOn());
    EXPECT_FALSE(popup->soundsToggle->IsOn());
    EXPECT_TRUE(popup->lowGraphicToggle->IsOn());
}

TEST_F(SettingsAndIntroTest, TheLanguageButtonsStepThroughTheLocalesAndShowTheDisplayName) {
    ASSERT_NO_FATAL_FAILURE(StartGame(true));
    SettingsPopup* popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    // No selected locale reads as an empty code, which fails the comparison instead of
    // dereferencing null.
    auto selected = [] {
        const auto* locale = Engine::Localization::LocalizationSettings::SelectedLocale();
        return locale ? locale->code : std::string();
    };
    ASSERT_EQ(selected(), "en");
    EXPECT_EQ(popup->languageText->text, "English");
    // One tap: which button to press, then the locale code and label expected after it.
    struct Step {
        bool next;
        const char* code;
        const char* shown;
    };
    // Walks the ring en, de, ar in both directions. Three steps forward go en to de to ar and wrap
    // to en; two steps back wrap from en to ar, then reach de.
    for (const Step& step : {Step{true, "de", "Deutsch"}, Step{true, "ar", "العربية"}, Step{true, "en", "English"},
                             Step{false, "ar", "العربية"}, Step{false, "de", "Deutsch"}}) {
        Tap(step.next ? popup->nextLanguageButton.get() : popup->previousLanguageButton.get());
        EXPECT_EQ(selected(), step.code);
        EXPECT_EQ(popup->languageText->text, step.shown) << step.code;
    }
}

TEST_F(SettingsAndIntroTest, TheSensitivityIsStoredWhenTheSettingsCloseByTheirButtonOrTheBackKeyNotWhileSliding) {
    ASSERT_NO_FATAL_FAILURE(StartGame(true));
    auto* settings = SettingsManager::Instance();
    // A known start, different from the 1.5 set later, so that a save can be told from no save.
    settings->SetRotationSensitivity(0.5f);
    SettingsPopup* popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    Engine::UI::Slider* slider = popup->rotationSensitivitySlider.get();
    ASSERT_NE(slider, nullptr);
    // The slider's range is the manager's range, filled in by the popup at each showing.
    EXPECT_EQ(slider->minValue(), settings->minRotationSensitivityState);
    EXPECT_EQ(slider->maxValue(), settings->maxRotationSensitivityState);
    EXPECT_EQ(slider->value(), 0.5f);

    // The back key closes them as the close button does.
    int changes = 0;
    auto token = SettingsManager::RotationSensitivityChanged.Add([&changes] { ++changes; });
    // Moving the slider must not store anything: the change counter stays at 0 until the popup
    // closes.
    slider->SetValue(1.5f);
    EXPECT_EQ(changes, 0);
    // The key is held over one whole frame so that the game's input update sees it pressed, then
    // released.
    InputInjection::Key("escape", true);
    host_.Step(1, kFrame);
    InputInjection::Key("escape", false);
    host_.StepSeconds(1.5f, kFrame);
    ASSERT_FALSE(UIPanel::IsVisible(ui_->settingsPopup));
    EXPECT_EQ(settings->GetRotationSensitivity(), 1.5f);
    // One closing gives one change, however the slider was moved before.
    EXPECT_EQ(changes, 1);

    popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->rotationSensitivitySlider->value(), 1.5f);
    // Back to 0.5, away from the stored 1.5, so that the second closing is a real change too and
    // the counter can reach 2.
    popup->rotationSensitivitySlider->SetValue(0.5f);
    // Found by its path in the authored scene, so renaming or moving the node there breaks this
    // lookup.
    Engine::Transform* close = popup->transform().Find("Content/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    Tap(close);
    // Checked before the popup has finished hiding: the close handler saves first and only then
    // asks for the hide.
    EXPECT_EQ(settings->GetRotationSensitivity(), 0.5f);
    EXPECT_EQ(changes, 2);
    host_.StepSeconds(0.5f, kFrame);
    EXPECT_FALSE(UIPanel::IsVisible(ui_->settingsPopup));
    SettingsManager::RotationSensitivityChanged.Remove(token);
}

TEST_F(SettingsAndIntroTest, PrivacyAwaitsTheConsentManagementOnceAndDoesNothingWithoutTheService) {
    ASSERT_NO_FATAL_FAILURE(StartGame(true));
    // Takes the popup as an argument because the test fetches it more than once.
    auto privacyButton = [this](SettingsPopup* popup) -> Engine::Transform* {
        return popup->transform().Find("Content/Panel/PrivacyButton");
    };
    {
        SettingsPopup* popup = OpenSettings();
        ASSERT_NE(popup, nullptr);
        Engine::Testing::LogCapture log;
        // No consent service has been registered yet, so the click's task ends at its null check
        // without logging.
        Tap(privacyButton(popup));
        EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << "no consent service: nothing happens";
        EXPECT_TRUE(UIPanel::IsVisible(ui_->settingsPopup));
    }

    // The scripted service leaves its management view open until AnswerManagement is called, so
    // the test decides when the waiting task resumes.
    auto consent = std::make_shared<Vantorin::Privacy::Testing::ScriptedConsentService>();
    // Registered while the popup is already open. This works because the popup looks the service
    // up at each click rather than keeping it from the time it was shown.
    Vantorin::Core::SetServices({consent});
    SettingsPopup* popup = Shown<SettingsPopup>(ui_->settingsPopup);
    ASSERT_NE(popup, nullptr);
    Tap(privacyButton(popup));
    EXPECT_EQ(consent->managementOpens, 1);
    EXPECT_TRUE(consent->ManagementOpen());
    // Five frames with the answer still pending: the waiting task must not open the view again.
    host_.Step(5, kFrame);
    EXPECT_EQ(consent->managementOpens, 1) << "awaited, not asked again";
    consent->AnswerManagement(Vantorin::Privacy::ConsentViewResult(std::string("closed by the user")));
    host_.Step(2, kFrame);
    EXPECT_EQ(consent->managementOpens, 1);
    EXPECT_TRUE(UIPanel::IsVisible(ui_->settingsPopup)) << "the result is not used";

    // Answered only after the popup is gone: nothing is left to resume.
    Tap(privacyButton(popup));
    // A fresh tap after the first answer opens it again, so the total is one opening per tap.
    EXPECT_EQ(consent->managementOpens, 2);
    ui_->HideSettings();
    host_.StepSeconds(1.5f, kFrame);
    // The case below needs the popup destroyed, not merely hidden, so this is made certain before
    // the answer is given.
    ASSERT_EQ(Engine::Object::FindFirstComponent<SettingsPopup>(), nullptr);
    Engine::Testing::LogCapture log;
    // The answer arrives with no popup left to receive it; the check is that this logs no error.
    consent->AnswerManagement(Vantorin::Privacy::ConsentViewResult(std::string("closed by the user")));
    host_.Step(2, kFrame);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0);
}

// ---- the controls intro ----

TEST_F(SettingsAndIntroTest, TheControlsIntroTicksAWalkOfOneUnitAndALookAroundOfAQuarterSecondThenCompletesOnce) {
    // Registered before the game starts and already logged in, so that the report sent when the
    // intro completes can be read from its list.
    auto gameServices = std::make_shared<Vantorin::GameServices::Testing::ScriptedGameServicesService>();
    gameServices->loggedIn = true;
    Vantorin::Core::SetServices({gameServices});
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    auto* intro = Shown<ControlsTutorialPopup>(ui_->controlsTutorialPopup);
    ASSERT_NE(intro, nullptr);
    PlayerToolsButtons* tools = PlayerManager::Instance()->ToolsUI.get();
    ASSERT_NE(tools, nullptr);
    // While the intro is up the tool buttons are hidden and the game clock is paused. Completion
    // has to undo both, which is checked near the end.
    EXPECT_FALSE(tools->IsShown());
    for (const auto& entry : tools->toolButtons) EXPECT_FALSE(entry.button->activeSelf()) << entry.toolId;
    GameTimeManager* clock = GameTimeManager::Instance();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->IsPaused());
    ASSERT_NE(intro->moveCheckmark.get(), nullptr);
    ASSERT_NE(intro->dragCheckmark.get(), nullptr);
    EXPECT_FALSE(intro->moveCheckmark->activeSelf());
    EXPECT_FALSE(intro->dragCheckmark->activeSelf());
    // Counts calls rather than noting a flag, so that a second completion would be noticed.
    int completions = 0;
    auto token = intro->OnComplete.Add([&completions] { ++completions; });

    // The joystick pushed forward until the player is 0.9 units from where the walk started.
    auto walked = [&] { return (player_->transform().position() - intro->moveStartPos).magnitude(); };
    InputInjection::TouchDown(5, kJoystick);
    host_.Step(1, kFrame);
    InputInjection::TouchMove(5, kJoystick + Vector2(0, 100));
    // Steps of 0.002 s keep the overshoot small enough to stop between 0.9 and 0.95. isMoveStarted
    // is tested first because moveStartPos means nothing for this walk before then. The limit of
    // 3000 steps is 6 s of play.
    ASSERT_TRUE(host_.StepUntil([&] { return intro->isMoveStarted && walked() >= 0.9f; }, 3000, 0.002f));
    InputInjection::TouchUp(5, kJoystick + Vector2(0, 100));
    host_.Step(2, 0.002f);  // the stick still counts in the frame it is let go
    // Further frames without a touch show that the player has stopped and that waiting alone does
    // not tick the box.
    host_.Step(10, kFrame);
    ASSERT_GE(walked(), 0.9f);
    ASSERT_LT(walked(), 0.95f);
    EXPECT_FALSE(intro->isMoveDone);
    EXPECT_FALSE(intro->moveCheckmark->activeSelf());
    // On to 1.0.
    InputInjection::TouchDown(5, kJoystick);
    host_.Step(1, kFrame);
    InputInjection::TouchMove(5, kJoystick + Vector2(0, 100));
    // Small steps again, so that the tick is caught within 0.05 units of the one-unit mark.
    ASSERT_TRUE(host_.StepUntil([&] { return intro->isMoveDone; }, 3000, 0.002f));
    InputInjection::TouchUp(5, kJoystick + Vector2(0, 100));
    EXPECT_GE(walked(), 1.0f);
    EXPECT_LT(walked(), 1.05f);
    EXPECT_TRUE(intro->moveCheckmark->activeSelf());
    host_.Step(1, kFrame);

    // A drag of 0.2 s: its first frame only starts the count.
    const float yawBefore = player_->transform().eulerAngles().y;
    InputInjection::TouchDown(4, kLookArea);
    host_.Step(1, kFrame);
    Vector2 finger = kLookArea;
    // Moves the finger 20 units to the right in each frame. The position is kept outside the
    // lambda, so successive calls continue the same drag instead of jumping back.
    auto drag = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            finger += Vector2(20, 0);
            InputInjection::TouchMove(4, finger);
            host_.Step(1, kFrame);
        }
    };
    // Eleven moving frames count as ten: the first one starts the count and the other ten add 10 x
    // 0.02 = 0.2 s.
    drag(11);
    // The finger is still down but not moving. If resting counted, these ten frames would bring
    // the timer to 0.4 and tick the box.
    host_.Step(10, kFrame);  // the finger rests
    EXPECT_TRUE(intro->isRotateStarted);
    EXPECT_NEAR(intro->rotateTimer, 0.2f, 1e-4f);
    EXPECT_GT(std::abs(player_->transform().eulerAngles().y - yawBefore), 1.0f)
        << "the drag turns the player meanwhile";
    EXPECT_FALSE(intro->isRotateDone);
    EXPECT_FALSE(intro->dragCheckmark->activeSelf());
    EXPECT_FALSE(intro->controlsIntroFinished);
    // And 0.1 s more: the look-around ticks, and with both the intro finishes.
    int frames = 0;
    // The timer goes 0.22, 0.24, 0.26 and passes 0.25 on the third frame. The limit of five ends
    // the loop if the box never ticks.
    while (!intro->isRotateDone && frames < 5) {
        drag(1);
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "0.2 + 3 x 0.02 reaches 0.25";
    EXPECT_TRUE(intro->isRotateDone);
    EXPECT_NEAR(intro->rotateTimer, 0.26f, 1e-4f);
    EXPECT_TRUE(intro->dragCheckmark->activeSelf());
    // Both boxes are ticked, so the one-second wait for completion starts from this frame.
    ASSERT_TRUE(intro->controlsIntroFinished);

    // Completion comes after one second of real time, even with the game's time stopped.
    Engine::Time::SetTimeScale(0.0f);
    // These two frames already use 0.04 s of that second. With the 0.92 s below the wait stands at
    // 0.96, just short; the last 0.08 s takes it to 1.04, past the mark.
    drag(2);  // the rest of the 0.1 s drag
    InputInjection::TouchUp(4, finger);
    host_.StepSeconds(0.92f, kFrame);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(UIPanel::IsVisible(ui_->controlsTutorialPopup));
    host_.StepSeconds(0.08f, kFrame);
    EXPECT_EQ(completions, 1);
    // Completion brings the tools back, restarts the clock, stores the flag in the preferences and
    // sends a single report.
    EXPECT_TRUE(tools->IsShown());
    EXPECT_FALSE(clock->IsPaused());
    EXPECT_TRUE(GameManager::IsControlsTutorialCompleted());
    EXPECT_EQ(Preferences::GetInt(std::string(GameManager::ControlsTutorialCompletedKey), 0), 1);
    EXPECT_EQ(gameServices->reports, (std::vector<std::pair<std::string, float>>{{"First_Steps", 100.0f}}));
    // Two more seconds leave time for a repeated completion to show itself and for the popup to
    // finish hiding.
    host_.StepSeconds(2.0f, kFrame);
    EXPECT_EQ(completions, 1) << "finished once";
    EXPECT_FALSE(UIPanel::IsVisible(ui_->controlsTutorialPopup));
    intro->OnComplete.Remove(token);

    // The scale of 0 was only there to show that completion ignores it; the game clock is now
    // expected to advance.
    Engine::Time::SetTimeScale(1.0f);
    const float before = clock->CurrentTime;
    host_.StepSeconds(1.0f, kFrame);
    EXPECT_GT(clock->CurrentTime, before) << "the game clock runs";
}

TEST_F(SettingsAndIntroTest, TheIntroScreensFadeOverTheSecondHalfOfTheDisplayTime) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    auto* intro = Shown<ControlsTutorialPopup>(ui_->controlsTutorialPopup);
    ASSERT_NE(intro, nullptr);
    Engine::UI::CanvasGroup* screen = intro->dragScreen.get();
    ASSERT_NE(screen, nullptr);
    // The look-around alone: tick, then the instruction fades.
    InputInjection::TouchDown(4, kLookArea);
    host_.Step(1, kFrame);
    Vector2 finger = kLookArea;
    // Drags until the box ticks. The finger starts at x = 1300 and moves 20 a frame, so the bound
    // of 1900 allows 29 moves, about twice what 0.25 s needs, before the test gives up.
    while (!intro->isRotateDone) {
        finger += Vector2(20, 0);
        InputInjection::TouchMove(4, finger);
        host_.Step(1, kFrame);
        ASSERT_LT(finger.x, 1900.0f);
    }
    InputInjection::TouchUp(4, finger);
    // Three samples over a display time of one second: at 0.45 s the screen is still opaque, at
    // 0.75 s it is partly faded, and at 1.1 s it is gone.
    host_.StepSeconds(0.45f, kFrame);
    EXPECT_EQ(screen->alpha(), 1.0f);
    host_.StepSeconds(0.3f, kFrame);
    EXPECT_GT(screen->alpha(), 0.0f);
    EXPECT_LT(screen->alpha(), 1.0f);
    host_.StepSeconds(0.35f, kFrame);
    EXPECT_EQ(screen->alpha(), 0.0f);
    // Each instruction fades by itself: the walking one stays fully visible because that box has
    // not been ticked.
    EXPECT_EQ(intro->moveScreen->alpha(), 1.0f);
    EXPECT_FALSE(intro->controlsIntroFinished) << "the walk is still missing";
}

TEST_F(SettingsAndIntroTest, TheIntroIsDrawnOverTheHudButUnderTheMenuAndEveryPopupOpenedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(StartGame(false));
    auto* intro = Shown<ControlsTutorialPopup>(ui_->controlsTutorialPopup);
    ASSERT_NE(intro, nullptr);
    // The UI is drawn, and takes presses, in hierarchy order: a later sibling is on top.
    auto index = [](const Engine::Component* c) { return c->transform().GetSiblingIndex(); };
    Engine::Transform* hud = intro->transform().parent()->Find("HUD");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(ui_->GetMenuView(), nullptr);
    EXPECT_GT(index(intro), hud->GetSiblingIndex());
    EXPECT_LT(index(intro), index(ui_->GetMenuView()));

    // The menu and the settings are opened while the intro is up, and the order is checked again
    // because showing a screen may move it among its siblings.
    ui_->ShowMenuWithTab(0);
    SettingsPopup* settings = OpenSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->transform().parent(), intro->transform().parent());
    EXPECT_LT(index(intro), index(ui_->GetMenuView()));
    EXPECT_LT(index(intro), index(settings));
    // Where the intro's look-around box lies, a press reaches the popup's dimmed ground, not the box.
    Engine::SceneObject* hit = Engine::UI::GraphicRaycaster::RaycastTopmost(CentreOf(intro->dragScreen.get()));
    // The order is also tested through a real raycast at the centre of the look-around box, since
    // that is what decides who gets a press.
    ASSERT_NE(hit, nullptr);
    // Checks against the whole subtree of the intro, as the object hit may be a child deep inside
    // it.
    EXPECT_FALSE(hit->transform().IsChildOf(intro->transform())) << hit->name();
}

}  // namespace
