// Collision and trigger events per physics step, and the character controller's walking, steps, ramps and edges.
#include "platform/core/SceneObject.h"
#include "platform/core/FloatMath.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ICollisionHandler.h"
#include "platform/physics/ITriggerHandler.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

// Equal to the fixed step, so a frame of this length runs one physics step and 50 frames make one
// second.
constexpr float kStep = 0.02f;

// Writes "Enter Other 12" and the like for every trigger callback.
class TriggerLog : public SceneBehaviour, public ITriggerHandler {
public:
    std::vector<std::string> lines;
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override {
        // Noted before the callback runs, because onEnter may destroy `other`, whose name and
        // layer are read here.
        Note("Enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay(Collider& other) override { Note("Stay", other); }
    void OnTriggerExit(Collider& other) override { Note("Exit", other); }
    // Counts the lines that start with the prefix: "Enter" matches every enter, "Enter Sensor"
    // just those about one object.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }

private:
    void Note(const char* what, Collider& other) {
        lines.push_back(std::string(what) + " " + other.name() + " " + std::to_string(other.sceneObject().layer()));
    }
};

// Keeps a copy of each Collision in order of arrival, so that a test can look at contacts and
// impulses after the step is over.
class CollisionLog : public SceneBehaviour, public ICollisionHandler {
public:
    std::vector<Collision> enters, stays, exits;
    void OnCollisionEnter(const Collision& c) override { enters.push_back(c); }
    void OnCollisionStay(const Collision& c) override { stays.push_back(c); }
    void OnCollisionExit(const Collision& c) override { exits.push_back(c); }
};

// No Rigidbody is added, so the box is static and takes part in a trigger pair only when the other
// side has a body or is a character.
SceneObject& MakeBox(const std::string& name, const Vector3& position, const Vector3& size, bool trigger = false) {
    SceneObject& go = SceneObject::Create(name);
    go.transform().SetPosition(position);
    auto& box = go.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(trigger);
    return go;
}

// A ball of radius 0.5. A kinematic one goes where the test puts its transform; a dynamic one is
// moved by the simulation.
SceneObject& MakeBall(const std::string& name, const Vector3& position, int layer, bool kinematic) {
    SceneObject& go = SceneObject::Create(name);
    go.SetLayer(layer);
    go.transform().SetPosition(position);
    go.AddComponent<SphereCollider>().SetRadius(0.5f);
    go.AddComponent<Rigidbody>().SetIsKinematic(kinematic);
    return go;
}

class PhysicsEventsTest : public ::testing::Test {
protected:
    void StepFrames(int frames) { host_.Step(frames, kStep); }
    // Moves `go` along +X by `dx` per step for `steps` steps.
    void Sweep(SceneObject& go, float dx, int steps) {
        // One physics step follows each move, so every position on the way is tested and a thin
        // volume is not jumped over as long as `dx` is small.
        for (int i = 0; i < steps; ++i) {
            go.transform().SetPosition(go.transform().position() + Vector3(dx, 0, 0));
            StepFrames(1);
        }
    }
    TestHost host_;
};

// ---------------------------------------------------------------------------------------------
// Triggers

TEST_F(PhysicsEventsTest, EnterAndExitFireOncePerCrossingAndStayEveryStepBetween) {
    auto& volume = MakeBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto& volumeLog = volume.AddComponent<TriggerLog>();
    auto& ball = MakeBall("Ball", {-4, 0, 0}, 12, true);
    auto& ballLog = ball.AddComponent<TriggerLog>();

    // 0.1 m per step from x = -4 to 4: overlapping while |x| <= 1.5, which is 31 steps.
    Sweep(ball, 0.1f, 80);
    // Must hold before front() and back() are used, which are undefined on an empty vector.
    ASSERT_FALSE(volumeLog.lines.empty());
    EXPECT_EQ(volumeLog.lines.front(), "Enter Ball 12");
    EXPECT_EQ(volumeLog.lines.back(), "Exit Ball 12");
    EXPECT_EQ(volumeLog.Count("Enter"), 1);
    EXPECT_EQ(volumeLog.Count("Exit"), 1);
    // Of the 31 overlapping steps the first is the enter, which leaves 30 stays. The tolerance of
    // 1 covers float rounding where |x| is about 1.5, the touching distance.
    EXPECT_NEAR(volumeLog.Count("Stay"), 30, 1);
    // Skips the first and last line. Writing i + 1 < size() avoids subtracting from an unsigned
    // size.
    for (std::size_t i = 1; i + 1 < volumeLog.lines.size(); ++i) EXPECT_EQ(volumeLog.lines[i], "Stay Ball 12");
    // The ball hears the same about the volume.
    EXPECT_EQ(ballLog.lines.front(), "Enter Volume 0");
    // Both logs are fed from the same pair, so their counts must agree exactly even where the
    // number itself may vary by one.
    EXPECT_EQ(ballLog.Count("Stay"), volumeLog.Count("Stay"));
    EXPECT_EQ(ballLog.lines.back(), "Exit Volume 0");

    // Back again: a second crossing, a second enter and exit.
    Sweep(ball, -0.1f, 80);
    EXPECT_EQ(volumeLog.Count("Enter"), 2);
    EXPECT_EQ(volumeLog.Count("Exit"), 2);
}

TEST_F(PhysicsEventsTest, StaysComeOncePerPhysicsStepNotPerFrame) {
    auto& volume = MakeBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto& log = volume.AddComponent<TriggerLog>();
    MakeBall("Ball", {0, 0, 0}, 0, true);
    host_.Step(1, 0.1f);  // five fixed steps in one frame
    // The first of the five steps gives the enter, the other four give stays.
    EXPECT_THAT(log.lines, ElementsAre("Enter Ball 0", "Stay Ball 0", "Stay Ball 0", "Stay Ball 0", "Stay Ball 0"));
    // With a time scale of 0 the ten long frames below contain no fixed step, so the log stays at
    // five lines.
    Time::SetTimeScale(0.0f);
    host_.Step(10, 0.1f);
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST_F(PhysicsEventsTest, TriggersNeedABodyOrACharacterOnOneSide) {
    auto& volume = MakeBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto& log = volume.AddComponent<TriggerLog>();
    auto& wall = MakeBox("Wall", {-3, 0, 0}, {1, 1, 1});
    // The wall goes from x = -3 to 1, well into the volume, but neither side has a body, so the
    // pair is refused.
    Sweep(wall, 0.1f, 40);
    EXPECT_TRUE(log.lines.empty());

    auto& player = SceneObject::Create("Player");
    player.transform().SetPosition({5, 0, 0});
    player.AddComponent<CharacterController>();
    Sweep(player, -0.1f, 50);
    // Contains rather than an exact list, because stays follow the enter while the player is moved
    // on to x = 0.
    EXPECT_THAT(log.lines, ::testing::Contains("Enter Player 0"));
}

TEST_F(PhysicsEventsTest, TheLayerMatrixAppliesToTriggers) {
    auto& volume = MakeBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    volume.SetLayer(3);
    auto& log = volume.AddComponent<TriggerLog>();
    auto& ball = MakeBall("Ball", {-3, 0, 0}, 14, true);
    // The ball then passes through the whole volume, from x = -3 to 3, so only the layer matrix
    // can account for the empty log.
    Physics::IgnoreLayerCollision(3, 14);
    Sweep(ball, 0.1f, 60);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PhysicsEventsTest, ATriggerOnABodysChildRidesAlongAndTellsTheBodysObject) {
    auto& ball = MakeBall("Ball", {-4, 0, 0}, 0, true);
    auto& ballLog = ball.AddComponent<TriggerLog>();
    auto& sensor = SceneObject::Create("Sensor", ball.transform());
    auto& sensorBox = sensor.AddComponent<BoxCollider>();
    sensorBox.SetIsTrigger(true);
    sensorBox.SetSize({0.2f, 0.2f, 0.2f});
    // Three metres above the ball, whose own sphere of radius 0.5 stays far below the post.
    // Whatever the post reports therefore comes from the sensor.
    sensor.transform().SetLocalPosition({0, 3, 0});
    auto& post = MakeBox("Post", {0, 3, 0}, {1, 1, 1});  // static, at the sensor's height only
    auto& postLog = post.AddComponent<TriggerLog>();
    Sweep(ball, 0.1f, 80);
    EXPECT_EQ(postLog.Count("Enter Sensor"), 1);
    EXPECT_EQ(postLog.Count("Exit Sensor"), 1);
    // The log sits on the ball and not on the sensor: events of a trigger that rides on a body
    // also go to the body's object.
    EXPECT_EQ(ballLog.Count("Enter Post"), 1);
    EXPECT_EQ(sensorBox.attachedRigidbody(), ball.GetComponent<Rigidbody>());
}

// The objects are built anew for each case, so the counts start from zero every time.
TEST_F(PhysicsEventsTest, AColliderThatLeavesTheWorldEndsItsOverlapsWithExitsAtTheNextStep) {
    // Each way out, in turn: both sides hear one exit, where the other still can, and back in is one enter.
    struct Case {
        const char* what;
        std::function<void(SceneObject&ball)> leave, back;
        bool ballHearsIt;
    } cases[] = {
        {"collider off", [](SceneObject& b) { b.GetComponent<SphereCollider>()->SetEnabled(false); },
         [](SceneObject& b) { b.GetComponent<SphereCollider>()->SetEnabled(true); }, true},
        {"body off", [](SceneObject& b) { b.GetComponent<Rigidbody>()->SetEnabled(false); },
         [](SceneObject& b) { b.GetComponent<Rigidbody>()->SetEnabled(true); }, true},
        {"object inactive", [](SceneObject& b) { b.SetActive(false); }, [](SceneObject& b) { b.SetActive(true); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Application::ResetForTests();
        // Follows the application reset, because the physics reset keeps the old world and logs an
        // error while colliders or bodies are still registered.
        Physics::ResetForTests();
        auto& volume = MakeBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
        auto& log = volume.AddComponent<TriggerLog>();
        auto& ball = MakeBall("Ball", {0, 0, 0}, 0, true);
        auto& ballLog = ball.AddComponent<TriggerLog>();
        // Gives one enter and two stays, so the pair is well established before the ball leaves.
        StepFrames(3);
        c.leave(ball);
        StepFrames(1);
        EXPECT_EQ(log.Count("Exit"), 1);
        EXPECT_EQ(log.lines.back(), "Exit Ball 0");
        EXPECT_EQ(ballLog.Count("Exit"), c.ballHearsIt ? 1 : 0);
        // After the exit the pair must be forgotten: three more steps may not add a single line.
        const std::size_t before = log.lines.size();
        StepFrames(3);
        EXPECT_EQ(log.lines.size(), before);
        c.back(ball);
        StepFrames(2);
        // Coming back counts as a new enter, and the number of exits must not have changed.
        EXPECT_EQ(log.Count("Enter"), 2);
        EXPECT_EQ(log.Count("Exit"), 1);
    }
}

TEST_F(PhysicsEventsTest, ATeleportIsALeavingWhereItLeftAndAnArrivalWhereItArrives) {
    auto& home = MakeBox("Home", {0, 0, 0}, {2, 2, 2}, true);
    auto& homeLog = home.AddComponent<TriggerLog>();
    auto& away = MakeBox("Away", {20, 0, 0}, {2, 2, 2}, true);
    auto& awayLog = away.AddComponent<TriggerLog>();
    auto& player = SceneObject::Create("Player");
    auto& controller = player.AddComponent<CharacterController>();
    // With the centre 0.5 above a transform at y = -0.5, the capsule's middle is at y = 0, the
    // height of both volumes.
    controller.SetCenter({0, 0.5f, 0});
    player.transform().SetPosition({0, -0.5f, 0});
    StepFrames(3);
    ASSERT_EQ(homeLog.Count("Enter"), 1);

    // As a teleport does it: the controller off, moved, on again, all between two steps.
    auto teleport = [&](const Vector3& to) {
        controller.SetEnabled(false);
        player.transform().SetPosition(to);
        controller.SetEnabled(true);
        // The first step delivers the exit and the enter; the second shows that neither is
        // repeated.
        StepFrames(2);
    };
    teleport({20, -0.5f, 0});
    EXPECT_EQ(homeLog.Count("Exit"), 1);
    EXPECT_EQ(awayLog.Count("Enter"), 1);
    teleport({0.3f, -0.5f, 0});
    EXPECT_EQ(awayLog.Count("Exit"), 1);
    EXPECT_EQ(homeLog.Count("Enter"), 2);
    // Within the same volume: out from where it was, in where it is; never two enters in a row.
    teleport({-0.3f, -0.5f, 0});
    // From x = 0.3 to -0.3 the player is inside Home before and after, yet switching the
    // controller off ends the old pair, so an exit and a new enter are due.
    EXPECT_EQ(homeLog.Count("Exit"), 2);
    EXPECT_EQ(homeLog.Count("Enter"), 3);
    std::vector<std::string> edges;
    // Drops the stays and keeps the first word of each line, which leaves the bare order of enters
    // and exits to compare.
    for (const auto& l : homeLog.lines)
        if (l.rfind("Stay", 0) != 0) edges.push_back(l.substr(0, l.find(' ')));
    EXPECT_THAT(edges, ElementsAre("Enter", "Exit", "Enter", "Exit", "Enter"));
}

TEST_F(PhysicsEventsTest, ADestroyedColliderEndsItsOverlapsAtOnceAndAHandlerMayDestroyTheOtherObject) {
    auto& volume = MakeBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    auto& log = volume.AddComponent<TriggerLog>();
    // Destroys the other object from inside the callback, while the second ball's event of the
    // same step is still waiting to be delivered.
    log.onEnter = [](Collider& other) { Object::DestroyAtOnce(other.sceneObject()); };
    auto& a = MakeBall("A", {0, 0, 0}, 0, true);
    a.AddComponent<TriggerLog>();
    MakeBall("B", {0, 0.5f, 0}, 0, true);
    StepFrames(3);
    // Both balls overlap in the first step and both enters are collected before any is delivered,
    // so destroying A does not cost B its enter.
    EXPECT_EQ(log.Count("Enter"), 2);
    EXPECT_EQ(SceneObject::Find("A"), nullptr);
    EXPECT_EQ(SceneObject::Find("B"), nullptr);
    // Each exit is told while its ball is being destroyed, inside the enter callback.
    EXPECT_EQ(log.Count("Exit"), 2);

    // Destroyed at the end of a frame: the exit comes as it goes, once.
    log.onEnter = nullptr;
    auto& c = MakeBall("C", {0, 0, 0}, 0, true);
    StepFrames(2);
    Object::Destroy(c);
    StepFrames(3);
    EXPECT_EQ(log.Count("Exit"), 3);
    // The exit is also the last line: no stay may follow for an object that is gone.
    EXPECT_EQ(log.lines.back(), "Exit C 0");
}

// ---------------------------------------------------------------------------------------------
// Collisions

TEST_F(PhysicsEventsTest, ALandingReportsItsSpeedImpulseAndContactsOnceThenStaysThenExits) {
    // The floor's top is at y = 0, so a ball of radius 0.5 dropped from y = 5 falls 4.5 m. That
    // takes about 0.96 s or 48 steps, which leaves some 30 of the 80 for stays.
    MakeBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto& ball = MakeBall("Ball", {0, 5, 0}, 0, false);
    ball.GetComponent<Rigidbody>()->SetMass(2.0f);
    auto& log = ball.AddComponent<CollisionLog>();
    StepFrames(80);
    ASSERT_EQ(log.enters.size(), 1u);
    const Collision& landing = log.enters.front();
    EXPECT_EQ(landing.collider->name(), "Floor");
    // The floor has no Rigidbody, so the field for the other side's body is empty.
    EXPECT_FALSE(landing.rigidbody);
    const float impactSpeed = std::sqrt(2.0f * 9.81f * 4.5f);  // fell 4.5 m
    // Relative velocity is the other side's minus one's own: the floor's 0 minus about -9.4 gives
    // +9.4. It is taken before the solver stops the ball. One step of gravity is about 0.2 m/s,
    // well inside the tolerance.
    EXPECT_NEAR(landing.relativeVelocity.y, impactSpeed, 0.5f);
    EXPECT_NEAR(landing.relativeVelocity.x, 0.0f, 1e-3f);
    EXPECT_GE(landing.contactCount(), 1);
    // Each side gets the normal that points towards itself, so the ball sees the floor's normal
    // pointing up.
    EXPECT_NEAR(landing.contacts.front().normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(landing.contacts.front().point.y, 0.0f, 0.2f);
    // Stopping 2 kg at 9.4 m/s takes about 18.8 of impulse; 80 percent of that, about 15, must
    // arrive in the first contact step.
    EXPECT_GT(landing.impulse.y, 0.8f * 2.0f * impactSpeed);
    EXPECT_GT(log.stays.size(), 10u);
    EXPECT_TRUE(log.exits.empty());

    // Setting the transform teleports the body off the floor. The next step finds no contact and
    // reports the exit.
    ball.transform().SetPosition({0, 5, 0});
    StepFrames(2);
    ASSERT_EQ(log.exits.size(), 1u);
    EXPECT_EQ(log.exits.front().collider->name(), "Floor");
    // An exit carries no contact points, since nothing touches any more.
    EXPECT_EQ(log.exits.front().contactCount(), 0);
}

TEST_F(PhysicsEventsTest, BothBodiesHearOfTheirCollisionAndChildCollidersReportToTheBodysObject) {
    // Without gravity both bodies stay on the x axis and all velocities and impulses can be
    // checked along x alone.
    Physics::SetGravity(Vector3::zero());
    auto& left = MakeBall("Left", {-2, 0, 0}, 0, false);
    left.GetComponent<Rigidbody>()->SetLinearVelocity({3, 0, 0});
    auto& leftLog = left.AddComponent<CollisionLog>();
    auto& right = SceneObject::Create("Right");
    right.transform().SetPosition({2, 0, 0});
    auto& part = SceneObject::Create("RightPart", right.transform());
    part.AddComponent<SphereCollider>().SetRadius(0.5f);
    auto& rightBody = right.AddComponent<Rigidbody>();
    rightBody.SetMass(4.0f);
    auto& rightLog = right.AddComponent<CollisionLog>();
    // The surfaces are 3 m apart and close at 3 m/s, so they meet after about 50 steps.
    StepFrames(60);
    ASSERT_EQ(leftLog.enters.size(), 1u);
    ASSERT_EQ(rightLog.enters.size(), 1u);
    // The collider reported is the child's, while the body is the one on its parent.
    EXPECT_EQ(leftLog.enters[0].collider->name(), "RightPart");
    EXPECT_EQ(leftLog.enters[0].rigidbody.get(), &rightBody);
    EXPECT_EQ(rightLog.enters[0].collider->name(), "Left");
    // The other side's velocity minus one's own: 0 - 3 for the left ball and 3 - 0 for the right
    // one.
    EXPECT_NEAR(leftLog.enters[0].relativeVelocity.x, -3.0f, 0.01f);
    EXPECT_NEAR(rightLog.enters[0].relativeVelocity.x, 3.0f, 0.01f);
    // Equal and opposite impulses; the light ball is pushed back (-x).
    EXPECT_LT(leftLog.enters[0].impulse.x, -1.0f);
    // Both sides are given the same summed impulse with opposite signs, hence the tight tolerance.
    EXPECT_NEAR(rightLog.enters[0].impulse.x, -leftLog.enters[0].impulse.x, 1e-4f);
    EXPECT_GT(rightBody.linearVelocity().x, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Character controller

class CharacterTest : public PhysicsEventsTest {
protected:
    void SetUp() override {
        MakeBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
        auto& player = SceneObject::Create("Player");
        player.transform().SetPosition({0, 0.5f, 0});
        controller_ = &player.AddComponent<CharacterController>();
        controller_->SetHeight(2.0f);
        controller_->SetRadius(0.4f);
        // Height 2 with the centre 1 above the transform puts the capsule's bottom at the
        // transform, so position().y reads as the height of the feet.
        controller_->SetCenter({0, 1, 0});
        walker_ = &player.AddComponent<Walker>();
    }
    // Walks at `velocity` with SimpleMove in every fixed step, as the player's movement does.
    class Walker : public SceneBehaviour {
    public:
        Vector3 velocity;
        // `grounded` counts the steps in which SimpleMove returned true. Equal counts mean that
        // the character did not leave the ground once.
        int grounded = 0, steps = 0;

    protected:
        void FixedUpdate() override {
            ++steps;
            if (GetComponent<CharacterController>()->SimpleMove(velocity)) ++grounded;
        }
    };
    Vector3 position() const { return controller_->transform().position(); }
    // Teleports the player (switched off meanwhile, as the game does) and lets it settle.
    void PlaceAt(const Vector3& where) {
        controller_->SetEnabled(false);
        controller_->transform().SetPosition(where);
        controller_->SetEnabled(true);
        walker_->velocity = Vector3::zero();
        // 0.4 s at zero velocity, so that a test starts from a character that has come to rest.
        StepFrames(20);
    }
    CharacterController* controller_ = nullptr;
    Walker* walker_ = nullptr;
};

TEST_F(CharacterTest, FallsOntoTheFloorAndWalksOnIt) {
    StepFrames(50);
    EXPECT_TRUE(controller_->isGrounded());
    EXPECT_NEAR(position().y, 0.0f, 0.03f);
    walker_->velocity = {2, 0, 0};
    // The fall from y = 0.5 counted as ungrounded steps; clearing both counters leaves the walk
    // alone to be judged.
    walker_->grounded = walker_->steps = 0;
    StepFrames(50);  // one second
    EXPECT_NEAR(position().x, 2.0f, 0.05f);
    EXPECT_NEAR(position().y, 0.0f, 0.03f);
    EXPECT_EQ(walker_->grounded, walker_->steps);
    EXPECT_NEAR(controller_->velocity().x, 2.0f, 0.05f);
}

TEST_F(CharacterTest, StopsAtAWallSlidesAlongItAndClimbsASmallStep) {
    MakeBox("Wall", {3, 1.5f, 0}, {1, 3, 10});  // face at x = 2.5
    StepFrames(20);
    walker_->velocity = {2, 0, 1};
    StepFrames(150);
    // The capsule's axis stops one radius, 0.4 m, before the wall's face.
    EXPECT_NEAR(position().x, 2.5f - 0.4f, 0.05f);
    EXPECT_GT(position().z, 2.5f);  // slid along the wall
    EXPECT_TRUE(HasFlag(controller_->collisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(controller_->isGrounded());

    // The player starts from about x = 2.1 and has three seconds at 2 m/s, enough to reach the
    // step at x = -2 and get well onto it but not to its far edge at -6.
    MakeBox("Step", {-4, 0.1f, 0}, {4, 0.2f, 40});  // 0.2 m high, top at y 0.2, from x -6 to -2
    walker_->velocity = {-2, 0, 0};
    StepFrames(150);
    EXPECT_LT(position().x, -3.0f);
    EXPECT_NEAR(position().y, 0.2f, 0.03f);
    EXPECT_TRUE(controller_->isGrounded());
}

// Step offset 0.3: a ledge up to that height is a step, anything higher a wall (parcels, pallets,
// truck beds), at a stroll as at a run. Each ledge is a block whose face is at x = 2.
TEST_F(CharacterTest, ClimbsLedgesUpToTheStepOffsetAndIsBlockedByHigherOnesAtAnySpeed) {
    // The heights below are chosen around this default; with another step offset the expected
    // results would be wrong.
    ASSERT_FLOAT_EQ(controller_->stepOffset(), 0.3f);
    for (const float speed : {1.0f, 2.0f, 4.0f, 6.0f}) {
        for (const float height : {0.25f, 0.28f, 0.30f, 0.31f, 0.32f, 0.34f, 0.36f, 0.40f, 0.6f}) {
            SCOPED_TRACE(testing::Message() << "ledge of " << height << " m at " << speed << " m/s");
            const bool climbable = height <= 0.30f + 1e-4f;
            auto& ledge = MakeBox("Ledge", {4, height / 2, 0}, {4, height, 6});
            PlaceAt({0, 0, 0});
            walker_->velocity = {speed, 0, 0};
            // Time for 3.5 m of walking plus ten steps. At 2 m/s that is 97 steps or 3.88 m; at
            // each listed speed an unhindered walk ends between x = 3 and the block's far side at
            // 6.
            StepFrames(static_cast<int>(50 * 3.5f / speed) + 10);
            if (climbable) {
                EXPECT_GT(position().x, 3.0f);
                EXPECT_NEAR(position().y, height, 0.03f);
            } else {
                EXPECT_NEAR(position().x, 2.0f - controller_->radius(), 0.05f);
                // A ledge that is too high must leave the feet on the floor, not partly lifted
                // against its face.
                EXPECT_NEAR(position().y, 0.0f, 0.03f);
            }
            EXPECT_TRUE(controller_->isGrounded());
            // Removed right away, so that the next, perhaps lower, ledge does not stand inside
            // this one.
            Object::DestroyAtOnce(&ledge);
        }
    }
}

TEST_F(CharacterTest, WalksUpAGentleRampButNotUpASteepOne) {
    // A ramp rising along +x from the floor at x = 2, tilted by `degrees`.
    auto makeRamp = [](float degrees, float z) {
        auto& ramp = MakeBox("Ramp", {0, 0, 0}, {8, 0.2f, 3});
        ramp.transform().SetRotation(Quaternion::Euler(0, 0, degrees));
        // Tests the turned x axis instead of relying on the sign convention of Euler, so the ramp
        // rises along +x either way.
        if (ramp.transform().right().y < 0) ramp.transform().SetRotation(Quaternion::Euler(0, 0, -degrees));
        const float a = degrees * FloatMath::Deg2Rad;
        // Half the ramp's length is 4, so a centre 4 m up the slope from (2, 0) puts the middle of
        // the lower end at that point. At 20 degrees the centre is about (5.76, 1.37).
        ramp.transform().SetPosition({2 + 4 * std::cos(a), 4 * std::sin(a), z});
    };
    makeRamp(20, 0);
    // Ten metres aside in z; the ramps are 3 m wide, so each walk meets just one of them.
    makeRamp(60, 10);
    StepFrames(20);
    walker_->velocity = {2, 0, 0};
    StepFrames(150);
    EXPECT_GT(position().y, 1.0f);
    EXPECT_TRUE(controller_->isGrounded());

    PlaceAt({0, 0, 10});
    walker_->velocity = {2, 0, 0};
    StepFrames(150);
    // Slight lifting at the foot of the 60-degree ramp is allowed for; real climbing is not.
    EXPECT_LT(position().y, 0.35f);
    EXPECT_LT(position().x, 2.5f);
}

TEST_F(CharacterTest, FallsOffAnEdgeAndIsNotGroundedInTheAir) {
    MakeBox("Ledge", {0, 4.5f, 0}, {2, 1, 2});
    controller_->SetEnabled(false);
    controller_->transform().SetPosition({0, 5.0f, 0});  // teleport onto the ledge
    controller_->SetEnabled(true);
    StepFrames(10);
    EXPECT_TRUE(controller_->isGrounded());
    EXPECT_NEAR(position().y, 5.0f, 0.03f);
    walker_->velocity = {3, 0, 0};
    // 0.8 s at 3 m/s is 2.4 m, past the ledge's edge at x = 1, and too short for the 5 m fall to
    // end. The check therefore catches the player in the air.
    StepFrames(40);
    EXPECT_FALSE(controller_->isGrounded());
    EXPECT_LT(position().y, 4.9f);
    walker_->velocity = Vector3::zero();
    // Two seconds; falling 5 m takes about one.
    StepFrames(100);
    EXPECT_TRUE(controller_->isGrounded());
    EXPECT_NEAR(position().y, 0.0f, 0.03f);
}

TEST_F(CharacterTest, SwitchedOffItNeitherMovesNorBlocksNorReports) {
    StepFrames(20);
    controller_->SetEnabled(false);
    walker_->velocity = {2, 0, 0};
    // The walker goes on calling SimpleMove in each of these steps, so staying at x = 0 shows that
    // a disabled controller ignores it.
    StepFrames(20);
    EXPECT_NEAR(position().x, 0.0f, 1e-5f);
    EXPECT_EQ(controller_->Move({1, 0, 0}), CollisionFlags::None);
    // The ray runs at chest height through the capsule's place, parallel to the floor, so the
    // capsule is the one thing it could hit.
    EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10.0f));
    controller_->SetEnabled(true);
    // No step lies between switching on and this ray: a query syncs pending changes itself.
    EXPECT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 10.0f));
}

TEST_F(CharacterTest, RigidBodiesBounceOffTheCapsuleAndDoNotMoveIt) {
    StepFrames(20);
    auto& ball = MakeBall("Ball", {0, 1, -3}, 0, false);
    ball.GetComponent<Rigidbody>()->SetLinearVelocity({0, 0, 6});
    StepFrames(50);
    // The ball must stay on its own side of the capsule, whose near surface is at z = -0.4.
    EXPECT_LT(ball.transform().position().z, -0.4f);
    EXPECT_NEAR(position().z, 0.0f, 1e-4f);
}

}  // namespace
