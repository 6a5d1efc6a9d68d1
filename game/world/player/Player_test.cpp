// The player and the world's interaction: focus, taps, movement, tools, carrying, doors, triggers and the UI facade.

#include "game/core/CameraManager.h"
#include "game/core/GameCurrencies.h"
#include "game/core/GameDataSaver.h"
#include "game/core/SaveRecords.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameTimeManager.h"
#include "game/core/SceneTypes.h"
#include "game/ui/SceneTypes.h"
#include "game/ui/InteractionsButtonsUI.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/ui/TopBarView.h"
#include "game/core/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/testing/GameUIFixture.h"
#include "studio/localization/SceneTypes.h"
#include "game/world/player/ActionsManager.h"
#include "game/world/interaction/BoundsInfo.h"
#include "game/world/city/CityManager.h"
#include "game/world/city/Customers.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/interaction/Door.h"
#include "game/world/vehicles/EnterVehicleDoor.h"
#include "game/world/city/FastTravelManager.h"
#include "game/world/interaction/Grabbable.h"
#include "game/world/interaction/InteractionInfoUI.h"
#include "game/world/player/JoystickControllerUI.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInputSystem.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "game/world/player/RotationAreaUI.h"
#include "game/world/SceneHelpers.h"
#include "game/world/SceneTypes.h"
#include "game/world/interaction/Trigger.h"
#include "game/world/vehicles/Vehicle.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/contracts/UpgradeContract.h"
#include "game/ui/framework/UIPopupIdentifier.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/GasStation.h"
#include "platform/core/SceneManager.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Time.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputInjection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneTypes.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/Database.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "game/ui/framework/SceneTypes.h"
#include "studio/ads/SceneTypes.h"
#include "studio/analytics/SceneTypes.h"
#include "studio/common/SceneTypes.h"
#include "studio/review/SceneTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

using Engine::SceneObject;
using Engine::Vector3;
using Engine::Input::InputInjection;

// A usable object whose answers a test sets.
class TestInteractable final : public Interactable, public IFocusActions {
public:
    bool usable = true;
    bool cantLabel = false;
    std::string label = "USE ME";
    ActionList focusActions;
    bool offersFocusActions = false;
    int uses = 0;

    void Interact() override { ++uses; }
    // The label is filled in for both answers, so the returned bool alone tells whether the object
    // can be used. The inherited canInteract has to hold as well as the test's own flag.
    bool CanInteract(InteractionInfo& info) override {
        info = InteractionInfo::CanInteractInfo(label);
        return usable && canInteract;
    }
    // Answers from cantLabel alone and does not look at usable, so a test has to set both to get
    // an unusable object that explains itself.
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override {
        info = InteractionInfo::CannotInteractInfo("cannot " + label);
        return cantLabel;
    }
    bool HaveFocusActions() override { return offersFocusActions; }
    ActionList GetFocusActions() override { return focusActions; }
};

// An action that can be performed at any time and counts how often it was. Tests also use it as a
// plain list entry, where only its identity matters.
class CountingAction final : public ActionBase {
public:
    int performed = 0;
    bool CanPerform() override { return true; }
    void Perform() override { ++performed; }
};

// Asks by identifier, so a test needs no pointer to the panel and can check one that the facade
// opened by itself.
bool PanelShown(const std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>& id) {
    return VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(id);
}

// A floor, the main camera, the UI facade, the label, the action buttons and the player of the
// shipped template, spawned by its manager at the origin facing +z. Time starts at 1 s.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Render::RegisterSceneTypes();  // the templates carry their visuals
        // The screens first, started by a frame of no length of their own, so the facade serves from
        // the start and the clock is untouched.
        ui_ = &host_.CreateObject("UI").AddComponent<UIManager>();
        gameUI_ = Testing::BuildGameUI(*ui_);
        host_.Step(1, 0.0f);
        RegisterGameWorldSceneTypes();
        // These three are static and survive the fixture, so a value set by an earlier test would
        // otherwise leak into this one. A test that wants its own speed level sets the source
        // after this point and before StartPlayer.
        PlayerInteractionController::CurrentActions.clear();
        PlayerInteractionController::DefaultOutlineSetting.reset();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        // The scope lasts until SetUp returns, so the objects from the floor to the player manager
        // are built inside it. The UI above was built and stepped before it began.
        Engine::ObjectBuildScope scope;
        auto& floor = host_.CreateObject("Floor");
        // The box is 1 m thick and centred at y = -0.5, so its upper face lies at y = 0, the
        // height at which the player is spawned.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<Engine::BoxCollider>().SetSize({100, 1, 100});
        auto& cameraObject = host_.CreateObject("Main Camera");
        camera_ = &cameraObject.AddComponent<Engine::Render::Camera>();
        host_.CreateObject("Cameras").AddComponent<CameraManager>().mainCamera =
            Engine::Ref<Engine::Render::Camera>(camera_);
        auto& labelObject = host_.CreateObject("Label");
        label_ = &labelObject.AddComponent<InteractionInfoUI>();
        auto& panel = SceneObject::Create("Panel", labelObject.transform());
        label_->panel = Engine::Ref<SceneObject>(panel);
        // The label animates the panel's own transform, which is why the label test can follow the
        // pop by reading the panel's scale.
        label_->animations = {Engine::Ref<Engine::Transform>(panel.transform())};
        auto& row = host_.CreateObject("Actions");
        buttons_ = &row.AddComponent<InteractionsButtonsUI>();
        // Two buttons, so that a test with one action can see the first filled and the second left
        // inactive.
        for (int i = 0; i < 2; ++i) buttons_->buttons.emplace_back(SceneObject::Create("Button", row.transform()));
        host_.CreateObject("Input").AddComponent<PlayerInputSystem>();
        actions_ = &host_.CreateObject("ActionsManager").AddComponent<ActionsManager>();
        // Set by hand here, because ThrowOffered compares the listed action with this very
        // pointer.
        actions_->ThrowAction = std::make_shared<ThrowAction>();
        spawn_ = &host_.CreateObject("Spawn").transform();
        manager_ = &host_.CreateObject("PlayerManager").AddComponent<PlayerManager>();
        manager_->defaultPlayerSpawnPoint = Engine::Ref<Engine::Transform>(spawn_);
    }
    // Kept apart from SetUp so that a test can first change what is read at the spawn: the spawn
    // point, the speed level source or the log capture around it. The pointers to the player's
    // parts are null until this has run.
    void StartPlayer() {
        manager_->Initialize();
        player_ = manager_->Player();
        // In a helper a fatal assertion leaves the helper alone, so the pointers below stay null
        // and the calling test carries on.
        ASSERT_NE(player_, nullptr);
        interaction_ = player_->interactionController.get();
        grabbing_ = player_->grabbingController.get();
        movement_ = player_->MovementController();
        head_ = player_->cameraController.get();
        // Four steps of 0.25 s bring the clock to exactly 1 s, since 0.25 has an exact binary
        // form. The tap tests build on that exact value.
        host_.Step(4, 0.25f);
    }
    // A usable object on the focus ray, `z` metres ahead at head height.
    TestInteractable& Place(float z, std::string label = "USE ME") {
        auto& object = host_.CreateObject(label);
        object.SetLayer(PlayerInteractionController::InteractablesLayer);
        // With x = 0 and y = 1.6 the box sits on the ray of a player who stands at the origin and
        // has not turned. The box is 0.4 m deep, so for z = 2 its front face is at 1.8.
        object.transform().SetPosition({0, 1.6f, z});
        object.AddComponent<Engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        auto& usable = object.AddComponent<TestInteractable>();
        // Moved only here, because the object's name above is made from the same string.
        usable.label = std::move(label);
        return usable;
    }
    Grabbable& PlaceBox(const Vector3& at, bool destroyBodyOnPickUp = false) {
        auto& object = host_.CreateObject("Box");
        object.SetLayer(PlayerInteractionController::InteractablesLayer);
        object.transform().SetPosition(at);
        object.AddComponent<Engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        // A mass of 3 differs from the default of 1, so a test can tell the original body from one
        // that was added anew after a drop.
        object.AddComponent<Engine::Rigidbody>().SetMass(3);
        auto& box = object.AddComponent<Grabbable>();
        box.destroyRigidbodyOnPickUp = destroyBodyOnPickUp;
        return box;
    }
    Interactable* Focused() const { return interaction_->currentFocused.get(); }
    // True only when the throw action is the sole entry, so a leftover action of a focused object
    // makes it false too.
    bool ThrowOffered() const {
        const auto& list = PlayerInteractionController::CurrentActions;
        return list.size() == 1 && list.front() == actions_->ThrowAction;
    }

    // Declared first and therefore destroyed last, after gameUI_. The raw pointers below are
    // borrowed, and the fixture deletes none of them.
    Engine::Testing::TestHost host_;
    Engine::Render::Camera* camera_ = nullptr;
    UIManager* ui_ = nullptr;
    Testing::GameUI gameUI_;
    InteractionInfoUI* label_ = nullptr;
    InteractionsButtonsUI* buttons_ = nullptr;
    ActionsManager* actions_ = nullptr;
    Engine::Transform* spawn_ = nullptr;
    PlayerManager* manager_ = nullptr;
    PlayerController* player_ = nullptr;
    PlayerInteractionController* interaction_ = nullptr;
    PlayerGrabbingController* grabbing_ = nullptr;
    PlayerMovementController* movement_ = nullptr;
    PlayerCameraController* head_ = nullptr;
};

// ---- focus ----

TEST_F(WorldTest, SpawnedPlayerIsOnWithItsCameraInTheHead) {
    StartPlayer();
    EXPECT_TRUE(movement_->AllowMove());
    EXPECT_TRUE(movement_->AllowRotate());
    EXPECT_EQ(player_->Camera(), &camera_->sceneObject());
    // The camera is the scene's main camera made in SetUp, which the spawn moves under the
    // player's head; the player does not bring a second one.
    EXPECT_EQ(camera_->transform().parent(), &head_->transform());
    EXPECT_TRUE(PanelShown(ui_->playerMovementInputs));
    EXPECT_TRUE(player_->IsCurrentTool("hands"));
    EXPECT_EQ(player_->transform().parent(), &manager_->transform());
}

TEST_F(WorldTest, AMissingPlayerTemplateIsReportedAndLeavesNoPlayer) {
    Engine::Testing::LogCapture log;
    // The name has to be changed before Initialize, which is where the template is used.
    // StartPlayer is avoided here because it asserts that a player exists.
    manager_->playerObjectTemplate = "NoSuchPlayer";
    manager_->Initialize();
    EXPECT_EQ(manager_->Player(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error,
                             "PlayerManager: the player template 'NoSuchPlayer' gave no PlayerController"));
    manager_->SetPlayerInputAny(false);  // callers find no player and nothing happens
    EXPECT_FALSE(manager_->TryExitCurrentVehicle());
}

TEST_F(WorldTest, TheNearestUsableObjectIsFocusedEvenBehindANearerUnusableOne) {
    StartPlayer();
    // The nearer box stands on the same ray and covers the farther one. An unusable interactable
    // is passed over in the search, unlike the plain wall in the obstacle test, which blocks it.
    auto& near = Place(1.0f, "near");
    near.usable = false;
    auto& far = Place(2.0f, "far");
    host_.Step();
    EXPECT_EQ(Focused(), &far);
    // The label shows its text in capitals, so "far" is read back as "FAR".
    EXPECT_EQ(label_->infoText, "FAR");
    EXPECT_TRUE(label_->panel->activeSelf());
    ASSERT_TRUE(far.outline);
    EXPECT_TRUE(far.outline->enabled());
    // The nearer object has never been focused and so has no outline at all, while one that loses
    // the focus keeps a disabled outline.
    EXPECT_FALSE(near.outline);
}

TEST_F(WorldTest, WithNothingUsableOnlyTheNearestWithFocusActionsOrACannotUseLabelIsFocused) {
    StartPlayer();
    auto& near = Place(1.0f, "near");
    near.usable = false;
    auto& far = Place(2.0f, "far");
    far.usable = false;
    // The farther object would have a label to show, but it must not win: once nothing is usable,
    // only the nearest one is asked.
    far.cantLabel = true;
    host_.Step();
    EXPECT_EQ(Focused(), nullptr) << "the nearest has neither, so nothing is focused";

    near.cantLabel = true;
    host_.Step();
    EXPECT_EQ(Focused(), &near);
    EXPECT_EQ(label_->infoText, "CANNOT NEAR");

    // Focus actions instead of a label: offered as buttons, no label.
    near.cantLabel = false;
    near.offersFocusActions = true;
    auto inspect = std::make_shared<CountingAction>();
    near.focusActions = {inspect};
    // The object is already focused, and a focus that does not change is not evaluated again.
    // Clearing it makes the next step focus the object afresh and collect its actions.
    interaction_->ClearCurrentInteractable();
    host_.Step();
    EXPECT_EQ(Focused(), &near);
    ASSERT_EQ(PlayerInteractionController::CurrentActions.size(), 1u);
    EXPECT_TRUE(PanelShown(ui_->playerActions));
    // Clearing the focus also takes back the actions that came with it, and the panel goes with
    // the last of them.
    interaction_->ClearCurrentInteractable();
    EXPECT_TRUE(PlayerInteractionController::CurrentActions.empty());
    EXPECT_FALSE(PanelShown(ui_->playerActions));
}

TEST_F(WorldTest, ANearerObstacleClearsTheFocusAlsoOfAnObjectAlreadyFocused) {
    StartPlayer();
    auto& target = Place(2.5f);
    host_.Step();
    ASSERT_EQ(Focused(), &target);

    auto& wall = host_.CreateObject("Wall");
    // The wall is 0.2 m thick around z = 1.5 and so ends at 1.6, in front of the target's face at
    // 2.3. It has no interactable and is not put on the interactables layer, yet it has to stop
    // the search.
    wall.transform().SetPosition({0, 1.6f, 1.5f});
    wall.AddComponent<Engine::BoxCollider>().SetSize({2, 2, 0.2f});
    host_.Step();
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_FALSE(target.outline->enabled());
    Engine::Object::Destroy(wall);
    // Two steps, where a newly placed object needs one, to give the destroyed wall a frame more to
    // leave the ray.
    host_.Step(2);
    EXPECT_EQ(Focused(), &target);
}

TEST_F(WorldTest, TheLabelIsNotRefreshedWhileTheSameObjectStaysBestButIsAfterAUse) {
    StartPlayer();
    auto& target = Place(2.0f, "first");
    host_.Step();
    ASSERT_EQ(label_->infoText, "FIRST");
    // The text changes under a focus that stays the same, so three more steps still show the old
    // one.
    target.label = "second";
    host_.Step(3);
    EXPECT_EQ(label_->infoText, "FIRST");

    player_->TryInteract();
    EXPECT_EQ(target.uses, 1);
    // A use drops the focus at once, without a step. That is what makes the next step focus the
    // object again and read its new label.
    EXPECT_EQ(Focused(), nullptr);
    host_.Step();
    EXPECT_EQ(label_->infoText, "SECOND");
}

TEST_F(WorldTest, TheLabelPopsInAndItsPanelGoesWhenTheHideTweenEnds) {
    StartPlayer();
    // The tween works on this scale, so its progress can be read here without knowing its length
    // or its curve.
    Engine::Transform& pop = label_->panel->transform();
    label_->Show("open", InteractionsIcons::Hand);
    EXPECT_EQ(label_->infoText, "OPEN");
    // The scale is set to zero by Show itself. If that waited for the first tween update, the
    // panel would flash at full size for a frame.
    EXPECT_EQ(pop.localScale(), Vector3::zero());
    host_.Step(1, 0.1f);
    EXPECT_GT(pop.localScale().x, 0.0f);
    // This makes 0.3 s since Show, by when the pop has to be complete and the scale exactly 1.
    host_.Step(2, 0.1f);
    EXPECT_FLOAT_EQ(pop.localScale().x, 1.0f);

    label_->Show("", InteractionsIcons::Hand);  // an empty text hides
    host_.Step(1, 0.1f);
    // At 0.1 s the hide tween is still running, and switching the panel off now would cut it
    // short. At 0.3 s it has ended and the panel is inactive.
    EXPECT_TRUE(label_->panel->activeSelf());
    host_.Step(2, 0.1f);
    EXPECT_FALSE(label_->panel->activeSelf());
}

TEST_F(WorldTest, UsesAreIgnoredInTheSameFrameAndWithinAThenthOfASecond) {
    StartPlayer();
    auto& target = Place(2.0f);
    host_.Step();
    player_->TryInteract();
    player_->TryInteract();  // the label button and the drag-area click together
    EXPECT_EQ(target.uses, 1);

    // Still too early: the object is focused again, but the tenth of a second counts from the use
    // and not from the new focus.
    host_.Step(1, 0.05f);  // focused again, 0.05 s after the use
    ASSERT_EQ(Focused(), &target);
    player_->TryInteract();
    EXPECT_EQ(target.uses, 1);
    // Now 0.05 + 0.06 = 0.11 s have passed since the first use. The refused attempt must not
    // restart the wait, or only 0.06 s would count and this use would be refused too.
    host_.Step(1, 0.06f);
    player_->TryInteract();
    EXPECT_EQ(target.uses, 2);
}

TEST_F(WorldTest, AddingAListedActionChangesNothingButIsAnnounced) {
    int raised = 0;
    // The list and its event are static and work without a player, which is why StartPlayer is not
    // called here.
    auto token = PlayerInteractionController::CurrentActionsChanged.Add([&raised] { ++raised; });
    auto a = std::make_shared<CountingAction>();
    auto b = std::make_shared<CountingAction>();
    PlayerInteractionController::AddCurrentActions({a, b});
    PlayerInteractionController::AddCurrentActions({a});
    // Adding a again neither doubles it nor moves it behind b, so the order of the buttons stays
    // stable.
    EXPECT_EQ(PlayerInteractionController::CurrentActions, (ActionList{a, b}));
    EXPECT_EQ(raised, 2);
    PlayerInteractionController::RemoveActions({a, a});
    EXPECT_EQ(PlayerInteractionController::CurrentActions, (ActionList{b}));
    PlayerInteractionController::ClearActions();
    // Two adds, one removal and one clear make four: a call raises the event once, however many
    // entries it names, so the doubled {a, a} counts as one.
    EXPECT_EQ(raised, 4);
    // The handler refers to a local counter, while the static event lives on after the test.
    PlayerInteractionController::CurrentActionsChanged.Remove(token);
}

// ---- taps ----

class TapTest : public WorldTest {
protected:
    // Adds what touches need to the world: an event system with its input module, and a canvas
    // that holds the drag area. The player starts afterwards, and one usable object is placed and
    // focused before the test body runs.
    void SetUp() override {
        WorldTest::SetUp();
        auto& events = host_.CreateObject("EventSystem");
        events.AddComponent<Engine::Input::EventSystem>();
        events.AddComponent<Engine::Input::InputModule>();
        auto& canvas = Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        canvas.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& area =
            Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("RotationArea", &canvas.transform());
        area.SetLayer(5);
        // Left edge only; the middle is world.
        auto& rect = static_cast<Engine::UI::RectTransform&>(area.transform());
        // Both anchors are at x = 0 and span the full height, and the pivot is on the left edge.
        // The size of 400 therefore gives a strip from x = 0 to 400, so touches at x = 100 to 300
        // hit the area and those at 960 do not.
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 1});
        rect.SetPivot({0, 0.5f});
        rect.SetSizeDelta({400, 0});
        // Fully transparent, but still a graphic, which the raycaster needs in order to hit the
        // area.
        area.AddComponent<Engine::UI::Image>().color.a = 0.0f;
        rotationArea_ = &area.AddComponent<RotationAreaUI>();
        StartPlayer();
        target_ = &Place(2.0f);
        // Adds 0.75 s to the 1 s of StartPlayer. 1.75 is exact in binary, so Tap can step to
        // exactly 2.0.
        host_.Step(3, 0.25f);  // time 1.75
        ASSERT_EQ(Focused(), target_);
    }
    // A touch that lasts `seconds`, seen first on the next whole second of game time (exactly 2.0 in
    // a fresh fixture, so that a fifth of a second is measured as it is written).
    void Tap(Engine::Vector2 at, float seconds) {
        const double now = Engine::Time::timeAsDouble();
        InputInjection::TouchDown(0, at);
        // From 1.75 this gives ceil(1.76) = 2 and a step of 0.25 s. The 0.01 matters when the
        // clock already shows a whole second: at 2.0 it gives 3 and a step of 1 s, where without
        // it the step would have no length.
        host_.Step(1, static_cast<float>(std::ceil(now + 0.01) - now));
        InputInjection::TouchUp(0, at);
        // The release is injected before the step and seen at its end, so the touch lasts as long
        // as this step.
        host_.Step(1, seconds);
    }
    RotationAreaUI* rotationArea_ = nullptr;
    TestInteractable* target_ = nullptr;
};

TEST_F(TapTest, ATapOfUnderAFifthOfASecondOnTheFocusedObjectUsesIt) {
    Tap({960, 540}, 0.19f);
    EXPECT_EQ(target_->uses, 1);
}

TEST_F(TapTest, ATapOfAFifthOfASecondDoesNotUse) {
    // The next check sits right on the limit, so the start time is pinned: from another clock
    // value rounding could bring the measured length to just under 0.2 s.
    ASSERT_EQ(Engine::Time::timeAsDouble(), 1.75);
    Tap({960, 540}, 0.2f);
    // The limit is exclusive: 0.19 s is a tap, while 0.2 s is already a long touch.
    EXPECT_EQ(target_->uses, 0);
    EXPECT_TRUE(interaction_->currentToInteractCandidate) << "a long touch leaves the candidate";
}

TEST_F(TapTest, TapsOverTheUIOrBesideTheObjectUseNothing) {
    Tap({100, 540}, 0.1f);  // over the drag area: not the world's, but the area's quick click uses the focus
    EXPECT_EQ(target_->uses, 1);
    // Waits longer than the tenth of a second in which a further use is ignored, so that the next
    // tap can fail because of its place alone.
    host_.Step(1, 0.25f);
    Tap({1800, 100}, 0.1f);  // the world beside the object
    EXPECT_EQ(target_->uses, 1);
}

TEST_F(TapTest, WithoutAnEventSystemTouchesReachNothingOfTheWorld) {
    auto* events = Engine::Input::EventSystem::current();
    ASSERT_NE(events, nullptr);
    // The event system and the input module share this object, so both go together. The focused
    // object is left as it was, which shows that the missing event system is what stops the tap.
    Engine::Object::Destroy(events->sceneObject());
    host_.Step();
    Tap({960, 540}, 0.1f);
    EXPECT_EQ(target_->uses, 0);
}

// ---- the drag area ----

TEST_F(TapTest, DragAreaClickNeedsAQuickReleaseWithoutDrag) {
    int clicks = 0;
    auto token = RotationAreaUI::OnPointerClickEvent.Add([&clicks] { ++clicks; });
    // The handlers are called directly with hand-made data, so the click rule is tested apart from
    // raycasts and the event system.
    Engine::Input::PointerEventData data;
    rotationArea_->OnPointerDown(data);
    host_.Step(1, 0.19f);
    rotationArea_->OnPointerUp(data);
    EXPECT_EQ(clicks, 1);

    rotationArea_->OnPointerDown(data);
    // Exactly a fifth of a second is too long, the same exclusive limit as for a tap on the world.
    // The counter therefore stays at 1.
    host_.Step(1, 0.2f);
    rotationArea_->OnPointerUp(data);
    EXPECT_EQ(clicks, 1);

    rotationArea_->OnPointerDown(data);
    // One pixel of drag is enough to lose the click. No time passes between this press and its
    // release, so the length of the touch cannot be the cause.
    data.position = {1, 0};
    rotationArea_->OnDrag(data);
    rotationArea_->OnPointerUp(data);
    EXPECT_EQ(clicks, 1);
    RotationAreaUI::OnPointerClickEvent.Remove(token);
}

TEST_F(TapTest, DraggingTurnsThePlayerByThePixelsHoweverFramesSplitThem) {
    // Taken from the spawned player and not written as a number, so the test holds for other
    // settings. At 0.2 degrees per pixel and a sensitivity of 1, 100 pixels turn the player by 20
    // degrees.
    const float perPixel = movement_->rotationSpeed * movement_->rotationSensitivity;
    auto yaw = [&] { return player_->transform().eulerAngles().y; };
    InputInjection::TouchDown(1, {100, 500});
    host_.Step();
    InputInjection::TouchMove(1, {200, 500});
    host_.Step();
    EXPECT_NEAR(yaw(), 100 * perPixel, 1e-3);
    // Ten moves of 10 pixels, from 210 to 300, cover the same distance as the single move before.
    // The total of 200 pixels has to give twice the first angle, however many frames it took.
    for (int x = 210; x <= 300; x += 10) {
        InputInjection::TouchMove(1, {static_cast<float>(x), 500});
        host_.Step();
    }
    InputInjection::TouchUp(1, {300, 500});
    host_.Step();
    EXPECT_NEAR(yaw(), 200 * perPixel, 1e-3);
    // Once the touch has ended no offset may remain, or the player would go on turning without a
    // finger on the screen.
    EXPECT_EQ(rotationArea_->GetCurrentOffset(), Engine::Vector2::zero());

    // The drag that follows is again 200 pixels long, but the yaw must stay where it was.
    movement_->SetAllowRotate(false);  // read and dropped
    InputInjection::TouchDown(1, {100, 500});
    host_.Step();
    InputInjection::TouchMove(1, {300, 500});
    host_.Step();
    InputInjection::TouchUp(1, {300, 500});
    host_.Step();
    EXPECT_NEAR(yaw(), 200 * perPixel, 1e-3);
}

TEST_F(WorldTest, TheInputWrapperPollsMoveAndOffersItsCallbacksAndVehicleQueries) {
    // The wrapper is the one made in SetUp. No player is needed, because the actions are polled
    // from the input system itself.
    auto* input = PlayerInputSystem::Instance();
    ASSERT_NE(input, nullptr);
    Inputs& inputs = *input->inputs;
    ASSERT_NE(inputs.Player().Move(), nullptr);
    ASSERT_NE(inputs.Player().Rotate(), nullptr);
    EXPECT_TRUE(inputs.Player().enabled());
    EXPECT_EQ(inputs.Actions().size(), 2u);
    EXPECT_TRUE(inputs.controlSchemes().empty());

    struct Recorder : Inputs::IPlayerActions {
        int moves = 0, rotates = 0;
        void OnMove(const Inputs::CallbackContext&) override { ++moves; }
        void OnRotate(const Inputs::CallbackContext&) override { ++rotates; }
    } recorder;
    // The recorder is a local that the action map points to, so it has to be removed again before
    // the test returns.
    inputs.Player().AddCallbacks(&recorder);
    InputInjection::Key("w", true);
    host_.Step();
    EXPECT_EQ(input->GetMovementInput(), Engine::Vector2(0, 1));
    // The vehicle queries read the same move action as walking does, so the w key answers for
    // forward here.
    EXPECT_TRUE(input->GetVehicleInputForwardWasPressedThisFrame());
    EXPECT_FALSE(input->GetVehicleInputBrakeWasPressedThisFrame());
    EXPECT_GT(recorder.moves, 0);
    // The key is still held in this second frame. A query for "pressed this frame" must turn false
    // although the movement itself goes on.
    host_.Step();
    EXPECT_FALSE(input->GetVehicleInputForwardWasPressedThisFrame()) << "only in the frame it changed";
    // One key is released and another pressed before the same step, so a single frame has to
    // report both the forward release and the left press.
    InputInjection::Key("w", false);
    InputInjection::Key("a", true);
    host_.Step();
    EXPECT_TRUE(input->GetVehicleInputLeftWasPressedThisFrame());
    EXPECT_TRUE(input->GetVehicleInputForwardWasReleasedThisFrame());
    // The release goes in while the count is already saved, so the next step has a change of the
    // move action to report. A recorder that was still attached would count it.
    InputInjection::Key("a", false);
    const int moves = recorder.moves;
    inputs.Player().RemoveCallbacks(&recorder);
    host_.Step();
    EXPECT_EQ(recorder.moves, moves);
    EXPECT_EQ(recorder.rotates, 0) << "nothing feeds the rotate action";
}

TEST(PlayerCameraControllerTest, PitchIsClampedBetweenTheTwoLimits) {
    Engine::Testing::TestHost host;
    auto& controller = host.CreateObject("Head").AddComponent<PlayerCameraController>();
    controller.maxCameraAngleUp = 300;
    controller.maxCameraAngleDown = 70;
    // An angle is first brought into one turn and then judged by its half. Below 180 it counts as
    // looking down and is held to at most 70; from 180 on it counts as looking up and is held to
    // at least 300. So 179 gives 70 but 180 gives 300, and -100 becomes 260 and then 300. 720
    // comes out as 360, which is the same direction as 0.
    const struct {
        float in, out;
    } cases[] = {{330, 330}, {300, 300}, {250, 300}, {180, 300},  {179, 70}, {100, 70}, {70, 70},
                 {30, 30},   {0, 0},     {-30, 330}, {-100, 300}, {400, 40}, {720, 360}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(controller.GetClampedCameraRotation(c.in), c.out) << c.in;
    controller.Rotate(50);
    // The second call would bring the pitch to 100. It stops at 70, which shows that Rotate clamps
    // the sum and not just the single step.
    controller.Rotate(50);
    EXPECT_NEAR(controller.transform().localEulerAngles().x, 70, 1e-3);
}

// ---- movement and tools ----

TEST_F(WorldTest, WalkingSpeedFollowsTheMoveSpeedLevelInMetresPerSecond) {
    // Set before StartPlayer, because the level is read when the player is initialised.
    PlayerMovementController::moveSpeedLevelSource = [] { return 1; };
    StartPlayer();
    const auto* levels = player_->SpeedLevels();
    // Level 1 is the second entry. A shorter table would fall back to its last entry, and the
    // comparison below would then prove nothing.
    ASSERT_GE(levels->LevelCount(), 2);
    EXPECT_FLOAT_EQ(movement_->moveSpeed, levels->GetSpeed(1) * 1000.0f / 3600.0f);
    // 18 km/h is 18 * 1000 / 3600 = 5 m/s, a round speed that makes the walked distance easy to
    // check.
    movement_->SetMoveSpeed(18);
    EXPECT_FLOAT_EQ(movement_->moveSpeed, 5.0f);

    InputInjection::Key("w", true);
    const float z0 = player_->transform().position().z;
    // 50 steps of 0.02 s make 1 s, so 5 m are expected. The tolerance of 0.25 m is two and a half
    // steps of 0.1 m and leaves room for the start and the end of the key press.
    host_.Step(50, 0.02f);
    InputInjection::Key("w", false);
    host_.Step();
    EXPECT_NEAR(player_->transform().position().z - z0, 5.0f, 0.25f);
}

TEST_F(WorldTest, AMoveSpeedLevelBeyondTheTableIsReportedAndTheLastSpeedUsed) {
    PlayerMovementController::moveSpeedLevelSource = [] { return 99; };
    // The capture has to exist before the player starts, since the messages are logged during the
    // initialisation.
    Engine::Testing::LogCapture log;
    StartPlayer();
    const auto* levels = player_->SpeedLevels();
    EXPECT_FLOAT_EQ(movement_->moveSpeed, levels->moveSpeeds.back() * 1000.0f / 3600.0f);
    // Two messages are logged for the one bad level: the controller reports an error and the
    // table's own lookup a warning. Only the first counts here.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "the last one is used"));
}

TEST_F(WorldTest, WithoutAllowMoveThePlayerStillFalls) {
    // Moved before the spawn, so the player appears 3 m above the floor and not on it.
    spawn_->SetPosition({0, 3, 0});
    StartPlayer();
    // Set after the start, because the spawn itself switches walking on.
    movement_->SetAllowMove(false);
    // The key is held for the whole 1.2 s, so a z that stays at 0 is due to the flag and not to
    // missing input.
    InputInjection::Key("w", true);
    host_.Step(60, 0.02f);
    InputInjection::Key("w", false);
    const Vector3 p = player_->transform().position();
    EXPECT_NEAR(p.y, 0.0f, 0.1f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
}

TEST_F(WorldTest, ATeleportRestoresBothFlagsAndEndsWithTheCapsuleOn) {
    StartPlayer();
    auto* capsule = movement_->characterController.get();
    // The two flags get different values on purpose: a teleport that switched both on or both off
    // at its end, or mixed them up, would be noticed.
    movement_->SetAllowMoveAndRotate(false, true);
    // The capsule is not treated like the flags: it was off before the teleport and has to be on
    // after it.
    capsule->SetEnabled(false);
    auto& point = host_.CreateObject("Point");
    // The point is tilted by 20 degrees and turned by 90. Only the turn may reach the player, as a
    // tilted body would stand askew on the floor.
    point.transform().SetPositionAndRotation({5, 0, 5}, Engine::Quaternion::Euler(20, 90, 0));
    player_->MoveToPoint(point.transform(), true);
    EXPECT_FALSE(movement_->AllowMove());
    EXPECT_TRUE(movement_->AllowRotate());
    EXPECT_TRUE(capsule->enabled());
    EXPECT_EQ(player_->transform().position(), Vector3(5, 0, 5));
    EXPECT_NEAR(player_->transform().eulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(player_->transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(WorldTest, SelectingTheToolInHandClearsTheFocusAndAnnouncesIt) {
    StartPlayer();
    auto& target = Place(2.0f);
    host_.Step();
    ASSERT_EQ(Focused(), &target);
    int changes = 0;
    auto token = PlayerToolsController::ToolChanged.Add([&changes] { ++changes; });
    // The bare hands are already the current tool, yet this counts as a full selection with its
    // event and its cleared focus.
    player_->SetTool("hands");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Focused(), nullptr);
    // An unknown id leaves the current tool alone and raises no event, so the counter stays at 1.
    player_->SetTool("no such tool");
    EXPECT_EQ(changes, 1);
    // Selects by exact type, and the check by id afterwards confirms that this type carries the id
    // "scanner" in the shipped template.
    player_->SetTool<PackageScannerTool>();
    EXPECT_TRUE(player_->IsCurrentTool("scanner"));
    PlayerToolsController::ToolChanged.Remove(token);
}

// ---- carrying ----

TEST_F(WorldTest, TheThrowButtonComesWhenTheBoxArrivesInTheHandAndGoesWithTheRelease) {
    StartPlayer();
    // A box 0.5 m high with its centre at y = 0.25 rests on the floor, so it is not falling when
    // it is grabbed.
    auto& box = PlaceBox({0, 0.25f, 1.2f});
    player_->TryGrabObject(box);
    // The box counts as carried from the moment of the grab, although it is still on its way to
    // the hand. The throw action has to wait, since there is nothing in the hand to throw yet.
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &box);
    EXPECT_FALSE(ThrowOffered());
    host_.Step(1, 0.1f);
    EXPECT_FALSE(ThrowOffered());
    EXPECT_FALSE(PanelShown(ui_->playerActions));
    // This brings the time since the grab to 0.22 s, by when the move has ended and the action is
    // offered.
    host_.Step(2, 0.06f);
    EXPECT_TRUE(ThrowOffered());
    EXPECT_TRUE(PanelShown(ui_->playerActions));
    EXPECT_EQ(buttons_->ActionAt(0), actions_->ThrowAction.get());
    EXPECT_EQ(box.transform().parent(), grabbing_->carriableObjectSocket.get());
    // While carried the box is on a different layer, and the drop below has to put the old one
    // back, or the box could not be focused again.
    EXPECT_EQ(box.sceneObject().layer(), PlayerInteractionController::GrabbedLayer);

    player_->DropCurrentGrabbedObject();
    EXPECT_FALSE(ThrowOffered());
    EXPECT_FALSE(PanelShown(ui_->playerActions));
    EXPECT_EQ(box.transform().parent(), nullptr);
    EXPECT_EQ(box.sceneObject().layer(), PlayerInteractionController::InteractablesLayer);
    EXPECT_TRUE(box.canInteract);

    // An instant grab skips the move, so the action is offered without a step in between.
    grabbing_->TryGrab(box, true);  // instant
    EXPECT_TRUE(ThrowOffered());
}

TEST_F(WorldTest, ABodyRemovedAtPickUpComesBackAsADefaultBody) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f}, true);
    grabbing_->TryGrab(box, true);
    // The body is gone straight after the instant grab, with no step needed.
    EXPECT_EQ(box.GetComponent<Engine::Rigidbody>(), nullptr);
    player_->DropCurrentGrabbedObject();
    auto* body = box.GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // The box had a mass of 3 and now has 1. The settings of the removed body are not kept, so the
    // drop adds a fresh one with default values.
    EXPECT_FLOAT_EQ(body->mass(), 1.0f);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
}

TEST_F(WorldTest, ADropDuringThePickUpMoveEndsItsPendingStepsForGood) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f}, true);
    player_->TryGrabObject(box);
    // At 0.1 s the box is still moving towards the hand, so the steps that belong to its arrival
    // are still to come.
    host_.Step(1, 0.1f);
    player_->DropCurrentGrabbedObject();
    // Half a second is far beyond the length of the move. A step that had survived the drop would
    // by now have removed the body, offered the throw or put the box into the hand.
    host_.Step(5, 0.1f);
    EXPECT_NE(box.GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(PlayerInteractionController::CurrentActions.empty());
    EXPECT_EQ(box.transform().parent(), nullptr);
}

TEST_F(WorldTest, ThrowingPushesAlongTheThrowDirectionAndASocketAtTheEndPointThrowsWithoutForce) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f});
    grabbing_->TryGrab(box, true);
    const Vector3 direction = grabbing_->GetThrowDirection();
    EXPECT_NEAR(direction.magnitude(), 1.0f, 1e-4f);
    player_->ThrowCurrentGrabbedObject();
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    // One short physics step lets the push show in the velocity before the flight and the floor
    // change it.
    host_.Step(1, 0.02f);
    EXPECT_GT(box.GetRigidbody()->linearVelocity().z, 0.5f);

    grabbing_->TryGrab(box, true);
    // With the end point on the socket there is no distance to take a direction from. The result
    // has to be the zero vector, since dividing by a length of 0 would give no usable numbers.
    grabbing_->throwEndPoint->SetPosition(grabbing_->carriableObjectSocket->position());
    EXPECT_EQ(grabbing_->GetThrowDirection(), Vector3::zero());
    player_->ThrowCurrentGrabbedObject();
    host_.Step(1, 0.02f);
    // Only x and z are checked, because gravity already acts on y in this step.
    const Vector3 v = box.GetRigidbody()->linearVelocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
}

TEST_F(WorldTest, GrabbedTargetsAndBoundsWithoutASource) {
    StartPlayer();
    auto& box = PlaceBox({3, 0.25f, 3});
    auto& bounds = box.sceneObject().AddComponent<BoundsInfo>();
    // Custom colliders are chosen but none is listed, so there is nothing to measure. The answer
    // is an empty box at zero and not an error.
    bounds.calculateBoundsMethod = CalculateBoundsMethod::CustomColliders;
    EXPECT_EQ(box.GetBounds(true).center, Vector3::zero());
    EXPECT_EQ(box.GetBounds(true).extents, Vector3::zero());
    // Asking for the bounds must leave the object where it was.
    EXPECT_EQ(box.transform().position(), Vector3(3, 0.25f, 3));
    bounds.calculateBoundsMethod = CalculateBoundsMethod::AutomaticColliders;
    EXPECT_EQ(box.GetBounds(true).extents, Vector3(0.25f, 0.25f, 0.25f));
    // Half of 0.33333 is 0.166665, which rounds to 0.1667. The collider's centre is shifted by
    // 0.1, and since the box stands at x = 3, a result in world space would read 3.1.
    box.GetComponent<Engine::BoxCollider>()->SetSize({0.33333f, 0.5f, 0.5f});
    box.GetComponent<Engine::BoxCollider>()->SetCenter({0.1f, 0, 0});
    const Engine::Bounds measured = box.GetBounds(true);
    EXPECT_FLOAT_EQ(measured.extents.x, 0.1667f) << "rounded to 4 places";
    EXPECT_FLOAT_EQ(measured.center.x, 0.1f) << "relative to the object's position";

    InteractionInfo info;
    EXPECT_TRUE(box.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_PICK_UP");
    // A second box goes into the hand, and the first, which was free to take a moment ago, now
    // refuses.
    grabbing_->TryGrab(PlaceBox({-3, 0.25f, 3}), true);
    EXPECT_FALSE(box.CanInteract(info)) << "one carried object at a time";
}

// ---- doors, triggers, the action-buttons view ----

TEST_F(WorldTest, ADoorSwingsWithItsEventAtTheStartAndRefusesTapsWhileSwinging) {
    StartPlayer();
    auto& object = host_.CreateObject("Door");
    object.SetLayer(PlayerInteractionController::InteractablesLayer);
    object.transform().SetPosition({0, 1.6f, 2});
    object.AddComponent<Engine::BoxCollider>().SetSize({1, 2, 0.1f});
    auto& leaf = SceneObject::Create("Leaf", object.transform());
    auto& door = object.AddComponent<Door>();
    door.duration = 0.5f;
    // The pivot turns from 0 degrees when closed to 90 when open, so the leaf's own angle shows
    // how far the door has swung.
    door.doorPivots = {{Engine::Ref<Engine::Transform>(leaf.transform()), {0, 0, 0}, {0, 90, 0}}};
    int opened = 0;
    door.OnOpen.Add([&opened] { ++opened; });
    host_.Step();
    ASSERT_EQ(Focused(), &door);
    EXPECT_EQ(label_->infoText, "UI_OPEN");
    player_->TryInteract();
    // Checked without a step after the tap, so the event has to come when the swing starts and not
    // when it ends.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(door.open);
    // 0.2 s lie beyond the tenth of a second in which repeated uses are ignored, and within the
    // swing of 0.5 s. The refusal that follows is therefore the door's own.
    host_.Step(1, 0.2f);
    player_->TryInteract();  // refused while it swings
    EXPECT_TRUE(door.open);
    // Brings the swing to 0.6 s in all, past its duration of 0.5 s.
    host_.Step(2, 0.2f);
    EXPECT_FALSE(door.whileAnimation);
    EXPECT_NEAR(leaf.transform().localEulerAngles().y, 90, 0.01);
    // One more step lets the door be focused anew, which is when the label for closing is read.
    host_.Step();
    EXPECT_EQ(label_->infoText, "UI_CLOSE");
}

TEST_F(WorldTest, APlayerTriggerWithoutEnterHandlingNeverSeesThePlayerStay) {
    StartPlayer();
    // The volumes differ only in whether they handle the enter. Both handle the exit, so a
    // difference in the result can come from the enter alone.
    auto make = [&](bool enter, float x) -> TriggerPlayer& {
        auto& volume = host_.CreateObject("Volume");
        volume.transform().SetPosition({x, 1, 3});
        auto& shape = volume.AddComponent<Engine::BoxCollider>();
        shape.SetIsTrigger(true);
        shape.SetSize({2, 2, 2});
        auto& trigger = volume.AddComponent<TriggerPlayer>();
        trigger.useTriggerEnter = enter;
        trigger.useTriggerExit = true;
        return trigger;
    };
    auto& counting = make(true, 0);
    // Placed exactly where the other one is, so that a single move takes the player into both.
    auto& silent = make(false, 0);
    int entered = 0;
    counting.TriggerEnter.Add([&entered](Engine::Collider&) { ++entered; });
    player_->MoveToPosition({0, 0, 3}, false);
    host_.Step(5, 0.02f);
    // Five physics steps inside the volume still count as one entry.
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(counting.IsPlayerStayingInTrigger());
    // The staying state is gained on entering. With that handling off it never turns true,
    // although the player stands inside.
    EXPECT_FALSE(silent.IsPlayerStayingInTrigger());
}

TEST_F(WorldTest, TheActionButtonsViewHidesWithTheLastActionAndShowsWithTheNext) {
    StartPlayer();
    auto a = std::make_shared<CountingAction>();
    // Added through the manager, which passes the action on to the shared list; the view follows
    // that list's changes without being told by the test.
    manager_->AddActions({a});
    EXPECT_TRUE(PanelShown(ui_->playerActions));
    EXPECT_TRUE(buttons_->buttons[0]->activeSelf());
    // One action fills one button, and a button without an action has to disappear, not stay
    // empty.
    EXPECT_FALSE(buttons_->buttons[1]->activeSelf());
    buttons_->OnButtonClicked(0);
    EXPECT_EQ(a->performed, 1);
    manager_->RemoveActions({a});
    EXPECT_FALSE(PanelShown(ui_->playerActions));
    EXPECT_FALSE(buttons_->buttons[0]->activeSelf());
    manager_->AddActions({a});
    EXPECT_TRUE(PanelShown(ui_->playerActions));
    manager_->AddActions({});  // nothing for an empty list
    // The empty list has left the earlier action in place, so the count is still one.
    EXPECT_EQ(PlayerInteractionController::CurrentActions.size(), 1u);
}

TEST_F(WorldTest, PlayerInputAnyTakesAndGivesBackControl) {
    StartPlayer();
    auto& target = Place(2.0f);
    host_.Step();
    ASSERT_EQ(Focused(), &target);
    manager_->SetPlayerInputAny(false);
    EXPECT_FALSE(movement_->AllowMove());
    EXPECT_FALSE(movement_->AllowRotate());
    EXPECT_FALSE(interaction_->enabled());
    // The focus is gone at once. With the interaction component disabled no later search would
    // clear it, and the label would stay on the screen.
    EXPECT_EQ(Focused(), nullptr);
    manager_->SetPlayerInputAny(true);
    // The focus comes back through the search of the next frame, so it needs a step, while losing
    // it did not.
    host_.Step();
    EXPECT_EQ(Focused(), &target);
}

// ---- the UI facade with a player ----

TEST_F(WorldTest, TheSevenScreenTakingPopupsHoldTheControlsUntilTheirHideAndTheOthersLeaveThemAlone) {
    StartPlayer();
    Engine::Testing::LogCapture log;
    // Bare: the truck popups read an empty hold and no piles.
    auto* truck = &host_.CreateObject("Truck").AddComponent<DeliveryTruck>();
    auto* pump = &host_.CreateObject("Pump").AddComponent<GasPump>();
    // The summon popup holds its truck, so that one is real.
    auto* summonTruck = &host_.CreateObject("Truck").AddComponent<DeliveryTruck>();
    // The facade is given raw pointers, so these shared pointers keep both contracts alive for as
    // long as the popups refer to them.
    auto upgradeContract = std::make_shared<UpgradeContract>();
    auto deliveryContract = std::make_shared<DeliveryContract>();
    auto& storageObject = host_.CreateObject("Storage");
    auto& storage = storageObject.AddComponent<PackagesStorage>();
    // A value of the test's own, so that the capacity read from the popup can only have come from
    // this storage.
    storage.maxStorage = 7;
    Package* taken = nullptr;

    // One row for a popup that takes the screen: how to show it, how to check that it received its
    // object, how to hide it and which identifier it has. The functions capture the locals above
    // by reference, so the table must not outlive them.
    struct Blocking {
        const char* name;
        std::function<void()> show;
        std::function<bool()> handedOver;
        std::function<void()> hide;
        const UIManager::PopupId& id;
    };
    const Blocking blocking[] = {
        {"storage", [&] { ui_->ShowPackagesStorage(&storage, [&](Package* p) { taken = p; }); },
         [&] {
             auto* popup = Testing::ShownPopup<PackagesStoragePopup>(gameUI_, ui_->packagesStoragePopup);
             popup->Take(nullptr);
             return popup->Capacity() == 7 && popup->hideAction && taken == nullptr;
         },
         [&] { ui_->HidePackagesStorage(); }, ui_->packagesStoragePopup},
        {"fueling", [&] { ui_->ShowFueling(pump); },
         [&] { return Testing::ShownPopup<FuelingUIPopup>(gameUI_, ui_->fuelingPopup)->clickedGasPump == pump; },
         [&] { ui_->HideFueling(); }, ui_->fuelingPopup},
        {"shipment", [&] { ui_->ShowDeliveryTruckShipment(truck); },
         [&] {
             return Testing::ShownPopup<DeliveryTruckShipmentPopup>(gameUI_, ui_->deliveryTruckShipment)
                        ->deliveryTruck == truck;
         },
         [&] { ui_->HideDeliveryTruckShipment(); }, ui_->deliveryTruckShipment},
        {"unload", [&] { ui_->ShowDeliveryTruckUnloadAutomatically(truck); },
         [&] {
             return Testing::ShownPopup<DeliveryTruckUnloadAutomaticallyPopup>(gameUI_,
                                                                               ui_->deliveryTruckUnloadAutomatically)
                        ->deliveryTruck == truck;
         },
         [&] { ui_->HideDeliveryTruckUnloadAutomatically(); }, ui_->deliveryTruckUnloadAutomatically},
        {"upgrade", [&] { ui_->ShowUpgrade(upgradeContract.get()); },
         [&] {
             auto* popup = Testing::ShownPopup<UpgradePopup>(gameUI_, ui_->upgrade);
             // Compares addresses, so a popup that held another contract with equal content would
             // fail.
             return popup->upgradeContract == upgradeContract.get();
         },
         [&] { ui_->HideUpgradeContract(); }, ui_->upgrade},
        {"contract", [&] { ui_->ShowDeliveryContractUpgradeBuy(deliveryContract.get()); },
         [&] {
             return Testing::ShownPopup<DeliveryContractUpgradeBuyPopup>(gameUI_, ui_->deliveryContractUpgradeBuy)
                        ->deliveryContract == deliveryContract.get();
         },
         [&] { ui_->HideDeliveryContractUpgradeBuy(); }, ui_->deliveryContractUpgradeBuy},
        {"context menu",
         [&] {
             ui_->ShowContextMenu({ButtonInfo{"UI_SHIP_TRUCK", nullptr}, ButtonInfo{"UI_UPGRADE_CONTRACT", nullptr}});
         },
         [&] {
             const auto& infos = Testing::ShownPopup<ContextMenuPopup>(gameUI_, ui_->contextMenu)->buttonInfos;
             // The second entry is checked as well as the count, so that the order of the buttons
             // is covered.
             return infos.size() == 2 && infos[1].LocalizationKey == "UI_UPGRADE_CONTRACT";
         },
         [&] { ui_->HideContextMenu(); }, ui_->contextMenu},
    };
    // The last check of a round finds the controls on again, so the next round starts from there.
    // That is what lets the loss of control be blamed on the popup just shown.
    for (const Blocking& popup : blocking) {
        SCOPED_TRACE(popup.name);
        popup.show();
        EXPECT_TRUE(PanelShown(popup.id));
        // The back key presses the close button, which hides through the facade and gives the controls back.
        EXPECT_TRUE(gameUI_.canvas->GetPopup(popup.id)->UseBackInputFeature());
        // The back key works through this button, so a popup that accepts the key but has no
        // button would leave the player stuck in it.
        EXPECT_NE(gameUI_.canvas->GetPopup(popup.id)->_backButton.get(), nullptr);
        EXPECT_TRUE(popup.handedOver());
        EXPECT_FALSE(movement_->AllowMove());
        popup.hide();
        EXPECT_FALSE(PanelShown(popup.id));
        EXPECT_TRUE(movement_->AllowMove());
    }

    struct Other {
        const char* name;
        std::function<void()> show;
        const UIManager::PopupId& id;
    };
    // These popups lie over the world without taking the controls. The prices 5, 6 and 7 differ,
    // so one handed to the wrong popup can be told apart.
    const Other others[] = {
        {"reset car", [&] { ui_->ShowResetCar(); }, ui_->resetCar},
        {"fuel emergency", [&] { ui_->ShowBuyFuelEmergency(5); }, ui_->buyFuelEmergency},
        {"repair emergency", [&] { ui_->ShowBuyCarRepairEmergency(6); }, ui_->buyCarRepairEmergency},
        {"repair", [&] { ui_->ShowBuyCarRepair(); }, ui_->buyCarRepair},
        {"auto gps", [&] { ui_->ShowBuyAutoGpsConfirm(7); }, ui_->buyAutoGpsConfirm},
        {"summon", [&] { ui_->ShowBuyDeliveryTruckSummon(summonTruck); }, ui_->buyDeliveryTruckSummon},
        {"rate us", [&] { ui_->ShowRateUsPopup(); }, ui_->rateUsPopup},
        {"settings", [&] { ui_->ShowSettings(); }, ui_->settingsPopup},
        {"end day", [&] { ui_->ShowEndDay(); }, ui_->endDay},
        {"prolong", [&] { ui_->ShowPackagesProlongPriority(); }, ui_->packagesProlongPriority},
    };
    for (const Other& popup : others) {
        SCOPED_TRACE(popup.name);
        popup.show();
        EXPECT_TRUE(PanelShown(popup.id));
        // The difference from the first group: the popup is visible and the player can still walk.
        EXPECT_TRUE(movement_->AllowMove());
        // Hidden through the general method with the canvas's own popup object, where the first
        // group goes through a hide method for each popup.
        ui_->HidePopup(gameUI_.canvas->GetPopup(popup.id));
        EXPECT_FALSE(PanelShown(popup.id));
    }
    // Hidden by the loop above, so it no longer counts as shown. The popups are opened again below
    // to look at what was handed over.
    EXPECT_EQ(Testing::ShownPopup<BuyFuelEmergencyPopup>(gameUI_, ui_->buyFuelEmergency), nullptr);
    ui_->ShowBuyFuelEmergency(5);
    EXPECT_EQ(Testing::ShownPopup<BuyFuelEmergencyPopup>(gameUI_, ui_->buyFuelEmergency)->premiumCost, 5);
    ui_->ShowBuyAutoGpsConfirm(7);
    EXPECT_EQ(Testing::ShownPopup<BuyAutoGPSConfirmPopup>(gameUI_, ui_->buyAutoGpsConfirm)->premiumCost, 7);
    ui_->ShowBuyDeliveryTruckSummon(summonTruck);
    EXPECT_EQ(
        Testing::ShownPopup<BuyDeliveryTruckSummonPopup>(gameUI_, ui_->buyDeliveryTruckSummon)->deliveryTruck.get(),
        summonTruck);
    // Checked before the broken popup that follows, because that one is meant to log an error.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();

    // A popup the canvas cannot make: logged there, nothing handed over, and the controls stay on,
    // since no hide would ever give them back.
    ui_->fuelingPopup = VorlGames::VorlUI::Runtime::Scripts::Misc::UIPopupIdentifier::FromText(
        R"({"prefabGetAsset": {"getAssetMethod": "ByResources", "assetPath": "VorlGames/VorlUI/Popups/Missing"}})",
        "Missing");
    ui_->ShowFueling(pump);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Not found popup with Id"));
    EXPECT_TRUE(movement_->AllowMove());
}

TEST_F(WorldTest, TheMenuSwapsTheControlsOfTheCurrentModeAndAClosedMenuStillGivesThemBack) {
    StartPlayer();
    auto* menu = gameUI_.menu;
    int hides = 0;
    // Counts the hides that really start, which tells a hide of an open menu from a call that
    // found it closed.
    menu->OnHideStart.Add([&] { ++hides; });
    ui_->HideMenu();
    EXPECT_EQ(hides, 0) << "closed: nothing";

    auto action = std::make_shared<CountingAction>();
    // An action is listed before the menu opens, so the action panel is visible and the test can
    // see it go and come back.
    manager_->AddActions({action});
    ASSERT_TRUE(PanelShown(ui_->playerActions));
    ui_->ShowMenuWithTab(1);
    EXPECT_TRUE(PanelShown(ui_->menu));
    EXPECT_EQ(menu->ActiveTab(), 1);
    EXPECT_FALSE(PanelShown(ui_->playerMovementInputs));
    EXPECT_FALSE(PanelShown(ui_->playerActions));
    EXPECT_FALSE(movement_->AllowMove());
    // The controls were already taken by the first call. Taking them again must not happen, and
    // the player must not get them back just because the tab changes.
    ui_->ShowMenuWithTab(2);  // open: only the tab
    EXPECT_EQ(menu->ActiveTab(), 2);
    EXPECT_FALSE(movement_->AllowMove());
    EXPECT_FALSE(PanelShown(ui_->playerActions));
    ui_->HideMenu();
    EXPECT_FALSE(PanelShown(ui_->menu));
    EXPECT_TRUE(PanelShown(ui_->playerMovementInputs));
    EXPECT_TRUE(PanelShown(ui_->playerActions)) << "the action buttons are filled again";
    EXPECT_TRUE(movement_->AllowMove());

    manager_->SetPlayerInputAny(false);
    // The input is taken and the action panel hidden by other means than the menu, which has been
    // closed since the last hide.
    ui_->SetViewVisible(gameUI_.canvas, ui_->playerActions, false);
    // There is nothing to close, yet this call still gives the controls back and fills the action
    // buttons again. Code that is unsure whether the menu is open can rely on that to end with a
    // player who can move.
    ui_->SetMenuVisible(false, -1);
    EXPECT_TRUE(movement_->AllowMove());
    EXPECT_TRUE(PanelShown(ui_->playerActions));
}

TEST_F(WorldTest, VehicleDoorsAndTheBedAnswerWithTheirLabels) {
    StartPlayer();
    auto& van = host_.CreateObject("Van");
    van.transform().SetPosition({0, 0, 2});
    auto& vehicle = van.AddComponent<DeliveryCarVehicle>();
    auto& doorObject = SceneObject::Create("Door", van.transform());
    doorObject.SetLayer(PlayerInteractionController::InteractablesLayer);
    // The van stands at z = 2, so the door is at (0, 1.6, 2) in the world and lies on the focus
    // ray.
    doorObject.transform().SetLocalPosition({0, 1.6f, 0});
    doorObject.AddComponent<Engine::BoxCollider>().SetSize({1, 1, 0.2f});
    auto& door = doorObject.AddComponent<EnterVehicleDoor>();
    host_.Step();
    // The test never sets this link: the door finds the vehicle on its parent by itself.
    ASSERT_EQ(door.vehicle.get(), &vehicle);
    ASSERT_EQ(Focused(), &door);
    EXPECT_EQ(label_->infoText, "UI_ENTER");

    grabbing_->TryGrab(PlaceBox({3, 0.25f, 3}), true);
    // The door stays focused while the hand is filled, and an unchanged focus keeps its old label.
    // Clearing it forces a new look.
    interaction_->ClearCurrentInteractable();
    host_.Step();
    // The door cannot be used now but is still focused, because it has a reason to show.
    EXPECT_EQ(Focused(), &door);
    EXPECT_EQ(label_->infoText, "UI_CANT_ENTER_WITH_GRABBED_OBJECT");
    player_->DropCurrentGrabbedObject();

    // Called directly, past the focus and the wait between two uses, so the door's own effect is
    // tested alone.
    door.Interact();
    EXPECT_TRUE(player_->InVehicle());
    EXPECT_TRUE(player_->InVehicleDeliveryCar());
    EXPECT_FALSE(player_->InVehicleForklift());
    // The player becomes a child of the van and is carried along with it, and goes back under the
    // manager after getting out.
    EXPECT_EQ(player_->transform().parent(), &van.transform());
    EXPECT_FALSE(movement_->AllowMove());
    // The walking camera is switched off while the player is inside; it must be on again after the
    // exit.
    EXPECT_FALSE(camera_->sceneObject().activeInHierarchy());
    EXPECT_TRUE(PanelShown(ui_->playerVehicleInputs));
    EXPECT_FALSE(PanelShown(ui_->playerMovementInputs));

    auto& exit = SceneObject::Create("Exit", van.transform());
    // A point 2 m to the left of the van at z = 2 is (-2, 0, 2) in the world. Its tilt of 10
    // degrees must not reach the player, who has to stand upright.
    exit.transform().SetLocalPositionAndRotation({-2, 0, 0}, Engine::Quaternion::Euler(10, 45, 0));
    vehicle.getOutPoint = Engine::Ref<Engine::Transform>(exit.transform());
    EXPECT_TRUE(manager_->TryExitCurrentVehicle());
    EXPECT_FALSE(player_->InVehicle());
    EXPECT_EQ(player_->transform().parent(), &manager_->transform());
    EXPECT_NEAR((player_->transform().position() - Vector3(-2, 0, 2)).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(player_->transform().eulerAngles().x, 0, 1e-3);
    EXPECT_TRUE(movement_->AllowMove());
    EXPECT_TRUE(camera_->sceneObject().activeInHierarchy());
    // The first call has already taken the player out, so the second finds no vehicle and says so.
    EXPECT_FALSE(manager_->TryExitCurrentVehicle()) << "on foot";

    auto& bedObject = host_.CreateObject("Bed");
    // The bed gets no collider, since its methods are called directly and it never has to be
    // focused.
    auto& bed = bedObject.AddComponent<NextDayInteractable>();
    InteractionInfo info;
    EXPECT_TRUE(bed.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_GO_SLEEP");
    // It agrees to show a label but leaves the text empty, and an empty text hides the label, so
    // nothing appears.
    EXPECT_TRUE(bed.ShouldShowCantInteractInfo(info));
    EXPECT_TRUE(info.Text.empty()) << "nothing keeps the player awake, so no label";
    bed.Interact();
    EXPECT_TRUE(PanelShown(ui_->endDay));
}

TEST_F(WorldTest, FollowersLookersAndEndlessTweens) {
    StartPlayer();
    auto& target = host_.CreateObject("Target");
    target.transform().SetPosition({1, 0, 1});
    auto& follower = host_.CreateObject("Arrow");
    follower.transform().SetPosition({1, 2, 1});
    // The arrow is 2 m above its target when the following starts, and that offset is kept: a
    // target at (5, 0, 5) puts it at (5, 2, 5).
    follower.AddComponent<FollowingObject>().SetFollowed(&target.transform());
    target.transform().SetPosition({5, 0, 5});
    host_.Step();
    EXPECT_EQ(follower.transform().position(), Vector3(5, 2, 5));

    auto& customer = host_.CreateObject("Customer");
    customer.transform().SetPosition({0, 0, 5});
    customer.AddComponent<LookAtPlayerPosition>();
    host_.Step();
    // From z = 5 the player at the origin lies towards -z, which is a yaw of 180 degrees.
    EXPECT_NEAR(customer.transform().eulerAngles().y, 180, 1e-2);
    EXPECT_NEAR(customer.transform().eulerAngles().x, 0, 1e-3) << "yaw only, though the camera is higher";

    auto& sign = host_.CreateObject("Sign");
    auto& bob = sign.AddComponent<SimpleLoopLocalMoveTween>();
    bob.moveOffset = {0, 1, 0};
    bob.duration = 1;
    // A short first step gets the tween going, so that the quarters of a second after it measure
    // its run.
    host_.Step(1, 0.01f);
    // One second is the full duration, so the sign is at its offset of 1. The tolerance of 0.02
    // covers the extra 0.01 s of the first step.
    host_.Step(4, 0.25f);
    EXPECT_NEAR(sign.transform().localPosition().y, 1, 0.02);
    host_.Step(4, 0.25f);
    EXPECT_NEAR(sign.transform().localPosition().y, 0, 0.02) << "back again, forever";
    EXPECT_TRUE(Engine::Tweening::Tweens::IsTweening(sign.transform()));
    // An endless tween has no end of its own, so destroying its object has to stop it. The count
    // of 0 also shows that nothing else from this test is still running.
    Engine::Object::Destroy(sign);
    host_.Step();
    EXPECT_EQ(Engine::Tweening::Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace Tollmere
