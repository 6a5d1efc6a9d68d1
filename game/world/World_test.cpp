/*
 * Tests the player's side of the world by running the game's components frame by frame on a clock
 * that the tests step. WorldTest builds a small scene in SetUp and leaves the player to
 * StartPlayer, which spawns it and fills the controller pointers, so a test sets its spawn point
 * or speed source before that call and uses the pointers after it. TapTest adds an event system
 * and a drag area for injected touches. The later tests run the authored scene through
 * PlayThroughTest and follow parcels over racks, customers, trucks and the save. Action lists and
 * several events are static, so handlers added to them are removed again.
 */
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
#include "game/world/MinimapManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/world/PlayThroughFixture_test.h"
#include "studio/localization/SceneTypes.h"
#include "game/world/ActionsManager.h"
#include "game/world/BoundsInfo.h"
#include "game/world/CityManager.h"
#include "game/world/Customers.h"
#include "game/world/DeliveryTrucksManager.h"
#include "game/world/Door.h"
#include "game/world/EnterVehicleDoor.h"
#include "game/world/FastTravelManager.h"
#include "game/world/Grabbable.h"
#include "game/world/InteractionInfoUI.h"
#include "game/world/JoystickControllerUI.h"
#include "game/world/PlayerCameraController.h"
#include "game/world/PlayerController.h"
#include "game/world/PlayerGrabbingController.h"
#include "game/world/PlayerInputSystem.h"
#include "game/world/PlayerInteractionController.h"
#include "game/world/PackagePlace.h"
#include "game/world/PackagesManager.h"
#include "game/world/PackagesStorage.h"
#include "game/world/PlayerBase.h"
#include "game/world/PlayerManager.h"
#include "game/world/PlayerMovementController.h"
#include "game/world/RotationAreaUI.h"
#include "game/world/SceneHelpers.h"
#include "game/world/SceneTypes.h"
#include "game/world/Trigger.h"
#include "game/world/Vehicle.h"
#include "game/world/PackagesStorage.h"
#include "game/world/DeliveryContract.h"
#include "game/world/UpgradeContract.h"
#include "game/ui/framework/UIPopupIdentifier.h"
#include "game/world/DeliveryCarVehicle.h"
#include "game/world/GasStation.h"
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
    // The flags are independent of each other: usable decides CanInteract, cantLabel the label for
    // an object that can't be used, and offersFocusActions the buttons. A test can so build an
    // object that has one of these answers and lacks the others. uses counts the interactions that
    // really arrived.
    bool usable = true;
    bool cantLabel = false;
    std::string label = "USE ME";
    ActionList focusActions;
    bool offersFocusActions = false;
    int uses = 0;

    void Interact() override { ++uses; }
    bool CanInteract(InteractionInfo& info) override {
        // The text is filled in before the answer is known, so info holds the label even when the
        // result is false. The base's canInteract flag has to agree with usable for a true answer.
        info = InteractionInfo::CanInteractInfo(label);
        return usable && canInteract;
    }
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override {
        info = InteractionInfo::CannotInteractInfo("cannot " + label);
        return cantLabel;
    }
    bool HaveFocusActions() override { return offersFocusActions; }
    ActionList GetFocusActions() override { return focusActions; }
};

// An action that can be performed at any time and counts its runs. Action lists hold shared
// pointers and compare them by identity, so two instances of this class are two different entries
// although they behave alike.
class CountingAction final : public ActionBase {
public:
    int performed = 0;
    bool CanPerform() override { return true; }
    void Perform() override { ++performed; }
};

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
        ui = &host.CreateObject("UI").AddComponent<UIManager>();
        gameUI = Testing::BuildGameUI(*ui);
        host.Step(1, 0.0f);
        RegisterGameWorldSceneTypes();
        // These three are static and would carry over whatever an earlier test left in them.
        // Clearing the speed source here also means that a test has to set its own one after SetUp
        // and before StartPlayer.
        PlayerInteractionController::CurrentActions.clear();
        PlayerInteractionController::DefaultOutlineSetting.reset();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        Engine::ObjectBuildScope scope;
        auto& floor = host.CreateObject("Floor");
        // The box is 1 m thick and its centre lies at -0.5, so its top is exactly y = 0 and
        // reaches 50 m to each side of the origin. Heights in the tests are measured from that
        // surface.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<Engine::BoxCollider>().SetSize({100, 1, 100});
        auto& cameraObject = host.CreateObject("Main Camera");
        camera = &cameraObject.AddComponent<Engine::Render::Camera>();
        host.CreateObject("Cameras").AddComponent<CameraManager>().mainCamera = Engine::Ref<Engine::Render::Camera>(camera);
        auto& labelObject = host.CreateObject("Label");
        label = &labelObject.AddComponent<InteractionInfoUI>();
        auto& panel = SceneObject::Create("Panel", labelObject.transform());
        label->panel = Engine::Ref<SceneObject>(panel);
        label->animations = {Engine::Ref<Engine::Transform>(panel.transform())};
        auto& row = host.CreateObject("Actions");
        buttons = &row.AddComponent<InteractionsButtonsUI>();
        // Two buttons are enough to tell a used one from a spare one: with a single action in the
        // list, button 0 is active and button 1 is not.
        for (int i = 0; i < 2; ++i) buttons->buttons.emplace_back(SceneObject::Create("Button", row.transform()));
        host.CreateObject("Input").AddComponent<PlayerInputSystem>();
        actions = &host.CreateObject("ActionsManager").AddComponent<ActionsManager>();
        // The action is made here because the tests recognise the throw button by this very
        // pointer, in ThrowOffered and through the first action button.
        actions->ThrowAction = std::make_shared<ThrowAction>();
        spawn = &host.CreateObject("Spawn").transform();
        manager = &host.CreateObject("PlayerManager").AddComponent<PlayerManager>();
        manager->defaultPlayerSpawnPoint = Engine::Ref<Engine::Transform>(spawn);
    }
    // Spawns the player and takes its controllers for the tests. It stays out of SetUp so that a
    // test can first change what the spawn reads, such as the spawn point's height, the template
    // name or the speed level source. The ASSERT leaves only this helper, and the pointers below
    // it stay null in that case.
    void StartPlayer() {
        manager->Initialize();
        player = manager->Player();
        ASSERT_NE(player, nullptr);
        interaction = player->interactionController.get();
        grabbing = player->grabbingController.get();
        movement = player->MovementController();
        head = player->cameraController.get();
        // Four frames of 0.25 s bring the clock to 1 s. A quarter is exact in binary, so no
        // rounding builds up; TapTest adds three more such frames and relies on reading exactly
        // 1.75.
        host.Step(4, 0.25f);
    }
    // A usable object on the focus ray, `z` metres ahead at head height.
    TestInteractable& Place(float z, std::string label = "USE ME") {
        auto& object = host.CreateObject(label);
        object.SetLayer(PlayerInteractionController::InteractablesLayer);
        object.transform().SetPosition({0, 1.6f, z});
        // The cube reaches 0.2 m to each side of z. Objects placed at 1.0 and 2.0 therefore fill
        // 0.8 to 1.2 and 1.8 to 2.2 on the ray and do not touch.
        object.AddComponent<Engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        auto& usable = object.AddComponent<TestInteractable>();
        // The label is moved only now, after CreateObject has used it as the object's name; moving
        // it earlier would leave the name unspecified.
        usable.label = std::move(label);
        return usable;
    }
    // Makes a 0.5 m cube with a body, which rests on the floor when its centre is placed at y =
    // 0.25. The mass of 3 differs from a new body's 1, so a test can tell whether the body it
    // finds after a drop is the original or a rebuilt one.
    Grabbable& PlaceBox(const Vector3& at, bool destroyBodyOnPickUp = false) {
        auto& object = host.CreateObject("Box");
        object.SetLayer(PlayerInteractionController::InteractablesLayer);
        object.transform().SetPosition(at);
        object.AddComponent<Engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        object.AddComponent<Engine::Rigidbody>().SetMass(3);
        auto& box = object.AddComponent<Grabbable>();
        box.destroyRigidbodyOnPickUp = destroyBodyOnPickUp;
        return box;
    }
    Interactable* Focused() const { return interaction->currentFocused.get(); }
    // True only when the throw action is the sole entry. An additional action in the list makes
    // this false as well, so the check also catches actions left over from a focus.
    bool ThrowOffered() const {
        const auto& list = PlayerInteractionController::CurrentActions;
        return list.size() == 1 && list.front() == actions->ThrowAction;
    }

    // Declared first and so destroyed last, after gameUI. The raw pointers below refer to objects
    // created in this host's scene and own nothing.
    Engine::Testing::TestHost host;
    Engine::Render::Camera* camera = nullptr;
    UIManager* ui = nullptr;
    Testing::GameUI gameUI;
    InteractionInfoUI* label = nullptr;
    InteractionsButtonsUI* buttons = nullptr;
    ActionsManager* actions = nullptr;
    Engine::Transform* spawn = nullptr;
    PlayerManager* manager = nullptr;
    // This and the four controller pointers after it are null until StartPlayer has run.
    PlayerController* player = nullptr;
    PlayerInteractionController* interaction = nullptr;
    PlayerGrabbingController* grabbing = nullptr;
    PlayerMovementController* movement = nullptr;
    PlayerCameraController* head = nullptr;
};

// ---- focus ----

TEST_F(WorldTest, SpawnedPlayerIsOnWithItsCameraInTheHead) {
    StartPlayer();
    EXPECT_TRUE(movement->AllowMove());
    EXPECT_TRUE(movement->AllowRotate());
    EXPECT_EQ(player->Camera(), &camera->sceneObject());
    // The scene's one camera is moved under the head rather than a new one being made, so turning
    // the head by its pitch carries the view with it.
    EXPECT_EQ(camera->transform().parent(), &head->transform());
    EXPECT_TRUE(PanelShown(ui->playerMovementInputs));
    EXPECT_TRUE(player->IsCurrentTool("hands"));
    // The manager is the player's parent on foot. The vehicle test relies on it: entering moves
    // the player under the van, and leaving has to bring it back here.
    EXPECT_EQ(player->transform().parent(), &manager->transform());
}

// Initialize is called directly, since StartPlayer would stop at its own check for a player. The
// error has to name the template, and later calls through the manager have to cope with a null
// player: input changes do nothing and leaving a vehicle answers false.
TEST_F(WorldTest, AMissingPlayerTemplateIsReportedAndLeavesNoPlayer) {
    Engine::Testing::LogCapture log;
    manager->playerObjectTemplate = "NoSuchPlayer";
    manager->Initialize();
    EXPECT_EQ(manager->Player(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "PlayerManager: the player template 'NoSuchPlayer' gave no PlayerController"));
    manager->SetPlayerInputAny(false);  // callers find no player and nothing happens
    EXPECT_FALSE(manager->TryExitCurrentVehicle());
}

// Both cubes lie on the same ray, the unusable one in front, so taking the first hit would choose
// the wrong object. The focus has to pass over a candidate that refuses and go on to the next. The
// outline shows which object was reached: the far one got one and it is on, while the near one was
// never given any.
TEST_F(WorldTest, TheNearestUsableObjectIsFocusedEvenBehindANearerUnusableOne) {
    StartPlayer();
    auto& near = Place(1.0f, "near");
    near.usable = false;
    auto& far = Place(2.0f, "far");
    host.Step();
    EXPECT_EQ(Focused(), &far);
    EXPECT_EQ(label->infoText, "FAR");
    EXPECT_TRUE(label->panel->activeSelf());
    ASSERT_TRUE(far.outline);
    EXPECT_TRUE(far.outline->enabled());
    EXPECT_FALSE(near.outline);
}

// When no candidate can be used, the nearest one alone decides. A label on the far object does not
// help while the near one has neither label nor actions, because the player would be told about
// something behind what they look at. Once the near object has a label or actions, it takes the
// focus although it can't be used.
TEST_F(WorldTest, WithNothingUsableOnlyTheNearestWithFocusActionsOrACannotUseLabelIsFocused) {
    StartPlayer();
    auto& near = Place(1.0f, "near");
    near.usable = false;
    auto& far = Place(2.0f, "far");
    far.usable = false;
    far.cantLabel = true;
    host.Step();
    EXPECT_EQ(Focused(), nullptr) << "the nearest has neither, so nothing is focused";

    near.cantLabel = true;
    host.Step();
    EXPECT_EQ(Focused(), &near);
    EXPECT_EQ(label->infoText, "CANNOT NEAR");

    // Focus actions instead of a label: offered as buttons, no label.
    near.cantLabel = false;
    near.offersFocusActions = true;
    auto inspect = std::make_shared<CountingAction>();
    near.focusActions = {inspect};
    // The near object already has the focus, and an object that stays the best is not asked again.
    // Clearing it makes the next frame focus it anew and pick up the actions that were just set.
    interaction->ClearCurrentInteractable();
    host.Step();
    EXPECT_EQ(Focused(), &near);
    ASSERT_EQ(PlayerInteractionController::CurrentActions.size(), 1u);
    EXPECT_TRUE(PanelShown(ui->playerActions));
    // Clearing the focus takes its actions out of the shared list and hides their panel at once,
    // without a frame in between.
    interaction->ClearCurrentInteractable();
    EXPECT_TRUE(PlayerInteractionController::CurrentActions.empty());
    EXPECT_FALSE(PanelShown(ui->playerActions));
}

// The wall has no interactable and fills 1.4 to 1.6 m on the ray, in front of the target's near
// face at 2.3 m. An existing focus has to be checked against obstacles in later frames too, or the
// player could go on using an object through a wall. The outline is switched off but kept, and the
// focus returns once the wall is gone.
TEST_F(WorldTest, ANearerObstacleClearsTheFocusAlsoOfAnObjectAlreadyFocused) {
    StartPlayer();
    auto& target = Place(2.5f);
    host.Step();
    ASSERT_EQ(Focused(), &target);

    auto& wall = host.CreateObject("Wall");
    wall.transform().SetPosition({0, 1.6f, 1.5f});
    wall.AddComponent<Engine::BoxCollider>().SetSize({2, 2, 0.2f});
    host.Step();
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_FALSE(target.outline->enabled());
    Engine::Object::Destroy(wall);
    host.Step(2);
    EXPECT_EQ(Focused(), &target);
}

// The label is read when an object gains the focus and then kept, so a changed text stays unseen
// for three frames. A use drops the focus, and the following frame focuses the same object as if
// it were new and reads the text again. Code that changes a label under the player's view has to
// clear the focus for it to show.
TEST_F(WorldTest, TheLabelIsNotRefreshedWhileTheSameObjectStaysBestButIsAfterAUse) {
    StartPlayer();
    auto& target = Place(2.0f, "first");
    host.Step();
    ASSERT_EQ(label->infoText, "FIRST");
    target.label = "second";
    host.Step(3);
    EXPECT_EQ(label->infoText, "FIRST");

    player->TryInteract();
    EXPECT_EQ(target.uses, 1);
    EXPECT_EQ(Focused(), nullptr);
    host.Step();
    EXPECT_EQ(label->infoText, "SECOND");
}

// Show writes the text in capitals and starts the panel at scale zero. After 0.1 s it is partly
// grown, and after 0.3 s it has its full size. Hiding runs the same way back: the panel must stay
// active at 0.1 s, or the shrinking could not be seen, and is switched off by 0.3 s.
TEST_F(WorldTest, TheLabelPopsInAndItsPanelGoesWhenTheHideTweenEnds) {
    StartPlayer();
    Engine::Transform& pop = label->panel->transform();
    label->Show("open", InteractionsIcons::Hand);
    EXPECT_EQ(label->infoText, "OPEN");
    EXPECT_EQ(pop.localScale(), Vector3::zero());
    host.Step(1, 0.1f);
    EXPECT_GT(pop.localScale().x, 0.0f);
    host.Step(2, 0.1f);
    EXPECT_FLOAT_EQ(pop.localScale().x, 1.0f);

    label->Show("", InteractionsIcons::Hand);  // an empty text hides
    host.Step(1, 0.1f);
    EXPECT_TRUE(label->panel->activeSelf());
    host.Step(2, 0.1f);
    EXPECT_FALSE(label->panel->activeSelf());
}

// Two guards are checked. The second call in the same frame finds nothing, since the first use
// dropped the focus. A frame of 0.05 s later the object is focused again, but less than 0.1 s has
// passed since the use, so it is refused; another 0.06 s makes 0.11 s and the use counts.
TEST_F(WorldTest, UsesAreIgnoredInTheSameFrameAndWithinAThenthOfASecond) {
    StartPlayer();
    auto& target = Place(2.0f);
    host.Step();
    player->TryInteract();
    player->TryInteract();  // the label button and the drag-area click together
    EXPECT_EQ(target.uses, 1);

    host.Step(1, 0.05f);  // focused again, 0.05 s after the use
    ASSERT_EQ(Focused(), &target);
    player->TryInteract();
    EXPECT_EQ(target.uses, 1);
    host.Step(1, 0.06f);
    player->TryInteract();
    EXPECT_EQ(target.uses, 2);
}

// Works on the static list without any player. The second add finds its action listed already, so
// the list stays a, b, yet listeners are told. Removing an action named twice takes it out once
// and leaves b. The count of 4 is made up of two adds, one removal and one clear.
TEST_F(WorldTest, AddingAListedActionChangesNothingButIsAnnounced) {
    int raised = 0;
    auto token = PlayerInteractionController::CurrentActionsChanged.Add([&raised] { ++raised; });
    auto a = std::make_shared<CountingAction>();
    auto b = std::make_shared<CountingAction>();
    PlayerInteractionController::AddCurrentActions({a, b});
    PlayerInteractionController::AddCurrentActions({a});
    EXPECT_EQ(PlayerInteractionController::CurrentActions, (ActionList{a, b}));
    EXPECT_EQ(raised, 2);
    PlayerInteractionController::RemoveActions({a, a});
    EXPECT_EQ(PlayerInteractionController::CurrentActions, (ActionList{b}));
    PlayerInteractionController::ClearActions();
    EXPECT_EQ(raised, 4);
    // The event is static and the handler holds a reference to the local raised, so leaving it in
    // place would let a later test write to a dead variable.
    PlayerInteractionController::CurrentActionsChanged.Remove(token);
}

// ---- taps ----

class TapTest : public WorldTest {
protected:
    // Adds what a touch needs to be sorted between screen and world: an event system with its
    // input module, and a canvas whose one picture is a strip along the left edge. Points at x =
    // 100 hit that strip, while the middle of the screen at x = 960 is free and reaches the object
    // placed 2 m ahead.
    void SetUp() override {
        WorldTest::SetUp();
        auto& events = host.CreateObject("EventSystem");
        events.AddComponent<Engine::Input::EventSystem>();
        events.AddComponent<Engine::Input::InputModule>();
        auto& canvas = Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Canvas");
        canvas.AddComponent<Engine::UI::Canvas>();
        canvas.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& area = Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("RotationArea", &canvas.transform());
        area.SetLayer(5);
        // Left edge only; the middle is world.
        auto& rect = static_cast<Engine::UI::RectTransform&>(area.transform());
        // Both anchors lie on the left edge and span its height, so a size delta of 0 in y means
        // full height and 400 in x is the width itself. The pivot at x = 0 lets the strip grow to
        // the right, from 0 to 400.
        rect.SetAnchorMin({0, 0});
        rect.SetAnchorMax({0, 1});
        rect.SetPivot({0, 0.5f});
        rect.SetSizeDelta({400, 0});
        // The picture is there to be hit, not seen: with an alpha of 0 it is invisible and still
        // receives touches.
        area.AddComponent<Engine::UI::Image>().color.a = 0.0f;
        rotationArea = &area.AddComponent<RotationAreaUI>();
        StartPlayer();
        target = &Place(2.0f);
        host.Step(3, 0.25f);  // time 1.75
        ASSERT_EQ(Focused(), target);
    }
    // A touch that lasts `seconds`, seen first on the next whole second of game time (exactly 2.0 in
    // a fresh fixture, so that a fifth of a second is measured as it is written).
    void Tap(Engine::Vector2 at, float seconds) {
        const double now = Engine::Time::timeAsDouble();
        InputInjection::TouchDown(0, at);
        // Steps to the next whole second: from 1.75 the step is 0.25 and ends at 2.0. The added
        // 0.01 keeps the step from being zero when the clock already stands on a whole second;
        // from 2.0 it goes on to 3.0.
        host.Step(1, static_cast<float>(std::ceil(now + 0.01) - now));
        // The release is queued before the step but seen in the frame that the step produces. A
        // tap of 0.19 s that was first seen at 2.0 therefore ends at 2.19.
        InputInjection::TouchUp(0, at);
        host.Step(1, seconds);
    }
    RotationAreaUI* rotationArea = nullptr;
    TestInteractable* target = nullptr;
};

TEST_F(TapTest, ATapOfUnderAFifthOfASecondOnTheFocusedObjectUsesIt) {
    Tap({960, 540}, 0.19f);
    EXPECT_EQ(target->uses, 1);
}

TEST_F(TapTest, ATapOfAFifthOfASecondDoesNotUse) {
    // Guards the arithmetic of the test itself. From 1.75 the touch begins at exactly 2.0; from
    // another start, rounding could make the measured length slightly less than 0.2 and turn the
    // touch into a valid tap.
    ASSERT_EQ(Engine::Time::timeAsDouble(), 1.75);
    Tap({960, 540}, 0.2f);
    EXPECT_EQ(target->uses, 0);
    EXPECT_TRUE(interaction->currentToInteractCandidate) << "a long touch leaves the candidate";
}

TEST_F(TapTest, TapsOverTheUIOrBesideTheObjectUseNothing) {
    Tap({100, 540}, 0.1f);  // over the drag area: not the world's, but the area's quick click uses the focus
    EXPECT_EQ(target->uses, 1);
    // Waits out the 0.1 s between two uses. Without it the second tap could be refused for coming
    // too early, and the unchanged count would say nothing about where it landed.
    host.Step(1, 0.25f);
    Tap({1800, 100}, 0.1f);  // the world beside the object
    EXPECT_EQ(target->uses, 1);
}

// Uses a tap that would count in the full scene, 0.1 s long and in the middle of the screen, so
// the missing event system is the one difference. The frame after Destroy lets the system go
// before the touch begins.
TEST_F(TapTest, WithoutAnEventSystemTouchesReachNothingOfTheWorld) {
    auto* events = Engine::Input::EventSystem::current();
    ASSERT_NE(events, nullptr);
    Engine::Object::Destroy(events->sceneObject());
    host.Step();
    Tap({960, 540}, 0.1f);
    EXPECT_EQ(target->uses, 0);
}

// ---- the drag area ----

TEST_F(TapTest, DragAreaClickNeedsAQuickReleaseWithoutDrag) {
    // The handlers are called directly with made-up event data, so neither raycasts nor the touch
    // queue take part and the times between press and release are exactly the steps given here.
    int clicks = 0;
    auto token = RotationAreaUI::OnPointerClickEvent.Add([&clicks] { ++clicks; });
    Engine::Input::PointerEventData data;
    rotationArea->OnPointerDown(data);
    host.Step(1, 0.19f);
    rotationArea->OnPointerUp(data);
    EXPECT_EQ(clicks, 1);

    rotationArea->OnPointerDown(data);
    host.Step(1, 0.2f);
    rotationArea->OnPointerUp(data);
    EXPECT_EQ(clicks, 1);

    rotationArea->OnPointerDown(data);
    // One pixel of movement is enough to make this a drag. The release follows in the same frame
    // as the press, so the length of the touch can't be what holds back the click.
    data.position = {1, 0};
    rotationArea->OnDrag(data);
    rotationArea->OnPointerUp(data);
    EXPECT_EQ(clicks, 1);
    RotationAreaUI::OnPointerClickEvent.Remove(token);
}

// Checks that the turn depends on the pixels alone. The first 100 pixels come in one frame and the
// next 100 in ten frames of 10, and both halves must add the same yaw, for 200 times perPixel in
// total. Scaling the offset by the frame time would break this, and the view would turn
// differently at other frame rates.
TEST_F(TapTest, DraggingTurnsThePlayerByThePixelsHoweverFramesSplitThem) {
    const float perPixel = movement->rotationSpeed * movement->rotationSensitivity;
    auto yaw = [&] { return player->transform().eulerAngles().y; };
    InputInjection::TouchDown(1, {100, 500});
    host.Step();
    InputInjection::TouchMove(1, {200, 500});
    host.Step();
    EXPECT_NEAR(yaw(), 100 * perPixel, 1e-3);
    for (int x = 210; x <= 300; x += 10) {
        InputInjection::TouchMove(1, {static_cast<float>(x), 500});
        host.Step();
    }
    InputInjection::TouchUp(1, {300, 500});
    host.Step();
    EXPECT_NEAR(yaw(), 200 * perPixel, 1e-3);
    // The offset has to be empty after the release, or the view would go on turning with the last
    // movement.
    EXPECT_EQ(rotationArea->GetCurrentOffset(), Engine::Vector2::zero());

    // While rotating is off, the drag of another 200 pixels must still be taken from the area. If
    // it were kept, the view would jump by it as soon as rotating is allowed again.
    movement->SetAllowRotate(false);  // read and dropped
    InputInjection::TouchDown(1, {100, 500});
    host.Step();
    InputInjection::TouchMove(1, {300, 500});
    host.Step();
    InputInjection::TouchUp(1, {300, 500});
    host.Step();
    EXPECT_NEAR(yaw(), 200 * perPixel, 1e-3);
}

// Covers the three ways in which input is read: polling the movement vector, callbacks for
// changes, and queries for the frame in which a direction was pressed or released. The vehicle
// queries read the same keys as walking does, so W is both a movement of (0, 1) and a forward
// press.
TEST_F(WorldTest, TheInputWrapperPollsMoveAndOffersItsCallbacksAndVehicleQueries) {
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
    inputs.Player().AddCallbacks(&recorder);
    InputInjection::Key("w", true);
    host.Step();
    EXPECT_EQ(input->GetMovementInput(), Engine::Vector2(0, 1));
    EXPECT_TRUE(input->GetVehicleInputForwardWasPressedThisFrame());
    EXPECT_FALSE(input->GetVehicleInputBrakeWasPressedThisFrame());
    EXPECT_GT(recorder.moves, 0);
    host.Step();
    EXPECT_FALSE(input->GetVehicleInputForwardWasPressedThisFrame()) << "only in the frame it changed";
    InputInjection::Key("w", false);
    // One key goes up and another goes down within the same frame, and both changes have to be
    // reported in it. A wrapper that kept just the latest change would lose the release of
    // forward.
    InputInjection::Key("a", true);
    host.Step();
    EXPECT_TRUE(input->GetVehicleInputLeftWasPressedThisFrame());
    EXPECT_TRUE(input->GetVehicleInputForwardWasReleasedThisFrame());
    InputInjection::Key("a", false);
    const int moves = recorder.moves;
    // The recorder is a local object known to the input by its address, so it has to be taken out
    // before the test ends. The key A was released just before, and the unchanged count shows that
    // this change no longer reaches it.
    inputs.Player().RemoveCallbacks(&recorder);
    host.Step();
    EXPECT_EQ(recorder.moves, moves);
    EXPECT_EQ(recorder.rotates, 0) << "nothing feeds the rotate action";
}

// Pitch is an angle on a circle, where looking up counts down from 360. With the limits 300 and
// 70, the allowed range is 300 to 360 and 0 to 70. Angles outside it go to the limit of their
// half: 180 and 250 belong to the upper half and give 300, while 179 and 100 give 70.
TEST(PlayerCameraControllerTest, PitchIsClampedBetweenTheTwoLimits) {
    Engine::Testing::TestHost host;
    auto& controller = host.CreateObject("Head").AddComponent<PlayerCameraController>();
    controller.maxCameraAngleUp = 300;
    controller.maxCameraAngleDown = 70;
    // The second row covers input outside one turn, which is wrapped first: -30 becomes 330, -100
    // becomes 260 and is then held at 300, and 400 becomes 40. For 720 the result is 360, the same
    // direction as 0.
    const struct {
        float in, out;
    } cases[] = {{330, 330}, {300, 300}, {250, 300}, {180, 300}, {179, 70}, {100, 70}, {70, 70}, {30, 30},
                 {0, 0},     {-30, 330}, {-100, 300}, {400, 40}, {720, 360}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(controller.GetClampedCameraRotation(c.in), c.out) << c.in;
    // Two turns of 50 would make 100, so the limit applies to the sum and not to the single step.
    controller.Rotate(50);
    controller.Rotate(50);
    EXPECT_NEAR(controller.transform().localEulerAngles().x, 70, 1e-3);
}

// ---- movement and tools ----

TEST_F(WorldTest, WalkingSpeedFollowsTheMoveSpeedLevelInMetresPerSecond) {
    // Set before StartPlayer, since the player takes its speed from the level while it is being
    // spawned.
    PlayerMovementController::moveSpeedLevelSource = [] { return 1; };
    StartPlayer();
    const auto* levels = player->SpeedLevels();
    ASSERT_GE(levels->LevelCount(), 2);
    EXPECT_FLOAT_EQ(movement->moveSpeed, levels->GetSpeed(1) * 1000.0f / 3600.0f);
    // Speeds are given in km/h and kept in m/s: 18 * 1000 / 3600 = 5. The walk below confirms it
    // with 50 frames of 0.02 s, which make 1 s and so about 5 m; the tolerance of 0.25 m leaves
    // room for the first and last frames.
    movement->SetMoveSpeed(18);
    EXPECT_FLOAT_EQ(movement->moveSpeed, 5.0f);

    InputInjection::Key("w", true);
    const float z0 = player->transform().position().z;
    host.Step(50, 0.02f);
    InputInjection::Key("w", false);
    host.Step();
    EXPECT_NEAR(player->transform().position().z - z0, 5.0f, 0.25f);
}

// A level past the end of the table must not read beyond it. The player gets the last speed
// instead and can still walk; the mistake shows up as exactly one error and a warning that says
// which speed was used.
TEST_F(WorldTest, AMoveSpeedLevelBeyondTheTableIsReportedAndTheLastSpeedUsed) {
    PlayerMovementController::moveSpeedLevelSource = [] { return 99; };
    Engine::Testing::LogCapture log;
    StartPlayer();
    const auto* levels = player->SpeedLevels();
    EXPECT_FLOAT_EQ(movement->moveSpeed, levels->moveSpeeds.back() * 1000.0f / 3600.0f);
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "the last one is used"));
}

TEST_F(WorldTest, WithoutAllowMoveThePlayerStillFalls) {
    // The spawn point is raised before StartPlayer, which puts the player there. With moving
    // switched off, the held W key must leave z at 0, while y has to come down from 3 m to the
    // floor: the flag stops the player's own walking, not gravity.
    spawn->SetPosition({0, 3, 0});
    StartPlayer();
    movement->SetAllowMove(false);
    InputInjection::Key("w", true);
    host.Step(60, 0.02f);
    InputInjection::Key("w", false);
    const Vector3 p = player->transform().position();
    EXPECT_NEAR(p.y, 0.0f, 0.1f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
}

// The flags are set to different values, so the test can tell restoring them from switching both
// on. The capsule is treated differently: it was off before the teleport and is on afterwards. Of
// the point's rotation of (20, 90, 0), only the yaw of 90 is taken, so the player stands upright
// even on a tilted point.
TEST_F(WorldTest, ATeleportRestoresBothFlagsAndEndsWithTheCapsuleOn) {
    StartPlayer();
    auto* capsule = movement->characterController.get();
    movement->SetAllowMoveAndRotate(false, true);
    capsule->SetEnabled(false);
    auto& point = host.CreateObject("Point");
    point.transform().SetPositionAndRotation({5, 0, 5}, Engine::Quaternion::Euler(20, 90, 0));
    player->MoveToPoint(point.transform(), true);
    EXPECT_FALSE(movement->AllowMove());
    EXPECT_TRUE(movement->AllowRotate());
    EXPECT_TRUE(capsule->enabled());
    EXPECT_EQ(player->transform().position(), Vector3(5, 0, 5));
    EXPECT_NEAR(player->transform().eulerAngles().x, 0, 1e-3);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1e-3);
}

// Choosing the tool that is already in hand is not skipped: it raises the event and drops the
// focus, because what can be used may depend on the tool. An unknown id is ignored without an
// event. The last call picks the tool by its type instead of its id and leads to the same result.
TEST_F(WorldTest, SelectingTheToolInHandClearsTheFocusAndAnnouncesIt) {
    StartPlayer();
    auto& target = Place(2.0f);
    host.Step();
    ASSERT_EQ(Focused(), &target);
    int changes = 0;
    auto token = PlayerToolsController::ToolChanged.Add([&changes] { ++changes; });
    player->SetTool("hands");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Focused(), nullptr);
    player->SetTool("no such tool");
    EXPECT_EQ(changes, 1);
    player->SetTool<PackageScannerTool>();
    EXPECT_TRUE(player->IsCurrentTool("scanner"));
    PlayerToolsController::ToolChanged.Remove(token);
}

// ---- carrying ----

TEST_F(WorldTest, TheThrowButtonComesWhenTheBoxArrivesInTheHandAndGoesWithTheRelease) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f});
    player->TryGrabObject(box);
    // The box counts as carried from the moment of the grab, although it is still on its way. The
    // throw button waits for the arrival: nothing is offered after 0.1 s, and it is there after
    // 0.22 s. Code that asks whether the hands are full therefore gets the right answer earlier
    // than the player sees the button.
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &box);
    EXPECT_FALSE(ThrowOffered());
    host.Step(1, 0.1f);
    EXPECT_FALSE(ThrowOffered());
    EXPECT_FALSE(PanelShown(ui->playerActions));
    host.Step(2, 0.06f);
    EXPECT_TRUE(ThrowOffered());
    EXPECT_TRUE(PanelShown(ui->playerActions));
    EXPECT_EQ(buttons->ActionAt(0), actions->ThrowAction.get());
    EXPECT_EQ(box.transform().parent(), grabbing->carriableObjectSocket.get());
    // While carried, the box is on a layer of its own, not on the one for interactables. The drop
    // below has to put it back, together with canInteract, or the box could not be picked up
    // again.
    EXPECT_EQ(box.sceneObject().layer(), PlayerInteractionController::GrabbedLayer);

    player->DropCurrentGrabbedObject();
    EXPECT_FALSE(ThrowOffered());
    EXPECT_FALSE(PanelShown(ui->playerActions));
    EXPECT_EQ(box.transform().parent(), nullptr);
    EXPECT_EQ(box.sceneObject().layer(), PlayerInteractionController::InteractablesLayer);
    EXPECT_TRUE(box.canInteract);

    // With the instant flag there is no move to wait for, so the button is offered within the call
    // and no frame is stepped.
    grabbing->TryGrab(box, true);  // instant
    EXPECT_TRUE(ThrowOffered());
}

// A box can be set to lose its body while it is carried. The drop then adds a new one and does not
// restore the old values: the mass was 3 and is now 1, with gravity on and not kinematic. Objects
// that need their own mass after a drop should not use this setting.
TEST_F(WorldTest, ABodyRemovedAtPickUpComesBackAsADefaultBody) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f}, true);
    grabbing->TryGrab(box, true);
    EXPECT_EQ(box.GetComponent<Engine::Rigidbody>(), nullptr);
    player->DropCurrentGrabbedObject();
    auto* body = box.GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 1.0f);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
}

// The box is dropped 0.1 s into its move, before it reaches the hand. The following 0.5 s are
// longer than the whole move takes, so steps that were still pending would show by now: they would
// remove the body, hang the box on the hand again or offer the throw button.
TEST_F(WorldTest, ADropDuringThePickUpMoveEndsItsPendingStepsForGood) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f}, true);
    player->TryGrabObject(box);
    host.Step(1, 0.1f);
    player->DropCurrentGrabbedObject();
    host.Step(5, 0.1f);
    EXPECT_NE(box.GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_TRUE(PlayerInteractionController::CurrentActions.empty());
    EXPECT_EQ(box.transform().parent(), nullptr);
}

TEST_F(WorldTest, ThrowingPushesAlongTheThrowDirectionAndASocketAtTheEndPointThrowsWithoutForce) {
    StartPlayer();
    auto& box = PlaceBox({0, 0.25f, 1.2f});
    grabbing->TryGrab(box, true);
    const Vector3 direction = grabbing->GetThrowDirection();
    EXPECT_NEAR(direction.magnitude(), 1.0f, 1e-4f);
    player->ThrowCurrentGrabbedObject();
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    host.Step(1, 0.02f);
    // The player looks along +z, so the push shows in that component one frame after the throw.
    EXPECT_GT(box.GetRigidbody()->linearVelocity().z, 0.5f);

    grabbing->TryGrab(box, true);
    // Puts the end of the throw line onto its start. The line then has no length, and dividing by
    // it would give an invalid direction; the result has to be zero, and the box simply falls
    // without sideways speed.
    grabbing->throwEndPoint->SetPosition(grabbing->carriableObjectSocket->position());
    EXPECT_EQ(grabbing->GetThrowDirection(), Vector3::zero());
    player->ThrowCurrentGrabbedObject();
    host.Step(1, 0.02f);
    const Vector3 v = box.GetRigidbody()->linearVelocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
}

TEST_F(WorldTest, GrabbedTargetsAndBoundsWithoutASource) {
    StartPlayer();
    auto& box = PlaceBox({3, 0.25f, 3});
    auto& bounds = box.sceneObject().AddComponent<BoundsInfo>();
    // This method takes its colliders from a list, and the list is empty here. The bounds have to
    // be empty at zero then, without an error and without moving the box.
    bounds.calculateBoundsMethod = CalculateBoundsMethod::CustomColliders;
    EXPECT_EQ(box.GetBounds(true).center, Vector3::zero());
    EXPECT_EQ(box.GetBounds(true).extents, Vector3::zero());
    EXPECT_EQ(box.transform().position(), Vector3(3, 0.25f, 3));
    // The automatic method finds the box's own collider of 0.5 m, and extents are half sizes, so
    // 0.25. Further down, 0.33333 / 2 = 0.166665 is rounded to 0.1667. The changed settings are
    // seen at once, so the calls with true do not return an older measurement.
    bounds.calculateBoundsMethod = CalculateBoundsMethod::AutomaticColliders;
    EXPECT_EQ(box.GetBounds(true).extents, Vector3(0.25f, 0.25f, 0.25f));
    box.GetComponent<Engine::BoxCollider>()->SetSize({0.33333f, 0.5f, 0.5f});
    box.GetComponent<Engine::BoxCollider>()->SetCenter({0.1f, 0, 0});
    const Engine::Bounds measured = box.GetBounds(true);
    EXPECT_FLOAT_EQ(measured.extents.x, 0.1667f) << "rounded to 4 places";
    EXPECT_FLOAT_EQ(measured.center.x, 0.1f) << "relative to the object's position";

    InteractionInfo info;
    EXPECT_TRUE(box.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_PICK_UP");
    // The grab puts a second box into the hands. The first one is untouched by it, yet refuses to
    // be picked up from now on.
    grabbing->TryGrab(PlaceBox({-3, 0.25f, 3}), true);
    EXPECT_FALSE(box.CanInteract(info)) << "one carried object at a time";
}

// ---- doors, triggers, the action-buttons view ----

TEST_F(WorldTest, ADoorSwingsWithItsEventAtTheStartAndRefusesTapsWhileSwinging) {
    StartPlayer();
    auto& object = host.CreateObject("Door");
    object.SetLayer(PlayerInteractionController::InteractablesLayer);
    object.transform().SetPosition({0, 1.6f, 2});
    object.AddComponent<Engine::BoxCollider>().SetSize({1, 2, 0.1f});
    auto& leaf = SceneObject::Create("Leaf", object.transform());
    auto& door = object.AddComponent<Door>();
    door.duration = 0.5f;
    // One pivot with its rotation when closed and when open: the leaf turns from a yaw of 0 to 90
    // within the 0.5 s set above.
    door.doorPivots = {{Engine::Ref<Engine::Transform>(leaf.transform()), {0, 0, 0}, {0, 90, 0}}};
    int opened = 0;
    door.OnOpen.Add([&opened] { ++opened; });
    host.Step();
    ASSERT_EQ(Focused(), &door);
    EXPECT_EQ(label->infoText, "UI_OPEN");
    player->TryInteract();
    EXPECT_EQ(opened, 1);
    // The door counts as open from the start of the swing, and its event has been raised by then
    // too. Listeners should not take either as a sign that the doorway is free; whileAnimation
    // tells when the movement has ended.
    EXPECT_TRUE(door.open);
    host.Step(1, 0.2f);
    // The 0.2 s since the last use are beyond the 0.1 s guard between uses, so here it is the door
    // itself that refuses. Two more frames bring the time to 0.6 s, past the swing's 0.5 s.
    player->TryInteract();  // refused while it swings
    EXPECT_TRUE(door.open);
    host.Step(2, 0.2f);
    EXPECT_FALSE(door.whileAnimation);
    EXPECT_NEAR(leaf.transform().localEulerAngles().y, 90, 0.01);
    host.Step();
    EXPECT_EQ(label->infoText, "UI_CLOSE");
}

// Two volumes lie in the same place and differ only in useTriggerEnter. The player is put into
// both, but staying is noted while the enter is handled, so the volume without it reports no
// player at all. Code that asks IsPlayerStayingInTrigger needs the enter switched on.
TEST_F(WorldTest, APlayerTriggerWithoutEnterHandlingNeverSeesThePlayerStay) {
    StartPlayer();
    auto make = [&](bool enter, float x) -> TriggerPlayer& {
        auto& volume = host.CreateObject("Volume");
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
    auto& silent = make(false, 0);
    int entered = 0;
    counting.TriggerEnter.Add([&entered](Engine::Collider&) { ++entered; });
    player->MoveToPosition({0, 0, 3}, false);
    host.Step(5, 0.02f);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(counting.IsPlayerStayingInTrigger());
    EXPECT_FALSE(silent.IsPlayerStayingInTrigger());
}

// The view follows the shared action list. One action fills the first button and leaves the second
// hidden, and a click performs the action of that button. Removing the last action hides the
// panel, so that no empty row remains, and adding one shows it again.
TEST_F(WorldTest, TheActionButtonsViewHidesWithTheLastActionAndShowsWithTheNext) {
    StartPlayer();
    auto a = std::make_shared<CountingAction>();
    manager->AddActions({a});
    EXPECT_TRUE(PanelShown(ui->playerActions));
    EXPECT_TRUE(buttons->buttons[0]->activeSelf());
    EXPECT_FALSE(buttons->buttons[1]->activeSelf());
    buttons->OnButtonClicked(0);
    EXPECT_EQ(a->performed, 1);
    manager->RemoveActions({a});
    EXPECT_FALSE(PanelShown(ui->playerActions));
    EXPECT_FALSE(buttons->buttons[0]->activeSelf());
    manager->AddActions({a});
    EXPECT_TRUE(PanelShown(ui->playerActions));
    manager->AddActions({});  // nothing for an empty list
    EXPECT_EQ(PlayerInteractionController::CurrentActions.size(), 1u);
}

// One call takes away walking, turning and interaction together. Switching interaction off must
// also drop the focus, or a label and its outline would remain for an object that can't be used.
// After the controls are given back, the focus is found anew in the next frame.
TEST_F(WorldTest, PlayerInputAnyTakesAndGivesBackControl) {
    StartPlayer();
    auto& target = Place(2.0f);
    host.Step();
    ASSERT_EQ(Focused(), &target);
    manager->SetPlayerInputAny(false);
    EXPECT_FALSE(movement->AllowMove());
    EXPECT_FALSE(movement->AllowRotate());
    EXPECT_FALSE(interaction->enabled());
    EXPECT_EQ(Focused(), nullptr);
    manager->SetPlayerInputAny(true);
    host.Step();
    EXPECT_EQ(Focused(), &target);
}

// ---- the UI facade with a player ----

TEST_F(WorldTest, TheSevenScreenTakingPopupsHoldTheControlsUntilTheirHideAndTheOthersLeaveThemAlone) {
    StartPlayer();
    // Collects the log from here on, so that the check for zero errors further down covers the
    // showing and hiding of the popups in both tables.
    Engine::Testing::LogCapture log;
    // Bare: the truck popups read an empty hold and no piles.
    auto* truck = &host.CreateObject("Truck").AddComponent<DeliveryTruck>();
    auto* pump = &host.CreateObject("Pump").AddComponent<GasPump>();
    // The summon popup holds its truck, so that one is real.
    auto* summonTruck = &host.CreateObject("Truck").AddComponent<DeliveryTruck>();
    auto upgradeContract = std::make_shared<UpgradeContract>();
    auto deliveryContract = std::make_shared<DeliveryContract>();
    auto& storageObject = host.CreateObject("Storage");
    auto& storage = storageObject.AddComponent<PackagesStorage>();
    storage.maxStorage = 7;
    Package* taken = nullptr;

    // One row of the table of popups that take the controls. handedOver checks, while the popup is
    // open, that it received the object it was shown for. The id is a reference to the facade's
    // own member, so a row can't drift away from the popup it names.
    struct Blocking {
        const char* name;
        std::function<void()> show;
        std::function<bool()> handedOver;
        std::function<void()> hide;
        const UIManager::PopupId& id;
    };
    const Blocking blocking[] = {
        {"storage", [&] { ui->ShowPackagesStorage(&storage, [&](Package* p) { taken = p; }); },
         [&] {
             // The popup is looked up while it is shown, as a hidden one gives null. The capacity
             // of 7 comes from the storage set up above, and the null taken here travels through
             // the callback without turning into a parcel.
             auto* popup = Testing::ShownPopup<PackagesStoragePopup>(gameUI, ui->packagesStoragePopup);
             popup->Take(nullptr);
             return popup->Capacity() == 7 && popup->hideAction && taken == nullptr;
         },
         [&] { ui->HidePackagesStorage(); }, ui->packagesStoragePopup},
        {"fueling", [&] { ui->ShowFueling(pump); },
         [&] { return Testing::ShownPopup<FuelingUIPopup>(gameUI, ui->fuelingPopup)->clickedGasPump == pump; },
         [&] { ui->HideFueling(); }, ui->fuelingPopup},
        {"shipment", [&] { ui->ShowDeliveryTruckShipment(truck); },
         [&] { return Testing::ShownPopup<DeliveryTruckShipmentPopup>(gameUI, ui->deliveryTruckShipment)->deliveryTruck == truck; },
         [&] { ui->HideDeliveryTruckShipment(); }, ui->deliveryTruckShipment},
        {"unload", [&] { ui->ShowDeliveryTruckUnloadAutomatically(truck); },
         [&] {
             return Testing::ShownPopup<DeliveryTruckUnloadAutomaticallyPopup>(gameUI, ui->deliveryTruckUnloadAutomatically)
                        ->deliveryTruck == truck;
         },
         [&] { ui->HideDeliveryTruckUnloadAutomatically(); }, ui->deliveryTruckUnloadAutomatically},
        {"upgrade", [&] { ui->ShowUpgrade(upgradeContract.get()); },
         [&] {
             auto* popup = Testing::ShownPopup<UpgradePopup>(gameUI, ui->upgrade);
             return popup->upgradeContract == upgradeContract.get();
         },
         [&] { ui->HideUpgradeContract(); }, ui->upgrade},
        {"contract", [&] { ui->ShowDeliveryContractUpgradeBuy(deliveryContract.get()); },
         [&] {
             return Testing::ShownPopup<DeliveryContractUpgradeBuyPopup>(gameUI, ui->deliveryContractUpgradeBuy)->deliveryContract ==
                    deliveryContract.get();
         },
         [&] { ui->HideDeliveryContractUpgradeBuy(); }, ui->deliveryContractUpgradeBuy},
        {"context menu", [&] { ui->ShowContextMenu({ButtonInfo{"UI_SHIP_TRUCK", nullptr}, ButtonInfo{"UI_UPGRADE_CONTRACT", nullptr}}); },
         [&] {
             const auto& infos = Testing::ShownPopup<ContextMenuPopup>(gameUI, ui->contextMenu)->buttonInfos;
             return infos.size() == 2 && infos[1].LocalizationKey == "UI_UPGRADE_CONTRACT";
         },
         [&] { ui->HideContextMenu(); }, ui->contextMenu},
    };
    // Each popup is opened with the controls on and has to give them back before the next one
    // comes, so a popup that forgets to do so fails under its own name. The checks between show
    // and hide need the popup to be open.
    for (const Blocking& popup : blocking) {
        SCOPED_TRACE(popup.name);
        popup.show();
        EXPECT_TRUE(PanelShown(popup.id));
        // The back key presses the close button, which hides through the facade and gives the controls back.
        EXPECT_TRUE(gameUI.canvas->GetPopup(popup.id)->UseBackInputFeature());
        EXPECT_NE(gameUI.canvas->GetPopup(popup.id)->_backButton.get(), nullptr);
        EXPECT_TRUE(popup.handedOver());
        EXPECT_FALSE(movement->AllowMove());
        popup.hide();
        EXPECT_FALSE(PanelShown(popup.id));
        EXPECT_TRUE(movement->AllowMove());
    }

    // One row of the popups that appear over the running game. They have no hide call of their own
    // in this table, since the loop closes them through the common HidePopup.
    struct Other {
        const char* name;
        std::function<void()> show;
        const UIManager::PopupId& id;
    };
    // The costs 5, 6 and 7 differ, so a value handed to the wrong popup would be noticed in the
    // checks after the loop.
    const Other others[] = {
        {"reset car", [&] { ui->ShowResetCar(); }, ui->resetCar},
        {"fuel emergency", [&] { ui->ShowBuyFuelEmergency(5); }, ui->buyFuelEmergency},
        {"repair emergency", [&] { ui->ShowBuyCarRepairEmergency(6); }, ui->buyCarRepairEmergency},
        {"repair", [&] { ui->ShowBuyCarRepair(); }, ui->buyCarRepair},
        {"auto gps", [&] { ui->ShowBuyAutoGpsConfirm(7); }, ui->buyAutoGpsConfirm},
        {"summon", [&] { ui->ShowBuyDeliveryTruckSummon(summonTruck); }, ui->buyDeliveryTruckSummon},
        {"rate us", [&] { ui->ShowRateUsPopup(); }, ui->rateUsPopup},
        {"settings", [&] { ui->ShowSettings(); }, ui->settingsPopup},
        {"end day", [&] { ui->ShowEndDay(); }, ui->endDay},
        {"prolong", [&] { ui->ShowPackagesProlongPriority(); }, ui->packagesProlongPriority},
    };
    for (const Other& popup : others) {
        SCOPED_TRACE(popup.name);
        popup.show();
        EXPECT_TRUE(PanelShown(popup.id));
        EXPECT_TRUE(movement->AllowMove());
        ui->HidePopup(gameUI.canvas->GetPopup(popup.id));
        EXPECT_FALSE(PanelShown(popup.id));
    }
    // The loop has closed this popup, so looking it up gives null. It is shown again to check that
    // its cost arrives; the same is done for the popups with the cost of 7 and with the truck.
    EXPECT_EQ(Testing::ShownPopup<BuyFuelEmergencyPopup>(gameUI, ui->buyFuelEmergency), nullptr);
    ui->ShowBuyFuelEmergency(5);
    EXPECT_EQ(Testing::ShownPopup<BuyFuelEmergencyPopup>(gameUI, ui->buyFuelEmergency)->premiumCost, 5);
    ui->ShowBuyAutoGpsConfirm(7);
    EXPECT_EQ(Testing::ShownPopup<BuyAutoGPSConfirmPopup>(gameUI, ui->buyAutoGpsConfirm)->premiumCost, 7);
    ui->ShowBuyDeliveryTruckSummon(summonTruck);
    EXPECT_EQ(Testing::ShownPopup<BuyDeliveryTruckSummonPopup>(gameUI, ui->buyDeliveryTruckSummon)->deliveryTruck.get(), summonTruck);
    // This has to stay ahead of the broken popup below, which logs an error on purpose.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();

    // A popup the canvas cannot make: logged there, nothing handed over, and the controls stay on,
    // since no hide would ever give them back.
    ui->fuelingPopup = VorlGames::VorlUI::Runtime::Scripts::Misc::UIPopupIdentifier::FromText(
        R"({"prefabGetAsset": {"getAssetMethod": "ByResources", "assetPath": "VorlGames/VorlUI/Popups/Missing"}})", "Missing");
    ui->ShowFueling(pump);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Not found popup with Id"));
    EXPECT_TRUE(movement->AllowMove());
}

TEST_F(WorldTest, TheMenuSwapsTheControlsOfTheCurrentModeAndAClosedMenuStillGivesThemBack) {
    StartPlayer();
    auto* menu = gameUI.menu;
    int hides = 0;
    menu->OnHideStart.Add([&] { ++hides; });
    // The menu is closed here, and hiding it must not announce anything, since listeners would
    // react to a closing that did not take place.
    ui->HideMenu();
    EXPECT_EQ(hides, 0) << "closed: nothing";

    auto action = std::make_shared<CountingAction>();
    manager->AddActions({action});
    ASSERT_TRUE(PanelShown(ui->playerActions));
    // Opening the menu hides the walking controls and the action buttons and stops the player. The
    // second call finds the menu open and changes only the tab; taking the controls away twice
    // could otherwise need two closings to bring them back.
    ui->ShowMenuWithTab(1);
    EXPECT_TRUE(PanelShown(ui->menu));
    EXPECT_EQ(menu->ActiveTab(), 1);
    EXPECT_FALSE(PanelShown(ui->playerMovementInputs));
    EXPECT_FALSE(PanelShown(ui->playerActions));
    EXPECT_FALSE(movement->AllowMove());
    ui->ShowMenuWithTab(2);  // open: only the tab
    EXPECT_EQ(menu->ActiveTab(), 2);
    EXPECT_FALSE(movement->AllowMove());
    EXPECT_FALSE(PanelShown(ui->playerActions));
    ui->HideMenu();
    EXPECT_FALSE(PanelShown(ui->menu));
    EXPECT_TRUE(PanelShown(ui->playerMovementInputs));
    EXPECT_TRUE(PanelShown(ui->playerActions)) << "the action buttons are filled again";
    EXPECT_TRUE(movement->AllowMove());

    // The controls are taken away by hand while the menu is closed. SetMenuVisible(false) must
    // still restore walking and the action buttons, so a caller can use it to return to the game
    // without knowing whether the menu was open.
    manager->SetPlayerInputAny(false);
    ui->SetViewVisible(gameUI.canvas, ui->playerActions, false);
    ui->SetMenuVisible(false, -1);
    EXPECT_TRUE(movement->AllowMove());
    EXPECT_TRUE(PanelShown(ui->playerActions));
}

TEST_F(WorldTest, VehicleDoorsAndTheBedAnswerWithTheirLabels) {
    StartPlayer();
    auto& van = host.CreateObject("Van");
    van.transform().SetPosition({0, 0, 2});
    auto& vehicle = van.AddComponent<DeliveryCarVehicle>();
    auto& doorObject = SceneObject::Create("Door", van.transform());
    doorObject.SetLayer(PlayerInteractionController::InteractablesLayer);
    doorObject.transform().SetLocalPosition({0, 1.6f, 0});
    doorObject.AddComponent<Engine::BoxCollider>().SetSize({1, 1, 0.2f});
    auto& door = doorObject.AddComponent<EnterVehicleDoor>();
    host.Step();
    // The test did not set the door's vehicle. After a frame the door refers to the one on its
    // parent object, so a door placed under a vehicle needs no setting of its own.
    ASSERT_EQ(door.vehicle.get(), &vehicle);
    ASSERT_EQ(Focused(), &door);
    EXPECT_EQ(label->infoText, "UI_ENTER");

    // With a box in the hands the door stays in focus but shows why it can't be used. The focus is
    // cleared first, because the label of an object that stays focused is not read again.
    grabbing->TryGrab(PlaceBox({3, 0.25f, 3}), true);
    interaction->ClearCurrentInteractable();
    host.Step();
    EXPECT_EQ(Focused(), &door);
    EXPECT_EQ(label->infoText, "UI_CANT_ENTER_WITH_GRABBED_OBJECT");
    player->DropCurrentGrabbedObject();

    // Getting in hangs the player under the van, so that it travels along, and switches off its
    // walking and its camera. The walking controls make way for the vehicle's; both sets must not
    // be visible together, as they would compete for the same touches.
    door.Interact();
    EXPECT_TRUE(player->InVehicle());
    EXPECT_TRUE(player->InVehicleDeliveryCar());
    EXPECT_FALSE(player->InVehicleForklift());
    EXPECT_EQ(player->transform().parent(), &van.transform());
    EXPECT_FALSE(movement->AllowMove());
    EXPECT_FALSE(camera->sceneObject().activeInHierarchy());
    EXPECT_TRUE(PanelShown(ui->playerVehicleInputs));
    EXPECT_FALSE(PanelShown(ui->playerMovementInputs));

    auto& exit = SceneObject::Create("Exit", van.transform());
    exit.transform().SetLocalPositionAndRotation({-2, 0, 0}, Engine::Quaternion::Euler(10, 45, 0));
    // The exit point lies 2 m to the left of the van, which stands at z = 2, so the player comes
    // out at (-2, 0, 2). The point's pitch of 10 is dropped, as with a teleport. A second attempt
    // to get out answers false, since there is no vehicle left to leave.
    vehicle.getOutPoint = Engine::Ref<Engine::Transform>(exit.transform());
    EXPECT_TRUE(manager->TryExitCurrentVehicle());
    EXPECT_FALSE(player->InVehicle());
    EXPECT_EQ(player->transform().parent(), &manager->transform());
    EXPECT_NEAR((player->transform().position() - Vector3(-2, 0, 2)).magnitude(), 0.0f, 1e-4f);
    EXPECT_NEAR(player->transform().eulerAngles().x, 0, 1e-3);
    EXPECT_TRUE(movement->AllowMove());
    EXPECT_TRUE(camera->sceneObject().activeInHierarchy());
    EXPECT_FALSE(manager->TryExitCurrentVehicle()) << "on foot";

    auto& bedObject = host.CreateObject("Bed");
    auto& bed = bedObject.AddComponent<NextDayInteractable>();
    InteractionInfo info;
    EXPECT_TRUE(bed.CanInteract(info));
    EXPECT_EQ(info.Text, "UI_GO_SLEEP");
    // The bed reports a label even though it can be used; the label is then empty. Using the bed
    // opens the popup for the end of the day and does not change the day by itself.
    EXPECT_TRUE(bed.ShouldShowCantInteractInfo(info));
    EXPECT_TRUE(info.Text.empty()) << "nothing keeps the player awake, so no label";
    bed.Interact();
    EXPECT_TRUE(PanelShown(ui->endDay));
}

TEST_F(WorldTest, FollowersLookersAndEndlessTweens) {
    StartPlayer();
    auto& target = host.CreateObject("Target");
    target.transform().SetPosition({1, 0, 1});
    auto& follower = host.CreateObject("Arrow");
    follower.transform().SetPosition({1, 2, 1});
    // The distance between the two is taken at this moment, so the arrow has to be in its place
    // before the call. It stands at (1, 2, 1) above a target at (1, 0, 1); the distance is (0, 2,
    // 0), and after the target's move to (5, 0, 5) the arrow is at (5, 2, 5).
    follower.AddComponent<FollowingObject>().SetFollowed(&target.transform());
    target.transform().SetPosition({5, 0, 5});
    host.Step();
    EXPECT_EQ(follower.transform().position(), Vector3(5, 2, 5));

    auto& customer = host.CreateObject("Customer");
    // From z = 5 the player at the origin lies in the direction of -z, which is a yaw of 180.
    customer.transform().SetPosition({0, 0, 5});
    customer.AddComponent<LookAtPlayerPosition>();
    host.Step();
    EXPECT_NEAR(customer.transform().eulerAngles().y, 180, 1e-2);
    EXPECT_NEAR(customer.transform().eulerAngles().x, 0, 1e-3) << "yaw only, though the camera is higher";

    auto& sign = host.CreateObject("Sign");
    auto& bob = sign.AddComponent<SimpleLoopLocalMoveTween>();
    bob.moveOffset = {0, 1, 0};
    bob.duration = 1;
    // A short first frame lets the tween begin. The next four frames make 1 s and bring the sign
    // to its offset of 1 m, and another second brings it back; the tolerance of 0.02 covers the
    // extra 0.01 s.
    host.Step(1, 0.01f);
    host.Step(4, 0.25f);
    EXPECT_NEAR(sign.transform().localPosition().y, 1, 0.02);
    host.Step(4, 0.25f);
    EXPECT_NEAR(sign.transform().localPosition().y, 0, 0.02) << "back again, forever";
    EXPECT_TRUE(Engine::Tweening::Tweens::IsTweening(sign.transform()));
    // The tween has no end of its own, so it has to go with its object. A count of 0 shows that it
    // does not stay behind and work on a destroyed transform.
    Engine::Object::Destroy(sign);
    host.Step();
    EXPECT_EQ(Engine::Tweening::Tweens::ActiveCount(), 0);
}

// ---- the authored scene, played with injected input ----

using PlayThroughTest = Testing::PlayThroughTest;

TEST_F(PlayThroughTest, WalkThroughTheWarehouseDoorPickUpABoxAndThrowIt) {
    // The start is compared with the scene's spawn point, because the distances and limits below
    // are measured for a walk from there.
    const Vector3 spawn = Engine::SceneObject::Find("World/Base/PlayerSpawn")->transform().position();
    EXPECT_NEAR((Position() - spawn).magnitude(), 0.0f, 0.05f);
    auto* doorObject = Engine::SceneObject::Find("World/Base/Warehouse/WarehouseDoor");
    ASSERT_NE(doorObject, nullptr);
    auto* door = doorObject->GetComponent<Door>();
    auto* box = Engine::SceneObject::Find("World/Base/Warehouse/Boxes/Box1")->GetComponent<Grabbable>();
    ASSERT_NE(box, nullptr);

    // North towards the closed door: it stops the walk, and it is what the player looks at.
    Hold("w", 3.0f);
    // The walk of 3 s is longer than the way to the door, so the position shows where the door
    // stopped it and not how far the time allowed.
    EXPECT_GT(Position().z, 9.0f);
    EXPECT_LT(Position().z, 9.6f);
    ASSERT_EQ(Focused(), door);

    // A quick tap on the look-around area opens it.
    Tap(kLookArea);
    EXPECT_TRUE(door->open);
    host.StepSeconds(0.7f, 0.02f);
    EXPECT_FALSE(door->whileAnimation);

    // Through the doorway into the hall, up to the first box (a second at 12 km/h is 3.3 m).
    Hold("w", 1.2f);
    EXPECT_GT(Position().z, 12.3f);
    EXPECT_LT(Position().z, 13.3f);
    EXPECT_NEAR(Position().x, 0.0f, 0.05f);

    // Look down at it with a drag down the look-around area, and tap: it goes into the hand.
    const Vector3 eye = player->cameraController->transform().position();
    const Vector3 toBox = box->transform().position() - eye;
    // Looks at height and z only, which is correct as long as the box is straight ahead; the check
    // of x above makes sure of that. The eye is higher than the box, so -toBox.y is positive and
    // the pitch points down.
    const float pitch = std::atan2(-toBox.y, toBox.z) * Engine::FloatMath::Rad2Deg;
    auto* movement = player->MovementController();
    // Turns the angle back into pixels by dividing by the degrees per pixel. Dragging down means a
    // negative y, which lowers the view.
    Drag(kLookArea, {0, -pitch / (movement->rotationSpeed * movement->rotationSensitivity)});
    EXPECT_LT(player->cameraController->transform().forward().y, -0.5f);
    ASSERT_EQ(Focused(), box);
    // The scene reads its texts from the English table ("Pick up"); the label writes them in capitals.
    ASSERT_EQ(InteractionInfoUI::Instance()->infoText, "PICK UP");
    Tap(kLabel);  // this time through the label's own button
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), box);
    host.StepSeconds(0.3f, 0.02f);
    auto* throwButton = Engine::SceneObject::Find("MainMasterCanvas/HUD/PlayerActions/ActionButton0");
    // The button has to be found while it is active. The pointer is kept, so that it can still be
    // asked after the throw has hidden it.
    ASSERT_NE(throwButton, nullptr);
    ASSERT_TRUE(throwButton->activeSelf());

    // Carry it: turn right a quarter and walk; it stays in the hand.
    Drag(kLookArea, {600, 0});
    Hold("w", 1.0f);
    EXPECT_EQ(box->transform().parent(), player->grabbingController->carriableObjectSocket.get());
    // Taken after the walk, so that the distance below measures the throw alone and not the
    // carrying.
    const Vector3 before = box->transform().position();

    // The throw button throws it ahead; it lands on the floor further on.
    Tap(kThrowButton);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    EXPECT_FALSE(throwButton->activeSelf());
    host.StepSeconds(2.0f, 0.02f);
    const Vector3 landed = box->transform().position();
    const Vector3 ahead = player->transform().forward();
    // Measures the flight along the direction the player faces. The turn has changed that
    // direction, so comparing z alone would miss the throw.
    EXPECT_GT(Vector3::Dot(landed - before, ahead), 0.5f);
    EXPECT_NEAR(landed.y, 0.25f, 0.1f);

    // The hall's walls stop the walk: the joystick pushed fully forward, straight on to the east wall.
    auto* joystick = Engine::SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick")->GetComponent<JoystickControllerUI>();
    // A touch of its own on the joystick, moved up by 100 pixels, which gives the full forward
    // input of (0, 1). The touch must be held for the whole walk, since the release sets the input
    // back to zero at once.
    InputInjection::TouchDown(5, {300, 300});
    host.Step(1, 0.02f);
    InputInjection::TouchMove(5, {300, 400});
    host.Step(2, 0.02f);
    EXPECT_TRUE(joystick->isDragging);
    EXPECT_EQ(player->MovementController()->movementInput, Engine::Vector2(0, 1));
    host.StepSeconds(6.0f, 0.02f);
    InputInjection::TouchUp(5, {300, 400});
    host.Step(2, 0.02f);
    EXPECT_FALSE(joystick->isDragging);
    EXPECT_EQ(player->MovementController()->movementInput, Engine::Vector2::zero());
    // At about 3.3 m/s the 6 s would allow some 20 m, so it is the wall that ends the walk. The
    // player faces east after the turn, which is why forward shows up in x.
    EXPECT_GT(Position().x, 14.0f);
    EXPECT_LT(Position().x, 14.6f);
}

// Follows one touch through its whole life and compares the centres of the stick and the knob on
// the screen. The base moves to the point of the press, so the thumb need not find it, and the
// knob shows the offset from there. After the release both have to be back where they started, or
// the next rest position would creep across the screen.
TEST_F(PlayThroughTest, TheStickJumpsToWhereTheDragBeganItsKnobFollowsTheFingerUpToItsRangeAndBothGoBackToRest) {
    auto* area = SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick");
    auto* stick = SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick/Stick");
    auto* knob = SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/Joystick/Stick/Knob");
    ASSERT_TRUE(area && stick && knob);
    auto& stickRect = dynamic_cast<Engine::UI::RectTransform&>(stick->transform());
    auto& knobRect = dynamic_cast<Engine::UI::RectTransform&>(knob->transform());
    auto* group = stick->GetComponent<Engine::UI::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Compares centres to within half a pixel, so the size and pivot of the two rectangles play no
    // part.
    auto expectAt = [](const Engine::UI::RectTransform& rt, Engine::Vector2 point) {
        const Engine::Vector2 c = rt.screenRect().center();
        EXPECT_NEAR(c.x, point.x, 0.5f);
        EXPECT_NEAR(c.y, point.y, 0.5f);
    };
    // At rest it is seen, whole, in the lower left of its area.
    ASSERT_TRUE(stick->activeInHierarchy());
    const Engine::Vector2 rest = stickRect.screenRect().center();
    const Engine::Rect areaRect = dynamic_cast<Engine::UI::RectTransform&>(area->transform()).screenRect();
    const Engine::Rect stickAtRest = stickRect.screenRect();
    EXPECT_TRUE(stickAtRest.xMin() >= areaRect.xMin() && stickAtRest.yMin() >= areaRect.yMin() && stickAtRest.xMax() <= areaRect.xMax() &&
                stickAtRest.yMax() <= areaRect.yMax());
    expectAt(knobRect, rest);
    EXPECT_EQ(group->alpha(), 1.0f);

    const Engine::Vector2 press(420, 330);
    InputInjection::TouchDown(5, press);
    host.Step(1, 0.02f);
    InputInjection::TouchMove(5, press + Engine::Vector2(0, 60));
    host.Step(2, 0.02f);
    // The base stays at the press of (420, 330) while the knob goes along with the finger by 60
    // pixels, which is within its range. The alpha of 0.8 marks the stick as held; at rest it is
    // 1.
    expectAt(stickRect, press);
    expectAt(knobRect, press + Engine::Vector2(0, 60));
    EXPECT_FLOAT_EQ(group->alpha(), 0.8f);
    // Past the stick's range the knob stays at its rim, in the finger's direction.
    InputInjection::TouchMove(5, press + Engine::Vector2(300, 0));
    host.Step(2, 0.02f);
    // The finger is 300 pixels to the right, but the knob stops after 100, at (520, 330). The base
    // does not follow the finger.
    expectAt(knobRect, press + Engine::Vector2(100, 0));
    EXPECT_EQ(Engine::UI::GraphicRaycaster::RaycastTopmost(press), area);  // the stick's pictures take no presses

    InputInjection::TouchUp(5, press + Engine::Vector2(300, 0));
    host.Step(2, 0.02f);
    expectAt(stickRect, rest);
    expectAt(knobRect, rest);
    EXPECT_EQ(group->alpha(), 1.0f);
}

// The row offers the tools that are not in hand, so with two tools one button is visible and they
// change places with each switch. The state is read from the objects themselves while the taps go
// to the screen, which tests the whole way from touch to tool.
TEST_F(PlayThroughTest, TheToolButtonsSwitchTheToolInHandAndTheJumpButtonChangesNothing) {
    // Found through the row, as a hidden button is not found by name.
    Engine::Transform& row = Engine::SceneObject::Find("MainMasterCanvas/HUD/PlayerMovementInputs/ToolsButtons")->transform();
    ASSERT_NE(row.Find("Hands"), nullptr);
    ASSERT_NE(row.Find("Scanner"), nullptr);
    Engine::SceneObject* hands = &row.Find("Hands")->sceneObject();
    Engine::SceneObject* scanner = &row.Find("Scanner")->sceneObject();
    ASSERT_TRUE(player->IsCurrentTool("hands"));
    EXPECT_FALSE(hands->activeSelf());
    EXPECT_TRUE(scanner->activeSelf());

    // A tap on the offered tool puts it in hand; the row then offers the other one.
    Tap(kScannerButton);
    EXPECT_TRUE(player->IsCurrentTool("scanner"));
    EXPECT_TRUE(hands->activeSelf());
    EXPECT_FALSE(scanner->activeSelf());
    Tap(kHandsButton);
    EXPECT_TRUE(player->IsCurrentTool("hands"));
    EXPECT_FALSE(hands->activeSelf());

    // A button without a tool id does nothing.
    scanner->GetComponent<SetPlayerTool>()->playerToolId.clear();
    Tap(kScannerButton);
    EXPECT_TRUE(player->IsCurrentTool("hands"));

    // Jumping is not part of this game: the tap is heard and the player stays where it is.
    const Vector3 before = Position();
    Tap(kJumpButton);
    EXPECT_NEAR((Position() - before).magnitude(), 0.0f, 0.001f);
    EXPECT_TRUE(player->IsCurrentTool("hands"));

    // Picking up a box hides every tool button; dropping it offers the tools not in hand again.
    auto* box = Engine::SceneObject::Find("World/Base/Warehouse/Boxes/Box1")->GetComponent<Grabbable>();
    ASSERT_NE(box, nullptr);
    // Grabbed directly and without the move, since picking up by touch is covered by another test.
    // Hiding the tool buttons keeps the player from changing tools with full hands.
    ASSERT_TRUE(player->grabbingController->TryGrab(*box, true));
    host.Step(2, 0.02f);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), box);
    EXPECT_FALSE(hands->activeSelf());
    EXPECT_FALSE(scanner->activeSelf());
    Tap(kThrowButton);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), nullptr);
    EXPECT_FALSE(hands->activeSelf());
    EXPECT_TRUE(scanner->activeSelf());
}

// Levels are counted from 0 inside and shown from 1: level 0 reads 1, adding a level gives 2, and
// level 4 gives 5. The experience is set to three quarters of what the next level needs, whatever
// that number is, so the bar has to be filled to 0.75.
TEST_F(PlayThroughTest, TheTopBarShowsTheLevelFromOneAndItsButtonsOpenSettingsTheMapAndTheLastTab) {
    UIManager* ui = UIManager::Instance();
    ASSERT_TRUE(PanelShown(ui->topBar));
    auto* levelObject = Engine::SceneObject::Find("MainMasterCanvas/TopBar/Level");
    ASSERT_NE(levelObject, nullptr);
    auto* level = levelObject->GetComponent<LevelElementUI>();
    ASSERT_NE(level, nullptr);
    auto* levels = LevelManager::Instance();
    levels->SetLevel(0);
    levels->SetExp(levels->GetExpForNextLevel(0) * 3 / 4);
    EXPECT_EQ(level->levelLabel->text, "1");
    EXPECT_FLOAT_EQ(level->expFilledImage->fillAmount(), 0.75f);
    // A level-up redraws it as well.
    levels->AddLevel(1);
    EXPECT_EQ(level->levelLabel->text, "2");

    // While hidden it does not follow; the next showing draws what changed.
    ui->SetTopBarVisible(false, true);
    host.Step(2, 0.02f);
    // Changed while the bar is hidden. The old text of 2 has to remain now, and 5 has to appear
    // with the showing, which proves that the bar reads its values afresh when it becomes visible.
    levels->SetLevel(4);
    EXPECT_EQ(level->levelLabel->text, "2");
    ui->SetTopBarVisible(true, true);
    host.Step(2, 0.02f);
    EXPECT_EQ(level->levelLabel->text, "5");

    Tap(kSettingsButton);
    EXPECT_TRUE(PanelShown(ui->settingsPopup));
    ui->HideSettings();
    // Gives the closing a second to finish; a popup that is still fading could catch the next tap.
    host.StepSeconds(1.0f, 0.02f);
    ASSERT_FALSE(PanelShown(ui->settingsPopup));

    // The map button opens the menu on its map tab.
    Tap(kMapButton);
    host.StepSeconds(0.5f, 0.02f);
    ASSERT_TRUE(PanelShown(ui->menu));
    EXPECT_EQ(ui->GetMenuView()->ActiveTab(), 2);
    // Chooses another tab than the map's before closing. If the menu button opened a fixed tab or
    // the one of the map button, the last check would find 2 instead of 1.
    ui->GetMenuView()->SetTabActive(1);
    ui->SetMenuVisible(false);
    host.StepSeconds(1.0f, 0.02f);
    ASSERT_FALSE(PanelShown(ui->menu));
    ASSERT_TRUE(PanelShown(ui->topBar));

    // The menu button opens it again on the tab last asked for.
    Tap(kMenuButton);
    host.StepSeconds(0.5f, 0.02f);
    EXPECT_TRUE(PanelShown(ui->menu));
    EXPECT_EQ(ui->GetMenuView()->ActiveTab(), 1);
}

TEST_F(PlayThroughTest, ACustomerTakesOnlyItsParcelPaysASecondLaterAndWalksOffWithIt) {
    // Catches the log of the whole delivery; the last line of the test asks for no error and no
    // exception, which also covers the steps that run on timers.
    Engine::Testing::LogCapture log;
    PastTheCustomerSteps();
    // The time of day is in seconds: 10 * 3600 = 36000.
    GameTimeManager::Instance()->CurrentTime = 36000;  // 10:00, within the customer hours
    auto* saver = GameDataSaver::Instance();
    saver->SetDeliveredPackagesCount(5);  // past the deliveries an interstitial waits for
    // The player rated the game already, so no rate-us popup stands between the payment and the gate.
    auto rated = std::make_shared<RateUsDatabox>();
    rated->WasRated = true;
    saver->SetRateUsData(rated);
    // With the next time at 0 the waiting time between two interstitials has passed, so the gate
    // is held back neither by the clock nor, with the count of 5, by the number of deliveries.
    GameManager::Instance()->nextInterstitialTime = 0;
    auto* parcels = PackagesManager::Instance();
    auto* city = CityManager::Instance();
    EXPECT_EQ(city->Validate(), std::vector<std::string>{});
    EXPECT_EQ(city->CheckSpotsHoldTheDailyDemand(), "") << "the shipped contracts' busiest day fits the city";
    // A value of -1 stands for an event that has not happened. The collecting is noted on two
    // clocks, because the customer's leaving is measured in game time and the interstitial in real
    // time.
    float handedOver = -1, collected = -1, collectedReal = -1;
    const auto gaveToken = WaitForDeliveryNpc::OnGivePackageEvent.Add([&handedOver] { handedOver = Engine::Time::time(); });
    const auto paidToken = WaitForDeliveryNpc::OnGetMoneyEvent.Add([&collected, &collectedReal] {
        collected = Engine::Time::time();
        collectedReal = Engine::Time::realtimeSinceStartup();
    });

    // Truck A's parcels go onto the racks; the customer of the first one is visited.
    DeliveryTruck& truck = *DeliveryTrucksManager::Instance()->Trucks()[0];
    const auto racked = truck.MoveAllPackagesFromStacksToPlayerBaseRacks();
    // Two parcels are needed: one that the customer waits for and one that it has to refuse.
    ASSERT_GE(racked.size(), 2u);
    Package& awaited = *racked[0];
    Package& other = *racked[1];
    NpcCityPoint* spot = city->GetPoint(awaited.DeliveryOrder->CityPointId);
    ASSERT_NE(spot, nullptr);
    ASSERT_EQ(spot->GetPackage(), &awaited);
    // A scattered decorative parcel of the base given the same id text.
    Package* lookalike = nullptr;
    for (Package* parcel : Engine::Object::FindAllComponents<Package>())
        if (!parcel->DeliveryOrder) lookalike = parcel;
    ASSERT_NE(lookalike, nullptr);
    // Both parcels now show the same id text, and they differ in that the decorative one has no
    // order. A customer that compared only the text would accept it and pay for the wrong object.
    lookalike->SetLetterAndNumber(awaited.Letter, awaited.Number);
    ASSERT_EQ(lookalike->Id, awaited.Id);

    // With another parcel from the rack in the hands, the player walks up to the spot from its
    // leave side: the customer appears and refuses it.
    player->GetPackageFromPackagePlace(*other.PackagePlace);
    host.StepSeconds(0.5f, 0.02f);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &other);
    WalkUpTo(*spot);
    // The customer exists for the player only while the player is near the spot, so it is looked
    // up after the walk and not before.
    ASSERT_TRUE(spot->IsNpcActive());
    auto* customer = dynamic_cast<WaitForDeliveryNpc*>(spot->npc.get());
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->packageText->GetText(), awaited.Id);
    LookAt(customer->transform().position() + Vector3(0, 1.2f, 0));
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_WRONG_PACKAGE"));
    // The tap goes to the focused customer. It must change nothing: the parcel stays in the hands
    // and the delivery stays open.
    Tap(kLookArea);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &other);
    EXPECT_FALSE(customer->deliveryDone);

    // The lookalike is refused too (the label is asked again, as when the focus comes anew); the
    // awaited parcel itself, taken off its rack slot, is accepted.
    player->DropCurrentGrabbedObject();
    player->grabbingController->TryGrab(*lookalike, true);
    player->ResetCurrentInteractable();
    host.Step(2, 0.02f);
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_WRONG_PACKAGE"));
    Tap(kLookArea);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), lookalike);
    EXPECT_FALSE(customer->deliveryDone);
    player->DropCurrentGrabbedObject();
    PackagePlace* slot = awaited.PackagePlace.get();
    ASSERT_NE(slot, nullptr);
    player->GetPackageFromPackagePlace(*slot);
    host.StepSeconds(0.5f, 0.02f);
    ASSERT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &awaited);
    // Taking the parcel has to free its slot on the rack, or the rack would count a parcel that is
    // no longer there.
    EXPECT_FALSE(slot->HaveAnyPackage());
    player->ResetCurrentInteractable();
    host.Step(2, 0.02f);
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_GIVE_PACKAGE"));
    auto* currencies = GameCurrencies::Instance();
    // Money and reward are read before the tap, as fixed values to compare with after the payment.
    const double money0 = currencies->GetAmount(GameCurrencies::MoneyCurrency.get());
    const float reward = awaited.GetCompleteDeliveryOrderReward();
    Tap(kLookArea);
    ASSERT_TRUE(customer->deliveryDone);
    EXPECT_GE(handedOver, 0.0f);
    EXPECT_FALSE(player->HaveGrabbedObject());
    // The parcel leaves the player's hands and hangs on the customer. The money appears in the
    // same moment but can't be used yet.
    EXPECT_EQ(awaited.transform().parent(), customer->packagePoint.get());
    NpcMoneyInteractable* moneyObject = customer->moneyInteractable.get();
    ASSERT_TRUE(moneyObject->sceneObject().activeSelf());
    EXPECT_FALSE(moneyObject->canInteract);

    // The player backs off out of the spot, which hides the customer; the money becomes usable
    // 1 s of game time after the hand-over all the same.
    InputInjection::Key("s", true);
    // Allows at most 50 frames, 1 s, for leaving the spot. The customer's delay has to run on
    // although its object is hidden; a timer tied to the active object would stop here, and the
    // money would remain locked.
    ASSERT_TRUE(host.StepUntil([spot] { return !spot->IsNpcActive(); }, 50, 0.02f));
    InputInjection::Key("s", false);
    // The two waits enclose the delay of 1 s: the first stops within a frame of 0.97 s and finds
    // the money locked, the second within a frame of 1.01 s and finds it usable.
    host.StepUntil([&] { return Engine::Time::time() - handedOver >= 0.97f; }, 100, 0.02f);
    EXPECT_FALSE(moneyObject->canInteract);
    host.StepUntil([&] { return Engine::Time::time() - handedOver >= 1.01f; }, 100, 0.02f);
    EXPECT_TRUE(moneyObject->canInteract);
    EXPECT_FALSE(spot->IsNpcActive());
    // Back in, the customer shows again, holding out the money.
    InputInjection::Key("w", true);
    ASSERT_TRUE(host.StepUntil([spot] { return spot->IsNpcActive(); }, 50, 0.02f));
    host.StepSeconds(0.2f, 0.02f);
    InputInjection::Key("w", false);
    host.Step(2, 0.02f);

    // Collecting the money pays once, reports, writes the save and frees the spot.
    const std::size_t rewards0 = Count("NewDesignEvent SC_REWARD_DELIVERY");
    const std::size_t delivered0 = Count("NewDesignEvent PACKAGE_DELIVERED");
    const int freeSpots0 = city->GetFreePointsCount();
    const int slot0 = GameDataSaver::GetLastSaveIndex();
    LookAt(moneyObject->transform().position());
    ASSERT_EQ(Focused(), moneyObject);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_USE"));
    Tap(kLookArea);
    ASSERT_GE(collected, 0.0f);
    // After 0.2 s the guard between two uses has passed, so the second tap is a real attempt. The
    // direct call goes round focus and touch as well; neither may pay a second time.
    host.StepSeconds(0.2f, 0.02f);
    Tap(kLookArea);
    moneyObject->Interact();
    EXPECT_NEAR(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()) - money0, reward, 1e-4);
    EXPECT_FALSE(moneyObject->sceneObject().activeSelf());
    EXPECT_EQ(Count("NewDesignEvent SC_REWARD_DELIVERY"), rewards0 + 1);
    EXPECT_EQ(Count("NewDesignEvent PACKAGE_DELIVERED"), delivered0 + 1);
    // The count was set to 5 at the start, so one delivery makes 6. The parcel is gone from the
    // register and the spot is free for another order.
    EXPECT_EQ(saver->GetDeliveredPackagesCount(), 6);
    EXPECT_EQ(parcels->FindPackage(awaited.Id), nullptr);
    EXPECT_FALSE(spot->HasPackage());
    EXPECT_EQ(city->GetFreePointsCount(), freeSpots0 + 1);
    // A save goes to another slot than the one before it, so a changed index shows that saving
    // took place. The file is then read by itself, which checks what was written and not what is
    // in memory.
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot0);
    const Engine::Storage::Database onDisk = NewestSlotOnDisk();
    EXPECT_EQ(onDisk.GetInt(saver->mainTableId, saver->playerEntryId, saver->deliveredPackagesCount), 6);
    const auto savedIds = onDisk.GetStringList(saver->packagesTableId, saver->packagesEntryId, saver->packagesIdsField);
    ASSERT_NE(savedIds, nullptr);
    // The delivered parcel must be missing from the saved list and the other one present. Were the
    // save written before the parcel was removed, loading would bring it back after it had been
    // paid.
    EXPECT_EQ(std::find(savedIds->begin(), savedIds->end(), awaited.Id), savedIds->end());
    EXPECT_NE(std::find(savedIds->begin(), savedIds->end(), other.Id), savedIds->end());

    // A second after collecting, the customer walks to the spot's leave point with the parcel in its
    // hands and is gone with it on arrival.
    Engine::Ref<WaitForDeliveryNpc> figure(customer);
    // References that become empty when their object is destroyed. The customer and the parcel go
    // at the end of the walk, so the raw pointer and the plain reference must not be used after
    // that.
    Engine::Ref<Package> delivered(awaited);
    // The expected walking time in seconds, distance divided by speed. A way of 3 m at 1.5 m/s
    // would give 2 s, and the customer would be gone 3 s after collecting, since it first stands
    // for one second.
    const float walk = (spot->LeavePoint()->position() - customer->transform().position()).magnitude() / customer->moveSpeed;
    host.StepUntil([&] { return Engine::Time::time() - collected >= 0.9f; }, 100, 0.02f);
    ASSERT_TRUE(figure);
    // At 0.9 s it still stands, with the parcel moved from the giving point to its hands, and at
    // 1.1 s it walks. The two times enclose the pause of 1 s.
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Idle_Carrying"));
    EXPECT_EQ(awaited.transform().parent(), figure->packageHandsPoint.get());
    host.StepUntil([&] { return Engine::Time::time() - collected >= 1.1f; }, 100, 0.02f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk_Carrying"));
    // No rate-us popup, so 2 s of real time after collecting the interstitial gate is asked.
    const std::string asked = "NewAdEvent FailedShow Interstitial N/A DELIVERY_PACKAGE_TO_NPC";
    const std::size_t asked0 = Count(asked);
    // The gate is asked 2 s after the collecting, on the real clock. The count must be unchanged
    // just before that time and one higher just after it, so asking twice would fail as well.
    host.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - collectedReal >= 1.97f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0);
    host.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - collectedReal >= 2.01f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0 + 1);
    ASSERT_TRUE(host.StepUntil([&] { return !figure; }, 400, 0.02f));
    // The parcel was hanging on the customer and has to disappear with it; otherwise it would be
    // left lying at the leave point.
    EXPECT_FALSE(delivered);
    EXPECT_NEAR(Engine::Time::time() - collected, 1.0f + walk, 0.05f);
    // Both events are static and their handlers write to locals of this test, so they are removed
    // before those variables go.
    WaitForDeliveryNpc::OnGivePackageEvent.Remove(gaveToken);
    WaitForDeliveryNpc::OnGetMoneyEvent.Remove(paidToken);
    EXPECT_EQ(log.Count(Engine::LogType::Error) + log.Count(Engine::LogType::Exception), 0) << log.Text();
}

// Where each registered parcel lies (rack slot, truck pile, truck hold, customer spot) and its order.
std::map<std::string, std::string> Whereabouts() {
    // Maps a parcel's id to a line of text. Two such maps can be compared as a whole, and a
    // difference shows up in the test's output as readable text.
    std::map<std::string, std::string> where;
    for (const auto& ref : PlayerBase::Instance()->packagesPlacesContainer) {
        // The position in this list is the slot's number, and slots without an id are passed over.
        const auto ids = ref->GetPackagesIdsOnPackagesSlots();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (!ids[i].empty()) where[ids[i]] = "rack " + std::to_string(ref->GetId()) + " slot " + std::to_string(i);
    }
    for (DeliveryTruck* truck : DeliveryTrucksManager::Instance()->Trucks()) {
        const auto& piles = truck->GetPackagesStacks();
        for (std::size_t p = 0; p < piles.size(); ++p) {
            const auto onPile = piles[p]->GetPackages();
            // The text is added to what is there and not set, so a parcel listed in two places
            // gets both in its line. Such a doubling would then show in the comparison instead of
            // being hidden by the later place.
            for (std::size_t k = 0; k < onPile.size(); ++k)
                where[onPile[k]->Id] += "truck " + truck->GetId() + " pile " + std::to_string(p) + " #" + std::to_string(k);
        }
        for (const std::string& id : truck->GetPackagesInsideIds()) where[id] += "truck " + truck->GetId() + " hold";
    }
    // Puts the order's data behind the place, as in "truck A pile 0 #2; order ...". A registered
    // parcel that was found nowhere is called loose. The spot may be missing, so it is checked
    // before it is asked whether it holds this very parcel.
    for (Package* parcel : PackagesManager::Instance()->GetPackages()) {
        const DeliveryOrder& order = *parcel->DeliveryOrder;
        const NpcCityPoint* spot = CityManager::Instance()->GetPoint(order.CityPointId);
        std::ostringstream text;
        text << (where.count(parcel->Id) ? where[parcel->Id] : std::string("loose")) << "; order "
             << static_cast<int>(order.Type) << " state " << static_cast<int>(order.State) << " scanned " << order.Scanned
             << " size " << order.Size << " reward " << order.BaseReward << "+" << order.ExtraReward << " due " << order.ExpireDay
             << " figure " << order.NpcId << " contract " << order.DeliveryContractId << " spot " << order.CityPointId
             << (spot && spot->GetPackage() == parcel ? " (held)" : " (not held)");
        where[parcel->Id] = text.str();
    }
    return where;
}

// Brings the parcels into as many different places as possible, writes down where they are, saves,
// starts the game again and compares the two lists. The places are counted before saving, because
// two equal lists would prove little if the parcels had not been spread out.
TEST_F(PlayThroughTest, AfterASaveAndALoadMidDayEveryParcelIsWhereItWasWithItsOrder) {
    DeliveryTruck& truck = *DeliveryTrucksManager::Instance()->Trucks()[0];
    // Two parcels taken off truck A's first pile, scanned and put on the racks by hand.
    PackagePlaceStack& pile = *truck.GetPackagesStacks()[0];
    for (int i = 0; i < 2; ++i) {
        player->GetPackageFromPackagePlace(pile);
        host.StepSeconds(0.5f, 0.02f);
        auto* carried = dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject());
        ASSERT_NE(carried, nullptr);
        // Scanned here so that the save holds scanned and unscanned parcels; a field that is lost
        // or given a default on loading then makes the lists differ.
        player->ScanPackage(*carried);
        PackagesPlacesContainer* rack = PlayerBase::Instance()->GetFirstPackagesPlaceContainerWithFreePlace();
        ASSERT_NE(rack, nullptr);
        player->PutPackageOnPackagePlace(*carried, *rack->GetFirstFreePlace());
        host.StepSeconds(0.5f, 0.02f);
        ASSERT_FALSE(player->HaveGrabbedObject());
    }
    // One of the two pick-ups collected and put into truck A's hold; the other waits at its spot.
    auto* parcels = PackagesManager::Instance();
    const auto inCity = parcels->GetActivePickupPackagesInCity();
    ASSERT_EQ(inCity.size(), 2u);
    Package& collected = *inCity.front();
    // The three steps belong together and in this order: the pick-up is marked as collected, its
    // spot gives it up, and then it goes into the hold. The truck test below does the same.
    parcels->RegisterCompletedPackagePickup(collected);
    parcels->DisconnectPackageFromItsCityPoint(collected);
    ASSERT_TRUE(truck.pickUpPackagesStorage->TryAddPackage(collected, false));
    host.StepSeconds(1.0f, 0.02f);

    const auto before = Whereabouts();
    // The 8 parcels are 2 on racks, 4 left on the piles, 1 in the hold and 1 still at its
    // customer. The collected one has lost its spot, so 7 are held.
    ASSERT_EQ(before.size(), 8u);
    // Counts the lines that contain a piece of text. The semicolon in " hold;" ties the match to
    // the end of the place, and the spaces around "pile" keep it from matching inside other words.
    auto count = [&before](std::string_view what) {
        return std::count_if(before.begin(), before.end(), [what](const auto& entry) { return entry.second.find(what) != std::string::npos; });
    };
    EXPECT_EQ(count("rack "), 2);
    EXPECT_EQ(count(" pile "), 4);
    EXPECT_EQ(count(" hold;"), 1);
    EXPECT_EQ(count("loose; order 1 state 1"), 1) << "the pick-up waiting at its spot";
    EXPECT_EQ(count("(held)"), 7) << "every parcel but the collected pick-up keeps its spot";

    // The game loses the focus, which saves; then it starts again from the disk.
    host.StepUntil([] { return Engine::Time::time() > 6.0f; }, 400, 0.02f);
    // Read directly before the focus is taken away, after the waiting, so a save during the wait
    // can't be mistaken for this one.
    const int slot0 = GameDataSaver::GetLastSaveIndex();
    host.SetFocus(false);
    host.Step(2, 0.02f);
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot0);
    // Starts the game anew. From here on the test asks only the managers' instances, and none of
    // the pointers taken above is used again.
    StartGame();
    EXPECT_EQ(GameDataSaver::Instance()->GetGameRuns(), 2);
    EXPECT_EQ(GameTimeManager::Instance()->CurrentDayNumber, 0u) << "the same day";
    EXPECT_EQ(Whereabouts(), before);
}

TEST_F(PlayThroughTest, APickupCustomerHandsItsParcelOnlyToEmptyHandsAndTheGateIsAskedASecondLater) {
    Engine::Testing::LogCapture log;
    PastTheCustomerSteps();
    // The same conditions as in the delivery test: 10:00, enough deliveries and no waiting time,
    // so that the interstitial gate is really asked at the end.
    GameTimeManager::Instance()->CurrentTime = 36000;
    GameDataSaver::Instance()->SetDeliveredPackagesCount(5);
    GameManager::Instance()->nextInterstitialTime = 0;
    auto* parcels = PackagesManager::Instance();
    const auto inCity = parcels->GetActivePickupPackagesInCity();
    ASSERT_FALSE(inCity.empty());
    Package& held = *inCity.front();
    NpcCityPoint* spot = CityManager::Instance()->GetPoint(held.DeliveryOrder->CityPointId);
    ASSERT_NE(spot, nullptr);

    // With a parcel from truck A in the hands the customer, holding its own, says the hands are full.
    DeliveryTruck& truck = *DeliveryTrucksManager::Instance()->Trucks()[0];
    player->GetPackageFromPackagePlace(*truck.GetPackagesStacks()[0]);
    host.StepSeconds(0.5f, 0.02f);
    ASSERT_TRUE(player->HaveGrabbedObject());
    WalkUpTo(*spot);
    ASSERT_TRUE(spot->IsNpcActive());
    auto* customer = dynamic_cast<WaitForPickupNpc*>(spot->npc.get());
    ASSERT_NE(customer, nullptr);
    // The customer carries its parcel from the start, shown by the parent and by the carrying
    // animation. It is the hand-over in the other direction: here the player's hands have to be
    // empty.
    EXPECT_EQ(held.transform().parent(), customer->packagePoint.get());
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));
    LookAt(customer->transform().position() + Vector3(0, 1.5f, 0));
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_CANT_TAKE_PACKAGE_WITH_SOMETHING_IN_HANDS"));
    Tap(kLookArea);
    EXPECT_FALSE(customer->pickupDone);

    // Hidden by stepping off the spot and shown again by coming back, it still holds its parcel out.
    InputInjection::Key("s", true);
    ASSERT_TRUE(host.StepUntil([spot] { return !spot->IsNpcActive(); }, 50, 0.02f));
    InputInjection::Key("s", false);
    // Spoils the animation on purpose while the customer is hidden. Finding the carrying pose
    // after the return then shows that it is set again with each showing and has not merely
    // lasted.
    customer->PlayAnim(NpcModel::NpcAnimations::Idle);
    InputInjection::Key("w", true);
    ASSERT_TRUE(host.StepUntil([spot] { return spot->IsNpcActive(); }, 50, 0.02f));
    host.StepSeconds(0.2f, 0.02f);
    InputInjection::Key("w", false);
    host.Step(2, 0.02f);
    EXPECT_TRUE(customer->npcModel->animator->IsInState("Idle_Carrying"));

    // Empty hands take it: collected, said so, and the interstitial gate asked 1 s of real time later.
    player->DropCurrentGrabbedObject();
    player->ResetCurrentInteractable();
    host.Step(2, 0.02f);
    ASSERT_EQ(Focused(), customer);
    EXPECT_EQ(InteractionInfoUI::Instance()->infoText, LabelText("UI_TAKE_PACKAGE"));
    const std::string asked = "NewAdEvent FailedShow Interstitial N/A PICKUP_PACKAGE_FROM_NPC";
    const std::size_t asked0 = Count(asked);
    const int pickedUp0 = GameDataSaver::Instance()->GetPickedUpPackagesCount();
    // The touch is made by hand instead of with Tap, so that the real time can be read in the very
    // frame of the release. Extra frames inside a helper would shift the measurement below.
    InputInjection::TouchDown(3, kLookArea);
    host.Step(1, 0.02f);
    InputInjection::TouchUp(3, kLookArea);
    host.Step(1, 0.02f);
    const float tookReal = Engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(customer->pickupDone);
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &held);
    // The pick-up changes the state of the order, raises the counter and frees the spot, and the
    // player holds the same object that the customer had, not a copy.
    EXPECT_EQ(held.DeliveryOrder->State, DeliveryOrderState::WaitToBeDelivery);
    EXPECT_EQ(GameDataSaver::Instance()->GetPickedUpPackagesCount(), pickedUp0 + 1);
    UIManager* ui = UIManager::Instance();
    auto* quickInfo = ui->mainMasterCanvas->FindView<QuickInfoView>(ui->quickInfoView);
    ASSERT_NE(quickInfo, nullptr);
    ASSERT_NE(quickInfo->label.get(), nullptr);
    EXPECT_EQ(quickInfo->label->text, GameText::LocalizeParams("UI_PICKUP_PACKAGE_NPC_INFO", {held.Id}));
    EXPECT_FALSE(spot->HasPackage());
    // The gate is asked 1 s of real time after the taking: not yet at 0.95 s, and once by 1.03 s.
    host.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - tookReal >= 0.95f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0);
    host.StepUntil([&] { return Engine::Time::realtimeSinceStartup() - tookReal >= 1.03f; }, 100, 0.02f);
    EXPECT_EQ(Count(asked), asked0 + 1);
    // It walks off with empty hands and is gone; the parcel stays with the player.
    Engine::Ref<WaitForPickupNpc> figure(customer);
    host.StepSeconds(0.2f, 0.02f);
    ASSERT_TRUE(figure);
    EXPECT_TRUE(figure->npcModel->animator->IsInState("Walk"));
    // The wait ends when the reference becomes empty, within at most 400 frames or 8 s. The parcel
    // has left the customer by then and must not vanish with it.
    ASSERT_TRUE(host.StepUntil([&] { return !figure; }, 400, 0.02f));
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), &held);
    EXPECT_EQ(log.Count(Engine::LogType::Error) + log.Count(Engine::LogType::Exception), 0) << log.Text();
}

// Follows one truck through a day: waiting with its parcels, unloaded, loaded with a pick-up,
// shipped, and away on the next day. The bed serves as a check on the way, since it refuses while
// parcels are on the truck and agrees once the truck has been shipped.
TEST_F(PlayThroughTest, TheFirstDayTruckWaitsAtItsDockTheLockedOnesAreAwayAndTheDayEndsOnceItIsShipped) {
    auto* trucks = DeliveryTrucksManager::Instance();
    ASSERT_NE(trucks, nullptr);
    EXPECT_EQ(trucks->Validate(), std::vector<std::string>{});
    const auto all = trucks->Trucks();
    ASSERT_EQ(all.size(), 3u);
    DeliveryTruck& first = *all[0];
    EXPECT_EQ(first.GetId(), "A");
    EXPECT_FALSE(first.IsGhostActive());
    EXPECT_TRUE(first.ComeToday);
    EXPECT_EQ(first.GetPackagesCountOnStacks(), 6);
    EXPECT_EQ(first.activeInfoText->GetText(), GameText::Localize("UI_TRUCK_WAIT_UNLOADED"));
    EXPECT_EQ(first.nameLabels[0]->GetText(), "Northway Freight");
    EXPECT_FALSE(all[1]->sceneObject().activeSelf()) << "contract B's board comes the day before its seller";
    EXPECT_FALSE(all[2]->sceneObject().activeSelf());
    EXPECT_TRUE(trucks->AnyDeliveryPackageOnAnyDeliveryTruck());
    EXPECT_EQ(trucks->TruckEnterNextDayCount(), 0) << "A comes again on Wednesday; B is not bought";

    // The bed in the base refuses while the truck waits.
    auto* bed = Engine::Object::FindFirstComponent<NextDayInteractable>(true);
    InteractionInfo info;
    ASSERT_NE(bed, nullptr);
    EXPECT_FALSE(bed->CanInteract(info));
    // The text is what matters here, so the returned answer is not used.
    bed->ShouldShowCantInteractInfo(info);
    EXPECT_EQ(info.Text, GameText::Localize("UI_CANT_SLEEP_PACKAGES_ON_TRUCKS"));

    // The racks of the first warehouse level take the parcels: eight slots for six.
    const auto moved = first.MoveAllPackagesFromStacksToPlayerBaseRacks();
    // The 6 parcels of the piles arrive on the racks, and emptying the piles is what opens the
    // truck's hold: its interactable is active now, and the text asks for loading, with 0 of 5
    // places taken.
    EXPECT_EQ(moved.size(), 6u);
    EXPECT_EQ(PlayerBase::Instance()->GetPackagesOnPlacesCount(), 6);
    EXPECT_TRUE(first.pickUpPackagesStorageInteractable->sceneObject().activeSelf());
    EXPECT_EQ(first.activeInfoText->GetText(),
              GameText::Localize("UI_TRUCK_WAIT_LOAD_AND_SHIPPING") + "\n" + GameText::Localize("UI_CAPACITY") + ": 0/5");
    EXPECT_TRUE(trucks->AnyActiveAndNotShippedTruck());
    const auto& events = Engine::Services::GameAnalyticsPlugin::Record().Calls();
    // The list of calls is held by reference, so counting again sees what was added in the
    // meantime. The texts are compared as a whole, so events with additions to the name do not
    // count.
    auto shippedEvents = [&events] { return std::count(events.begin(), events.end(), "NewDesignEvent PACKAGE_SHIPPED"); };
    const auto shipped0 = shippedEvents();
    // A pick-up of contract A, collected, goes into the hold: the event comes with it.
    auto* parcels = PackagesManager::Instance();
    const auto inCity = parcels->GetActivePickupPackagesInCity();
    ASSERT_FALSE(inCity.empty());
    Package* pickup = inCity.front();
    parcels->RegisterCompletedPackagePickup(*pickup);
    parcels->DisconnectPackageFromItsCityPoint(*pickup);
    const std::string pickupId = pickup->Id;
    ASSERT_TRUE(first.pickUpPackagesStorageInteractable->CanPutInPackage(*pickup));
    ASSERT_TRUE(first.pickUpPackagesStorage->TryAddPackage(*pickup, false));
    EXPECT_EQ(shippedEvents(), shipped0 + 1);
    // The reward is asked while the pick-up is in the hold. The shipment empties the hold, so it
    // could not be worked out from its contents afterwards.
    const float reward = first.GetShipmentReward();
    EXPECT_GT(reward, 0.0f);
    auto* currencies = GameCurrencies::Instance();
    const double money0 = currencies->GetAmount(GameCurrencies::MoneyCurrency.get());
    GameManager::Instance()->nextInterstitialTime = 0;
    auto* saver = GameDataSaver::Instance();
    const int shippedTrucks0 = saver->GetShippedDeliveryTrucksCount();
    const int slot0 = GameDataSaver::GetLastSaveIndex();
    trucks->AcceptDeliveryTruckShipment(first, reward, 1);
    host.Step(3, 0.02f);
    // The shipment is on the disk: the count, the truck's record and the parcel list without the pick-up.
    EXPECT_NE(GameDataSaver::GetLastSaveIndex(), slot0);
    const Engine::Storage::Database onDisk = NewestSlotOnDisk();
    EXPECT_EQ(onDisk.GetInt(saver->mainTableId, saver->playerEntryId, saver->shippedDeliveryTrucksCount), shippedTrucks0 + 1);
    const auto truckRecord = onDisk.GetRecord<DeliveryTruckDatabox>(saver->environmentTableId, saver->deliveryEntryId,
                                                                    saver->deliveryTruckPrefixField + "A");
    ASSERT_NE(truckRecord, nullptr);
    // The saved truck has to be marked as shipped and empty at once. With only one of the two
    // written, loading would offer the same parcel for shipment again or leave an empty truck
    // waiting.
    EXPECT_TRUE(truckRecord->Shipped);
    EXPECT_TRUE(truckRecord->PackagesInside.empty());
    const auto savedIds = onDisk.GetStringList(saver->packagesTableId, saver->packagesEntryId, saver->packagesIdsField);
    ASSERT_NE(savedIds, nullptr);
    EXPECT_EQ(std::find(savedIds->begin(), savedIds->end(), pickupId), savedIds->end());
    EXPECT_NEAR(currencies->GetAmount(GameCurrencies::MoneyCurrency.get()) - money0, reward, 1e-4);
    // The second event of the two comes with the shipping; the first came when the parcel was put
    // into the hold.
    EXPECT_EQ(shippedEvents(), shipped0 + 2);
    EXPECT_NE(std::find(events.begin(), events.end(), "NewDesignEvent SC_REWARD_SHIPMENT"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "NewAdEvent FailedShow Interstitial N/A CLOSE_AND_SHIP_TRUCK"), events.end())
        << "the interstitial gate is asked";
    EXPECT_EQ(parcels->FindPackage(pickupId), nullptr);
    EXPECT_FALSE(trucks->AnyActiveAndNotShippedTruck());
    EXPECT_EQ(trucks->TruckLeaveTodayCount(), 1);
    EXPECT_TRUE(bed->CanInteract(info));

    // The leave cinematic of the base for the one truck that goes.
    PlayerBaseTrucksMoveSequence* leave = PlayerBase::Instance()->PlayerBaseLeaveTruckSequence();
    ASSERT_NE(leave, nullptr);
    // Switching the sequence on hides the real trucks, and switching it off shows them again, so
    // the two sets are not seen together. Preparing for one truck leaves just the first of the
    // sequence's trucks active.
    leave->SetEnableSequence(true);
    leave->PrepareTrucks(1);
    EXPECT_TRUE(leave->trucks[0]->activeSelf());
    EXPECT_FALSE(leave->trucks[1]->activeSelf());
    EXPECT_FALSE(leave->realTrucksContainer->activeSelf());
    auto played = leave->Play();
    // Runs for 4.2 s in steps of 0.05 s, after which the container has to be exactly at its end
    // position.
    host.StepSeconds(4.2f, 0.05f);
    EXPECT_EQ(leave->trucksContainer->localPosition(), leave->endPosition);
    leave->SetEnableSequence(false);
    EXPECT_TRUE(leave->realTrucksContainer->activeSelf());

    // Tuesday: truck A is a ghost that can be called, its driver away with the real truck.
    auto* clock = GameTimeManager::Instance();
    // Number and type of the day are separate values and are both set before the trucks are told.
    // With only the number changed, the type would still be that of the first day.
    clock->CurrentDayNumber = 1;
    clock->CurrentDayType = GameTimeManager::GetDayType(1);
    trucks->OnDayChange();
    EXPECT_TRUE(first.IsGhostActive());
    EXPECT_TRUE(first.ghostTruckObject->activeInHierarchy());
    EXPECT_FALSE(first.deliveryTruckDriverNpc->sceneObject().activeInHierarchy());
    EXPECT_TRUE(trucks->CanBeSummon(first));
}

// Teleports and fast travel are a leaving and an arrival for the triggers: the base's player trigger
// hears one exit, reads the player as outside and switches the docks back, and a walk in is one enter.
TEST_F(PlayThroughTest, FastTravelOutOfTheWarehouseLeavesTheBaseInItsOutsideState) {
    auto* base = PlayerBase::Instance();
    ASSERT_NE(base, nullptr);
    TriggerPlayer* trigger = base->triggerPlayer.get();
    ASSERT_NE(trigger, nullptr);
    int enters = 0, exits = 0;
    const auto entered = trigger->TriggerEnter.Add([&enters](Engine::Collider&) { ++enters; });
    const auto left = trigger->TriggerExit.Add([&exits](Engine::Collider&) { ++exits; });
    // True when the list's colliders exist and are switched on. An empty list would also give
    // true, but the checks for false while the player is inside would then fail.
    auto docksOn = [base] {
        return std::all_of(base->collidersToSwitchOnPlayerEnterOrExitBase.begin(), base->collidersToSwitchOnPlayerEnterOrExitBase.end(),
                           [](const Engine::Ref<Engine::Collider>& c) { return c && c->enabled(); });
    };
    const Engine::Transform& spawn = Engine::SceneObject::Find("World/Base/PlayerSpawn")->transform();
    // The test counts changes, so it has to begin outside; otherwise the first move would not be
    // an enter.
    ASSERT_FALSE(trigger->IsPlayerStayingInTrigger());

    player->MoveToPosition({0, 0, 20}, false);
    host.Step(3, 0.02f);
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(trigger->IsPlayerStayingInTrigger());
    EXPECT_FALSE(docksOn());

    // The travel ends at the spawn point, outside the base. It has to arrive as one exit: with
    // none, the base would go on believing that the player is inside and leave the dock colliders
    // off.
    FastTravelManager::Instance()->FastTravelTo(spawn.position(), spawn.rotation(), false, true);
    host.Step(3, 0.02f);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(trigger->IsPlayerStayingInTrigger());
    EXPECT_TRUE(docksOn());

    // Back in on foot: up to the door, open it, through it.
    Hold("w", 3.0f);
    Tap(kLookArea);
    host.StepSeconds(0.7f, 0.02f);
    Hold("w", 1.2f);
    EXPECT_GT(Position().z, 12.0f);
    // The second enter comes from walking through the door, with no further exit. The teleport has
    // therefore left the trigger in a state from which ordinary walking works.
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(trigger->IsPlayerStayingInTrigger());
    EXPECT_FALSE(docksOn());
    // The handlers refer to the local counters, so they are taken off before the test ends.
    trigger->TriggerEnter.Remove(entered);
    trigger->TriggerExit.Remove(left);
}

}  // namespace
}  // namespace Tollmere
