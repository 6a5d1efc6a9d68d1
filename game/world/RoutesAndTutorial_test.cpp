/*
 * Tests the tutorial's run through its objectives: starting, resuming from a save, progress, step
 * changes, the finish, objective keys and on-screen hints. The fixture builds a small game on a
 * test host, and a test then adds objectives, sets the saved step or scanned parcels, and calls
 * Start, in that order, since starting acts on what is already there. Effects are checked in four
 * places: the objectives' own counters, the save store, the tutorial view and the names of the
 * reported events. Delays are crossed by stepping the host's time.
 */
#include "game/core/GameDataSaver.h"
#include "game/core/GameText.h"
#include "game/ui/UIManager.h"
#include "game/world/Interaction.h"
#include "game/world/Package.h"
#include "game/world/PackagesManager.h"
#include "game/world/SceneHelpers.h"
#include "game/world/SceneTypes.h"
#include "game/world/TutorialDefines.h"
#include "game/world/TutorialManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Outline.h"
#include "platform/render/SceneTypes.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "studio/analytics/AnalyticsLogger.h"
#include "studio/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Vector3;
using VorlGames::VorlAnalytics::Scripts::AnalyticsLogger;
using VorlGames::VorlAnalytics::Scripts::AnalyticsLoggerSettings;
using VorlGames::VorlAnalytics::Scripts::AnalyticsManager;
using VorlGames::VorlAnalytics::Scripts::ICommonAnalyticsLogger;

// Writes down the names of the events that reach it.
class EventRecorder final : public AnalyticsLogger, public ICommonAnalyticsLogger {
public:
    // The list is shared with the settings object, so a test can read the names although the
    // logger itself is handed away in a unique_ptr.
    explicit EventRecorder(std::shared_ptr<std::vector<std::string>> names) : AnalyticsLogger(nullptr), names_(std::move(names)) {}
    void Initialize() override {}
    void UpdateConsent(bool) override {}
    std::string TypeName() const override { return "EventRecorder"; }
    bool CommonEventsEnabled() const override { return true; }
    void Log(const std::string& eventName) override { names_->push_back(eventName); }
    // The parameters are dropped because the tests compare event names only.
    void Log(const std::string& eventName, const VorlGames::VorlAnalytics::Scripts::EventParameters&) override {
        names_->push_back(eventName);
    }

private:
    std::shared_ptr<std::vector<std::string>> names_;
};

class EventRecorderSettings final : public AnalyticsLoggerSettings {
public:
    // Made once with the settings, so loggers created from them write into this same list.
    std::shared_ptr<std::vector<std::string>> names = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<AnalyticsLogger> CreateLogger() override { return std::make_unique<EventRecorder>(names); }
};

// An objective kind that waits for nothing: a test completes it or adds progress by hand. It counts
// how often it was made active and inactive.
class StandInObjective : public TutorialObjective {
public:
    int activations = 0;
    int deactivations = 0;
    bool listening = false;
    // Only counts and sets a flag. Progress and completion come from the base class, so the tests
    // exercise the real objective logic.
    void SetActive() override {
        ++activations;
        listening = true;
    }
    // Must do no harm without a SetActive before it.
    void SetInactive() override {
        ++deactivations;
        listening = false;
    }

protected:
    // GetObjectiveKey falls back on this name when the description has no table, or neither an
    // entry nor an id.
    std::string_view KindName() const override { return "StandInObjective"; }
};

// A kind that completes after `count` steps of progress.
class CountingStandInObjective final : public StandInObjective {
public:
    float count = 3;
    // With the default of 3, two single steps of progress leave the objective open and the third
    // completes it.
    float RequiredProgress() const override { return count; }
};

// Recognises a write by the text the save store logs, so a change of that text would make the
// count 0. Only messages caught by the given capture count, which lets a test leave out the writes
// made before it.
int DiskWrites(const Engine::Testing::LogCapture& log) {
    int writes = 0;
    for (const std::string& line : log.messages())
        if (line.find("DATA SAVER : SAVE DATA") != std::string::npos) ++writes;
    return writes;
}

// The save store on the template save, analytics with a recorder, the UI facade, the parcel manager
// and a tutorial manager whose objectives are stand-ins, one child object each.
class TutorialTest : public ::testing::Test {
protected:
    // The scene types are registered before any component is made, and the recorder is among the
    // plugins before analytics is initialised. The tutorial is created but not started, which
    // leaves each test free to add objectives and change the save first.
    void SetUp() override {
        RegisterGameWorldSceneTypes();
        Engine::Render::RegisterSceneTypes();
        Engine::UI::RegisterSceneTypes();
        // Without a lookup a text key is shown as it stands, so label checks need no string
        // tables.
        GameText::SetLookup(nullptr);
        auto& game = host.CreateObject("Game");
        saver = &game.AddComponent<GameDataSaver>();
        saver->LoadData(true);
        analytics = &game.AddComponent<AnalyticsManager>();
        analytics->plugins = {recorder};
        analytics->Initialize();
        ui = &host.CreateObject("UI").AddComponent<UIManager>();
        packages = &host.CreateObject("Packages").AddComponent<PackagesManager>();
        tutorialObject = &host.CreateObject("Tutorial");
        tutorial = &tutorialObject->AddComponent<TutorialManager>();
        tutorial->worldTutorialArrowTemplate = "TutorialWorldArrow";
        tutorial->uiTutorialArrowTemplate = "TutorialHand";
    }
    // The lookup is set through a static call and would otherwise carry over from ObjectiveKeys
    // into later tests.
    void TearDown() override { GameText::SetLookup(nullptr); }

    // The objective goes on a new child of the tutorial object, and the order of the calls gives
    // the step index: the first one added is step 0. Call it before Start. The analytics index is
    // added to the step index in the reported event name.
    template <class Kind = StandInObjective>
    Kind& AddObjective(const std::string& key, int analyticsIndex = 0) {
        auto& object = SceneObject::Create("Step" + std::to_string(added++), tutorialObject->transform());
        auto& objective = object.AddComponent<Kind>();
        objective.descriptionLocalizedString = {"Tutorial", key, 0};
        objective.analyticsStepIndex = analyticsIndex;
        return objective;
    }
    // Five steps, the two scan steps at 1 and 3.
    std::vector<StandInObjective*> FiveSteps() {
        std::vector<StandInObjective*> steps;
        for (const char* key : {"UI_TUTORIAL_1", "UI_TUTORIAL_2", "UI_TUTORIAL_3", "UI_TUTORIAL_4", "UI_TUTORIAL_12"})
            steps.push_back(&AddObjective(key));
        return steps;
    }
    // Call before Start, which picks up both values. The step is an index into the objectives,
    // counted from 0.
    void Saved(int step, float progress = 0) {
        saver->SetTutorialStep(step);
        saver->SetTutorialStepProgress(progress);
    }
    // Puts parcels straight into the manager's list with their order already marked as scanned, so
    // no scanning takes place and no objective hears of it. The resumed scan steps have to find
    // them by counting.
    void Scanned(int count) {
        for (int i = 0; i < count; ++i) {
            auto& package = host.CreateObject("Parcel").AddComponent<Package>();
            DeliveryOrder order;
            order.Scanned = true;
            package.SetDeliveryOrder(order);
            packages->packages.emplace_back(package);
        }
    }
    // Add the objectives and set up the save beforehand, as the first step can become active, or
    // be skipped, within this call.
    void Start() {
        tutorial->Initialize();
        tutorial->TryStartTutorial();
    }
    bool Reported(const std::string& name) const {
        return std::find(recorder->names->begin(), recorder->names->end(), name) != recorder->names->end();
    }

    Engine::Testing::TestHost host;
    // Kept by the fixture as well as by the analytics manager, so that Reported can search the
    // names at any time.
    std::shared_ptr<EventRecorderSettings> recorder = std::make_shared<EventRecorderSettings>();
    GameDataSaver* saver = nullptr;
    AnalyticsManager* analytics = nullptr;
    UIManager* ui = nullptr;
    PackagesManager* packages = nullptr;
    SceneObject* tutorialObject = nullptr;
    TutorialManager* tutorial = nullptr;
    // Numbers the child objects, giving Step0, Step1 and so on.
    int added = 0;
};

TEST_F(TutorialTest, ANewSaveStartsAtTheFirstObjectiveWithItsSavedProgress) {
    EXPECT_EQ(saver->GetTutorialStep(), TutorialManager::NOT_STARTED_TUTORIAL);  // the template save
    auto steps = FiveSteps();
    // The progress is set while the step still says not started, and the first objective must take
    // it over all the same.
    saver->SetTutorialStepProgress(0.5f);
    Start();
    EXPECT_EQ(tutorial->TutorialStep(), 0);
    EXPECT_TRUE(tutorial->TutorialActive());
    EXPECT_EQ(steps[0]->activations, 1);
    EXPECT_FLOAT_EQ(steps[0]->Progress(), 0.5f);
    EXPECT_TRUE(ui->IsTutorialObjectiveVisible());
    EXPECT_EQ(ui->tutorialView.Objective(), steps[0]);
    EXPECT_EQ(ui->tutorialView.LabelText(), "UI_TUTORIAL_1");  // no string tables: the key is the text
    EXPECT_EQ(ui->tutorialView.SoundsPlayed(), 1);
    for (auto* step : steps) EXPECT_FALSE(step->Completed());
}

class SavedStepOutsideTheList : public TutorialTest, public ::testing::WithParamInterface<int> {};

// With five steps the valid indices are 0 to 4, so -5 lies below the list and 5 is the first value
// past it. A saved 5 marks all five objectives as completed, yet IsCompleted stays false, as only
// COMPLETED_TUTORIAL counts as finished. After -5 none is marked.
TEST_P(SavedStepOutsideTheList, RunsNoTutorialAndKeepsTheValue) {
    const int saved = GetParam();
    auto steps = FiveSteps();
    Saved(saved);
    Start();
    // Gives a delayed activation time to show itself, since step changes elsewhere take half a
    // second to appear.
    host.Step(60);
    EXPECT_FALSE(tutorial->TutorialActive());
    EXPECT_EQ(tutorial->TutorialStep(), saved);
    EXPECT_EQ(saver->GetTutorialStep(), saved);
    EXPECT_FALSE(ui->IsTutorialObjectiveVisible());
    for (auto* step : steps) {
        EXPECT_EQ(step->activations, 0);
        EXPECT_EQ(step->Completed(), saved > 0);
    }
    EXPECT_EQ(tutorial->IsCompleted(), saved == TutorialManager::COMPLETED_TUTORIAL);
}

INSTANTIATE_TEST_SUITE_P(Tutorial, SavedStepOutsideTheList, ::testing::Values(-5, 5, 9, TutorialManager::COMPLETED_TUTORIAL));

TEST_F(TutorialTest, AResumedStepCountsTheEarlierOnesAsDoneAndTakesItsProgress) {
    auto steps = FiveSteps();
    Saved(2, 1.5f);
    Start();
    EXPECT_TRUE(steps[0]->Completed());
    EXPECT_TRUE(steps[1]->Completed());
    EXPECT_FALSE(steps[2]->Completed());
    EXPECT_EQ(steps[2]->activations, 1);
    // Earlier steps are marked as done without being activated, so their hints and listeners never
    // start.
    EXPECT_EQ(steps[0]->activations + steps[1]->activations, 0);
    EXPECT_FLOAT_EQ(steps[2]->Progress(), 1.5f);
}

struct ResumeCase {
    int savedStep;
    int scanned;
    int expectedStep;
};

class ResumedScanStep : public TutorialTest, public ::testing::WithParamInterface<ResumeCase> {};

// The scan steps are 1 ("UI_TUTORIAL_2", one parcel) and 3 ("UI_TUTORIAL_4", two parcels).
TEST_P(ResumedScanStep, CompletesAtOnceWhenAlreadyDone) {
    // With one parcel scanned, a save at step 1 moves on to 2 inside Start. At step 3 one parcel
    // is too few and the step stays, while two move it to 4. Step 0 is no scan step, so two
    // parcels change nothing there.
    const ResumeCase c = GetParam();
    auto steps = FiveSteps();
    Saved(c.savedStep);
    Scanned(c.scanned);
    Start();
    EXPECT_EQ(tutorial->TutorialStep(), c.expectedStep);
    EXPECT_EQ(saver->GetTutorialStep(), c.expectedStep);
    // The step number and the save change at once, but the next objective is activated only after
    // the delay, which the 0.6 seconds cover. When nothing was skipped, the saved step is active
    // straight from Start.
    if (c.expectedStep != c.savedStep) {
        StandInObjective& skipped = *steps[c.savedStep];
        EXPECT_TRUE(skipped.Completed());
        EXPECT_EQ(skipped.activations, 0);  // made inactive without ever being active
        EXPECT_EQ(skipped.deactivations, 1);
        EXPECT_TRUE(Reported("TUTORIAL_" + std::to_string(c.savedStep) + "_COMPLETE"));
        EXPECT_EQ(steps[c.expectedStep]->activations, 0);  // shown half a second later
        host.StepSeconds(0.6f);
    }
    EXPECT_EQ(steps[c.expectedStep]->activations, 1);
}

INSTANTIATE_TEST_SUITE_P(Tutorial, ResumedScanStep,
                         ::testing::Values(ResumeCase{1, 1, 2}, ResumeCase{3, 2, 4}, ResumeCase{3, 1, 3}, ResumeCase{1, 0, 1},
                                           ResumeCase{0, 2, 0}));

TEST_F(TutorialTest, ProgressIsSavedOnEveryIncrementAndEachStepChangeWithProgressZero) {
    auto& first = AddObjective<CountingStandInObjective>("COUNT", 100);
    auto& second = AddObjective("NEXT");
    Start();
    int progressEvents = 0;
    first.OnProgress.Add([&] { ++progressEvents; });
    // Opened after Start, so the writes counted below are those of the progress and the step
    // change alone.
    Engine::Testing::LogCapture log;
    first.AddProgress(1);
    EXPECT_EQ(progressEvents, 1);
    EXPECT_FLOAT_EQ(saver->GetTutorialStepProgress(), 1);
    EXPECT_EQ(DiskWrites(log), 1);
    EXPECT_EQ(ui->tutorialView.SoundsPlayed(), 2);  // the start's and the increment's
    first.AddProgress(1);
    EXPECT_FLOAT_EQ(saver->GetTutorialStepProgress(), 2);
    EXPECT_EQ(DiskWrites(log), 2);

    // Progress reaches the required 3. The event count stays at 2 because the completing increment
    // raises OnProgress no more, and the new step and its zero progress together cost one write,
    // the third.
    first.AddProgress(1);  // completes
    EXPECT_EQ(progressEvents, 2);
    EXPECT_TRUE(first.Completed());
    EXPECT_EQ(first.deactivations, 1);
    EXPECT_TRUE(Reported("TUTORIAL_100_COMPLETE"));  // step 0 + its analytics index
    EXPECT_EQ(tutorial->TutorialStep(), 1);
    EXPECT_EQ(saver->GetTutorialStep(), 1);
    EXPECT_FLOAT_EQ(saver->GetTutorialStepProgress(), 0);
    EXPECT_EQ(DiskWrites(log), 3);
    EXPECT_EQ(ui->tutorialView.NewObjectivePunches(), 1);
    EXPECT_EQ(ui->tutorialView.Objective(), &first);  // between steps the completed one stays shown
    // 0.4 seconds fall short of the half-second pause and the further 0.2 pass it, which pins the
    // delay between the two.
    host.StepSeconds(0.4f);
    EXPECT_EQ(second.activations, 0);
    host.StepSeconds(0.2f);
    EXPECT_EQ(second.activations, 1);
    EXPECT_EQ(ui->tutorialView.Objective(), &second);
    first.AddProgress(1);  // a completed objective takes no more
    EXPECT_FLOAT_EQ(first.Progress(), 3);
}

TEST_F(TutorialTest, TheLastCompletionFinishesTheTutorial) {
    auto& first = AddObjective("UI_TUTORIAL_1");
    auto& last = AddObjective(std::string(TutorialDefines::LoadPackagesIntoDeliveryTruck), 1);
    Start();
    EXPECT_FALSE(tutorial->IsFinishedStep("UI_TUTORIAL_1"));
    first.Complete();
    EXPECT_TRUE(Reported("TUTORIAL_0_COMPLETE"));
    host.StepSeconds(0.6f);
    // A step counts as finished once a later one is current. The current step does not, and an
    // unknown key never does, even after the whole tutorial is completed.
    EXPECT_TRUE(tutorial->IsFinishedStep("UI_TUTORIAL_1"));
    EXPECT_FALSE(tutorial->IsFinishedStep(TutorialDefines::LoadPackagesIntoDeliveryTruck));  // current
    EXPECT_FALSE(tutorial->IsFinishedStep("NO_SUCH_STEP"));

    tutorial->CompleteCurrentObjective_Test();
    EXPECT_TRUE(last.Completed());
    EXPECT_TRUE(Reported("TUTORIAL_2_COMPLETE"));  // step 1 + its analytics index 1
    EXPECT_TRUE(Reported("TUTORIAL_COMPLETE_ALL"));
    EXPECT_TRUE(tutorial->IsCompleted());
    EXPECT_FALSE(tutorial->TutorialActive());
    // Written as a number, not as the constant, because this value is what saves hold: changing
    // the constant would make finished saves look unfinished, and this line would fail.
    EXPECT_EQ(saver->GetTutorialStep(), 2147483647);
    EXPECT_TRUE(tutorial->IsFinishedStep(TutorialDefines::LoadPackagesIntoDeliveryTruck));
    EXPECT_FALSE(tutorial->IsFinishedStep("NO_SUCH_STEP"));
    // The completed objective stays on screen for about a second: still there at 0.9 seconds, gone
    // at 1.1.
    host.StepSeconds(0.9f);
    EXPECT_TRUE(ui->IsTutorialObjectiveVisible());
    host.StepSeconds(0.2f);
    EXPECT_FALSE(ui->IsTutorialObjectiveVisible());
    tutorial->CompleteCurrentObjective_Test();  // nothing is current any more
    EXPECT_EQ(tutorial->TutorialStep(), TutorialManager::COMPLETED_TUTORIAL);
}

// The entry serves as the key when there is a table. Without a table the entry is ignored and the
// kind's name is used, as it is when the entry is empty and the id is 0. With an empty entry and
// an id, the id is written out, here as 4711.
TEST_F(TutorialTest, ObjectiveKeys) {
    auto& keyed = AddObjective("UI_TUTORIAL_7");
    auto& untabled = AddObjective("UI_TUTORIAL_8");
    untabled.descriptionLocalizedString.table.clear();
    auto& empty = AddObjective("");
    auto& byId = AddObjective("");
    byId.descriptionLocalizedString.entryId = 4711;
    EXPECT_EQ(keyed.GetObjectiveKey(), "UI_TUTORIAL_7");
    EXPECT_EQ(untabled.GetObjectiveKey(), "StandInObjective");
    EXPECT_EQ(empty.GetObjectiveKey(), "StandInObjective");
    EXPECT_EQ(byId.GetObjectiveKey(), "4711");
    GameText::SetLookup([](std::string_view key) { return "text of " + std::string(key); });
    EXPECT_EQ(keyed.GetDescription(), "text of UI_TUTORIAL_7");
}

TEST_F(TutorialTest, HintsAreShownWhileTheObjectiveIsCurrentAndGoWithIt) {
    auto& target = host.CreateObject("Van");
    target.transform().SetPosition({10, 0, 5});
    auto& canvas = host.CreateObject("Canvas");
    auto& button = SceneObject::Create("Button", canvas.transform());
    auto& objective = AddObjective("HINTED");
    objective.showWorldArrow = true;
    objective.showWorldArrowTarget = Engine::Ref<Engine::Transform>(target.transform());
    objective.showWorldArrowTargetOffset = {0, 2.5f, 0};
    objective.showUIHand = true;
    objective.showUIHandTarget = Engine::Ref<Engine::Transform>(button.transform());
    objective.showUIHandTargetOffset = {30, -40, 7};
    objective.showUIHandTargetRotation = {0, 0, 90};
    objective.showOutline = true;
    objective.showOutlineTarget = Engine::Ref<Engine::Transform>(target.transform());
    auto setting = std::make_shared<OutlineSetting>();
    setting->Color = Engine::Color(1, 0, 0, 1);
    setting->Width = 0.5f;
    objective.showOutlineSetting = setting;
    int activatedCalls = 0;
    objective.OnSetActiveEvent.AddListener([&] { ++activatedCalls; });
    // A second objective keeps the completion below an ordinary step change instead of the end of
    // the tutorial.
    AddObjective("AFTER");
    Start();
    EXPECT_EQ(activatedCalls, 1);

    SceneObject* arrow = objective.WorldArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(tutorial->worldArrows.size(), 1u);
    // The target stands at height 0, so the arrow's height is the offset's 2.5 alone.
    EXPECT_NEAR(arrow->transform().position().y, 2.5f, 1e-4f);
    target.transform().SetPosition({20, 0, 5});
    host.Step();
    EXPECT_NEAR(arrow->transform().position().x, 20, 1e-4f);  // follows its target

    SceneObject* hand = objective.UIHand();
    ASSERT_NE(hand, nullptr);
    // The hand hangs under the button and its offset is an anchored position, so it is placed
    // relative to the button and not to the world.
    EXPECT_EQ(hand->transform().parent(), &button.transform());
    auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&hand->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_NEAR(rect->anchoredPosition().x, 30, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().y, -40, 1e-4f);
    EXPECT_NEAR(hand->transform().localEulerAngles().z, 90, 1e-3f);

    Engine::Render::Outline* outline = objective.Outline();
    ASSERT_NE(outline, nullptr);
    // The outline sits on the target itself, unlike the arrow and the hand, which are objects of
    // their own. Completing must therefore remove the component and leave the van.
    EXPECT_EQ(&outline->sceneObject(), &target);
    EXPECT_FLOAT_EQ(outline->outlineWidth(), 0.5f);
    EXPECT_EQ(outline->outlineColor(), Engine::Color(1, 0, 0, 1));

    objective.ShowTutorialArrow();  // shown once only
    EXPECT_EQ(tutorial->worldArrows.size(), 1u);
    EXPECT_EQ(tutorial->uiHands.size(), 1u);

    auto& stranger = host.CreateObject("Stranger");
    tutorial->HideWorldArrow(&stranger);  // not one of the manager's: left alone
    tutorial->HideUITutorialHand(&stranger);

    // Refs are taken while the hints still exist because the raw pointers dangle once the objects
    // are destroyed, whereas a ref then yields null.
    Engine::Ref<SceneObject> arrowRef(arrow), handRef(hand);
    Engine::Ref<Engine::Render::Outline> outlineRef(outline);
    objective.Complete();
    host.Step();
    EXPECT_FALSE(arrowRef.get());
    EXPECT_FALSE(handRef.get());
    EXPECT_FALSE(outlineRef.get());
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_TRUE(tutorial->worldArrows.empty());
    EXPECT_TRUE(tutorial->uiHands.empty());
}

}  // namespace
}  // namespace Tollmere
