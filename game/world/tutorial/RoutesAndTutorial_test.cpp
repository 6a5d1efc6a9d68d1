// The tutorial manager, its objective kinds and the minimap's routes and markers.

#include "game/core/AchievementsManager.h"
#include "game/core/CameraManager.h"
#include "game/core/GameDataSaver.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTestSupport_test.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/player/ActionsManager.h"
#include "game/world/city/CityManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/minimap/FullscreenMinimapVisibilityListener.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/interaction/Interaction.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/minimap/MinimapRouteServices.h"
#include "game/world/city/NpcManager.h"
#include "game/world/parcels/Package.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerInputSystem.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/SceneHelpers.h"
#include "game/world/SceneTypes.h"
#include "game/world/tutorial/TutorialDefines.h"
#include "game/world/tutorial/TutorialManager.h"
#include "game/world/tutorial/TutorialObjectiveFields.h"
#include "game/world/tutorial/TutorialObjectives.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/city/Customers.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "game/core/GameTimeManager.h"
#include "game/ui/Screens.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/vehicles/Vehicle.h"
#include "platform/core/SceneObject.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/minimap/RoadGraph.h"
#include "platform/minimap/RoadNetwork.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Outline.h"
#include "platform/render/SceneTypes.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/Resources.h"
#include "platform/ui/SceneTypes.h"
#include "studio/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Testing::DiskWrites;
using VorlGames::VorlAnalytics::Scripts::AnalyticsManager;

// An objective kind that waits for nothing: a test completes it or adds progress by hand. It counts
// how often it was made active and inactive.
class StandInObjective : public TutorialObjective {
public:
    int activations = 0;
    int deactivations = 0;
    bool listening = false;
    // Calls no base version, and yet the hint test below sees arrow, hand, outline and
    // OnSetActiveEvent with this class. Those come from outside SetActive, so a kind that
    // overrides it does not have to create them.
    void SetActive() override {
        ++activations;
        listening = true;
    }
    // Must do no harm without a SetActive before it.
    void SetInactive() override {
        // Counted even when no activation came before. The resume test relies on this: a step
        // found already done is made inactive once with activations still at 0.
        ++deactivations;
        listening = false;
    }

protected:
    // Doubles as the fallback key: GetObjectiveKey returns this text when the description has no
    // table, or has neither entry nor id.
    std::string_view KindName() const override { return "StandInObjective"; }
};

// A kind that completes after `count` steps of progress.
class CountingStandInObjective final : public StandInObjective {
public:
    // A float because progress is one. With 3, two calls of AddProgress(1) leave the objective
    // open at 2 and the third completes it.
    float count = 3;
    float RequiredProgress() const override { return count; }
};

// The save store on the template save, analytics with a recorder, the UI facade, the parcel manager
// and a tutorial manager whose objectives are stand-ins, one child object each.
class TutorialTest : public ::testing::Test {
protected:
    // Builds the world up to, but not including, the tutorial's start. A test adds its objectives
    // and saved values after this and then calls Start, because the manager picks both up at that
    // point.
    void SetUp() override {
        RegisterGameWorldSceneTypes();
        Engine::Render::RegisterSceneTypes();
        Engine::UI::RegisterSceneTypes();
        // With no lookup a text key is shown as it is, which lets tests compare labels with keys.
        // The lookup is static and outlives a test, so TearDown clears it too.
        GameText::SetLookup(nullptr);
        auto& game = host_.CreateObject("Game");
        saver_ = &game.AddComponent<GameDataSaver>();
        saver_->LoadData(true);
        analytics_ = &game.AddComponent<AnalyticsManager>();
        // Put in place before Initialize, so that the recorder is the plugin the manager starts
        // with and Reported can look up what was sent.
        analytics_->plugins = {recorder_};
        analytics_->Initialize();
        // No game-services service here: a report reaches the manager and is dropped with a line naming it.
        game.AddComponent<AchievementsManager>();
        ui_ = &host_.CreateObject("UI").AddComponent<UIManager>();
        gameUI_ = Testing::BuildGameUI(*ui_);
        // One frame of zero length: the screens get their start without any timer moving forward.
        host_.Step(1, 0.0f);  // starts the screens
        packages_ = &host_.CreateObject("Packages").AddComponent<PackagesManager>();
        tutorialObject_ = &host_.CreateObject("Tutorial");
        // Added but not initialised. Objectives have to be children of this object before Start
        // runs.
        tutorial_ = &tutorialObject_->AddComponent<TutorialManager>();
        tutorial_->worldTutorialArrowTemplate = "TutorialWorldArrow";
        tutorial_->uiTutorialArrowTemplate = "TutorialHand";
    }
    void TearDown() override { GameText::SetLookup(nullptr); }

    template <class Kind = StandInObjective>
    Kind& AddObjective(const std::string& key, int analyticsIndex = 0) {
        auto& object = SceneObject::Create("Step" + std::to_string(added_++), tutorialObject_->transform());
        auto& objective = object.AddComponent<Kind>();
        // Table, entry and entry id in that order. The table must not be empty, or the objective's
        // key would fall back to the name of its kind and the checks by key would find nothing.
        objective.descriptionLocalizedString = {"Tutorial", key, 0};
        objective.analyticsStepIndex = analyticsIndex;
        return objective;
    }
    // Five steps, the two scan steps at 1 and 3.
    std::vector<StandInObjective*> FiveSteps() {
        std::vector<StandInObjective*> steps;
        // The keys matter as well as the positions: "UI_TUTORIAL_2" and "UI_TUTORIAL_4" are
        // recognised as scan steps, and they land at indexes 1 and 3. The fifth key is 12 and not
        // 5, so index and number in the key must not be derived from one another.
        for (const char* key : {"UI_TUTORIAL_1", "UI_TUTORIAL_2", "UI_TUTORIAL_3", "UI_TUTORIAL_4", "UI_TUTORIAL_12"})
            steps.push_back(&AddObjective(key));
        return steps;
    }
    // Writes to the store behind the manager's back. To have an effect it has to come before
    // Start, since a running manager holds its own step.
    void Saved(int step, float progress = 0) {
        saver_->SetTutorialStep(step);
        saver_->SetTutorialStepProgress(progress);
    }
    // Puts parcels that are already scanned straight into the manager's list and raises no
    // PackageScanned event. That is the situation after loading a save, where the objective has to
    // count what is there rather than wait for a scan.
    void Scanned(int count) {
        for (int i = 0; i < count; ++i) {
            auto& package = host_.CreateObject("Parcel").AddComponent<Package>();
            DeliveryOrder order;
            order.Scanned = true;
            package.SetDeliveryOrder(order);
            packages_->packages.emplace_back(package);
        }
    }
    // Initialize has to come first: it takes in the objectives and the saved step, and
    // TryStartTutorial then makes one current if the step lies within the list.
    void Start() {
        tutorial_->Initialize();
        tutorial_->TryStartTutorial();
    }
    // True for one report or several; a test that cares about the number has to ask the recorder
    // itself.
    bool Reported(const std::string& name) const { return recorder_->Count(name) > 0; }
    bool TutorialShown() const {
        return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(ui_->tutorial);
    }

    // Declared first and therefore destroyed last. The raw pointers below refer to components
    // living in this host's scene and own nothing.
    Engine::Testing::TestHost host_;
    std::shared_ptr<Testing::RecordingAnalyticsSettings> recorder_ =
        std::make_shared<Testing::RecordingAnalyticsSettings>();
    GameDataSaver* saver_ = nullptr;
    AnalyticsManager* analytics_ = nullptr;
    UIManager* ui_ = nullptr;
    Testing::GameUI gameUI_;
    PackagesManager* packages_ = nullptr;
    SceneObject* tutorialObject_ = nullptr;
    TutorialManager* tutorial_ = nullptr;
    int added_ = 0;
};

TEST_F(TutorialTest, ANewSaveStartsAtTheFirstObjectiveWithItsSavedProgress) {
    EXPECT_EQ(saver_->GetTutorialStep(), TutorialManager::NOT_STARTED_TUTORIAL);  // the template save
    auto steps = FiveSteps();
    // The step itself is left at its not-started value; just the progress is set. The start moves
    // the step to 0 and must keep the 0.5 instead of clearing it.
    saver_->SetTutorialStepProgress(0.5f);
    Start();
    EXPECT_EQ(tutorial_->TutorialStep(), 0);
    EXPECT_TRUE(tutorial_->TutorialActive());
    EXPECT_EQ(steps[0]->activations, 1);
    EXPECT_FLOAT_EQ(steps[0]->Progress(), 0.5f);
    EXPECT_TRUE(TutorialShown());
    EXPECT_EQ(gameUI_.tutorial->Objective(), steps[0]);
    EXPECT_EQ(gameUI_.tutorial->LabelText(), "UI_TUTORIAL_1");  // no string tables: the key is the text
    EXPECT_EQ(gameUI_.tutorial->SoundsPlayed(), 1);
    for (auto* step : steps) EXPECT_FALSE(step->Completed());
    // Swapping the lookup does not touch a label already on screen. The label is worked out again
    // from its key when LanguageChanged is raised.
    GameText::SetLookup([](std::string_view key) { return "text of " + std::string(key); });
    GameText::LanguageChanged.Raise();  // the shown text follows the language
    EXPECT_EQ(gameUI_.tutorial->LabelText(), "text of UI_TUTORIAL_1");
}

class SavedStepOutsideTheList : public TutorialTest, public ::testing::WithParamInterface<int> {};

// With five steps the valid indexes are 0 to 4, so 5 is the first value past the end. Such a value
// must survive a second of running unchanged: writing a corrected step back would lose what the
// save said.
TEST_P(SavedStepOutsideTheList, RunsNoTutorialAndKeepsTheValue) {
    const int saved = GetParam();
    auto steps = FiveSteps();
    Saved(saved);
    Start();
    host_.Step(60);
    EXPECT_FALSE(tutorial_->TutorialActive());
    EXPECT_EQ(tutorial_->TutorialStep(), saved);
    EXPECT_EQ(saver_->GetTutorialStep(), saved);
    EXPECT_FALSE(TutorialShown());
    for (auto* step : steps) {
        EXPECT_EQ(step->activations, 0);
        // Steps before the saved one count as done. For 5 or 9 that covers indexes 0 to 4, for -5
        // it covers none, hence the comparison with 0.
        EXPECT_EQ(step->Completed(), saved > 0);
    }
    // A step past the end marks the objectives as done but does not make the tutorial completed;
    // that takes the exact constant.
    EXPECT_EQ(tutorial_->IsCompleted(), saved == TutorialManager::COMPLETED_TUTORIAL);
}

// The not-started value is missing on purpose from this list, since it does begin a tutorial, at
// step 0, as the test above shows.
INSTANTIATE_TEST_SUITE_P(Tutorial, SavedStepOutsideTheList,
                         ::testing::Values(-5, 5, 9, TutorialManager::COMPLETED_TUTORIAL));

TEST_F(TutorialTest, AResumedStepCountsTheEarlierOnesAsDoneAndTakesItsProgress) {
    auto steps = FiveSteps();
    // Steps 0 and 1 become completed without having been active in this run. Restoring 1.5 must
    // neither complete step 2 nor be rounded.
    Saved(2, 1.5f);
    Start();
    EXPECT_TRUE(steps[0]->Completed());
    EXPECT_TRUE(steps[1]->Completed());
    EXPECT_FALSE(steps[2]->Completed());
    EXPECT_EQ(steps[2]->activations, 1);
    EXPECT_EQ(steps[0]->activations + steps[1]->activations, 0);
    EXPECT_FLOAT_EQ(steps[2]->Progress(), 1.5f);
}

// One resume situation: the step in the save, the number of scanned parcels present, and the step
// the manager should be on right after the start.
struct ResumeCase {
    int savedStep;
    int scanned;
    int expectedStep;
};

class ResumedScanStep : public TutorialTest, public ::testing::WithParamInterface<ResumeCase> {};

// The scan steps are 1 ("UI_TUTORIAL_2", one parcel) and 3 ("UI_TUTORIAL_4", two parcels).
TEST_P(ResumedScanStep, CompletesAtOnceWhenAlreadyDone) {
    const ResumeCase c = GetParam();
    auto steps = FiveSteps();
    Saved(c.savedStep);
    Scanned(c.scanned);
    Start();
    EXPECT_EQ(tutorial_->TutorialStep(), c.expectedStep);
    EXPECT_EQ(saver_->GetTutorialStep(), c.expectedStep);
    // Taken by the two cases where the scan is already done, for example step 1 with one parcel,
    // which moves to 2. The others stay where they were and have their step active at once.
    if (c.expectedStep != c.savedStep) {
        StandInObjective& skipped = *steps[c.savedStep];
        EXPECT_TRUE(skipped.Completed());
        EXPECT_EQ(skipped.activations, 0);  // made inactive without ever being active
        EXPECT_EQ(skipped.deactivations, 1);
        EXPECT_TRUE(Reported("TUTORIAL_" + std::to_string(c.savedStep) + "_COMPLETE"));
        // The skipped step moves the number on immediately, while the next objective becomes
        // active after the usual half second; 0.6 seconds gets past it.
        EXPECT_EQ(steps[c.expectedStep]->activations, 0);  // shown half a second later
        host_.StepSeconds(0.6f);
    }
    EXPECT_EQ(steps[c.expectedStep]->activations, 1);
}

// Case 3, 1, 3 has one of the two parcels it needs and waits. Case 0, 2, 0 has plenty of parcels,
// but step 0 is no scan step, so they are ignored.
INSTANTIATE_TEST_SUITE_P(Tutorial, ResumedScanStep,
                         ::testing::Values(ResumeCase{1, 1, 2}, ResumeCase{3, 2, 4}, ResumeCase{3, 1, 3},
                                           ResumeCase{1, 0, 1}, ResumeCase{0, 2, 0}));

// Traces a count of 3. The first two increments each store the progress with one disk write. The
// third completes the step, and its single write carries the new step together with progress 0,
// giving three writes in total and not four.
TEST_F(TutorialTest, ProgressIsSavedOnEveryIncrementAndEachStepChangeWithProgressZero) {
    auto& first = AddObjective<CountingStandInObjective>("COUNT", 100);
    auto& second = AddObjective("NEXT");
    Start();
    int progressEvents = 0;
    first.OnProgress.Add([&] { ++progressEvents; });
    // Created after Start, so the disk writes made while starting are not in the count.
    Engine::Testing::LogCapture log;
    first.AddProgress(1);
    EXPECT_EQ(progressEvents, 1);
    EXPECT_FLOAT_EQ(saver_->GetTutorialStepProgress(), 1);
    EXPECT_EQ(DiskWrites(log), 1);
    EXPECT_EQ(gameUI_.tutorial->SoundsPlayed(), 2);  // the start's and the increment's
    first.AddProgress(1);
    EXPECT_FLOAT_EQ(saver_->GetTutorialStepProgress(), 2);
    EXPECT_EQ(DiskWrites(log), 2);

    first.AddProgress(1);  // completes
    // Still 2 after three increments: the one that completes the objective raises no OnProgress. A
    // listener that must know about the end needs the completion event as well.
    EXPECT_EQ(progressEvents, 2);
    EXPECT_TRUE(first.Completed());
    EXPECT_EQ(first.deactivations, 1);
    EXPECT_TRUE(Reported("TUTORIAL_100_COMPLETE"));  // step 0 + its analytics index
    EXPECT_EQ(tutorial_->TutorialStep(), 1);
    EXPECT_EQ(saver_->GetTutorialStep(), 1);
    EXPECT_FLOAT_EQ(saver_->GetTutorialStepProgress(), 0);
    EXPECT_EQ(DiskWrites(log), 3);
    EXPECT_EQ(gameUI_.tutorial->NewObjectivePunches(), 1);
    EXPECT_EQ(gameUI_.tutorial->Objective(), &first);  // between steps the completed one stays shown
    // Together 0.6 seconds, checked on both sides of the half second pause: nothing is active at
    // 0.4, the next step is at 0.6.
    host_.StepSeconds(0.4f);
    EXPECT_EQ(second.activations, 0);
    host_.StepSeconds(0.2f);
    EXPECT_EQ(second.activations, 1);
    EXPECT_EQ(gameUI_.tutorial->Objective(), &second);
    first.AddProgress(1);  // a completed objective takes no more
    EXPECT_FLOAT_EQ(first.Progress(), 3);
}

TEST_F(TutorialTest, TheLastCompletionFinishesTheTutorial) {
    auto& first = AddObjective("UI_TUTORIAL_1");
    // The key is the one the truck driver asks about, which is why the driver's behaviour can be
    // checked in this test. As step 1 with analytics index 1 it reports as 2.
    auto& last = AddObjective(std::string(TutorialDefines::LoadPackagesIntoDeliveryTruck), 1);
    Start();
    EXPECT_FALSE(tutorial_->IsFinishedStep("UI_TUTORIAL_1"));
    first.Complete();
    EXPECT_TRUE(Reported("TUTORIAL_0_COMPLETE"));
    host_.StepSeconds(0.6f);
    EXPECT_TRUE(tutorial_->IsFinishedStep("UI_TUTORIAL_1"));
    EXPECT_FALSE(tutorial_->IsFinishedStep(TutorialDefines::LoadPackagesIntoDeliveryTruck));  // current
    EXPECT_FALSE(tutorial_->IsFinishedStep("NO_SUCH_STEP"));
    // Created after the tutorial has started. Its answer changes further down without the driver
    // being touched, so it looks at the tutorial's state when asked.
    auto& driver = host_.CreateObject("Driver").AddComponent<DeliveryTruckDriverNpc>();
    InteractionInfo info;
    EXPECT_FALSE(driver.CanInteract(info));  // the driver waits for the truck-loading step
    EXPECT_TRUE(driver.ShouldShowCantInteractInfo(info));

    tutorial_->CompleteCurrentObjective_Test();
    EXPECT_TRUE(last.Completed());
    EXPECT_TRUE(Reported("TUTORIAL_2_COMPLETE"));  // step 1 + its analytics index 1
    EXPECT_TRUE(Reported("TUTORIAL_COMPLETE_ALL"));
    EXPECT_TRUE(tutorial_->IsCompleted());
    EXPECT_FALSE(tutorial_->TutorialActive());
    // The number is written out because it is what save files contain. Changing the constant would
    // make saves holding this value stop counting as completed.
    EXPECT_EQ(saver_->GetTutorialStep(), 2147483647);
    EXPECT_TRUE(tutorial_->IsFinishedStep(TutorialDefines::LoadPackagesIntoDeliveryTruck));
    // Completion of the whole tutorial does not turn unknown keys into finished ones; the key
    // still has to belong to an objective.
    EXPECT_FALSE(tutorial_->IsFinishedStep("NO_SUCH_STEP"));
    EXPECT_TRUE(driver.CanInteract(info));
    EXPECT_FALSE(driver.ShouldShowCantInteractInfo(info));
    // The panel stays for about a second after the end: shown at 0.9 seconds, gone at 1.1.
    host_.StepSeconds(0.9f);
    EXPECT_TRUE(TutorialShown());
    host_.StepSeconds(0.2f);
    EXPECT_FALSE(TutorialShown());
    tutorial_->CompleteCurrentObjective_Test();  // nothing is current any more
    EXPECT_EQ(tutorial_->TutorialStep(), TutorialManager::COMPLETED_TUTORIAL);
}

// The first call moves to step 1 and leaves its activation waiting for half a second; the second
// call completes step 1 within that time. The waiting activation must not fire for step 1
// afterwards, or an objective already done would start listening and show its hints.
TEST_F(TutorialTest, StepsCompletedInQuickSuccessionShowOnlyTheStepReached) {
    auto steps = FiveSteps();
    Start();
    tutorial_->CompleteCurrentObjective_Test();
    tutorial_->CompleteCurrentObjective_Test();  // step 1, not yet shown
    host_.StepSeconds(0.6f);
    EXPECT_EQ(tutorial_->TutorialStep(), 2);
    EXPECT_EQ(steps[1]->activations, 0);
    EXPECT_EQ(steps[2]->activations, 1);
}

// Shows the order in which a key is found. Entry text comes first if there is a table. Without a
// table, or with an empty entry and no id, the kind's name is used. With an empty entry and an id
// of 4711 the id is written as text.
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
    auto& target = host_.CreateObject("Van");
    target.transform().SetPosition({10, 0, 5});
    auto& canvas = host_.CreateObject("Canvas");
    // Placed under the canvas object because the hand is attached to this button and read back as
    // a RectTransform with an anchored position.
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
    AddObjective("AFTER");
    Start();
    EXPECT_EQ(activatedCalls, 1);

    SceneObject* arrow = objective.WorldArrow();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(tutorial_->worldArrows.size(), 1u);
    // The target's height of 0 plus the offset of 2.5.
    EXPECT_NEAR(arrow->transform().position().y, 2.5f, 1e-4f);
    // Moved after the arrow exists. One frame has to pass before the arrow is at the new place, as
    // its position is updated over time and not by this call.
    target.transform().SetPosition({20, 0, 5});
    host_.Step();
    EXPECT_NEAR(arrow->transform().position().x, 20, 1e-4f);  // follows its target

    SceneObject* hand = objective.UIHand();
    ASSERT_NE(hand, nullptr);
    // The hand becomes a child of its target, so it moves along with the button without being
    // updated.
    EXPECT_EQ(hand->transform().parent(), &button.transform());
    auto* rect = dynamic_cast<Engine::UI::RectTransform*>(&hand->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_NEAR(rect->anchoredPosition().x, 30, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().y, -40, 1e-4f);
    EXPECT_NEAR(hand->transform().localEulerAngles().z, 90, 1e-3f);

    Engine::Render::Outline* outline = objective.Outline();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(&outline->sceneObject(), &target);
    EXPECT_FLOAT_EQ(outline->outlineWidth(), 0.5f);
    EXPECT_EQ(outline->outlineColor(), Engine::Color(1, 0, 0, 1));

    // A repeated call must find the existing arrow. A second one would not be held by the
    // objective and would remain after completion.
    objective.ShowTutorialArrow();  // shown once only
    EXPECT_EQ(tutorial_->worldArrows.size(), 1u);
    EXPECT_EQ(tutorial_->uiHands.size(), 1u);

    auto& stranger = host_.CreateObject("Stranger");
    tutorial_->HideWorldArrow(&stranger);  // not one of the manager's: left alone
    tutorial_->HideUITutorialHand(&stranger);

    // Taken while the objects are alive, because an Engine::Ref reads as null once its object is
    // gone, while the raw pointers above would dangle. The frame after Complete gives the
    // destruction time to happen.
    Engine::Ref<SceneObject> arrowRef(arrow), handRef(hand);
    Engine::Ref<Engine::Render::Outline> outlineRef(outline);
    objective.Complete();
    host_.Step();
    EXPECT_FALSE(arrowRef.get());
    EXPECT_FALSE(handRef.get());
    EXPECT_FALSE(outlineRef.get());
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_TRUE(tutorial_->worldArrows.empty());
    EXPECT_TRUE(tutorial_->uiHands.empty());
}

TEST_F(TutorialTest, AnObjectiveReadsItsSharedFieldsFromSceneData) {
    Engine::ComponentRegistry::Register<StandInObjective>("StandInObjective",
                                                          [](auto& f) { TutorialObjectiveFields(f); });
    Engine::Testing::LogCapture log;
    auto result = Engine::SceneLoader::LoadText(R"({"objects": [
        {"name": "Van"},
        {"name": "Step", "components": [{"type": "StandInObjective", "fields": {
            "descriptionLocalizedString": {"table": "Tutorial", "entry": "UI_TUTORIAL_7"},
            "analyticsStepIndex": 3, "showWorldArrow": true, "showWorldArrowTarget": "/Van",
            "showWorldArrowTargetOffset": [0, 2, 0], "showOutline": true, "showOutlineTarget": "/Van",
            "showOutlineSetting": "Settings/DefaultOutline"}}]}]})",
                                                "scenes/Steps.json", host_.scene());
    // The captured log is attached to the failure, so that an unknown field or an unresolved path
    // can be read from the test output.
    EXPECT_EQ(result.errors, 0) << log.Text();
    auto* objective = Engine::Object::FindFirstComponent<StandInObjective>();
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->GetObjectiveKey(), "UI_TUTORIAL_7");
    EXPECT_EQ(objective->AnalyticsStepIndex(), 3);
    EXPECT_TRUE(objective->showWorldArrow);
    // The path "/Van" was turned into a reference to that object's transform during loading. The
    // outline setting below is likewise found by its resource name, and 0.2 is the width stored
    // there.
    ASSERT_NE(objective->showWorldArrowTarget.get(), nullptr);
    EXPECT_EQ(objective->showWorldArrowTargetOffset, Vector3(0, 2, 0));
    ASSERT_NE(objective->showOutlineSetting, nullptr);
    EXPECT_FLOAT_EQ(objective->showOutlineSetting->Width, 0.2f);
}

// ---- the map's routes ----

// Stands in for the driving side: the van's hold, the gas station's marker, one reset point, and a
// record of the teleports asked for.
class TestRouteServices final : public Engine::SceneBehaviour, public IMinimapRouteServices {
public:
    // The arguments of one FastTravelTo call, in the order they were passed.
    struct Travel {
        Vector3 position;
        Engine::Quaternion rotation;
        bool withCar;
        bool instant;
    };
    // Left empty unless a test fills it, and GetDeliveryCarPackagesStorage then returns null,
    // which stands for having no van.
    Engine::Ref<PackagesStorage> hold;
    Engine::Ref<GameMinimapItem> gasStation;
    bool hasResetPoint = false;
    Vector3 resetPosition;
    Engine::Quaternion resetRotation = Engine::Quaternion::identity();
    // One entry per query: the position asked from, and whether it was asked for a vehicle.
    std::vector<std::pair<Vector3, bool>> resetQueries;
    std::vector<Travel> travels;
    int gasStationUpdates = 0;

    PackagesStorage* GetDeliveryCarPackagesStorage() override { return hold.get(); }
    GameMinimapItem* GetGasStationMinimapItem() override { return gasStation.get(); }
    void UpdateGasStationMinimapPointActive() override { ++gasStationUpdates; }
    bool GetBestResetPoint(const Vector3& from, bool forVehicle, Vector3& position,
                           Engine::Quaternion& rotation) override {
        // Records the query before answering, so that a failed lookup can be seen too. Position
        // and rotation are written even when the result is false; the return value decides whether
        // they mean something.
        resetQueries.emplace_back(from, forVehicle);
        position = resetPosition;
        rotation = resetRotation;
        return hasResetPoint;
    }
    void FastTravelTo(const Vector3& position, const Engine::Quaternion& rotation, bool withCar,
                      bool instant) override {
        // Just notes the request. The player stays where it was, so a test can ask for several
        // teleports in a row from the same starting point.
        travels.push_back({position, rotation, withCar, instant});
    }
};

// --- the objective kinds ---

// The kinds run as the first of two steps, so that their completion moves on to a stand-in.
class ObjectiveKindsTest : public TutorialTest {
public:
    template <class Kind>
    Kind& Kind0(const std::string& key = "KIND") {
        auto& kind = AddObjective<Kind>(key);
        AddObjective("AFTER");
        return kind;
    }

protected:
    // Exists before SetUp runs, so it also holds lines written during set-up and start. A test
    // counting disk writes has to take the number beforehand and compare against it.
    Engine::Testing::LogCapture log_;
};

// Describes a kind through functions, because the fixture and its objects do not exist yet when
// the table is built. make adds the objective to the running test; raise fires the event the kind
// listens to.
struct PlainKindCase {
    const char* name;
    std::function<TutorialObjective&(ObjectiveKindsTest&)> make;
    std::function<void()> raise;
    const char* achievement;  // nullptr: none
};
// Found by the test framework through argument lookup; failures then name the case instead of
// printing the bytes of the struct.
void PrintTo(const PlainKindCase& c, std::ostream* os) { *os << c.name; }

class PlainObjectiveKinds : public ObjectiveKindsTest, public ::testing::WithParamInterface<PlainKindCase> {};

// Raises the same event three times: before the step is current, while it is, and after it is
// done. Just the middle one may count. The events are static, so a listener attached too early or
// left behind would show up as an early completion or a second report.
TEST_P(PlainObjectiveKinds, CompleteOnTheirEventOnlyWhileCurrentAndReportTheirAchievement) {
    const PlainKindCase& c = GetParam();
    TutorialObjective& objective = c.make(*this);
    c.raise();  // not current yet: nothing listens
    EXPECT_FALSE(objective.Completed());
    Start();
    EXPECT_FALSE(objective.Completed());
    c.raise();
    EXPECT_TRUE(objective.Completed());
    EXPECT_EQ(tutorial_->TutorialStep(), 1);
    // The conditional is needed because adding a null character pointer to a string is undefined.
    // A kind without an achievement expects zero lines.
    const std::string report = std::string("[ReportAchievement] GameServices is missing. achievementId=") +
                               (c.achievement ? c.achievement : "") + " percent=100";
    EXPECT_EQ(log_.Count(report), c.achievement ? 1 : 0) << log_.Text();
    c.raise();  // inactive again: no second report
    EXPECT_EQ(log_.Count(report), c.achievement ? 1 : 0);
}

// Case names also become the names of the generated tests through the function at the end, so they
// have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlainObjectiveKinds,
    ::testing::Values(
        PlainKindCase{"Scan",
                      [](ObjectiveKindsTest& t) -> TutorialObjective& { return t.Kind0<ScanPackageObjective>(); },
                      [] { PackagesManager::PackageScanned.Raise(); }, nullptr},
        PlainKindCase{
            "Rack",
            [](ObjectiveKindsTest& t) -> TutorialObjective& { return t.Kind0<PutInPackageIntoPlayerBaseRack>(); },
            [] { PlayerBase::PackageAddedOnRack.Raise(); }, nullptr},
        PlainKindCase{
            "Van",
            [](ObjectiveKindsTest& t) -> TutorialObjective& { return t.Kind0<PutInPackageIntoDeliveryCarStorage>(); },
            [] { DeliveryCarVehicle::PackageAdded.Raise(); }, "Full_Van"},
        PlainKindCase{"Refuel",
                      [](ObjectiveKindsTest& t) -> TutorialObjective& { return t.Kind0<RefuelDeliveryCarObjective>(); },
                      [] { FuelingUIPopup::OnRefuelComplete.Raise(); }, "Refuel"},
        PlainKindCase{"Map",
                      [](ObjectiveKindsTest& t) -> TutorialObjective& { return t.Kind0<OpenMinimapObjective>(); },
                      [] { MenuViewMapScreen::Shown.Raise(); }, "GPS_Navigation"},
        PlainKindCase{"Sleep", [](ObjectiveKindsTest& t) -> TutorialObjective& { return t.Kind0<GoSleepObjective>(); },
                      [] { GameTimeManager::DayBegin.Raise(); }, "New_Day"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectiveKindsTest, GoSleepIsAlreadyDoneOnADayOtherThanTheFirst) {
    auto& clock = host_.CreateObject("Clock").AddComponent<GameTimeManager>();
    clock.CurrentDayNumber = 1;
    auto& sleep = Kind0<GoSleepObjective>();
    Start();
    EXPECT_EQ(log_.Count("[ReportAchievement] GameServices is missing. achievementId=New_Day percent=100"), 1);
    EXPECT_FALSE(sleep.Completed());
    host_.StepSeconds(0.4f);
    EXPECT_FALSE(sleep.Completed());
    host_.StepSeconds(0.2f);
    EXPECT_TRUE(sleep.Completed());
}

TEST_F(ObjectiveKindsTest, DeliveriesCountFromTheSavedCounterSaveEachStepAndWriteWholeCounts) {
    // One delivery was made before the step began. The objective starts from that counter, giving
    // 1/3, and needs two more events instead of three.
    saver_->SetDeliveredPackagesCount(1);
    auto& deliver = Kind0<DeliverPackagesObjective>("Deliver");
    Start();
    EXPECT_EQ(deliver.Progress(), 1.0f);
    EXPECT_EQ(deliver.GetDescription(), "Deliver: 1/3 <sprite=\"MapTags\" index=2>");
    // Baseline for the next check, since the log has been running since before set-up.
    const int writes = DiskWrites(log_);
    PackagesManager::PackageDeliveryComplete.Raise();
    EXPECT_EQ(deliver.GetDescription(), "Deliver: 2/3 <sprite=\"MapTags\" index=2>");
    EXPECT_EQ(saver_->GetTutorialStepProgress(), 2.0f);
    EXPECT_EQ(DiskWrites(log_), writes + 1);
    EXPECT_FALSE(deliver.Completed());
    PackagesManager::PackageDeliveryComplete.Raise();
    EXPECT_TRUE(deliver.Completed());
}

TEST_F(ObjectiveKindsTest, PickUpsAlreadyMadeCompleteHalfASecondAfterActivation) {
    // The counter already equals the 3 required. The text shows 3/3 at once, later pick-up events
    // are ignored, and completion follows after the delay, which leaves the player time to see the
    // objective.
    saver_->SetPickedUpPackagesCount(3);
    auto& pickups = Kind0<PickupPackagesObjective>("Pick");
    Start();
    EXPECT_EQ(pickups.GetDescription(), "Pick: 3/3 <sprite=\"MapTags\" index=3>");
    PackagesManager::PackagePickupComplete.Raise();  // not listened to
    EXPECT_FALSE(pickups.Completed());
    host_.StepSeconds(0.6f);
    EXPECT_TRUE(pickups.Completed());
}

TEST_F(ObjectiveKindsTest, TruckLoadingCountsFromTheRestoredProgressForItsOwnTruckOnly) {
    auto& truck = host_.CreateObject("TruckA").AddComponent<DeliveryTruck>();
    auto& other = host_.CreateObject("TruckB").AddComponent<DeliveryTruck>();
    auto& load = Kind0<LoadPackagesIntoDeliveryTruckPackageStorage>("Load");
    load.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    // Here the starting value comes from the saved step progress, unlike the delivery and pick-up
    // kinds, which read a counter of their own in the save.
    Saved(0, 1);
    Start();
    EXPECT_EQ(load.GetDescription(), "Load: 1/3");
    // The other truck's event leaves the count at 1. The next two, from the objective's own truck,
    // bring it to 2 and then 3.
    other.PlayerPutInPackageIntoPackagesStorage.Raise();
    truck.PlayerPutInPackageIntoPackagesStorage.Raise();
    EXPECT_EQ(load.GetDescription(), "Load: 2/3");
    truck.PlayerPutInPackageIntoPackagesStorage.Raise();
    EXPECT_TRUE(load.Completed());
}

// Keeps the tutorial from getting stuck: with fewer parcels in the warehouse than the step needs,
// the player could not finish it. The step therefore completes by itself with progress still at 0,
// so a completed objective does not imply that its required progress was reached.
TEST_F(ObjectiveKindsTest, VanLoadingFromAWarehouseThatCannotSupplyEnoughCompletesWithoutLoading) {
    auto& count = Kind0<PutInPackageIntoDeliveryCarStorageCount>("Van");
    Start();  // no parcel in the warehouse, 3 needed
    EXPECT_EQ(count.GetDescription(), "Van: 0/3");
    EXPECT_TRUE(log_.Contains("tutorial PutInPackageIntoDeliveryCarStorageCount packagesInWarehouse: 0, needCount: 3"));
    EXPECT_TRUE(log_.Contains("tutorial PutInPackageIntoDeliveryCarStorageCount complete immediately"));
    host_.StepSeconds(0.4f);
    EXPECT_FALSE(count.Completed());
    host_.StepSeconds(0.2f);
    EXPECT_TRUE(count.Completed());
    EXPECT_EQ(count.Progress(), 0.0f);
}

// The events are raised by hand without a purchase. Each one reports the achievement, whichever
// contract it carries, so the count goes to 2, but completion needs the objective's own contract.
TEST_F(ObjectiveKindsTest, BuyingAnUpgradeReportsUpgradesForAnyContractAndCompletesForItsOwn) {
    auto own = std::make_shared<UpgradeContract>();
    own->levels.resize(3);
    auto other = std::make_shared<UpgradeContract>();
    auto& buy = Kind0<BuyUpgradeObjective>();
    buy.upgradeContract = own;
    buy.requiredLevel = 1;
    Start();
    ContractManager::OnUpgradeUpgradeContract.Raise(other.get(), 10.0f);
    EXPECT_EQ(log_.Count("[ReportAchievement] GameServices is missing. achievementId=Upgrades percent=100"), 1);
    EXPECT_FALSE(buy.Completed());
    ContractManager::OnUpgradeUpgradeContract.Raise(own.get(), 10.0f);
    EXPECT_EQ(log_.Count("[ReportAchievement] GameServices is missing. achievementId=Upgrades percent=100"), 2);
    EXPECT_TRUE(buy.Completed());
}

TEST_F(ObjectiveKindsTest, AnUpgradeAlreadyAtItsLevelReportsAndCompletesLater) {
    auto own = std::make_shared<UpgradeContract>();
    own->levels.resize(3);
    // Level 2 is above the required 1, so the check at activation is "at least" and not "equal".
    // The report comes at once, completion after the delay.
    own->level = 2;
    auto& buy = Kind0<BuyUpgradeObjective>();
    buy.upgradeContract = own;
    buy.requiredLevel = 1;
    Start();
    EXPECT_EQ(log_.Count("[ReportAchievement] GameServices is missing. achievementId=Upgrades percent=100"), 1);
    host_.StepSeconds(0.6f);
    EXPECT_TRUE(buy.Completed());
}

TEST_F(ObjectiveKindsTest, BuyingADeliveryContractCompletesOnlyForItsOwn) {
    // Both contracts are built with default values and have the same contents, so the pair can be
    // told apart by identity alone.
    auto own = std::make_shared<DeliveryContract>();
    auto other = std::make_shared<DeliveryContract>();
    auto& buy = Kind0<BuyUnlockDeliveryContractObjective>();
    buy.deliveryContract = own;
    Start();
    ContractManager::OnUnlockedDeliveryContract.Raise(other.get(), 300.0f);
    EXPECT_FALSE(buy.Completed());
    ContractManager::OnUnlockedDeliveryContract.Raise(own.get(), 300.0f);
    EXPECT_TRUE(buy.Completed());
}

TEST_F(ObjectiveKindsTest, ClickingAMapItemCompletesOnlyForASpotWithTheRightKindOfParcel) {
    // Builds a spot with a parcel of the given type and returns its marker. The marker is a child
    // of the spot, and nothing else in this setup ties the two together; the spot's own marker
    // reference stays empty.
    auto spotWith = [this](DeliveryOrderType type) {
        auto& spotObject = host_.CreateObject("Spot");
        auto& spot = spotObject.AddComponent<NpcCityPoint>();
        auto& item = SceneObject::Create("Marker", spotObject.transform()).AddComponent<GameMinimapItem>();
        auto& parcel = host_.CreateObject("Parcel").AddComponent<Package>();
        DeliveryOrder order;
        order.Type = type;
        parcel.SetDeliveryOrder(order);
        spot.package = Engine::Ref<Package>(parcel);
        return &item;
    };
    GameMinimapItem* delivery = spotWith(DeliveryOrderType::DeliveryToCity);
    GameMinimapItem* pickup = spotWith(DeliveryOrderType::PickupFromCity);
    // A marker with no spot around it. A click on it must be ignored without looking for a parcel.
    auto& bare = host_.CreateObject("Home").AddComponent<GameMinimapItem>();
    auto& clickDelivery = AddObjective<ClickDeliveryMinimapItemObjective>("D");
    auto& clickPickup = AddObjective<ClickPickupMinimapItemObjective>("P");
    AddObjective("AFTER");
    Start();
    // The marker without a spot and the pick-up both leave the delivery step open. The pick-up
    // click is not remembered for the following step either, which later needs a click of its own.
    MinimapManager::MapItemClicked.Raise(&bare);
    MinimapManager::MapItemClicked.Raise(pickup);
    EXPECT_FALSE(clickDelivery.Completed());
    MinimapManager::MapItemClicked.Raise(delivery);
    EXPECT_TRUE(clickDelivery.Completed());
    host_.StepSeconds(0.6f);  // the next step shows
    MinimapManager::MapItemClicked.Raise(delivery);
    EXPECT_FALSE(clickPickup.Completed());
    MinimapManager::MapItemClicked.Raise(pickup);
    EXPECT_TRUE(clickPickup.Completed());
}

// Covers both ways to finish. The first objective completes on the event of its own truck. The
// second finds a shipment in the save when it becomes active and completes without an event,
// although its own truck has not been shipped.
TEST_F(ObjectiveKindsTest, ShippingCompletesForItsOwnTruckOrIsAlreadyDoneAfterAnyShipment) {
    auto& truck = host_.CreateObject("TruckA").AddComponent<DeliveryTruck>();
    auto& other = host_.CreateObject("TruckB").AddComponent<DeliveryTruck>();
    auto& ship = AddObjective<ShipDeliveryTruckObjective>("SHIP");
    ship.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    auto& again = AddObjective<ShipDeliveryTruckObjective>("AGAIN");
    again.deliveryTruck = Engine::Ref<DeliveryTruck>(other);
    AddObjective("AFTER");
    Start();
    other.PlayerShipTruck.Raise();
    EXPECT_FALSE(ship.Completed());
    truck.PlayerShipTruck.Raise();
    EXPECT_TRUE(ship.Completed());
    // Set by hand because raising PlayerShipTruck does not ship anything here. It has to be in
    // place before the next objective is activated, half a second later.
    saver_->SetShippedDeliveryTrucksCount(1);
    // The first 0.6 seconds activate the second objective, which then waits its own half second.
    // The next 0.6 seconds get past that as well.
    host_.StepSeconds(0.6f);  // the next one shows and finds a shipment made
    EXPECT_FALSE(again.Completed());
    host_.StepSeconds(0.6f);
    EXPECT_TRUE(again.Completed());
}

TEST_F(ObjectiveKindsTest, AnEmptyTruckCompletesTheUnloadingAtActivationAndLeavesNoHints) {
    // Has no stacks, which counts as empty.
    auto& truck = host_.CreateObject("Truck").AddComponent<DeliveryTruck>();
    auto& wait = Kind0<WaitForEmptyDeliveryTruckCargo>();
    wait.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    wait.showWorldArrow = true;
    wait.showWorldArrowTarget = Engine::Ref<Engine::Transform>(truck.transform());
    Start();
    // Completion happens inside the activation itself, without a delay. Hints that activation
    // creates must therefore not appear after the objective has cleaned up, or the arrow would
    // have nobody left to remove it.
    EXPECT_TRUE(wait.Completed());
    EXPECT_EQ(wait.WorldArrow(), nullptr);
    EXPECT_TRUE(tutorial_->worldArrows.empty());
}

// Taking the last parcel empties the stacks while the parcel is still in the player's hands. The
// objective waits for the following GrabbedChanged and completes then. With one parcel left on the
// stacks the same event does nothing.
TEST_F(ObjectiveKindsTest, UnloadingCompletesWhenTheLastTruckParcelIsPutDownNotWhenItIsTaken) {
    auto& truck = host_.CreateObject("Truck").AddComponent<DeliveryTruck>();
    auto& stack = host_.CreateObject("Stack").AddComponent<PackagePlaceStack>();
    truck.packagesStacks.emplace_back(stack);
    auto& first = host_.CreateObject("P1").AddComponent<Package>();
    auto& second = host_.CreateObject("P2").AddComponent<Package>();
    stack.packages = {Engine::Ref<Package>(first), Engine::Ref<Package>(second)};
    auto& wait = Kind0<WaitForEmptyDeliveryTruckCargo>();
    wait.deliveryTruck = Engine::Ref<DeliveryTruck>(truck);
    Start();
    EXPECT_FALSE(wait.Completed());
    stack.packages.pop_back();
    truck.PlayerGrabPackageOnStacks.Raise();
    PlayerGrabbingController::GrabbedChanged.Raise();  // one parcel still on the stacks
    EXPECT_FALSE(wait.Completed());
    stack.packages.clear();
    truck.PlayerGrabPackageOnStacks.Raise();  // the last one is taken
    EXPECT_FALSE(wait.Completed());
    PlayerGrabbingController::GrabbedChanged.Raise();  // and put down
    EXPECT_TRUE(wait.Completed());
}

// A van with its hold, back door and doors, as the vehicle manager hands it out.
class VanObjectivesTest : public ObjectiveKindsTest {
protected:
    // The base fixture goes first, since it creates the scene and the tutorial. The van is then
    // given to a VehiclesManager, through which the objectives get hold of it; no objective
    // receives a reference to it directly.
    void SetUp() override {
        ObjectiveKindsTest::SetUp();
        auto& vanObject = host_.CreateObject("Van");
        van_ = &vanObject.AddComponent<DeliveryCarVehicle>();
        storage_ = &SceneObject::Create("Hold", vanObject.transform()).AddComponent<PackagesStorage>();
        van_->packagesStorage = Engine::Ref<PackagesStorage>(*storage_);
        backdoor_ = &SceneObject::Create("Backdoor", vanObject.transform()).transform();
        van_->backdoor = Engine::Ref<Engine::Transform>(*backdoor_);
        door_ = &SceneObject::Create("Door", vanObject.transform());
        // The same door is entered twice, as the main door and in the list of doors, so the test
        // for entering sees one transform as the target of both arrow and outline.
        van_->mainEnterDoor = Engine::Ref<SceneObject>(*door_);
        van_->enterDoors = {Engine::Ref<Engine::Transform>(door_->transform())};
        host_.CreateObject("Vehicles").AddComponent<VehiclesManager>().deliveryCarVehicle = Engine::Ref<Vehicle>(*van_);
    }
    // A customer spot on the map holding a parcel of the given kind.
    NpcCityPoint& Spot(DeliveryOrderType type, const std::string& id) {
        auto& spotObject = host_.CreateObject("Spot" + id);
        auto& spot = spotObject.AddComponent<NpcCityPoint>();
        spot.gameMinimapItem = Engine::Ref<GameMinimapItem>(
            SceneObject::Create("Marker", spotObject.transform()).AddComponent<GameMinimapItem>());
        auto& parcel = host_.CreateObject("Parcel" + id).AddComponent<Package>();
        // The id is what makes the parcels distinct in the delivery test. The parcel belongs to
        // the spot but is not put in the van's hold.
        parcel.Id = id;
        DeliveryOrder order;
        order.Type = type;
        parcel.SetDeliveryOrder(order);
        spot.package = Engine::Ref<Package>(parcel);
        return spot;
    }

    DeliveryCarVehicle* van_ = nullptr;
    PackagesStorage* storage_ = nullptr;
    Engine::Transform* backdoor_ = nullptr;
    SceneObject* door_ = nullptr;
};

// The test gives no target for the arrow; the objective fills in the van's door itself. This must
// happen before the hints are made, as an arrow needs a target to be created.
TEST_F(VanObjectivesTest, EnteringTheVanPointsAtItsDoorsFromActivation) {
    auto& enter = Kind0<EnterVehicleObjective>();
    enter.showWorldArrow = true;
    Start();
    EXPECT_EQ(enter.showWorldArrowTarget.get(), &door_->transform());
    EXPECT_EQ(enter.showOutlineTarget.get(), &door_->transform());
    EXPECT_NE(enter.WorldArrow(), nullptr);
    van_->OnEnter.Raise();
    EXPECT_TRUE(enter.Completed());
    EXPECT_EQ(enter.WorldArrow(), nullptr);
}

// One tutorial step with four stages kept in tempProgress: 0 on the way, 1 at the customer, 2 with
// the parcel taken out, 3 with it handed over. Payment then completes the objective. The tutorial
// step stays at 1 throughout.
TEST_F(VanObjectivesTest, TheFirstDeliveryGoesThroughItsStagesAndIgnoresSpotsWhoseParcelIsNotInTheVan) {
    NpcCityPoint& pickupSpot = Spot(DeliveryOrderType::PickupFromCity, "A100");
    NpcCityPoint& notLoaded = Spot(DeliveryOrderType::DeliveryToCity, "A101");
    // A switched-off marker is how a spot shows that its delivery is not in the van.
    notLoaded.GetGameMinimapItem()->SetEnabled(false);
    NpcCityPoint& spot = Spot(DeliveryOrderType::DeliveryToCity, "A102");
    auto& otherParcel = host_.CreateObject("Other").AddComponent<Package>();
    otherParcel.Id = "A103";
    AddObjective("BEFORE");
    auto& drive = AddObjective<DriveToNpcCityPointAndCompleteDeliveryObjective>("DRIVE");
    AddObjective("AFTER");
    // The driving objective is placed at index 1 behind a filler, so that its reports start at
    // TUTORIAL_1 and the stages after it follow with 2 and 3. These numbers run ahead of the
    // tutorial step, which is still 1.
    Saved(1);
    Start();  // step 1
    EXPECT_EQ(drive.GetDescription(), "UI_TUTORIAL_DRIVE_TO_NPC_CITY_POINT");
    NpcCityPoint::PlayerEnterPoint.Raise(&pickupSpot);
    NpcCityPoint::PlayerEnterPoint.Raise(&notLoaded);
    EXPECT_EQ(drive.tempProgress, 0);
    EXPECT_FALSE(Reported("TUTORIAL_1_COMPLETE"));

    NpcCityPoint::PlayerEnterPoint.Raise(&spot);
    EXPECT_EQ(drive.tempProgress, 1);
    EXPECT_EQ(drive.GetDescription(), "UI_TUTORIAL_TAKE_OUT_PACKAGE_FROM_DELIVERY_CAR");
    EXPECT_TRUE(Reported("TUTORIAL_1_COMPLETE"));
    EXPECT_EQ(tutorial_->TutorialStep(), 1);
    // A player who quits during the delivery starts again at the first stage.
    EXPECT_EQ(saver_->GetTutorialStepProgress(), 0.0f);  // the stage is not saved

    // Leaving the van reports and moves the arrow to the back door but does not change the stage:
    // the check below still finds 1 after an unrelated parcel was removed.
    van_->OnExit.Raise();
    EXPECT_TRUE(Reported("TUTORIAL_2_COMPLETE"));
    EXPECT_EQ(drive.showWorldArrowTarget.get(), backdoor_);
    // The hold reports removals of whatever parcel leaves it. Only the one belonging to the
    // entered spot moves the objective on.
    storage_->PackageRemoved.Raise(&otherParcel);
    EXPECT_EQ(drive.tempProgress, 1);
    storage_->PackageRemoved.Raise(spot.GetPackage());
    EXPECT_EQ(drive.tempProgress, 2);
    EXPECT_TRUE(Reported("TUTORIAL_3_COMPLETE"));
    EXPECT_EQ(drive.GetDescription(), "UI_TUTORIAL_GIVE_PACKAGE_TO_NPC");

    WaitForDeliveryNpc::OnGivePackageEvent.Raise();  // from any customer
    EXPECT_EQ(drive.tempProgress, 3);
    EXPECT_EQ(log_.Count("[ReportAchievement] GameServices is missing. achievementId=First_Parcel percent=100"), 1);
    EXPECT_FALSE(drive.Completed());
    WaitForDeliveryNpc::OnGetMoneyEvent.Raise();
    EXPECT_EQ(log_.Count("[ReportAchievement] GameServices is missing. achievementId=First_Pay percent=100"), 1);
    EXPECT_TRUE(drive.Completed());
    EXPECT_EQ(tutorial_->TutorialStep(), 2);
}

// The save store, the player of the shipped template at the origin, a city of customer spots (each
// its own marker) in a row along x, the warehouse's marker, an upgrade "tank" with its marker, the
// parcel manager, the driving side's stand-in with a van hold of 2, and the minimap manager with
// `routes` route objects over a straight road along x.
class MinimapTest : public ::testing::Test {
protected:
    // Creates what the map manager looks up, but not the manager itself: tests first place their
    // spots and saved keys and then call StartMinimap. Distances are easy to check because the
    // player stands at x 0 on a straight road, with home at -5 and the tank shop at -10 on the far
    // side from the spots.
    void SetUp() override {
        RegisterGameWorldSceneTypes();
        Engine::Render::RegisterSceneTypes();
        // Static values that an earlier test in the same process may have left behind.
        PlayerInteractionController::CurrentActions.clear();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        GameText::SetLookup(nullptr);
        saver_ = &host_.CreateObject("Saver").AddComponent<GameDataSaver>();
        saver_->LoadData(true);
        auto& cameraObject = host_.CreateObject("Main Camera");
        auto* camera = &cameraObject.AddComponent<Engine::Render::Camera>();
        host_.CreateObject("Cameras").AddComponent<CameraManager>().mainCamera =
            Engine::Ref<Engine::Render::Camera>(camera);
        host_.CreateObject("UI").AddComponent<UIManager>();
        host_.CreateObject("Input").AddComponent<PlayerInputSystem>();
        host_.CreateObject("Actions").AddComponent<ActionsManager>().ThrowAction = std::make_shared<ThrowAction>();
        city_ = &host_.CreateObject("City").AddComponent<CityManager>();
        packages_ = &host_.CreateObject("Packages").AddComponent<PackagesManager>();
        auto& baseObject = host_.CreateObject("Base");
        auto& basePoint = SceneObject::Create("MapPoint", baseObject.transform());
        basePoint.transform().SetPosition({-5, 0, 0});
        home_ = &basePoint.AddComponent<GameMinimapItem>();
        home_->type = GameMinimapItemTypes::Home;
        baseObject.AddComponent<PlayerBase>().gameMinimapItem = Engine::Ref<GameMinimapItem>(home_);
        upgrades_ = &host_.CreateObject("Upgrades").AddComponent<UpgradesContractsManager>();
        tank_ = std::make_shared<UpgradeContract>();
        tank_->id = "tank";
        upgrades_->contracts = {tank_};
        auto& tankObject = host_.CreateObject("TankShop");
        tankObject.transform().SetPosition({-10, 0, 0});
        tankItem_ = &tankObject.AddComponent<GameMinimapItem>();
        tankItem_->type = GameMinimapItemTypes::Upgrade;
        // Links contract and marker, which gives the marker the key "Upgrade_tank" built from the
        // contract's id.
        tank_->SetGameMinimapItem(tankItem_);
        auto& servicesObject = host_.CreateObject("Driving");
        services_ = &servicesObject.AddComponent<TestRouteServices>();
        van_ = &SceneObject::Create("VanHold", servicesObject.transform()).AddComponent<PackagesStorage>();
        // Small enough that two parcels fill the van, which the planning tests depend on. Tests
        // about other limits raise it.
        van_->SetMaxStorage(2);
        services_->hold = Engine::Ref<PackagesStorage>(van_);
        roads_ = &host_.CreateObject("Roads").AddComponent<Engine::Minimap::RoadNetwork>();
        // A single edge from x -100 to 2000 covers the positions used along the axis, the farthest
        // being 1850, so a route's length is the difference in x.
        SetRoads(R"({"nodes": [{"id": "w", "position": [-100, 0, 0]}, {"id": "e", "position": [2000, 0, 0]}],
                     "edges": [{"from": "w", "to": "e"}]})");
        auto& spawn = host_.CreateObject("Spawn");
        auto& players = host_.CreateObject("PlayerManager").AddComponent<PlayerManager>();
        players.defaultPlayerSpawnPoint = Engine::Ref<Engine::Transform>(spawn.transform());
        players.Initialize();
        player_ = players.Player();
        // A fatal check leaves SetUp here, before the missing player could be used.
        ASSERT_NE(player_, nullptr);
        host_.Step(2);
    }
    void TearDown() override { GameText::SetLookup(nullptr); }

    void SetRoads(const std::string& json) { roads_->SetGraph(Engine::Minimap::RoadGraph::FromJson(json)); }
    // Customer spots 1..count at x = 10, 20, ... unless placed.
    void AddSpots(std::vector<Vector3> positions) {
        // Ids start at 1 while spots_ starts at 0, so spots_[6] is the spot saved as "NpcPoint_7".
        // The ids begin again at 1 on each call, so a test should place its spots in one go.
        for (std::size_t i = 0; i < positions.size(); ++i) {
            auto& object = host_.CreateObject("Spot" + std::to_string(i + 1));
            object.transform().SetPosition(positions[i]);
            auto& spot = object.AddComponent<NpcCityPoint>();
            spot.id = static_cast<int>(i) + 1;
            auto& item = object.AddComponent<GameMinimapItem>();
            item.type = GameMinimapItemTypes::Delivery;
            item.minimapItemIsClickable = true;
            spot.gameMinimapItem = Engine::Ref<GameMinimapItem>(item);
            city_->npcPoints.emplace_back(spot);
            spots_.push_back(&item);
        }
    }
    void AddSpots(int count) {
        std::vector<Vector3> positions;
        for (int i = 1; i <= count; ++i) positions.push_back({10.0f * static_cast<float>(i), 0, 0});
        AddSpots(positions);
    }
    // The order matters. The city is initialised first, so that saved keys naming spots can be
    // resolved. Routes, camera and renderer are attached next, and the two counters subscribe
    // before Initialize, because restoring a saved chain happens in there and already raises
    // events.
    MinimapManager& StartMinimap(int routes = 5) {
        city_->Initialize();
        auto& object = host_.CreateObject("Minimap");
        minimap_ = &object.AddComponent<MinimapManager>();
        for (int i = 0; i < routes; ++i) {
            auto& route = SceneObject::Create("Route" + std::to_string(i + 1), object.transform())
                              .AddComponent<Engine::Minimap::MinimapRoute>();
            minimap_->minimapRoutes.emplace_back(route);
        }
        auto& cameraObject = SceneObject::Create("FullScreenCamera", object.transform());
        minimap_->fullScreenMinimapCamera =
            Engine::Ref<Engine::Minimap::MinimapCamera>(cameraObject.AddComponent<Engine::Minimap::MinimapCamera>());
        minimap_->minimapRenderer =
            Engine::Ref<Engine::Minimap::MinimapRenderer>(object.AddComponent<Engine::Minimap::MinimapRenderer>());
        MinimapManager::RoutesChanged.Add(&object, [this] { ++routesChanged_; });
        MinimapManager::MapItemClicked.Add(&object, [this](GameMinimapItem* item) { clicked_.push_back(item); });
        minimap_->Initialize();
        return *minimap_;
    }
    // A parcel of `type` waiting for spot `spot`, registered with the parcel manager (a pick-up) or
    // put in the van's hold (a delivery).
    Package& Parcel(DeliveryOrderType type, int spot, int number) {
        auto& package = host_.CreateObject("Parcel").AddComponent<Package>();
        DeliveryOrder order;
        order.Number = number;
        order.Type = type;
        // The parcel is tied to its spot by this number, which is the spot's 1-based id and not
        // its index in spots_.
        order.CityPointId = spot;
        order.State = type == DeliveryOrderType::PickupFromCity ? DeliveryOrderState::WaitToBePickup
                                                                : DeliveryOrderState::WaitToBeDelivery;
        package.SetDeliveryOrder(order);
        // The manager's list gets the parcel whatever its type. A delivery takes up a place in the
        // hold in addition, so adding two of them fills a van of 2.
        packages_->packages.emplace_back(package);
        if (type == DeliveryOrderType::DeliveryToCity) van_->packages.emplace_back(package);
        return package;
    }
    std::vector<GameMinimapItem*> Chain() const { return minimap_->RouteDestinations(); }

    Engine::Testing::TestHost host_;
    GameDataSaver* saver_ = nullptr;
    CityManager* city_ = nullptr;
    PackagesManager* packages_ = nullptr;
    GameMinimapItem* home_ = nullptr;
    UpgradesContractsManager* upgrades_ = nullptr;
    std::shared_ptr<UpgradeContract> tank_;
    GameMinimapItem* tankItem_ = nullptr;
    TestRouteServices* services_ = nullptr;
    PackagesStorage* van_ = nullptr;
    Engine::Minimap::RoadNetwork* roads_ = nullptr;
    PlayerController* player_ = nullptr;
    MinimapManager* minimap_ = nullptr;
    std::vector<GameMinimapItem*> spots_;
    int routesChanged_ = 0;
    std::vector<GameMinimapItem*> clicked_;
};

TEST_F(MinimapTest, TheChainHoldsOneDestinationLessThanThereAreRouteObjects) {
    AddSpots(5);
    StartMinimap(5);
    // Four clicks give four chain entries and four events of either kind. Five route objects allow
    // no more than that, and the refused fifth click changes neither count.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(minimap_->OnRouteDestinationMinimapClick(spots_[i]));
    EXPECT_EQ(routesChanged_, 4);
    EXPECT_EQ(clicked_, std::vector<GameMinimapItem*>(spots_.begin(), spots_.begin() + 4));
    EXPECT_FALSE(minimap_->OnRouteDestinationMinimapClick(spots_[4]));  // a fifth is refused silently
    EXPECT_EQ(routesChanged_, 4);
    EXPECT_EQ(clicked_.size(), 4u);
    EXPECT_EQ(Chain().size(), 4u);

    // Each leg starts where the one before ends; the first at the player.
    ASSERT_EQ(minimap_->activeMinimapRoutes.size(), 4u);
    // A chain of spots 1 to 4 has these legs: player to 1, 1 to 2, 2 to 3, 3 to 4. Leg index 2
    // therefore starts at spots_[1].
    EXPECT_EQ(minimap_->activeMinimapRoutes[0]->startPoint(), &player_->transform());
    EXPECT_EQ(minimap_->activeMinimapRoutes[0]->destinationPoint(), &spots_[0]->transform());
    EXPECT_EQ(minimap_->activeMinimapRoutes[2]->startPoint(), &spots_[1]->transform());
    EXPECT_TRUE(minimap_->activeMinimapRoutes[3]->isCalculating());

    // Clicking a point a second time takes it out. The gap closes, so the second leg now runs from
    // spots_[0] to spots_[2], three legs remain in use, and the fourth route object is released.
    EXPECT_TRUE(minimap_->OnRouteDestinationMinimapClick(spots_[1]));  // a chained point leaves
    EXPECT_EQ(Chain(), (std::vector<GameMinimapItem*>{spots_[0], spots_[2], spots_[3]}));
    EXPECT_EQ(routesChanged_, 5);
    EXPECT_EQ(clicked_.back(), spots_[1]);
    EXPECT_EQ(minimap_->activeMinimapRoutes[1]->startPoint(), &spots_[0]->transform());
    EXPECT_FALSE(minimap_->minimapRoutes[3]->isCalculating());
    EXPECT_EQ(minimap_->minimapRoutes[3]->destinationPoint(), nullptr);

    EXPECT_FALSE(minimap_->RemoveRouteMinimapItem(spots_[4]));  // not in the chain: no events
    EXPECT_EQ(routesChanged_, 5);
    // Removing through this call counts as a click too: four additions, one removal by click and
    // this one make six. ClearRoutes afterwards raises just RoutesChanged.
    EXPECT_TRUE(minimap_->RemoveRouteMinimapItem(spots_[2]));
    EXPECT_EQ(routesChanged_, 6);
    EXPECT_EQ(clicked_.size(), 6u);

    minimap_->ClearRoutes();
    EXPECT_TRUE(Chain().empty());
    EXPECT_EQ(routesChanged_, 7);
    EXPECT_EQ(clicked_.size(), 6u);  // clearing is no click
    EXPECT_TRUE(minimap_->activeMinimapRoutes.empty());
    for (const auto& route : minimap_->minimapRoutes) {
        EXPECT_FALSE(route->isCalculating());
        EXPECT_FALSE(route->isVisible());
        EXPECT_EQ(route->startPoint(), nullptr);
    }
}

TEST_F(MinimapTest, SavedKeysRestoreTheirItemsAndSkipWhatNoLongerResolves) {
    AddSpots({{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {60, 0, 0}, {70, 0, 0}});
    // Three of the ten keys resolve. The rest fail in different ways: no id after the kind, an id
    // that is no number, a spot or upgrade that does not exist, a gas station that the services do
    // not have here, and an unknown word. One bad key must not stop those after it.
    saver_->SetMinimapRouteTargets({"Home", "NpcPoint_7", "Upgrade", "Upgrade_tank", "NpcPoint_x", "NpcPoint",
                                    "NpcPoint_99", "Upgrade_none", "GasStation", "Somewhere"});
    StartMinimap(5);
    EXPECT_EQ(Chain(), (std::vector<GameMinimapItem*>{home_, spots_[6], tankItem_}));
    EXPECT_EQ(routesChanged_, 3);  // rebuilt through the usual clicks

    // The chain is stored at focus loss only.
    EXPECT_TRUE(minimap_->OnRouteDestinationMinimapClick(spots_[0]));
    // Still the ten old keys, although the chain has changed. SaveData then replaces the list, and
    // the unresolved keys are gone from it.
    EXPECT_EQ(saver_->GetMinimapRouteTargets()->size(), 10u);
    minimap_->SaveData();
    EXPECT_EQ(*saver_->GetMinimapRouteTargets(),
              (std::vector<std::string>{"Home", "NpcPoint_7", "Upgrade_tank", "NpcPoint_1"}));
}

// The key depends on the marker's type and, for spots and upgrades, on the id of what it belongs
// to. Delivery and pick-up give the same key, so a saved target still resolves after its spot
// changes from one to the other.
TEST_F(MinimapTest, EveryMarkerKindHasItsRouteKey) {
    AddSpots(1);
    city_->Initialize();
    auto& gas = host_.CreateObject("Gas").AddComponent<GameMinimapItem>();
    gas.type = GameMinimapItemTypes::GasStation;
    services_->gasStation = Engine::Ref<GameMinimapItem>(gas);
    EXPECT_EQ(spots_[0]->GetSaveData(), "NpcPoint_1");
    spots_[0]->SetType(GameMinimapItemTypes::Pickup);
    EXPECT_EQ(spots_[0]->GetSaveData(), "NpcPoint_1");
    EXPECT_EQ(home_->GetSaveData(), "Home");
    EXPECT_EQ(gas.GetSaveData(), "GasStation");
    EXPECT_EQ(tankItem_->GetSaveData(), "Upgrade_tank");
    // The player's marker and one of type None have no key.
    EXPECT_EQ(player_->GameMinimapItem()->GetSaveData(), "");
    spots_[0]->SetType(GameMinimapItemTypes::None);
    EXPECT_EQ(spots_[0]->GetSaveData(), "");
    StartMinimap();
    EXPECT_EQ(minimap_->TryParseTarget("GasStation"), &gas);
}

TEST_F(MinimapTest, TheFullScreenMapSizesEveryMarkerAndTurnsFlaggedOnes) {
    AddSpots(2);
    StartMinimap();
    // Flagged for turning and aligned to the player, then turned by 90 degrees, so that the reset
    // to 0 on the full map can be observed. The first spot stays unflagged for comparison.
    spots_[1]->changeFollowRotationOnFullscreenMap = true;
    spots_[1]->SetPlayerAlignTo();
    spots_[1]->transform().SetRotation(Engine::Quaternion::Euler({0, 90, 0}));
    auto& listenerObject = host_.CreateObject("Listener");
    auto& listener = listenerObject.AddComponent<FullscreenMinimapVisibilityListener>();
    int visible = 0, hidden = 0;
    listener.onVisible.AddListener([&] { ++visible; });
    listener.onNotVisible.AddListener([&] { ++hidden; });
    host_.Step();  // markers and the listener start listening

    EXPECT_FALSE(minimap_->FullScreenMinimapCamera()->sceneObject().activeSelf());
    minimap_->OnFullScreenMinimapShow();
    EXPECT_TRUE(minimap_->FullScreenMinimapCamera()->sceneObject().activeSelf());
    for (GameMinimapItem* item : {spots_[0], spots_[1], home_, tankItem_}) EXPECT_EQ(item->size, Vector3(50, 0, 50));
    GameMinimapItem* marker = player_->GameMinimapItem();  // the player's template sizes its own, smaller
    EXPECT_EQ(marker->size, marker->onFullscreenMinimapItemSize);
    EXPECT_EQ(spots_[1]->rotationTarget(), nullptr);
    EXPECT_NEAR(spots_[1]->transform().eulerAngles().y, 0, 1e-3f);  // faces world forward
    EXPECT_EQ(visible, 1);

    minimap_->OnFullScreenMinimapHide();
    EXPECT_FALSE(minimap_->FullScreenMinimapCamera()->sceneObject().activeSelf());
    for (GameMinimapItem* item : {spots_[0], spots_[1], home_, tankItem_}) EXPECT_EQ(item->size, Vector3(15, 0, 15));
    EXPECT_EQ(marker->size, marker->defaultMinimapItemSize);
    // Guards the two size checks for the player's marker: if both sizes were equal, they would
    // pass without any resizing.
    EXPECT_NE(marker->defaultMinimapItemSize, marker->onFullscreenMinimapItemSize);
    EXPECT_EQ(spots_[1]->rotationTarget(), &player_->transform());
    EXPECT_EQ(spots_[0]->rotationTarget(), nullptr);  // not flagged: left as it was
    EXPECT_EQ(hidden, 1);

    minimap_->SetFullscreenMinimapRouteLineWidth();
    // Checks the last route for the wide line and the first for the default one, so both ends of
    // the list are covered.
    EXPECT_FLOAT_EQ(minimap_->minimapRoutes[4]->lineWidth, 20);
    minimap_->SetDefaultMinimapRouteLineWidth();
    EXPECT_FLOAT_EQ(minimap_->minimapRoutes[0]->lineWidth, 5);
}

// The colours are set by hand between the calls to make an unwanted repaint visible. A repeated
// false leaves the blue alone. Going back to available paints white and does not bring back the
// colour the marker had before it was greyed.
TEST_F(MinimapTest, AvailabilityGreysAMarkerOnlyWhenTheValueFlips) {
    AddSpots(1);
    GameMinimapItem& item = *spots_[0];
    item.color = Engine::Color(0.1f, 0.2f, 0.3f, 1);
    item.UpdateAvailability(true);  // already available: the colour is left alone
    EXPECT_EQ(item.color, Engine::Color(0.1f, 0.2f, 0.3f, 1));
    item.UpdateAvailability(false);
    EXPECT_EQ(item.color, Engine::Color(0.3f, 0.3f, 0.3f, 1));
    item.color = Engine::Color(0, 0, 1, 1);
    item.UpdateAvailability(false);
    EXPECT_EQ(item.color, Engine::Color(0, 0, 1, 1));
    item.UpdateAvailability(true);
    EXPECT_EQ(item.color, Engine::Color::white());
}

TEST_F(MinimapTest, HighlightedMarkersTurnWithThePlayer) {
    AddSpots(1);
    StartMinimap();
    // Highlighting also aligns the marker to the player, so one call changes both the renderer's
    // list and the marker's rotation target.
    minimap_->AddMinimapItemToHighlight(spots_[0]);
    EXPECT_TRUE(minimap_->minimapRenderer->IsHighlighted(*spots_[0]));
    EXPECT_EQ(spots_[0]->rotationTarget(), &player_->transform());
    minimap_->RemoveMinimapItemOfHighlight(spots_[0]);
    EXPECT_FALSE(minimap_->minimapRenderer->IsHighlighted(*spots_[0]));
    minimap_->RemoveMinimapItemOfHighlight(spots_[0]);  // no longer highlighted: nothing
}

TEST_F(MinimapTest, TheFuelEstimateDividesTheRoutesLengthByTheDistanceOfOneLitre) {
    AddSpots({{1850, 0, 0}, {1000, 0, 0}});
    StartMinimap();
    EXPECT_FLOAT_EQ(minimap_->GetAllRoutesEstimatedFuelUsage(), 0);
    // From the player at 0 to 1850, divided by the default 185 per litre, gives 10. The second
    // stop at 1000 adds the 850 back, which makes 2700.
    minimap_->OnRouteDestinationMinimapClick(spots_[0]);
    EXPECT_NEAR(minimap_->GetAllRoutesDistance(), 1850, 1e-2f);
    EXPECT_NEAR(minimap_->GetAllRoutesEstimatedFuelUsage(), 10, 1e-4f);
    minimap_->OnRouteDestinationMinimapClick(spots_[1]);  // and back west
    EXPECT_NEAR(minimap_->GetAllRoutesDistance(), 2700, 1e-2f);
}

// The van starts full at 2/2, so the near pick-up at 5 is not possible yet. Delivering at 10 makes
// it 1/2. From there the pick-up is 5 away and the other delivery 30, so the pick-up comes next
// and fills the van again. The delivery at 40 ends the plan with 1/2.
TEST_F(MinimapTest, AFullVanPlansDeliveriesUntilOneFreesRoomForAPickUp) {
    // Deliveries to spots 1 (x 10) and 2 (x 40); a pick-up at spot 3, nearest of all (x 5).
    AddSpots({{10, 0, 0}, {40, 0, 0}, {5, 0, 0}});
    StartMinimap();
    Parcel(DeliveryOrderType::DeliveryToCity, 1, 101);
    Parcel(DeliveryOrderType::DeliveryToCity, 2, 102);
    Parcel(DeliveryOrderType::PickupFromCity, 3, 103);
    Engine::Testing::LogCapture log;
    EXPECT_TRUE(minimap_->AutoGpsPerform());
    EXPECT_EQ(Chain(), (std::vector<GameMinimapItem*>{spots_[0], spots_[2], spots_[1]}));
    EXPECT_TRUE(log.Contains("start storage state: 2/2"));
    EXPECT_TRUE(log.Contains("end storage state: 1/2"));
    EXPECT_TRUE(
        log.Contains("Selected route with 3 items\nPackage delivery A101\nPackage pickup A103\nPackage delivery A102"));
    EXPECT_TRUE(log.Contains("break here 3"));
}

// Sorted by distance the spots lie at 10, 20 and 30, which are indexes 1, 2 and 0. After two
// pick-ups the planned load equals the capacity of 2, and the third parcel is left out.
TEST_F(MinimapTest, AnEmptyVanPlansPickUpsUpToItsCapacity) {
    AddSpots({{30, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    StartMinimap();
    for (int spot = 1; spot <= 3; ++spot) Parcel(DeliveryOrderType::PickupFromCity, spot, 100 + spot);
    EXPECT_TRUE(minimap_->AutoGpsPerform());
    EXPECT_EQ(Chain(), (std::vector<GameMinimapItem*>{spots_[1], spots_[2]}));
}

TEST_F(MinimapTest, AutoGpsStopsAtTheChainLimitAndSkipsHiddenOrVisitedPoints) {
    AddSpots({{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {60, 0, 0}});
    StartMinimap();
    // Room for ten, so that the length of the chain is the limit met here and not the hold.
    van_->SetMaxStorage(10);
    spots_[0]->SetEnabled(false);  // its marker is off: not planned
    for (int spot = 1; spot <= 6; ++spot) Parcel(DeliveryOrderType::PickupFromCity, spot, 100 + spot);
    // Planning has to skip this parcel: a second click on the same marker would take the stop out
    // of the chain again.
    Parcel(DeliveryOrderType::PickupFromCity, 2, 200);  // a second parcel at a point already a stop
    Engine::Testing::LogCapture log;
    EXPECT_TRUE(minimap_->AutoGpsPerform());
    // Without the hidden first spot the nearest ones are at 20, 30, 40 and 50. The one at 60 would
    // be a fifth stop, and five route objects allow four.
    EXPECT_EQ(Chain(), (std::vector<GameMinimapItem*>{spots_[1], spots_[2], spots_[3], spots_[4]}));
    EXPECT_TRUE(log.Contains("break here 1"));
}

TEST_F(MinimapTest, EqualDistancesKeepTheDeliveryFirst) {
    // Both spots are 10 units from the player in a straight line. The pick-up is registered first,
    // so the delivery's place at the front does not come from the order of registration.
    AddSpots({{0, 0, 10}, {10, 0, 0}});
    StartMinimap();
    van_->SetMaxStorage(3);
    Parcel(DeliveryOrderType::PickupFromCity, 2, 102);
    Parcel(DeliveryOrderType::DeliveryToCity, 1, 101);
    EXPECT_TRUE(minimap_->AutoGpsPerform());
    ASSERT_FALSE(Chain().empty());
    EXPECT_EQ(Chain().front(), spots_[0]);
}

TEST_F(MinimapTest, AutoGpsWithNothingToPlanFailsAndLeavesNoChain) {
    AddSpots(2);
    StartMinimap();
    minimap_->OnRouteDestinationMinimapClick(spots_[0]);
    // Changed after the parcel was loaded: it sits in the hold, but its state keeps it out of the
    // plan.
    Parcel(DeliveryOrderType::DeliveryToCity, 2, 102).DeliveryOrder->State =
        DeliveryOrderState::WaitToBePickup;  // not waiting to go out
    // Reset so that the counts below belong to the planning alone. The old chain is cleared before
    // planning, which raises one RoutesChanged and no click, and it is not restored when planning
    // fails.
    routesChanged_ = 0;
    clicked_.clear();
    Engine::Testing::LogCapture log;
    EXPECT_FALSE(minimap_->AutoGpsPerform());
    EXPECT_TRUE(Chain().empty());
    EXPECT_EQ(routesChanged_, 1);
    EXPECT_TRUE(clicked_.empty());
    EXPECT_TRUE(log.Contains("break here 10"));
    services_->hold = {};  // no van at all
    EXPECT_FALSE(minimap_->AutoGpsPerform());
}

TEST_F(MinimapTest, BackToRouteLandsAboveTheGroundUnderTheRouteClampedToTheLimit) {
    // A road the player joins from the south, turning north at x 100.
    SetRoads(
        R"({"nodes": [{"id": "a", "position": [0, 0, 0]}, {"id": "b", "position": [100, 0, 0]}, {"id": "c", "position": [100, 0, 100]}],
                 "edges": [{"from": "a", "to": "b"}, {"from": "b", "to": "c"}]})");
    AddSpots({{110, 0, 100}});
    // Ten units south of the road, so that landing on the road at z 0 can be told from staying at
    // the player's own position, where the route begins.
    player_->MoveToPosition({0, 0, -10}, false);
    StartMinimap();
    minimap_->OnRouteDestinationMinimapClick(spots_[0]);
    ASSERT_GE(minimap_->activeMinimapRoutes[0]->currentRoute()->points.size(), 4u);
    auto& ground = host_.CreateObject("Ground");
    auto& box = ground.AddComponent<Engine::BoxCollider>();
    box.SetSize({400, 1, 400});
    struct Case {
        float groundTop;
        float expectedY;
    };
    // With the ground at -40 the player lands one unit above it, at -39. With the ground at -10
    // that would be -9, which is above the manager's default limit, so the height is cut to -18.
    for (const Case& c : {Case{-40, -39}, Case{-10, -18}}) {
        // The box is one unit high and positioned by its centre, so the centre lies half a unit
        // below the wanted top. The frame afterwards lets physics take over the new position.
        ground.transform().SetPosition({0, c.groundTop - 0.5f, 0});
        host_.Step();
        minimap_->MovePlayerToClosestRoutePosition();
        ASSERT_FALSE(services_->travels.empty());
        const auto& travel = services_->travels.back();
        EXPECT_NEAR(travel.position.x, 0, 1e-3f);
        EXPECT_NEAR(travel.position.y, c.expectedY, 1e-3f);
        EXPECT_NEAR(travel.position.z, 0, 1e-3f);
        // Between the first two road nodes the route runs along positive x, and the player is
        // turned that way.
        EXPECT_NEAR((travel.rotation * Vector3::forward()).x, 1, 1e-3f);  // heading along the road
        EXPECT_FALSE(travel.withCar);
        EXPECT_TRUE(travel.instant);
    }
    Engine::Object::DestroyAtOnce(&ground);
    host_.Step();
    minimap_->MovePlayerToClosestRoutePosition();  // no ground: high above the point
    // The height limit does not apply in this case: 100 is far above -18.
    EXPECT_NEAR(services_->travels.back().position.y, 100, 1e-3f);
    // With a usable route the reset points are not asked at all.
    EXPECT_TRUE(services_->resetQueries.empty());
}

TEST_F(MinimapTest, BackToRouteWithoutARouteUsesTheNearestResetPoint) {
    AddSpots(1);
    StartMinimap();
    minimap_->MovePlayerToClosestRoutePosition();  // no reset point: nothing happens
    // The lookup was made, for a player on foot, and failed. No travel may follow, since the
    // position that came back has no meaning then.
    ASSERT_EQ(services_->resetQueries.size(), 1u);
    EXPECT_FALSE(services_->resetQueries[0].second);
    EXPECT_TRUE(services_->travels.empty());

    auto& vanObject = host_.CreateObject("Van");
    vanObject.transform().SetPosition({30, 0, 7});
    auto& vehicle = vanObject.AddComponent<DeliveryCarVehicle>();
    // From here on the player counts as driving: the query starts at the vehicle's position and
    // the van travels along. This way of travelling is not instant, in contrast to the return to a
    // route.
    player_->vehicleController->ActiveVehicle = Engine::Ref<Vehicle>(vehicle);
    services_->hasResetPoint = true;
    services_->resetPosition = {5, 0, 5};
    minimap_->MovePlayerToClosestRoutePosition();
    ASSERT_EQ(services_->resetQueries.size(), 2u);
    EXPECT_EQ(services_->resetQueries[1].first, Vector3(30, 0, 7));  // from the vehicle
    EXPECT_TRUE(services_->resetQueries[1].second);
    ASSERT_EQ(services_->travels.size(), 1u);
    EXPECT_EQ(services_->travels[0].position, Vector3(5, 0, 5));
    EXPECT_TRUE(services_->travels[0].withCar);
    EXPECT_FALSE(services_->travels[0].instant);

    // A route too short to have a usable point changes nothing either.
    minimap_->OnRouteDestinationMinimapClick(spots_[0]);
    minimap_->MovePlayerToClosestRoutePosition();
    EXPECT_EQ(services_->travels.size(), 1u);
}

// Sets the manager up by hand instead of through StartMinimap, because the objective references
// have to be in place before Initialize, which subscribes to the open ones. No tutorial manager
// runs; the objectives are completed directly.
TEST_F(MinimapTest, TutorialObjectivesRevealTheirPointsOnceEach) {
    AddSpots(2);
    auto& tutorialObject = host_.CreateObject("Tutorial");
    auto& pickupsStep = SceneObject::Create("Pickups", tutorialObject.transform()).AddComponent<StandInObjective>();
    auto& gasStep = SceneObject::Create("Gas", tutorialObject.transform()).AddComponent<StandInObjective>();
    auto& upgradesStep = SceneObject::Create("Upgrades", tutorialObject.transform()).AddComponent<StandInObjective>();
    auto& deliveryCustomers =
        SceneObject::Create("Deliveries", tutorialObject.transform()).AddComponent<StandInObjective>();
    // Done before Initialize, so upgrades are allowed from the start without waiting for an event.
    upgradesStep.MarkAsCompleted();
    auto& object = host_.CreateObject("Minimap");
    minimap_ = &object.AddComponent<MinimapManager>();
    minimap_->minTutorialStepToShowPickupPoints = Engine::Ref<TutorialObjective>(pickupsStep);
    minimap_->minTutorialStepToShowGasStationPoint = Engine::Ref<TutorialObjective>(gasStep);
    minimap_->minTutorialStepToShowUpgradesPoints = Engine::Ref<TutorialObjective>(upgradesStep);
    city_->Initialize();
    minimap_->Initialize();
    auto& npcs = host_.CreateObject("Npcs").AddComponent<NpcManager>();
    npcs.minTutorialStepToShowDeliveryNpc = Engine::Ref<TutorialObjective>(deliveryCustomers);
    npcs.Initialize();
    EXPECT_FALSE(npcs.ShowDeliveryNpc);
    EXPECT_TRUE(npcs.ShowPickupNpc);  // no objective: shown at once

    EXPECT_FALSE(minimap_->GetAllowShowPickupPoints());
    EXPECT_FALSE(minimap_->GetAllowShowGasStationPoint());
    EXPECT_TRUE(minimap_->GetAllowShowUpgradesPoint());
    // The parcel waits and its spot is hidden before the objective completes. Completion therefore
    // has to refresh the existing spots and not merely allow later ones.
    Parcel(DeliveryOrderType::PickupFromCity, 1, 101);
    spots_[0]->SetEnabled(false);
    pickupsStep.Complete();
    EXPECT_TRUE(minimap_->GetAllowShowPickupPoints());
    EXPECT_TRUE(spots_[0]->enabled());  // the waiting pick-up's spot shows now
    gasStep.Complete();
    EXPECT_EQ(services_->gasStationUpdates, 1);
    // Raised a second time by hand. The count staying at 1 shows that the handler was removed
    // after its first run.
    gasStep.OnComplete.Raise();  // the handler ran once and went
    EXPECT_EQ(services_->gasStationUpdates, 1);
    deliveryCustomers.Complete();
    EXPECT_TRUE(npcs.ShowDeliveryNpc);
}

// The shipped city: its road graph joins the base, every customer spot and the upgrade shops, and
// routes over it are its shortest paths.
TEST(MinimapCity, TheAuthoredRoadsReachEveryPointOfTheCity) {
    Engine::Testing::TestHost host;
    RegisterGameWorldSceneTypes();
    Engine::Render::RegisterSceneTypes();
    Engine::UI::RegisterSceneTypes();
    auto text = Engine::Storage::Resources::LoadText("scenes/Game.json");
    ASSERT_TRUE(text);
    {
        // Limited to the loading, so messages from the checks that follow appear as usual.
        Engine::Testing::LogCapture quiet;  // the screens' types are not registered here
        Engine::SceneLoader::LoadText(*text, "scenes/Game.json", host.scene());
    }
    auto* roads = Engine::Object::FindFirstComponent<Engine::Minimap::RoadNetwork>();
    ASSERT_NE(roads, nullptr);
    ASSERT_TRUE(roads->graph());
    const Engine::Minimap::RoadGraph& graph = *roads->graph();
    auto* base = PlayerBase::Instance();
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->GameMinimapItem(), nullptr);
    const Vector3 from = base->GameMinimapItem()->transform().position();
    auto points = Engine::Object::FindAllComponents<NpcCityPoint>(true);
    // Keeps the loop below from passing on an empty or half-loaded city.
    ASSERT_GE(points.size(), 8u);
    for (NpcCityPoint* point : points) {
        // Adds the spot's id to failure messages, which otherwise would not tell which point has
        // no road.
        SCOPED_TRACE(point->id);
        auto route = graph.FindRoute(from, point->transform().position());
        ASSERT_TRUE(route);
        EXPECT_TRUE(point->GetGameMinimapItem()->MinimapItemIsClickable());
        // The drive is never shorter than the straight line.
        EXPECT_GE(route->length + 1e-3f, Vector3::Distance(from, point->transform().position()));
    }
    // Other markers are passed over here; the customer spots were covered by the loop above.
    for (auto* item : Engine::Object::FindAllComponents<GameMinimapItem>(true)) {
        if (item->Type() != GameMinimapItemTypes::Upgrade) continue;
        EXPECT_TRUE(graph.FindRoute(from, item->transform().position()));
    }
    // From the base to spot 7 on the main street: out of the gate, along the north avenue, down a side road.
    auto toSeven = graph.FindRoute(from, Vector3(6, 0, -80));
    ASSERT_TRUE(toSeven);
    // The sum is written leg by leg in the order of the drive and comes to 158, with one unit of
    // tolerance.
    EXPECT_NEAR(toSeven->length, 34 + 10 + 40 + 40 + 34 + 0, 1.0f);
    auto* minimap = MinimapManager::Instance();
    ASSERT_NE(minimap, nullptr);
    EXPECT_EQ(minimap->minimapRoutes.size(), 5u);
    // The scene has to override the default, which is -18 in the test above. With that value a
    // return to the route would put the player below these roads.
    EXPECT_GT(minimap->maxPlayerYPositionOnBackToRoute, 0.0f);  // above the roads at height 0
}

}  // namespace
}  // namespace Tollmere
