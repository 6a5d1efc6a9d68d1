#include "game/core/GameManager.h"
#include "platform/ui/RectTransform.h"
#include "game/ui/FontsAndRightToLeft.h"
#include "game/ui/OnOffAndRotating.h"
#include "platform/core/Application.h"
#include "platform/ui/RectTransform.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/ui/framework/UIButton.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanelIdentifier.h"
#include "game/world/PackagesManager.h"
#include "game/world/TutorialObjective.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Decimal.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/text/FontFallbacks.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"

#include <gtest/gtest.h>

namespace {

using namespace Tollmere;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
using VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState;
using VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier;

class WaitingAndQuickInfoTest : public ::testing::Test {
protected:
    WaitingAndQuickInfoTest() { Reset(); }
    ~WaitingAndQuickInfoTest() override {
        Engine::Time::SetTimeScale(1.0f);
        Reset();
    }
    static void Reset() {
        UIPanel::VisiblePanels.clear();
        UIPanel::VisiblePanelsIdentifiers.clear();
        UIMasterCanvas::Instances.clear();
    }

    template <class View>
    View& Build() {
        Engine::ObjectBuildScope scope;
        auto& canvasObject = host.CreateObject("Canvas");
        canvasObject.AddComponent<Engine::UI::Canvas>();
        canvasObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& canvas = canvasObject.AddComponent<UIMasterCanvas>();
        auto& viewObject = Engine::SceneObject::Create("View", canvasObject.transform());
        viewObject.AddComponent<Engine::UI::Canvas>();
        viewObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& view = viewObject.AddComponent<View>();
        view._identifier = identifier;
        auto& managerObject = host.CreateObject("UI");
        manager = &managerObject.AddComponent<UIManager>();
        manager->waitingView = identifier;
        manager->mainMasterCanvas = Engine::Ref<UIMasterCanvas>(canvas);
        return view;
    }

    Engine::Testing::TestHost host;
    std::shared_ptr<UIPanelIdentifier> identifier = std::make_shared<UIPanelIdentifier>();
    UIManager* manager = nullptr;
};

TEST_F(WaitingAndQuickInfoTest, TheWaitingScreenStaysWhileAnyHolderHoldsIt) {
    auto& view = Build<WaitingView>();
    auto& system = host.CreateObject("Waiting").AddComponent<WaitingScreenSystem>();
    view.Hide(true);
    host.Step();
    ASSERT_EQ(view.Visibility, VisibilityState::NotVisible);
    int a = 0, b = 0, stranger = 0;

    system.Hide(&stranger);  // holds nothing: nothing happens
    host.Step(60);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);

    system.Show(&a);
    system.Show(&b);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&stranger);
    system.Hide(&a);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&b);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);

    // One holder twice: one hide by it is enough.
    system.Show(&a);
    system.Show(&a);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&a);
    host.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);
}

TEST_F(WaitingAndQuickInfoTest, QuickInfoHidesAfterItsDelayOfScaledTime) {
    auto& view = Build<QuickInfoView>();
    EXPECT_FLOAT_EQ(view.hideDelay, view.defaultHideDelay);
    // Placed visible and never shown: its hide time has passed, so it hides on its first frame.
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    host.Step();
    EXPECT_EQ(view.Visibility, VisibilityState::Hiding);
    host.Step(120);
    ASSERT_EQ(view.Visibility, VisibilityState::NotVisible);

    view.SetHideDelay(1.0f);
    view.SetHideTime();
    view.Show(true);
    host.Step(30);  // half a second
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(0.0f);
    host.Step(300);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(1.0f);
    host.Step(40);
    EXPECT_NE(view.Visibility, VisibilityState::Visible);
}

TEST_F(WaitingAndQuickInfoTest, ThePulseStartsFromOneAndRestartsAfterDisabling) {
    auto& object = host.CreateObject("Pulse");
    object.SetActive(false);
    auto& pulse = object.AddComponent<AnimationScaleUI>();
    pulse.scale = 2.0f;
    pulse.duration = 1.0f;
    object.transform().SetLocalScale(Engine::Vector3(5, 5, 5));
    object.SetActive(true);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
    host.Step(60);  // one half cycle
    EXPECT_NEAR(object.transform().localScale().x, 2.0f, 0.05f);
    host.Step(30);  // on the way back
    const float back = object.transform().localScale().x;
    EXPECT_GT(back, 1.0f);
    EXPECT_LT(back, 2.0f);
    host.Step(140);  // never ends
    EXPECT_GT(object.transform().localScale().x, 1.0f);

    object.SetActive(false);
    const float held = object.transform().localScale().x;
    host.Step(30);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, held);
    object.SetActive(true);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
}

}  // namespace

// ---- the facade ----

namespace {

using Tollmere::Testing::GameUI;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup;
using VorlGames::VorlUI::Runtime::Scripts::Misc::UIPopupIdentifier;

TEST(UIManagerFormats, NumbersAreInvariantWhateverTheCulture) {
    const auto& saved = Engine::CultureInfo::CurrentCulture();
    for (const char* culture : {"", "de-DE"}) {
        SCOPED_TRACE(culture);
        Engine::CultureInfo::SetCurrentCulture(*culture ? Engine::CultureInfo::GetCultureInfo(culture)
                                                        : Engine::CultureInfo::InvariantCulture());
        EXPECT_EQ(UIManager::FuelFormat(12.5f), "12.5 <sprite=2>");
        EXPECT_EQ(UIManager::FuelFormat(3, false), "3");
        EXPECT_EQ(UIManager::FloatPriceFormat(2, false), "2.00");
        EXPECT_EQ(UIManager::FloatPriceFormat(2.5f, true), "2.5");
        EXPECT_EQ(UIManager::MoneyPriceFormat(1234.5f), "1234.50 <sprite=0>");
        EXPECT_EQ(UIManager::MoneyPriceFormat(Engine::Decimal::FromFloat(1234.5f)), "1234.50 <sprite=0>");
        EXPECT_EQ(UIManager::MoneyPriceFormat(0.125f, false), "0.13");
        EXPECT_EQ(UIManager::IntPriceFormat(2.5f), "3");
    }
    Engine::CultureInfo::SetCurrentCulture(saved);
}

// The facade on the game's canvas, started, with every view hidden.
class UIManagerTest : public ::testing::Test {
protected:
    UIManagerTest() {
        {
            Engine::ObjectBuildScope scope;
            auto& object = host.CreateObject("UIManager");
            ui = &object.AddComponent<UIManager>();
            built = Tollmere::Testing::BuildGameUI(*ui);
        }
        host.Step();
    }
    ~UIManagerTest() override {
        Engine::Time::SetTimeScale(1.0f);
        Tollmere::Testing::ClearPanelLists();
    }

    Engine::Testing::LogCapture log;
    Engine::Testing::TestHost host;
    UIManager* ui = nullptr;
    GameUI built;
};

TEST_F(UIManagerTest, SetViewVisibleMovesOnlyAViewThatIsNotAlreadyThereAndTheTypedOneAlwaysRestarts) {
    auto& menu = *built.menu;
    int shows = 0, hides = 0;
    menu.OnShowStart.Add([&] { ++shows; });
    menu.OnHideStart.Add([&] { ++hides; });
    UIManager::SetViewVisible(built.canvas, ui->menu, false);
    EXPECT_EQ(hides, 0) << "hidden already";
    UIManager::SetViewVisible(built.canvas, ui->menu, true);
    UIManager::SetViewVisible(built.canvas, ui->menu, true);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(UIManager::SetViewVisible<MenuView>(built.canvas, ui->menu, true), &menu);
    EXPECT_EQ(shows, 2) << "the typed operation restarts a visible view's show";
    UIManager::SetViewVisible(built.canvas, ui->menu, false);
    UIManager::SetViewVisible(built.canvas, ui->menu, false);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
}

TEST_F(UIManagerTest, InitializePreparesTheMenuOnceAndTheTabsFollowTheMenusState) {
    EXPECT_EQ(ui->InitializeOrder(), 10000);
    ui->Initialize();
    EXPECT_EQ(built.menu->PreparedCount(), 1);

    ui->ShowMenuUpgrades();
    EXPECT_TRUE(UIPanel::IsVisible(ui->menu));
    EXPECT_EQ(built.menu->ActiveTab(), 0);
    int shows = 0;
    built.menu->OnShowStart.Add([&] { ++shows; });
    ui->ShowMap();  // open: only the tab changes
    EXPECT_EQ(built.menu->ActiveTab(), 2);
    EXPECT_EQ(shows, 0);
    ui->ShowMenuTab(-1);
    EXPECT_EQ(built.menu->ActiveTab(), -1);
    ui->HideMenu();
    EXPECT_FALSE(UIPanel::IsVisible(ui->menu));
}

// An objective that waits for nothing; only the banner reads it.
class BannerObjective : public TutorialObjective {
public:
    void SetActive() override {}
    void SetInactive() override {}

protected:
    std::string_view KindName() const override { return "BannerObjective"; }
};

TEST_F(UIManagerTest, ATutorialObjectiveOnAVisibleTutorialOnlyReplacesTheObjective) {
    auto* first = &host.CreateObject("First").AddComponent<BannerObjective>();
    auto* second = &host.CreateObject("Second").AddComponent<BannerObjective>();
    int shows = 0;
    built.tutorial->OnShowStart.Add([&] { ++shows; });
    ui->ShowTutorialObjective(first);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(built.tutorial->Objective(), first);
    ui->ShowTutorialObjective(second);
    EXPECT_EQ(shows, 1) << "not restarted";
    EXPECT_EQ(built.tutorial->Objective(), second);
    ui->HideTutorialIfVisible(true);
    EXPECT_FALSE(UIPanel::IsVisible(ui->tutorial));
    EXPECT_EQ(built.tutorial->Visibility, VisibilityState::NotVisible) << "instantly";
}

TEST_F(UIManagerTest, TheTutorialBannerWritesItsLabelAndTakesThePlatformsXOnAndroidAndIPhoneOnly) {
    auto& containerObject = Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Container", &built.tutorial->transform());
    auto& container = static_cast<Engine::UI::RectTransform&>(containerObject.transform());
    container.SetAnchoredPosition({5, -160});
    built.tutorial->container = Engine::Ref<Engine::UI::RectTransform>(container);
    built.tutorial->label = Engine::Ref<Engine::UI::Text>(Engine::SceneObject::Create("Label", containerObject.transform()).AddComponent<Engine::UI::Text>());
    built.tutorial->containerAndroidXPosition = 40;
    built.tutorial->containerIosXPosition = 80;
    auto* objective = &host.CreateObject("Objective").AddComponent<BannerObjective>();
    objective->descriptionLocalizedString = {"Tutorial", "UI_TUTORIAL_1"};
    ASSERT_FALSE(objective->GetDescription().empty());
    const struct {
        Engine::DevicePlatform platform;
        float x;
    } cases[] = {{Engine::DevicePlatform::Desktop, 5}, {Engine::DevicePlatform::Android, 40}, {Engine::DevicePlatform::iOS, 80}};
    for (const auto& c : cases) {
        container.SetAnchoredPosition({5, -160});
        Engine::Application::SetPlatform(c.platform);
        ui->ShowTutorialObjective(objective);
        EXPECT_EQ(container.anchoredPosition(), Engine::Vector2(c.x, -160)) << static_cast<int>(c.platform);
        EXPECT_EQ(built.tutorial->label->text, objective->GetDescription());
        ui->HideTutorialIfVisible(true);
    }
    Engine::Application::SetPlatform(Engine::DevicePlatform::Desktop);
    // Without an objective the label is empty.
    built.tutorial->SetTutorialObjective(nullptr);
    EXPECT_EQ(built.tutorial->label->text, "");
}

TEST_F(UIManagerTest, OnOffLooksTakeTheirObjectsGraphicOnAwakeAndTheRotatingObjectTurnsByScaledTime) {
    auto& object = host.CreateObject("Look");
    auto& image = object.AddComponent<Engine::UI::Image>();
    auto& colour = object.AddComponent<OnOffColorChangeUI>();
    // Awake has run by the time the settings are made here, so set them on a second object.
    auto& asked = host.CreateObject("Asked");
    auto& askedImage = asked.AddComponent<Engine::UI::Image>();
    {
        Engine::ObjectBuildScope scope;
        auto& c = asked.AddComponent<OnOffColorChangeUI>();
        c.getTargetOnAwake = true;
        c.onColor = Engine::Color(0, 1, 0, 1);
        c.offColor = Engine::Color(1, 0, 0, 1);
        auto& sp = asked.AddComponent<OnOffSpriteChangeUI>();
        sp.getTargetOnAwake = true;
        sp.onSprite = Engine::Render::Sprite::Create("on");
        sp.offSprite = Engine::Render::Sprite::Create("off");
    }
    auto* askedColour = asked.GetComponent<OnOffColorChangeUI>();
    auto* askedSprite = asked.GetComponent<OnOffSpriteChangeUI>();
    EXPECT_EQ(askedColour->target.get(), &askedImage);
    EXPECT_EQ(askedSprite->target.get(), &askedImage);
    EXPECT_EQ(colour.target.get(), nullptr) << "not asked";
    askedColour->UpdateState(true);
    askedSprite->UpdateState(true);
    EXPECT_EQ(askedImage.color, Engine::Color(0, 1, 0, 1));
    EXPECT_EQ(askedImage.activeSprite()->name, "on");
    askedColour->UpdateStateOff();
    askedSprite->UpdateStateOff();
    EXPECT_EQ(askedImage.color, Engine::Color(1, 0, 0, 1));
    EXPECT_EQ(askedImage.activeSprite()->name, "off");
    colour.UpdateState(true);  // without a target: nothing
    EXPECT_EQ(image.color, Engine::Color::white());

    auto& spinner = host.CreateObject("Spinner").AddComponent<RotatingObject>();
    spinner.rotateSpeed = {0, 90, 0};
    Engine::Time::SetTimeScale(0.5f);
    host.Step(1, 0.02f);
    const float before = spinner.transform().localEulerAngles().y;
    host.Step(10, 0.02f);
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_NEAR(spinner.transform().localEulerAngles().y - before, 90.0f * 0.5f * 0.2f, 0.01f);
}

TEST_F(UIManagerTest, QuickInfoTakesTheDefaultDelayUnlessAPositiveOneIsGivenAndANewMessageRestartsIt) {
    built.quickInfo->defaultHideDelay = 3.0f;
    for (float given : {-1.0f, 0.0f, -5.0f}) {
        ui->ShowQuickInfo("hello", given);
        EXPECT_FLOAT_EQ(built.quickInfo->hideDelay, 3.0f) << given;
    }
    ui->ShowQuickInfo("default");
    EXPECT_FLOAT_EQ(built.quickInfo->hideDelay, 3.0f);
    ui->ShowQuickInfo("first", 1.0f);
    EXPECT_FLOAT_EQ(built.quickInfo->hideDelay, 1.0f);
    EXPECT_EQ(Tollmere::Testing::QuickInfoText(built), "first");
    host.StepSeconds(0.8f);
    ui->ShowQuickInfo("second", 1.0f);
    EXPECT_EQ(Tollmere::Testing::QuickInfoText(built), "second");
    host.StepSeconds(0.8f);
    EXPECT_EQ(built.quickInfo->Visibility, VisibilityState::Visible) << "the timer restarted";
    Engine::Time::SetTimeScale(0.0f);
    host.StepSeconds(5.0f);
    EXPECT_EQ(built.quickInfo->Visibility, VisibilityState::Visible) << "scaled time stands still";
    Engine::Time::SetTimeScale(1.0f);
    host.StepSeconds(0.3f);
    EXPECT_NE(built.quickInfo->Visibility, VisibilityState::Visible);
}

TEST_F(UIManagerTest, TheSplashShowsAtOnceAndTheDialogIsFilledBeforeItsShow) {
    ui->ShowSplashScreen();
    auto* splash = built.canvas->GetPopup(ui->splashScreen);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Visibility, VisibilityState::Visible) << "instantly";
    ui->HideSplashScreen();
    EXPECT_EQ(splash->Visibility, VisibilityState::Hiding);

    auto* dialog = built.canvas->GetPopup<DialogPopup>(ui->dialogPopup);
    ASSERT_NE(dialog, nullptr);
    std::string titleAtShow;
    bool rejectAtShow = true;
    dialog->OnShowStart.Add([&] {
        titleAtShow = dialog->getTitleTextFunc ? dialog->getTitleTextFunc() : "";
        rejectAtShow = dialog->showRejectButton;
    });
    int accepted = 0, rejected = 0;
    ui->ShowDialog([] { return std::string("T"); }, [] { return std::string("B"); }, [] { return std::string("A"); },
                   [] { return std::string("R"); }, false, [&] { ++accepted; }, [&] { ++rejected; });
    EXPECT_EQ(titleAtShow, "T");
    EXPECT_FALSE(rejectAtShow);
    EXPECT_EQ(dialog->getBodyTextFunc(), "B");
    EXPECT_EQ(dialog->getAcceptTextFunc(), "A");
    EXPECT_EQ(dialog->getRejectTextFunc(), "R");
    dialog->onAcceptClick();
    dialog->onRejectClick();
    EXPECT_EQ(accepted + rejected, 2);
    EXPECT_TRUE(UIPanel::IsVisible(ui->dialogPopup));
    ui->HideDialog();
    EXPECT_FALSE(UIPanel::IsVisible(ui->dialogPopup));
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
}

TEST_F(UIManagerTest, TheEndOfDayAcceptOffersToProlongParcelsDueTodayFirst) {
    auto& packages = host.CreateObject("Packages").AddComponent<PackagesManager>();
    auto& due = host.CreateObject("Parcel").AddComponent<Package>();
    DeliveryOrder order;
    order.ExpireDay = 0;  // without a clock today is day 0
    due.SetDeliveryOrder(order);
    packages.packages.emplace_back(due);
    ui->ShowEndDay();
    auto* endDay = built.canvas->GetPopup<EndDayPopup>(ui->endDay);
    ASSERT_NE(endDay, nullptr);
    endDay->OnAcceptClick();
    EXPECT_TRUE(UIPanel::IsVisible(ui->packagesProlongPriority));
    EXPECT_TRUE(UIPanel::IsVisible(ui->endDay)) << "the day goes on until the player chooses";
    ui->HidePackagesProlongPriority();
    packages.packages.clear();
    endDay->OnAcceptClick();
    EXPECT_FALSE(UIPanel::IsVisible(ui->packagesProlongPriority));
    EXPECT_FALSE(UIPanel::IsVisible(ui->endDay));
}

TEST_F(UIManagerTest, TheNightBackgroundRoutinesEndAFrameAfterThePopupArrived) {
    for (bool show : {true, false}) {
        SCOPED_TRACE(show ? "show" : "hide");
        Engine::RoutineHandle routine =
            ui->StartRoutine(show ? ui->ShowNightBackgroundRoutine() : ui->HideNightBackgroundRoutine());
        auto* night = built.canvas->GetPopup(ui->nightBackground);
        ASSERT_NE(night, nullptr);
        const VisibilityState target = show ? VisibilityState::Visible : VisibilityState::NotVisible;
        std::int64_t arrivedAt = -1, endedAt = -1;
        for (int i = 0; i < 120 && endedAt < 0; ++i) {
            host.Step();
            if (arrivedAt < 0 && night->Visibility == target) arrivedAt = Engine::Time::frameCount();
            if (!routine.IsRunning()) endedAt = Engine::Time::frameCount();
        }
        ASSERT_GE(arrivedAt, 0);
        EXPECT_EQ(endedAt, arrivedAt + 1);
    }
}

TEST_F(UIManagerTest, TheControlsIntroRunsTheCallbackThenHidesThenStoresItsCompletion) {
    bool shownInCallback = false, storedInCallback = true;
    int calls = 0;
    ui->ShowControlsTutorial([&] {
        ++calls;
        shownInCallback = UIPanel::IsVisible(ui->controlsTutorialPopup);
        storedInCallback = GameManager::IsControlsTutorialCompleted();
    });
    auto* intro = built.canvas->GetPopup<ControlsTutorialPopup>(ui->controlsTutorialPopup);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(UIPanel::IsVisible(ui->controlsTutorialPopup));
    // A tap on the popup's own button completes it.
    auto* button = intro->transform().Find("Content")->GetComponent<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton>();
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shownInCallback);
    EXPECT_FALSE(storedInCallback);
    EXPECT_FALSE(UIPanel::IsVisible(ui->controlsTutorialPopup));
    EXPECT_EQ(Engine::Storage::Preferences::GetInt(std::string(GameManager::ControlsTutorialCompletedKey), 0), 1);
    intro->OnComplete.Raise();  // answered once
    EXPECT_EQ(calls, 1);
}

}  // namespace

// ---- fonts and right-to-left texts ----

namespace {

using Engine::Text::Font;
using Engine::Text::FontFallbacks;

std::vector<std::string> FallbackNames() {
    std::vector<std::string> names;
    for (const auto& font : FontFallbacks::List()) names.push_back(font ? font->name() : "none");
    return names;
}

// A built-in fallback and one left by an earlier run in the global list; the shipped fonts as content.
class FontFallbacksTest : public ::testing::Test {
protected:
    FontFallbacksTest() {
        builtIn = Font::LoadResource("LegacyRuntime.ttf");
        stale = Font::LoadResource("Fonts/Lohit-Devanagari.ttf");
        FontFallbacks::List() = {builtIn, stale};
    }
    ~FontFallbacksTest() override { FontFallbacks::List().clear(); }
    FontFallbacksManager& Manager(std::vector<std::string> keys) {
        auto& manager = host.CreateObject("Fonts").AddComponent<FontFallbacksManager>();
        manager.builtInFallbackFonts = {"LegacyRuntime"};
        manager.addressablesFallbackFonts = std::move(keys);
        return manager;
    }

    Engine::Testing::TestHost host;
    std::shared_ptr<Font> builtIn, stale;
};

TEST_F(FontFallbacksTest, TheListHoldsTheBuiltInsThenTheLoadedFontsInKeyOrderAndAMissingKeyIsSkipped) {
    Engine::Testing::LogCapture log;
    Manager({"Fonts/Lohit-Devanagari", "Fonts/NoSuchFont", "LegacyRuntime"});
    host.Step(10);
    EXPECT_EQ(FallbackNames(), (std::vector<std::string>{"LegacyRuntime", "Lohit-Devanagari", "LegacyRuntime"}));
    EXPECT_EQ(FontFallbacks::List()[0], builtIn);
    EXPECT_NE(FontFallbacks::List()[1], stale) << "the earlier run's font went; a fresh one was loaded";
    // The loaded font gives the script the main font lacks.
    EXPECT_FALSE(builtIn->HasCharacter(U'\u0915'));
    EXPECT_EQ(FontFallbacks::FindFor(U'\u0915'), FontFallbacks::List()[1].get());
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
}

TEST_F(FontFallbacksTest, NoKeysLeaveTheBuiltInsAndQuittingMidLoadStopsIt) {
    Manager({});
    host.Step(5);
    EXPECT_EQ(FallbackNames(), std::vector<std::string>{"LegacyRuntime"});

    FontFallbacks::List() = {builtIn, stale};
    Engine::Object::DestroyAtOnce(&FontFallbacksManager::Instance()->sceneObject());
    EXPECT_EQ(FallbackNames(), std::vector<std::string>{"LegacyRuntime"}) << "cleaned up when destroyed";
    Manager({"Fonts/Lohit-Devanagari", "LegacyRuntime"});
    host.Step();  // started: the first load is under way
    host.Quit();
    host.Step(10);
    EXPECT_EQ(FallbackNames(), std::vector<std::string>{"LegacyRuntime"});
}

struct MigratorCase {
    const char* name;
    bool threeD;
};

class MigratorTest : public ::testing::TestWithParam<MigratorCase> {
protected:
    Engine::Testing::TestHost host;
};

template <class T>
void Fill(T& text) {
    text.text = "\u05E9\u05DC\u05D5\u05DD <sprite=0>";
    text.color = Engine::Color(1, 0, 0, 1);
    text.fontSize = 30;
    text.alignment = Engine::UI::TextAlignment::BottomRight;
    text.enableAutoSizing = true;
    text.fontSizeMin = 11;
    text.fontSizeMax = 44;
    text.font = Font::LoadResource("LegacyRuntime.ttf");
    text.fontStyle = Engine::UI::FontStyles::Italic;
    text.raycastTarget = false;
    text.raycastPadding = Engine::Vector4(1, 2, 3, 4);
    text.margin = Engine::Vector4(5, 6, 7, 8);
    text.lineSpacing = 1;
    text.characterSpacing = 2;
    text.wordSpacing = 3;
    text.paragraphSpacing = 4;
    text.spriteAsset = std::make_shared<Engine::UI::TextSpriteAsset>();
    text.styleSheet = std::make_shared<Engine::UI::TextStyleSheet>();
}

template <class From, class To, class Migrator>
void CheckMigration(Engine::Testing::TestHost& host) {
    auto& bare = host.CreateObject("Bare");
    auto& idle = bare.AddComponent<Migrator>();
    EXPECT_FALSE(idle.TryMigrate()) << "no text";
    EXPECT_NE(bare.GetComponent<Migrator>(), nullptr) << "and it stays";

    auto& object = host.CreateObject("Label");
    From& original = object.AddComponent<From>();
    Fill(original);
    const auto font = original.font;
    const auto sprites = original.spriteAsset;
    const auto styles = original.styleSheet;
    auto& migrator = object.AddComponent<Migrator>();
    EXPECT_TRUE(migrator.TryMigrate());
    EXPECT_EQ(object.GetComponent<Migrator>(), nullptr);
    To* migrated = object.GetComponent<To>();
    ASSERT_NE(migrated, nullptr);
    EXPECT_EQ(object.GetComponents<From>().size(), 1u) << "the right-to-left text is the only text";
    EXPECT_EQ(migrated->text, "\u05E9\u05DC\u05D5\u05DD <sprite=0>");
    EXPECT_EQ(migrated->color, Engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(migrated->fontSize, 30);
    EXPECT_EQ(migrated->alignment, Engine::UI::TextAlignment::BottomRight);
    EXPECT_TRUE(migrated->enableAutoSizing);
    EXPECT_FLOAT_EQ(migrated->fontSizeMin, 11);
    EXPECT_FLOAT_EQ(migrated->fontSizeMax, 44);
    EXPECT_EQ(migrated->font, font);
    EXPECT_EQ(migrated->fontStyle, Engine::UI::FontStyles::Italic);
    EXPECT_FALSE(migrated->raycastTarget);
    EXPECT_EQ(migrated->raycastPadding, Engine::Vector4(1, 2, 3, 4));
    EXPECT_EQ(migrated->margin, Engine::Vector4(5, 6, 7, 8));
    EXPECT_EQ(migrated->lineSpacing * 1000 + migrated->characterSpacing * 100 + migrated->wordSpacing * 10 + migrated->paragraphSpacing,
              1234);
    EXPECT_EQ(migrated->spriteAsset, sprites);
    EXPECT_EQ(migrated->styleSheet, styles);
    EXPECT_EQ(migrated->DisplayText(), "<sprite=0> \u05DD\u05D5\u05DC\u05E9");
}

TEST_P(MigratorTest, KeepsEveryFieldRemovesItselfAndRefusesWithoutAText) {
    if (GetParam().threeD)
        CheckMigration<Engine::UI::Text3D, Engine::UI::RightToLeftText3D, TmpToRtlTmpMigrator3D>(host);
    else
        CheckMigration<Engine::UI::Text, Engine::UI::RightToLeftText, TmpToRtlTmpMigratorUI>(host);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MigratorTest, ::testing::Values(MigratorCase{"UI", false}, MigratorCase{"World", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
