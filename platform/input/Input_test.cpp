// Input actions and bindings: the on-screen stick, keys, touches, the mouse, pointer events and the event system.
#include "platform/core/SceneBehaviour.h"
#include "platform/input/EventSystem.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputControls.h"
#include "platform/input/InputInjection.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/OnScreenStick.h"
#include "platform/input/PointerEvents.h"
#include "platform/input/Touchscreen.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Engine::Input {
namespace {

// Reads an action in every Update, as the game's input system does.
class ActionProbe : public Behaviour {
public:
    // Must be set before the first frame, because Update dereferences it without a null check.
    InputAction* action = nullptr;
    // One entry per Update, so the index counts frames since the probe was added.
    std::vector<bool> triggered;
    std::vector<Vector2> values;

protected:
    // The input step runs in BeginFrame and has already evaluated the action, so this sees the
    // value and trigger of the current frame.
    void Update() override {
        triggered.push_back(action->triggered());
        values.push_back(action->ReadValue<Vector2>());
    }
};

// Writes down every pointer event it gets.
class PointerRecorder : public Behaviour,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    // Kept in dispatch order, so the tests can compare the whole sequence and not just which
    // events came.
    std::vector<std::string> events;
    // Total of the drag deltas. It shows that no movement was lost or counted twice, whatever the
    // number of drag events.
    Vector2 dragSum;
    Vector2 lastPosition;

    void OnPointerDown(PointerEventData& d) override { Note("down", d); }
    void OnPointerUp(PointerEventData& d) override { Note("up", d); }
    void OnPointerClick(PointerEventData& d) override { Note("click", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("begin", d); }
    void OnDrag(PointerEventData& d) override {
        dragSum += d.delta;
        Note("drag", d);
    }
    void OnEndDrag(PointerEventData& d) override { Note("end", d); }

private:
    // Runs inside the dispatch and copies what it needs, since the event data belongs to the
    // caller.
    void Note(const char* what, const PointerEventData& d) {
        events.emplace_back(what);
        lastPosition = d.position;
    }
};

using Events = std::vector<std::string>;

// The host is declared first, so it exists before the asset is loaded and is destroyed after it.
// The left and right pointers are not owned.
struct InputTest : ::testing::Test {
    Testing::TestHost host;
    std::unique_ptr<InputActionAsset> asset = InputActionAsset::LoadFromResources("input/PlayerInput");

    // Screen split: the left half belongs to `left`, the right half to `right`.
    SceneObject* left = nullptr;
    SceneObject* right = nullptr;
    // The lambda captures the fixture and reads both pointers at each raycast. With r left null, a
    // point at x 960 or beyond hits nothing.
    void SplitScreen(SceneObject& l, SceneObject* r = nullptr) {
        left = &l;
        right = r;
        PointerEvents::AddRaycaster([this](const Vector2& p) { return p.x < 960 ? left : right; });
    }
};

// Checks the shipped definition itself, so a change to the resource's Move bindings has to be
// matched here.
TEST_F(InputTest, PlayerDefinitionLoadsWithMoveAndRotate) {
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name(), "Inputs");
    InputActionMap* player = asset->FindActionMap("Player");
    ASSERT_NE(player, nullptr);
    InputAction* move = asset->FindAction("Player/Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->type(), InputActionType::PassThrough);
    EXPECT_EQ(move->bindings().size(), 6u);
    // A bare name and a lookup through the map must give the same action object, not an equal
    // copy.
    EXPECT_EQ(asset->FindAction("Rotate"), player->FindAction("Rotate"));
    // Loading leaves the asset disabled. Enabling it must reach the actions inside its maps as
    // well.
    EXPECT_FALSE(asset->enabled());
    asset->Enable();
    EXPECT_TRUE(asset->enabled());
    EXPECT_TRUE(move->enabled());
}

// Steps the stick through press, half deflection, rest, overshoot and release. The probe records
// the trigger in each frame, while the direct reads check what stays readable after it.
TEST_F(InputTest, MoveReadsTheOnScreenStickAndTriggersOnlyInTheFrameOfAChange) {
    asset->Enable();
    InputAction& move = *asset->FindAction("Player/Move");
    SceneObject& stickObject = host.CreateObject("Stick");
    auto& stick = stickObject.AddComponent<OnScreenStick>();
    stick.controlPath = "<Gamepad>/rightStick";
    stick.movementRange = 100.0f;
    SplitScreen(stickObject);
    auto& probe = host.CreateObject("Probe").AddComponent<ActionProbe>();
    probe.action = &move;

    // A press alone leaves the stick at zero, so this frame is recorded as not triggered.
    InputInjection::TouchDown(0, {200, 200});
    host.Step();
    // 50 to the right of the press point, divided by the range of 100, gives 0.5.
    InputInjection::TouchMove(0, {250, 200});
    host.Step();
    EXPECT_TRUE(probe.triggered.back());
    EXPECT_EQ(probe.values.back(), Vector2(0.5f, 0.0f));
    host.Step();
    // Without new input the trigger falls, but the value stays: a held stick keeps reading 0.5.
    EXPECT_FALSE(probe.triggered.back());
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0.5f, 0.0f));
    // The offset from the press point is (0, 300), three times the range, so both the value and
    // the drawn knob have to be limited.
    InputInjection::TouchMove(0, {200, 500});  // beyond the range: clamped to length 1
    host.Step();
    EXPECT_TRUE(probe.triggered.back());
    EXPECT_EQ(probe.values.back(), Vector2(0.0f, 1.0f));
    EXPECT_EQ(stick.knobOffset(), Vector2(0.0f, 100.0f));
    InputInjection::TouchUp(0, {200, 500});
    host.Step();
    EXPECT_TRUE(probe.triggered.back());  // the release to zero is a change too
    EXPECT_EQ(probe.values.back(), Vector2::zero());
    host.Step();
    EXPECT_FALSE(probe.triggered.back());
    // One entry for each of the six steps: press, move, rest, move, release, rest.
    EXPECT_EQ((std::vector<bool>{false, true, false, true, true, false}), probe.triggered);
}

// Covers the key composite and then what a disabled action reports while its control is still
// held.
TEST_F(InputTest, KeyboardCompositeGivesUnitVectorsAndDisabledActionsReadZero) {
    asset->Enable();
    InputAction& move = *asset->FindAction("Move");
    InputInjection::Key("w", true);
    host.Step();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(0, 1));
    EXPECT_TRUE(move.triggered());
    InputInjection::Key("d", true);
    host.Step();
    // Up (0, 1) and right (1, 0) add up to (1, 1) with length 1.414. Scaled to length 1, each part
    // is 0.7071, so a diagonal is no stronger than a straight direction.
    Vector2 v = move.ReadValue<Vector2>();
    EXPECT_NEAR(v.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(v.y, 0.7071f, 1e-3f);
    // Reading the vector as a float gives its length, here 1, not its x of 0.7071.
    EXPECT_NEAR(move.ReadValue<float>(), 1.0f, 1e-5f);
    EXPECT_EQ(asset->FindAction("Rotate")->ReadValue<Vector2>(), Vector2::zero());  // not bound to the keys
    InputInjection::Key("w", false);
    InputInjection::Key("d", false);
    host.Step();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2::zero());
    // Move is a pass-through action, so the return to zero triggers it. A value action is canceled
    // instead, as the test of the phases shows.
    EXPECT_TRUE(move.triggered());

    // The key is written before the action is disabled and is not released, so the control holds
    // its value throughout. What changes is whether the action reads it.
    InputInjection::Key("a", true);
    asset->Disable();
    host.Step();
    EXPECT_FALSE(move.triggered());
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2::zero());
    asset->Enable();  // a key already held shows up at the next read
    host.Step();
    EXPECT_EQ(move.ReadValue<Vector2>(), Vector2(-1, 0));
}

// Builds an asset in code and puts the callbacks of both actions into one log, which fixes their
// order within a frame as well as their number.
TEST_F(InputTest, ValueAndButtonActionsRaiseTheirPhases) {
    InputActionAsset own("Test");
    InputActionMap& map = own.AddActionMap("Map");
    InputAction& value = map.AddAction("Aim", InputActionType::Value);
    value.AddBinding({"<Gamepad>/leftStick", "", false, false});
    InputAction& button = map.AddAction("Jump", InputActionType::Button, "Button");
    button.AddBinding({"<Keyboard>/space", "", false, false});
    std::vector<std::string> log;
    value.started.Add([&](const InputAction::CallbackContext&) { log.push_back("started"); });
    value.performed.Add([&](const InputAction::CallbackContext& c) {
        // std::to_string writes a float with six decimals, hence "performed 0.500000" in the
        // expected log.
        log.push_back("performed " + std::to_string(c.ReadValue<Vector2>().x));
    });
    value.canceled.Add([&](const InputAction::CallbackContext&) { log.push_back("canceled"); });
    button.performed.Add([&](const InputAction::CallbackContext&) { log.push_back("jump"); });
    // Bindings and callbacks are in place before this, so the first evaluation already sees them.
    own.Enable();

    // Leaving zero raises started and performed in the same frame. The stick's action is evaluated
    // before the button's, so "jump" comes third in the log.
    InputInjection::SetControl("<Gamepad>/leftStick", {0.5f, 0});
    InputInjection::Key("space", true);
    host.Step();
    EXPECT_TRUE(button.triggered());
    // The same control goes from 0.5 to 1, which gives a second performed without another started.
    InputInjection::SetControl("<gamepad>/LEFTSTICK", {1, 0});  // paths ignore case
    host.Step();
    // Space is still held. A button action triggers on the press and not again while it stays
    // down.
    EXPECT_FALSE(button.triggered());
    InputInjection::SetControl("<Gamepad>/leftStick", {0, 0});
    host.Step();
    EXPECT_FALSE(value.triggered());  // going back to zero cancels a value action
    EXPECT_EQ(log,
              (std::vector<std::string>{"started", "performed 0.500000", "jump", "performed 1.000000", "canceled"}));
}

// Three queued events for two fingers must not collapse: finger 3 is seen as Began and then as
// Ended, although it was already up before the first frame.
TEST_F(InputTest, TouchesShowEveryPhaseForAFrameEvenWhenTheyComeBetweenTwoFrames) {
    InputInjection::TouchDown(3, {10, 20});
    InputInjection::TouchUp(3, {10, 20});
    InputInjection::TouchDown(4, {30, 40});
    host.Step();
    // Finger 3 counts as a touch here because its release is held back for the next frame.
    ASSERT_EQ(Touchscreen::touchCount(), 2);
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Touchscreen::GetTouch(1).fingerId, 4);
    InputInjection::TouchMove(4, {35, 40});
    host.Step();
    // The delayed release of finger 3 and the move of finger 4 share this frame: one finger's wait
    // does not hold up another.
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Touchscreen::GetTouch(1).phase, TouchPhase::Moved);
    // From x 30 to x 35 since the previous frame.
    EXPECT_EQ(Touchscreen::GetTouch(1).deltaPosition, Vector2(5, 0));
    host.Step();
    // An ended touch is gone one frame later, so finger 4 moves from index 1 to index 0. Follow a
    // touch by its fingerId, not by its index.
    ASSERT_EQ(Touchscreen::touchCount(), 1);
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Stationary);
    InputInjection::TouchCancel(4);
    host.Step();
    EXPECT_EQ(Touchscreen::GetTouch(0).phase, TouchPhase::Canceled);
    host.Step();
    EXPECT_EQ(Touchscreen::touchCount(), 0);
    Testing::LogCapture log;
    // A bad index logs an error and returns a touch with finger id 0, so the id alone does not
    // tell that the touch is real.
    EXPECT_EQ(Touchscreen::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(log.Contains(LogType::Error, "out of range"));
}

// Runs one gesture after another on the same recorder, clearing its log in between. Each gesture
// uses its own finger id and is released or canceled before the next begins.
TEST_F(InputTest, PointerEventsFollowThePressDragAndReleaseRules) {
    SceneObject& area = host.CreateObject("Area");
    auto& rec = area.AddComponent<PointerRecorder>();
    SceneObject& other = host.CreateObject("Other");
    auto& otherRec = other.AddComponent<PointerRecorder>();
    SplitScreen(area, &other);

    // A tap: down, up, click.
    InputInjection::TouchDown(0, {100, 100});
    host.Step();
    // Five pixels do not start a drag, so neither a begin nor a drag event may show up for this
    // move.
    InputInjection::TouchMove(0, {105, 100});  // within the drag threshold
    InputInjection::TouchUp(0, {105, 100});
    host.Step();
    EXPECT_EQ(rec.events, (Events{"down", "up", "click"}));

    // A drag: begins past the threshold, every movement is a drag event with its delta.
    rec.events.clear();
    InputInjection::TouchDown(1, {100, 100});
    host.Step();
    // Passing the threshold raises begin and the first drag in one frame, and that drag carries
    // the full 30 pixels.
    InputInjection::TouchMove(1, {130, 100});
    host.Step();
    InputInjection::TouchMove(1, {130, 160});
    host.Step();
    InputInjection::TouchUp(1, {130, 160});
    host.Step();
    // A drag does not suppress the click: the release is still over the pressed object. The end of
    // the drag comes after both up and click.
    EXPECT_EQ(rec.events, (Events{"down", "begin", "drag", "drag", "up", "click", "end"}));
    // The deltas (30, 0) and (0, 60) added together.
    EXPECT_EQ(rec.dragSum, Vector2(30, 60));

    // Released over another object: no click for either.
    rec.events.clear();
    InputInjection::TouchDown(2, {100, 100});
    host.Step();
    // The release itself is 1400 pixels away, so it starts a drag and delivers one drag event
    // before up. The other object lies under the release but was not pressed, so it hears nothing.
    InputInjection::TouchUp(2, {1500, 100});
    host.Step();
    EXPECT_EQ(rec.events, (Events{"down", "begin", "drag", "up", "end"}));
    EXPECT_TRUE(otherRec.events.empty());

    // A canceled touch releases without a click; a disabled handler gets nothing.
    rec.events.clear();
    InputInjection::TouchDown(3, {100, 100});
    host.Step();
    InputInjection::TouchCancel(3);
    host.Step();
    EXPECT_EQ(rec.events, (Events{"down", "up"}));
    rec.events.clear();
    // The object is still hit by the raycast. Just the disabled component is passed over.
    rec.SetEnabled(false);
    InputInjection::TouchDown(4, {100, 100});
    host.Step();
    InputInjection::TouchUp(4, {100, 100});
    host.Step();
    EXPECT_TRUE(rec.events.empty());
}

// The raycaster returns the child in both halves of the test. Who gets the events depends on which
// enabled handlers sit on the child and its parent.
TEST_F(InputTest, HandlersAreFoundUpTheParentsAndASeparateDragTargetTakesThePressAway) {
    SceneObject& parent = host.CreateObject("Parent");
    auto& presser = parent.AddComponent<PointerRecorder>();
    // The child has no handler yet, so the press has to climb to the parent.
    SceneObject& child = SceneObject::Create("Child", parent.transform());
    SplitScreen(child);
    InputInjection::TouchDown(0, {10, 10});
    host.Step();
    InputInjection::TouchUp(0, {10, 10});
    host.Step();
    EXPECT_EQ(presser.events, (Events{"down", "up", "click"}));

    // A stick on the child takes the drag; the parent's press ends without a click.
    presser.events.clear();
    auto& stick = child.AddComponent<OnScreenStick>();
    stick.controlPath = "<Gamepad>/leftStick";
    // The old recorder is switched off, leaving the new one as the parent's enabled handler.
    presser.SetEnabled(false);
    auto& downOnly = parent.AddComponent<PointerRecorder>();
    InputInjection::TouchDown(0, {10, 10});
    host.Step();
    EXPECT_EQ(downOnly.events, (Events{}));  // the child's stick is nearer and takes the press
    InputInjection::TouchMove(0, {60, 10});
    host.Step();
    // The move of 50 pixels fills the stick's default range, so the control reads full deflection.
    EXPECT_EQ(InputControls::Read("<Gamepad>/leftStick"), Vector2(1, 0));
    InputInjection::TouchUp(0, {60, 10});
    host.Step();
    // Letting go must write zero back, or the control would stay deflected with no finger on it.
    EXPECT_EQ(InputControls::Read("<Gamepad>/leftStick"), Vector2::zero());
}

// Calls the handlers directly, without frames or a press event, so the stick has to take its
// origin from the event data.
TEST_F(InputTest, StickFedOnlyDragsMeasuresFromThePressPosition) {
    SceneObject& stickObject = host.CreateObject("Knob");
    auto& stick = stickObject.AddComponent<OnScreenStick>();
    stick.controlPath = "<Gamepad>/rightStick";
    PointerEventData drag;
    drag.pressPosition = {300, 300};
    drag.position = {300, 275};
    stick.OnDrag(drag);
    // The offset is (0, -25). With the default range of 50 that gives -0.5.
    EXPECT_EQ(stick.value(), Vector2(0, -0.5f));
    stick.OnPointerUp(drag);
    EXPECT_EQ(InputControls::Read("<Gamepad>/rightStick"), Vector2::zero());
    // Deflects the stick again, so that there is something for the deactivation to release.
    stick.OnDrag(drag);
    stickObject.SetActive(false);  // switching it off lets go of the control
    EXPECT_EQ(InputControls::Read("<Gamepad>/rightStick"), Vector2::zero());
}

// Each broken definition must give null and an error that names the cause. The last case also
// shows that "A" and "a" count as the same action name.
TEST_F(InputTest, BadDefinitionsAreRefusedWithAClearLine) {
    Testing::LogCapture log;
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {"{ not json", "not a JSON object"},
        {R"({"name": "x"})", "no \"maps\" list"},
        {R"({"maps": [{"name": "P", "actions": [{"name": "Move", "type": "Sideways"}]}]})", "unknown type"},
        {R"({"maps": [{"name": "P", "actions": [], "bindings": [{"action": "Jump", "path": "<Keyboard>/space"}]}]})",
         "unknown action \"Jump\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "A"}, {"name": "a"}]}]})", "defined twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Without this, a message from an earlier case could satisfy the check of a later one.
        log.Clear();
        EXPECT_EQ(InputActionAsset::FromJson(c.json, "test"), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, c.message)) << log.Text();
    }
    // A missing resource gives null as well, so callers have one result to test for.
    EXPECT_EQ(InputActionAsset::LoadFromResources("input/Missing"), nullptr);
}

// Covers the order of merged hits, then which event system is current as they are added, disabled
// and destroyed, and last how long a raycaster lives.
TEST_F(InputTest, EventSystemMergesRaycastersTopmostFirstAndOneIsCurrent) {
    auto& back = host.CreateObject("Back");
    auto& front = host.CreateObject("Front");
    auto& world = host.CreateObject("World");
    auto& canvas = host.CreateObject("Canvas");
    // A world raycaster registered first, then a canvas bound to its object; both answer left of 500.
    EventSystem::AddRaycaster([&](const Vector2& p, std::vector<UIRaycastResult>& hits) {
        // The -1000 puts this hit behind the canvas hits, which carry 10, although its raycaster
        // was registered first.
        if (p.x < 500) hits.push_back({&world, -1000, 0, 3.0f});
    });
    EventSystem::AddRaycaster(canvas, [&](const Vector2& p, std::vector<UIRaycastResult>& hits) {
        if (p.x >= 500) return;
        // Added in the wrong order on purpose: the front object, with 2 against 1, must come out
        // first through sorting.
        hits.push_back({&back, 10, 1});
        hits.push_back({&front, 10, 2});
    });
    EXPECT_EQ(EventSystem::current(), nullptr);

    // With none current, the first enabled event system takes the place by itself.
    auto& first = host.CreateObject("EventSystem").AddComponent<EventSystem>();
    ASSERT_EQ(EventSystem::current(), &first);
    std::vector<SceneObject*> order;
    for (const auto& hit : first.RaycastAll({100, 100})) order.push_back(hit.object);
    EXPECT_EQ(order, (std::vector<SceneObject*>{&front, &back, &world}));
    EXPECT_EQ(first.RaycastTop({600, 100}), nullptr);

    // A second one made current replaces the first; disabling it hands back to the first.
    auto& second = host.CreateObject("EventSystem2").AddComponent<EventSystem>();
    // Adding another does not push out the current one. That takes an explicit SetCurrent.
    EXPECT_EQ(EventSystem::current(), &first);
    EventSystem::SetCurrent(&second);
    EXPECT_EQ(EventSystem::current(), &second);
    second.SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), &first);
    EventSystem::SetCurrent(&second);  // refused while disabled
    EXPECT_EQ(EventSystem::current(), &first);
    // The second is still disabled, so nobody is left to take over and current becomes null.
    Object::DestroyAtOnce(&first.sceneObject());
    EXPECT_EQ(EventSystem::current(), nullptr);
    // Enabling it while the place is empty makes it current, without a SetCurrent call.
    second.SetEnabled(true);
    EXPECT_EQ(EventSystem::current(), &second);

    // The canvas's raycaster goes with the canvas; the world one stays until removed.
    EXPECT_EQ(EventSystem::raycasterCount(), 2);
    Object::DestroyAtOnce(&canvas);
    // The back and front objects still exist, but the raycaster that reported them is gone, so the
    // world object is now on top.
    EXPECT_EQ(second.RaycastTop({100, 100}), &world);
    EXPECT_EQ(EventSystem::raycasterCount(), 1);
}

// With an event system current, InputSystem::Update calls its module and not PointerEvents
// directly, so this covers the other branch of the frame step.
TEST_F(InputTest, PointerEventsGoThroughTheCurrentInputModuleAndTellWhenAPointerIsOverUI) {
    auto& button = host.CreateObject("Button");
    auto& recorder = button.AddComponent<PointerRecorder>();
    EventSystem::AddRaycaster([&](const Vector2& p, std::vector<UIRaycastResult>& hits) {
        if (p.x < 500) hits.push_back({&button});
    });
    auto& esObject = host.CreateObject("EventSystem");
    auto& eventSystem = esObject.AddComponent<EventSystem>();
    auto& module = esObject.AddComponent<InputModule>();
    ASSERT_EQ(eventSystem.inputModule(), &module);

    InputInjection::TouchDown(3, {100, 100});
    host.Step();
    EXPECT_TRUE(eventSystem.IsPointerOverUI());
    EXPECT_TRUE(eventSystem.IsPointerOverUI(3));
    // Finger 4 never touched the screen, and an unknown pointer id counts as not over UI.
    EXPECT_FALSE(eventSystem.IsPointerOverUI(4));
    InputInjection::TouchMove(3, {800, 100});
    host.Step();
    // At x 800 the raycaster reports nothing, although the finger is still held and the button
    // still owns the press.
    EXPECT_FALSE(eventSystem.IsPointerOverUI());
    // Back over the button before the release, so the click is given even though the finger had
    // left it in between.
    InputInjection::TouchMove(3, {101, 100});
    InputInjection::TouchUp(3, {101, 100});
    // The second step lets the ended touch disappear, after which no pointer is left over the UI.
    host.Step(2);
    EXPECT_EQ(recorder.events, (Events{"down", "begin", "drag", "drag", "up", "click", "end"}));
    EXPECT_FALSE(eventSystem.IsPointerOverUI());

    // An event system without an enabled module dispatches nothing while it is current.
    module.SetEnabled(false);
    recorder.events.clear();
    InputInjection::TouchDown(1, {100, 100});
    host.Step();
    EXPECT_TRUE(recorder.events.empty());
    // Being over UI is answered without the module, so it stays true while no events are sent.
    EXPECT_TRUE(eventSystem.IsPointerOverUI(1));
}

// Notes, in each Update, whether the back key went down in that frame.
class BackProbe : public Behaviour {
public:
    // One entry per frame, so a press reported for two frames or missed by Update shows up in the
    // sequence.
    std::vector<bool> backDown;

protected:
    void Update() override { backDown.push_back(Keyboard::BackWentDownThisFrame()); }
};

// Checks Keyboard between the steps and, through the probe, from inside Update, where game code
// would ask.
TEST_F(InputTest, KeysGoDownAndUpForExactlyOneFrameEvenBetweenTwoFrames) {
    auto& probe = host.CreateObject("Probe").AddComponent<BackProbe>();
    // An empty frame first, which gives the leading false in the recorded sequence.
    host.Step();
    // Another spelling than in the reads below: keys are normalized on the way in and on lookup.
    InputInjection::Key("Escape", true);
    EXPECT_FALSE(Keyboard::WentDownThisFrame("escape"));  // seen from the next frame on
    host.Step();
    EXPECT_TRUE(Keyboard::BackWentDownThisFrame());
    EXPECT_TRUE(Keyboard::IsDown("ESCAPE"));
    InputInjection::Key("escape", true);  // held: no new press
    host.Step();
    EXPECT_FALSE(Keyboard::BackWentDownThisFrame());
    InputInjection::Key("escape", false);
    host.Step();
    EXPECT_TRUE(Keyboard::WentUpThisFrame("escape"));
    EXPECT_FALSE(Keyboard::IsDown("escape"));

    // Down and up between two frames: down in one frame, up in the next; other keys are their own.
    InputInjection::Key("escape", true);
    InputInjection::Key("escape", false);
    // Queued behind two escape events, yet it goes down in the same frame as escape, because
    // waiting is per key.
    InputInjection::Key("space", true);
    host.Step();
    EXPECT_TRUE(Keyboard::BackWentDownThisFrame());
    EXPECT_TRUE(Keyboard::WentDownThisFrame("space"));
    EXPECT_FALSE(Keyboard::WentUpThisFrame("escape"));
    host.Step();
    EXPECT_TRUE(Keyboard::WentUpThisFrame("escape"));
    EXPECT_FALSE(Keyboard::BackWentDownThisFrame());
    EXPECT_TRUE(Keyboard::IsDown("space"));
    EXPECT_FALSE(Keyboard::WentDownThisFrame("space"));
    // By step: nothing, press, held, release, second press, its delayed release.
    EXPECT_EQ(probe.backDown, (std::vector<bool>{false, true, false, false, true, false}));
}

// Unlike the keyboard, the mouse has one position shared by its buttons, so the order of events
// matters across buttons and moves.
TEST_F(InputTest, MouseButtonsChangeOnceAFrameAndThePositionFollowsTheirInput) {
    host.Step();
    InputInjection::MouseButton(PointerButton::Primary, true, {10, 20});
    EXPECT_FALSE(Mouse::IsDown(PointerButton::Primary));  // seen from the next frame on
    host.Step();
    EXPECT_TRUE(Mouse::WentDownThisFrame(PointerButton::Primary));
    EXPECT_TRUE(Mouse::IsDown(PointerButton::Primary));
    EXPECT_FALSE(Mouse::IsDown(PointerButton::Secondary));
    EXPECT_EQ(Mouse::position(), Vector2(10, 20));
    // A move changes the position and leaves the button held, without a new press.
    InputInjection::MouseMove({30, 40});
    host.Step();
    EXPECT_FALSE(Mouse::WentDownThisFrame(PointerButton::Primary));
    EXPECT_TRUE(Mouse::IsDown(PointerButton::Primary));
    EXPECT_EQ(Mouse::position(), Vector2(30, 40));

    // Up, down again and a move between two frames: up in one frame, down (at the move's place) in the next.
    InputInjection::MouseButton(PointerButton::Primary, false, {50, 50});
    InputInjection::MouseButton(PointerButton::Primary, true, {60, 60});
    InputInjection::MouseMove({70, 70});
    host.Step();
    EXPECT_TRUE(Mouse::WentUpThisFrame(PointerButton::Primary));
    EXPECT_FALSE(Mouse::IsDown(PointerButton::Primary));
    // The second press waits for the next frame and the move behind it waits too. Otherwise this
    // release would be seen at (70, 70).
    EXPECT_EQ(Mouse::position(), Vector2(50, 50));
    host.Step();
    EXPECT_TRUE(Mouse::WentDownThisFrame(PointerButton::Primary));
    // The press at (60, 60) and the move are taken in one pass, so the position is already the
    // move's.
    EXPECT_EQ(Mouse::position(), Vector2(70, 70));
}

}  // namespace
}  // namespace Engine::Input
