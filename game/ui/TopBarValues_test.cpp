// The top bar's currency elements, the clock, the HUD action and tool buttons and the tutorial banner.

#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrency.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/Utils.h"
#include "game/ui/InteractionsButtonsUI.h"
#include "game/ui/OnOffAndRotating.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/ui/RenderOnEnable.h"
#include "game/ui/TopBarView.h"
#include "game/ui/TutorialView.h"
#include "game/ui/UIManager.h"
#include "game/ui/ValueElementsUI.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/world/interaction/Grabbable.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneTypes.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/SceneTypes.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/localization/LocalizationManager.h"
#include "studio/localization/SceneTypes.h"
#include "studio/review/SceneTypes.h"
#include "game/world/player/PlayerToolsController.h"
#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/core/Time.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Tollmere;
using Engine::SceneObject;
using Engine::Tweening::Tweens;
using VorlGames::VorlGameResources::GameCurrency;
using VorlGames::VorlGameResources::GameCurrencyManager;

// Keys read as "<key>", or "<key>!" after the language switch, so every rewrite shows.
class FakeLanguage {
public:
    // The lookup is shared by the whole process, so the previous one is kept and put back on
    // destruction. The lambda holds this object's address, which therefore must stay in place for
    // as long as the lookup is installed.
    FakeLanguage() {
        previous_ = GameText::SetLookup(
            [this](std::string_view key) { return "<" + std::string(key) + ">" + (switched_ ? "!" : ""); });
    }
    ~FakeLanguage() { GameText::SetLookup(previous_); }
    // The flag flips before the event is raised, so listeners that localize inside their handler
    // already read the new form: "<DAY_3>" becomes "<DAY_3>!", and a second switch brings back
    // "<DAY_3>".
    void Switch() {
        switched_ = !switched_;
        GameText::LanguageChanged.Raise();
    }

private:
    GameText::Lookup previous_;
    bool switched_ = false;
};

Engine::UI::Text& AddText(SceneObject& parent, const std::string& name) {
    return SceneObject::Create(name, parent.transform()).AddComponent<Engine::UI::Text>();
}

// ---- currency element and the top bar ----

class CurrencyElementTest : public ::testing::Test {
protected:
    // Builds one currency with its manager and one element wired to three labels. All fields are
    // set inside the build scope, which lasts until the constructor ends, before a test takes its
    // first step. The element is not subscribed here: a test does it by hand or through the top
    // bar.
    CurrencyElementTest() {
        Tollmere::Testing::ClearPanelLists();
        money_ = std::make_shared<MyGameCurrencyType>();
        money_->displayName = "CURRENCY_MONEY";
        money_->currencyFormat = CurrencyFormat::Float;
        Engine::ObjectBuildScope scope;
        manager_ = &host_.CreateObject("Currencies").AddComponent<GameCurrencyManager>();
        host_.CreateObject("GameCurrencies").AddComponent<GameCurrencies>();
        // The starting amount of 150 is the base of the sums in the tests, and the Float format
        // lets fractions such as 129.5 show.
        manager_->RegisterCurrency(std::make_unique<GameCurrency<float>>(money_, 150.0f));
        auto& elementObject = host_.CreateObject("Money");
        element_ = &elementObject.AddComponent<GameCurrencyElementUI>();
        element_->trackedCurrencyType = money_;
        element_->nameLabel = Engine::Ref<Engine::UI::Text>(AddText(elementObject, "Name"));
        element_->amountLabel = Engine::Ref<Engine::UI::Text>(AddText(elementObject, "Amount"));
        element_->showChangeLabel = Engine::Ref<Engine::UI::Text>(AddText(elementObject, "Change"));
        element_->showChange = true;
        // Both the flash and the whole tint cycle last 1 second, so the step lengths in the tests
        // read directly as fractions of them; the tint peaks at 0.5 s.
        element_->showChangeHideDelay = 1.0f;
        element_->showAmountLabelColorChange = true;
        element_->showAmountLabelColorChangeDuration = 1.0f;
        element_->defaultAmountLabelColor = Engine::Color::white();
        // Rest is white, a rise is green and a fall is red. For a fall the green channel tells the
        // whole story, going from 1 to 0 and back, while red stays at 1.
        element_->showAmountLabelColorChangeOnIncrease = Engine::Color(0, 1, 0, 1);
        element_->showAmountLabelColorChangeOnDecrease = Engine::Color(1, 0, 0, 1);
    }
    // A top bar, hidden at its start as in the game, with the element moved into it before it started.
    void MakeBar() {
        // Call this before the first step, while the element has not started yet.
        Engine::ObjectBuildScope scope;
        auto& canvasObject = host_.CreateObject("Canvas");
        canvasObject.AddComponent<Engine::UI::Canvas>();
        canvasObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& barObject = SceneObject::Create("TopBar", canvasObject.transform());
        barObject.AddComponent<Engine::UI::Canvas>();
        barObject.AddComponent<Engine::UI::GraphicRaycaster>();
        bar_ = &barObject.AddComponent<TopBarView>();
        bar_->_identifier = std::make_shared<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>();
        bar_->_startBehaviour = VorlGames::VorlUI::Runtime::Scripts::Enums::UIViewStartBehavior::InstantHide;
        element_->transform().SetParent(&barObject.transform(), false);
        bar_->currencyElements = {Engine::Ref<GameCurrencyElementUI>(element_)};
    }
    // The time scale is global and a test here sets it to 0, so it is put back to 1 for whatever
    // runs next.
    ~CurrencyElementTest() override {
        Engine::Time::SetTimeScale(1.0f);
        Tollmere::Testing::ClearPanelLists();
    }

    Engine::UI::Text& Amount() const { return *element_->amountLabel; }
    Engine::UI::Text& Change() const { return *element_->showChangeLabel; }
    // Read from the label object's active state and not from its text, because the text may
    // outlast the flash.
    bool Flashing() const { return Change().sceneObject().activeSelf(); }

    Engine::Testing::TestHost host_;
    std::shared_ptr<MyGameCurrencyType> money_;
    GameCurrencyManager* manager_ = nullptr;
    TopBarView* bar_ = nullptr;
    GameCurrencyElementUI* element_ = nullptr;
};

// The amount runs through 150, 129.5, 139.5, 141.75 and 142.75, and each expected change text is
// the difference between two neighbours.
TEST_F(CurrencyElementTest, EachChangeFlashesSignedForOneDelayAfterTheLastAndTintsTheAmountThereAndBack) {
    FakeLanguage language;
    host_.Step(2);
    EXPECT_FALSE(Flashing()) << "hidden at start";
    // No top bar exists in this test, so the subscription that a bar would make is made by hand.
    // The render after it draws the starting amount.
    element_->SubscribeToTrackedCurrencyChanged();
    element_->Render();
    EXPECT_EQ(Amount().text, "150");
    EXPECT_EQ(element_->nameLabel->text, "<CURRENCY_MONEY>");
    ASSERT_TRUE(Flashing()) << "the first render shows the whole amount as a rise";
    EXPECT_EQ(Change().text, "+150");

    // 150 - 20.5 = 129.5. The spend is asserted because the rest of the sums depend on it.
    ASSERT_TRUE(manager_->TrySpend(money_.get(), 20.5, false));
    EXPECT_EQ(Amount().text, "129.5");
    EXPECT_EQ(Change().text, "-20.5");
    // 0.2 s lies inside the first half of the cycle. The wide bounds exclude both end colours
    // without fixing the easing curve.
    host_.StepSeconds(0.2f);
    EXPECT_GT(Amount().color.g, 0.05f) << "on the way to the fall tint";
    EXPECT_LT(Amount().color.g, 0.95f);
    host_.StepSeconds(0.3f);
    // 0.2 + 0.3 = 0.5 s, the turning point. The tolerance leaves room for the frame not falling
    // exactly on it.
    EXPECT_NEAR(Amount().color.g, 0.0f, 0.15f) << "at the fall tint after half the cycle";
    EXPECT_NEAR(Amount().color.r, 1.0f, 0.01f);
    // 1.1 s since the spend, just past both the tint cycle and the hide delay.
    host_.StepSeconds(0.6f);
    EXPECT_EQ(Amount().color, Engine::Color::white()) << "back at the rest colour after the whole cycle";
    EXPECT_FALSE(Flashing());

    // Two changes within the delay: only the second shows, and it stays one delay after itself.
    manager_->Add(money_.get(), 10, false);
    // Less than the delay of 1 s, so the first flash is still up when the second change replaces
    // it: 129.5 + 10 + 2.25 = 141.75.
    host_.StepSeconds(0.6f);
    manager_->Add(money_.get(), 2.25, false);
    EXPECT_EQ(Change().text, "+2.25");
    host_.StepSeconds(0.6f);
    EXPECT_TRUE(Flashing()) << "1.2 s after the first change, 0.6 s after the second";
    // 0.6 + 0.5 = 1.1 s after the second change, so the restarted delay has now run out.
    host_.StepSeconds(0.5f);
    EXPECT_FALSE(Flashing());
    // A further second gets the last tint out of the way, so the check for a running tween below
    // starts from rest.
    host_.StepSeconds(1.0f);

    // The same amount again: no flash, no tint.
    manager_->Set(money_.get(), manager_->GetAmount(money_.get()), false);
    // Covers both ways to a redraw, the currency's own change and a direct call; with a difference
    // of 0 neither may start anything.
    element_->Render();
    EXPECT_FALSE(Flashing());
    EXPECT_FALSE(Tweens::IsTweening(Amount()));
    EXPECT_EQ(Amount().text, "141.75");

    // Disabling stops the flash; scaled time holds it while the game is paused.
    manager_->Add(money_.get(), 1, false);
    ASSERT_TRUE(Flashing());
    Engine::Time::SetTimeScale(0.0f);
    // Twice the delay passes on the host while scaled time stands still.
    host_.StepSeconds(2.0f);
    EXPECT_TRUE(Flashing()) << "waits in scaled time";
    Engine::Time::SetTimeScale(1.0f);
    // No step is taken between restoring the scale and disabling, so it is the disabling that
    // hides the label and not a delay that ran out.
    element_->SetEnabled(false);
    EXPECT_FALSE(Flashing());
}

TEST_F(CurrencyElementTest, WithoutTheFlashOrTheTintAChangeOnlyRewritesTheAmount) {
    host_.Step(1);
    // The tint flag stays on from the fixture; switching off the change display alone must silence
    // both.
    element_->showChange = false;
    element_->Render();
    EXPECT_EQ(Amount().text, "150");
    EXPECT_FALSE(Flashing());
    EXPECT_FALSE(Tweens::IsTweening(Amount())) << "the tint belongs to the flash";
    // Without a currency the element draws nothing.
    element_->trackedCurrencyType = nullptr;
    // A marker text, so that any write by the render would show.
    Amount().text = "kept";
    element_->Render();
    EXPECT_EQ(Amount().text, "kept");
}

// Each Show and Hide of the bar is expected to attach and detach the element. The last rendered
// value bridges the gap between them.
TEST_F(CurrencyElementTest, TheTopBarFollowsTheCurrencyOnlyWhileShownAndFlashesWhatChangedMeanwhile) {
    MakeBar();
    host_.Step(1);
    ASSERT_FALSE(bar_->sceneObject().activeSelf());
    bar_->Show(true);
    // Two steps take the element past its own start, which hides the change label, so the flash
    // has to survive that start.
    host_.Step(2);
    EXPECT_EQ(Amount().text, "150");
    ASSERT_TRUE(Flashing()) << "the first showing flashes the amount, also past the element's own start";
    EXPECT_EQ(Change().text, "+150");
    manager_->Add(money_.get(), 5, false);
    EXPECT_EQ(Amount().text, "155");

    bar_->Hide(true);
    host_.Step(2);
    manager_->Add(money_.get(), 30, false);
    EXPECT_EQ(Amount().text, "155") << "not followed while hidden";
    // The last drawn value stays at 155 while the currency moves on to 185. It is the base for the
    // next difference, 185 - 155 = +30.
    EXPECT_EQ(element_->lastRenderValue, 155.0f);

    bar_->Show(true);
    host_.Step(1);
    EXPECT_EQ(Amount().text, "185");
    EXPECT_TRUE(Flashing());
    EXPECT_EQ(Change().text, "+30");
    // Subscribed once however often it was shown.
    bar_->Show(true);
    // Show was just called on a bar that was already showing, with no Hide in between. The amount
    // goes from 185 to 186, and the change must read as a single step.
    manager_->Add(money_.get(), 1, false);
    EXPECT_EQ(Change().text, "+1");
}

// ---- redraw once the game has started ----

class CountingRender final : public Engine::SceneBehaviour, public IRender {
public:
    // Public, so a test can read how often the interface was called.
    int renders = 0;
    void Render() override { ++renders; }
};

TEST(RenderOnEnableTest, RendersAfterTheStartUpEachTimeItIsEnabled) {
    Engine::Testing::TestHost host;
    Engine::TaskCompletionSource<> startUp;
    // Set before the component is created, so it meets a start-up that is not finished. The task
    // is static and replaces whatever the game would have put there.
    GameManager::InitializationAndSaveLoaded = startUp.Task();
    auto& object = host.CreateObject("Element");
    auto& target = object.AddComponent<CountingRender>();
    auto& render = object.AddComponent<RenderOnEnable>();
    host.Step(3);
    EXPECT_EQ(target.renders, 0) << "the game has not started";
    startUp.SetResult();
    // Completing the source alone is not checked; the steps give the waiting component time to go
    // on.
    host.Step(2);
    EXPECT_EQ(target.renders, 1);
    // Nothing in this test assigns the reference, so the component found the renderer on its own
    // object.
    EXPECT_EQ(render.iRender.get(), &target);
    // The start-up is already complete at this second enabling, so the render must come without
    // another signal.
    object.SetActive(false);
    object.SetActive(true);
    host.Step(2);
    EXPECT_EQ(target.renders, 2) << "again at every enabling";
    // Without an IRender beside it, it draws nothing.
    auto& alone = host.CreateObject("Alone").AddComponent<RenderOnEnable>();
    host.Step(2);
    // The flag shows that the component got to the end of its work, so a count of 0 means it had
    // nothing to draw and not that it was still waiting.
    EXPECT_TRUE(alone.done);
    EXPECT_EQ(alone.RenderCount(), 0);
    // Clears the static task, so no later test waits on one whose source was local to this test.
    GameManager::InitializationAndSaveLoaded = {};
}

// ---- clock and weekday ----

class ClockTest : public ::testing::Test {
protected:
    // Sets a fixed moment, Wednesday at 36000, that the clock itself will not move. Each change of
    // a label then comes from something the test did.
    ClockTest() {
        Engine::ObjectBuildScope scope;
        // Only its events are used: disabled, it runs no start-up.
        auto& gameObject = host_.CreateObject("GameManager");
        game_ = &gameObject.AddComponent<GameManager>();
        game_->SetEnabled(false);
        clock_ = &host_.CreateObject("Clock").AddComponent<GameTimeManager>();
        // Paused, so stepping the host leaves the current time where a test puts it.
        clock_->SetPause(true);
        clock_->CurrentTime = 36000;
        clock_->CurrentDayType = DayType::Wednesday;
        auto& elementObject = host_.CreateObject("DateTime");
        element_ = &elementObject.AddComponent<GameDateTimeElementUI>();
        element_->dayLabel = Engine::Ref<Engine::UI::Text>(AddText(elementObject, "Day"));
        element_->hourLabel = Engine::Ref<Engine::UI::Text>(AddText(elementObject, "Hour"));
    }
    std::string Day() const { return element_->dayLabel->text; }
    std::string Hour() const { return element_->hourLabel->text; }

    // Declared before the host and so destroyed after it: the fake lookup is still installed while
    // the scene's components are taken down.
    FakeLanguage language_;
    Engine::Testing::TestHost host_;
    GameManager* game_ = nullptr;
    GameTimeManager* clock_ = nullptr;
    GameDateTimeElementUI* element_ = nullptr;
};

// The element is driven from several sides: it watches the clock as the host steps, and it answers
// the save, the language and the day-state events.
TEST_F(ClockTest, TheWeekdayAndHourFollowTheClockFromTheSaveLoadedOn) {
    host_.Step(1);
    EXPECT_EQ(Hour(), Utils::GetHourTime(36000));
    // The key is the day type's number plus one, so Wednesday, which is 2, reads DAY_3 and Sunday,
    // which is 6, reads DAY_7.
    EXPECT_EQ(Day(), "<DAY_3>");

    // Before the save is loaded a language change is not heard.
    language_.Switch();
    EXPECT_EQ(Day(), "<DAY_3>");
    game_->AfterSaveLoaded.Raise();
    // The switch that went unheard had already changed the lookup, so this first write after it
    // carries the mark.
    EXPECT_EQ(Day(), "<DAY_3>!") << "written when the save is loaded";
    language_.Switch();
    EXPECT_EQ(Day(), "<DAY_3>") << "rewritten at a language change";

    // Under a second since the last rewrite leaves the hour; a second or more either way rewrites it.
    const struct {
        // Each time is measured from the last one that caused a rewrite. From 36000, 0.9 later is
        // too little and 1.0 is enough; from 36001, 0.5 is too little and a full second back is
        // enough. The last two are large jumps in both directions.
        float time;
        bool rewritten;
    } steps[] = {{36000.9f, false}, {36001.0f, true}, {36001.5f, false},
                 {36000.0f, true},  {79199.0f, true}, {21600.0f, true}};
    for (const auto& step : steps) {
        // Neighbouring times may format to the same text, so a marker is put in first to tell a
        // rewrite from no rewrite.
        element_->hourLabel->text = "stale";
        clock_->CurrentTime = step.time;
        host_.Step(1);
        EXPECT_EQ(Hour(), step.rewritten ? Utils::GetHourTime(step.time) : "stale") << step.time;
    }

    // A new day type rewrites the weekday by itself; the hour is rewritten at once at a day-state change.
    clock_->CurrentDayType = DayType::Sunday;
    // No event is raised for the new day; the element has to notice the changed value during the
    // step.
    host_.Step(1);
    EXPECT_EQ(Day(), "<DAY_7>");
    element_->hourLabel->text = "stale";
    // The clock has not moved since the last rewrite and no step follows, so this rewrite comes
    // from the event alone.
    GameTimeManager::e_OnDayStateChanged.Raise(DayStateType::Night);
    EXPECT_EQ(Hour(), Utils::GetHourTime(21600.0f));
    EXPECT_EQ(element_->dayType, DayType::Sunday);

    // Destroyed, its three subscriptions go.
    Engine::Object::DestroyAtOnce(&element_->sceneObject());
    element_ = nullptr;
    EXPECT_EQ(game_->AfterSaveLoaded.Count(), 0u);
    EXPECT_EQ(GameTimeManager::e_OnDayStateChanged.Count(), 0u);
    EXPECT_EQ(GameText::LanguageChanged.Count(), 0u);
}

// ---- HUD action buttons and tool row ----

class CountedAction final : public ActionBase {
public:
    // Counts the calls, so a click that reached the wrong action is visible as well as one that
    // reached none.
    int performed = 0;
    bool CanPerform() override { return true; }
    void Perform() override { ++performed; }
};

TEST(ActionButtonsTest, ShownActionsTakeTheFirstButtonsWithTheirCaptionsInTheSelectedLanguage) {
    FakeLanguage language;
    Engine::Testing::TestHost host;
    InteractionsButtonsUI* row = nullptr;
    {
        Engine::ObjectBuildScope scope;
        host.CreateObject("PlayerManager").AddComponent<PlayerManager>();
        auto& rowObject = host.CreateObject("Actions");
        row = &rowObject.AddComponent<InteractionsButtonsUI>();
        // Four buttons for two actions, so the row has both some to fill and some to hide. Each
        // button knows its row and its own index, which is what a click passes back.
        for (int i = 0; i < 4; ++i) {
            auto& button = SceneObject::Create("Button" + std::to_string(i), rowObject.transform());
            auto& ui = button.AddComponent<InteractionButtonUI>();
            ui.buttons = Engine::Ref<InteractionsButtonsUI>(row);
            ui.index = i;
            ui.label = Engine::Ref<Engine::UI::Text>(AddText(button, "Label"));
            row->buttons.emplace_back(button);
        }
    }
    auto pick = std::make_shared<CountedAction>();
    pick->LocalizationKey = "UI_PICK_UP";
    auto scan = std::make_shared<CountedAction>();
    scan->LocalizationKey = "UI_SCAN";
    auto caption = [&](int i) {
        return row->buttons[static_cast<std::size_t>(i)]->GetComponent<InteractionButtonUI>()->label->text;
    };

    row->ShowActions({pick, scan});
    // Two actions fill buttons 0 and 1; buttons 2 and 3 must be inactive.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row->buttons[static_cast<std::size_t>(i)]->activeSelf(), i < 2) << i;
    EXPECT_EQ(caption(0), "<UI_PICK_UP>");
    EXPECT_EQ(caption(1), "<UI_SCAN>");
    language.Switch();
    EXPECT_EQ(caption(0), "<UI_PICK_UP>!") << "the captions follow the language";

    // The index is the position among the shown actions, so 1 means the second one, the scan.
    row->OnButtonClicked(1);
    EXPECT_EQ(scan->performed, 1);
    EXPECT_EQ(pick->performed, 0);
    row->OnButtonClicked(3);  // hidden: nothing
    EXPECT_EQ(pick->performed + scan->performed, 1);

    row->ShowActions({});
    for (const auto& button : row->buttons) EXPECT_FALSE(button->activeSelf());
    // Button 0 stood for the pick action before. The empty list must drop the actions and not
    // merely hide their buttons.
    row->OnButtonClicked(0);
    EXPECT_EQ(pick->performed, 0);
}

// Hiding is a state of the row and not a one-time change of its buttons, so later redraws have to
// respect it.
TEST(ToolButtonsTest, HiddenToolsStayHiddenThroughToolChangesUntilShownAgain) {
    Engine::Testing::TestHost host;
    auto& rowObject = host.CreateObject("Tools");
    auto& tools = rowObject.AddComponent<PlayerToolsButtons>();
    auto& scanner = SceneObject::Create("Scanner", rowObject.transform());
    tools.toolButtons = {{"scanner", Engine::Ref<SceneObject>(scanner)}};
    tools.Render();
    EXPECT_TRUE(scanner.activeSelf()) << "nothing carried, not in hand";
    tools.HideTools();
    EXPECT_FALSE(scanner.activeSelf());
    EXPECT_FALSE(tools.IsShown());
    // The event is static and needs no tools controller in the scene; raising it makes the row
    // redraw itself.
    PlayerToolsController::ToolChanged.Raise();
    EXPECT_FALSE(scanner.activeSelf()) << "a redraw keeps the row hidden";
    tools.ShowTools();
    EXPECT_TRUE(scanner.activeSelf());
    // Goes through the interface, the way a component that knows just the interface redraws the
    // row.
    IRender& asRender = tools;
    tools.HideTools();
    asRender.Render();
    EXPECT_FALSE(scanner.activeSelf());
}

// ---- tutorial banner ----

class BannerObjectiveForPunch final : public TutorialObjective {
public:
    // Both are empty because the banner tests need an objective that can be described, not one
    // that does anything in the world.
    void SetActive() override {}
    void SetInactive() override {}

protected:
    std::string_view KindName() const override { return "BannerObjectiveForPunch"; }
};

class TutorialBannerTest : public ::testing::Test {
protected:
    // The UI is built in an inner scope that closes before the first step. The label and the punch
    // values are set after that step, on a banner that has already had a frame.
    TutorialBannerTest() {
        {
            Engine::ObjectBuildScope scope;
            auto& object = host_.CreateObject("UIManager");
            ui_ = &object.AddComponent<UIManager>();
            built_ = Tollmere::Testing::BuildGameUI(*ui_);
        }
        host_.Step();
        banner_ = built_.tutorial;
        banner_->label = Engine::Ref<Engine::UI::Text>(AddText(banner_->sceneObject(), "Label"));
        // The force is large enough for the scale to pass 1.1 clearly, and the duration of 0.5 s
        // is what the step counts in the punch test are measured against.
        banner_->punchLabelForce = {0.5f, 0.5f, 0};
        banner_->punchLabelDuration = 0.5f;
        banner_->punchLabelVibrato = 4;
    }
    ~TutorialBannerTest() override { Tollmere::Testing::ClearPanelLists(); }

    // As with the clock fixture, the lookup is declared ahead of the host so that it outlives the
    // scene.
    FakeLanguage language_;
    Engine::Testing::TestHost host_;
    UIManager* ui_ = nullptr;
    Tollmere::Testing::GameUI built_;
    TutorialView* banner_ = nullptr;
};

TEST_F(TutorialBannerTest, ANewObjectivePunchesTheLabelFromScaleOneAndPlaysItsSoundOnce) {
    Engine::Transform& label = banner_->label->transform();
    // A scale other than 1 makes the reset visible. Without the reset, a punch begun in the middle
    // of another would start from a displaced scale.
    label.SetLocalScale({2, 2, 2});
    const int soundsBefore = banner_->SoundsPlayed();
    banner_->OnNewTutorialObjective();
    EXPECT_EQ(label.localScale(), Engine::Vector3::one()) << "reset to 1 before the punch";
    EXPECT_EQ(banner_->SoundsPlayed(), soundsBefore + 1);
    // The scale swings during the punch, so the largest value over the frames is kept instead of
    // one sample. 10 steps of 0.02 s cover 0.2 s of the 0.5 s.
    float largest = 1.0f;
    for (int i = 0; i < 10; ++i) {
        host_.Step(1, 0.02f);
        largest = std::max(largest, label.localScale().x);
    }
    EXPECT_GT(largest, 1.1f) << "punched outward";
    // A second objective mid-punch starts over from 1.
    banner_->OnNewTutorialObjective();
    EXPECT_EQ(label.localScale(), Engine::Vector3::one());
    EXPECT_EQ(banner_->SoundsPlayed(), soundsBefore + 2);
    // 0.7 s is longer than the punch, so by now it must have come back to 1 and its tween must be
    // gone.
    host_.StepSeconds(0.7f, 0.02f);
    EXPECT_NEAR(label.localScale().x, 1.0f, 0.001f) << "ends where it started";
    EXPECT_FALSE(Tweens::IsTweening(label));
}

TEST_F(TutorialBannerTest, TheLabelFollowsTheLanguageOnlyWhileShown) {
    auto* objective = &host_.CreateObject("Objective").AddComponent<BannerObjectiveForPunch>();
    objective->descriptionLocalizedString = {"Tutorial", "UI_TUTORIAL_GO_TO_PACKAGES"};
    ui_->ShowTutorialObjective(objective);
    // The expected text is taken from the objective itself, so the test does not depend on how a
    // description is put together.
    EXPECT_EQ(banner_->label->text, objective->GetDescription());
    // The marker must be replaced by the language switch; after the hiding below, the same kind of
    // marker must survive one.
    banner_->label->text = "stale";
    language_.Switch();
    EXPECT_EQ(banner_->label->text, objective->GetDescription()) << "re-rendered";
    ui_->HideTutorialIfVisible(true);
    banner_->label->text = "kept";
    language_.Switch();
    EXPECT_EQ(banner_->label->text, "kept") << "not while hidden";
}

// ---- the authored scene ----

class AuthoredTopBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::PrepareAuthoredGameScene();
        ASSERT_NO_FATAL_FAILURE(Testing::StartAuthoredGameScene(host_));
        ui_ = UIManager::Instance();
        // Lets the started scene run for 75 frames before a test reads the labels.
        host_.StepSeconds(1.5f, 0.02f);
    }
    void TearDown() override { Tollmere::Testing::ClearPanelLists(); }
    template <class T>
    static T* Find(const std::string& path) {
        // A missing object and a missing component both give null, so callers assert on the result
        // before they use it.
        auto* object = SceneObject::Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Picks the locale by its code; a code that is not in the list leaves the language as it was.
    // The steps afterwards give the labels time to be rewritten.
    void SelectLanguage(const std::string& code) {
        auto* localization = VorlGames::VorlLocalization::Runtime::Scripts::LocalizationManager::Instance();
        // A fatal failure here returns from this helper and does not end the test that called it.
        ASSERT_NE(localization, nullptr);
        for (const auto& locale : localization->GetAllLocales())
            if (locale->code == code) localization->SetLocale(locale.get());
        host_.Step(3, 0.02f);
    }

    // Comes before the host, so it exists before the scene starts and outlives it.
    Engine::Testing::LogCapture log_;
    Engine::Testing::TestHost host_;
    UIManager* ui_ = nullptr;
};

TEST_F(AuthoredTopBarTest, TheTopBarShowsBothCurrenciesAndTheClockAndFlashesEarnings) {
    auto* money = Find<GameCurrencyElementUI>("MainMasterCanvas/TopBar/Money");
    auto* premium = Find<GameCurrencyElementUI>("MainMasterCanvas/TopBar/Premium");
    auto* clockUI = Find<GameDateTimeElementUI>("MainMasterCanvas/TopBar/Clock");
    ASSERT_NE(money, nullptr);
    ASSERT_NE(premium, nullptr);
    ASSERT_NE(clockUI, nullptr);
    // Compares addresses, not names: an element tracking an equal copy of the currency would miss
    // the changes of the real one.
    ASSERT_EQ(money->trackedCurrencyType.get(), GameCurrencies::MoneyCurrency.get()) << "the game's own asset";
    ASSERT_EQ(premium->trackedCurrencyType.get(), GameCurrencies::PremiumCurrency.get());
    auto* currencies = GameCurrencies::Instance();
    // The starting amounts belong to the scene, so the expected texts are built with the
    // currency's own formatter and the same flags instead of literals.
    const float amount = static_cast<float>(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()));
    EXPECT_EQ(money->amountLabel->text, GameCurrencies::MoneyCurrency->GetText(amount, false, true));
    EXPECT_EQ(premium->amountLabel->text,
              GameCurrencies::PremiumCurrency->GetText(
                  static_cast<float>(currencies->GetAmount(GameCurrencies::PremiumCurrency.get())), false, true));
    ASSERT_NE(money->image->sprite, nullptr);
    EXPECT_NE(money->image->sprite, premium->image->sprite);

    // 12.5 has an exact float form, so the difference prints as "+12.5" without rounding noise.
    currencies->Add(GameCurrencies::MoneyCurrency.get(), 12.5);
    EXPECT_EQ(money->amountLabel->text, GameCurrencies::MoneyCurrency->GetText(amount + 12.5f, false, true));
    EXPECT_TRUE(money->showChangeLabel->sceneObject().activeSelf());
    EXPECT_EQ(money->showChangeLabel->text, "+12.5");
    // 2 seconds are expected to outlast the scene's own hide delay, which this test does not set.
    host_.StepSeconds(2.0f, 0.02f);
    EXPECT_FALSE(money->showChangeLabel->sceneObject().activeSelf());

    // The clock stands for the checks: a weekday rewrite then comes only from a language change.
    auto* clock = GameTimeManager::Instance();
    clock->SetPause(true);
    host_.Step(2, 0.02f);
    EXPECT_EQ(clockUI->hourLabel->text, Utils::GetHourTime(clock->CurrentTime));
    EXPECT_EQ(clockUI->dayLabel->text,
              GameText::Localize("DAY_" + std::to_string(static_cast<int>(clock->CurrentDayType) + 1)));
    const std::string english = clockUI->dayLabel->text;
    // German must differ from the text noted before and match what the clock's own lookup gives,
    // which rules out both a stale label and a raw key.
    SelectLanguage("de");
    EXPECT_NE(clockUI->dayLabel->text, english);
    EXPECT_EQ(clockUI->dayLabel->text, GameTimeManager::GetDayLocalized(clock->CurrentDayType));
    SelectLanguage("en");
    // Checked last, so it covers the currency change and both language switches as well.
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(AuthoredTopBarTest, TheMenuTabsReadTheirNamesAndLightTheActiveOne) {
    ui_->ShowMenuNavigation();
    host_.StepSeconds(0.5f, 0.02f);
    const std::string tabs = "MainMasterCanvas/Menu/Panel/Tabs/Tab";
    const std::string keys[] = {"UI_MENU_UPGRADES", "UI_MENU_CONTRACTS", "UI_MENU_MAP"};
    auto label = [&](int i) { return Find<Engine::UI::Text>(tabs + std::to_string(i) + "/Label"); };
    // Compares the label with the on colour stored on that same tab, so the test holds whatever
    // colours the scene uses.
    auto lit = [&](int i) {
        return label(i)->color == Find<OnOffColorChangeUI>(tabs + std::to_string(i) + "/Label")->onColor;
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(label(i), nullptr) << i;
        EXPECT_EQ(label(i)->text, GameText::Localize(keys[i]));
        // A key missing from the table would come back as itself, and then the comparison above
        // would pass on an untranslated label.
        EXPECT_NE(label(i)->text, keys[i]) << "in the string table";
        // The menu opens on tab 2, the map, so that one alone is lit.
        EXPECT_EQ(lit(i), i == 2) << i;
    }
    // The tabs' own pictures follow too: the on sprite on the active one only.
    auto showsOn = [&](int i) {
        auto* change = Find<OnOffSpriteChangeUI>(tabs + std::to_string(i));
        EXPECT_TRUE(change && change->onSprite && change->offSprite) << i;
        const auto& shown = Find<Engine::UI::Image>(tabs + std::to_string(i))->activeSprite();
        // The picture must be one of the tab's two sprites. A false result then means the off
        // sprite and not some third picture.
        EXPECT_TRUE(change && (shown == change->onSprite || shown == change->offSprite)) << i;
        return change && shown == change->onSprite;
    };
    EXPECT_TRUE(showsOn(2));
    EXPECT_FALSE(showsOn(0));
    // Moves the active look from tab 2 to tab 0. No step follows, so labels, sprites and markers
    // must change within the call.
    ui_->GetMenuView()->SetTabActive(0);
    EXPECT_TRUE(showsOn(0));
    EXPECT_FALSE(showsOn(2));
    EXPECT_TRUE(lit(0));
    EXPECT_FALSE(lit(2));
    // The marker is judged by its alpha, since a marker can be invisible while its object stays
    // active.
    EXPECT_FALSE(Find<Engine::UI::Image>(tabs + "2/Marker")->color.a > 0.0f) << "the marker goes with the look";
    EXPECT_TRUE(Find<Engine::UI::Image>(tabs + "0/Marker")->color.a > 0.0f);
    SelectLanguage("de");
    EXPECT_EQ(label(2)->text, GameText::Localize("UI_MENU_MAP"));
    // Differs from the English word, so the match with the lookup is not merely a fallback to
    // English.
    EXPECT_NE(label(2)->text, "Map");
    SelectLanguage("en");
}

TEST_F(AuthoredTopBarTest, TheActionButtonReadsTheThrowCaptionWhileABoxIsCarried) {
    PlayerController* player = PlayerManager::Instance()->Player();
    auto* box = Find<Grabbable>("World/Base/Warehouse/Boxes/Box1");
    ASSERT_NE(box, nullptr);
    // Asserted because the throw caption depends on the box really being in hand.
    ASSERT_TRUE(player->grabbingController->TryGrab(*box, true));
    host_.Step(3, 0.02f);
    auto* caption = Find<Engine::UI::Text>("MainMasterCanvas/HUD/PlayerActions/ActionButton0/Label");
    ASSERT_NE(caption, nullptr);
    // Literal words here, unlike the lookups elsewhere, so the table's own entries are checked in
    // both languages.
    EXPECT_EQ(caption->text, "Throw");
    SelectLanguage("de");
    EXPECT_EQ(caption->text, "Werfen");
    SelectLanguage("en");
}

}  // namespace
