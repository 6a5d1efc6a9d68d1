// Rigid bodies, forces and time scale, layers and their masks, and ray and shape queries.
#include "platform/core/SceneObject.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ICollisionHandler.h"
#include "platform/physics/ITriggerHandler.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/testing/TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Engine;
using Engine::Testing::LogCapture;
using Engine::Testing::TestHost;
using ::testing::ElementsAre;

namespace {

// Fifty frames make one simulated second, so the frame counts below read as time: StepFrames(100)
// is two seconds.
constexpr float kStep = 0.02f;  // one fixed step per frame

// `size` holds full edge lengths, not half extents: a box of size 1 centred at z 4 has its near
// face at z 3.5.
SceneObject& MakeBox(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0) {
    SceneObject& go = SceneObject::Create(name);
    go.transform().SetPosition(position);
    go.SetLayer(layer);
    go.AddComponent<BoxCollider>().SetSize(size);
    return go;
}

SceneObject& MakeSphere(const std::string& name, const Vector3& position, float radius, int layer = 0) {
    SceneObject& go = SceneObject::Create(name);
    go.transform().SetPosition(position);
    go.SetLayer(layer);
    go.AddComponent<SphereCollider>().SetRadius(radius);
    return go;
}

// The centre is half the thickness below zero, so the top face lies at y 0. A body at rest on it
// then has its own half height as y: 0.5 for a unit box, 0.25 for a ball of radius 0.25.
SceneObject& MakeFloor() { return MakeBox("Floor", {0, -0.5f, 0}, {100, 1, 100}); }

// Keeps the order of the hits, so a match with ElementsAre checks the sorting by distance as well
// as the contents.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.collider ? h.collider->name() : "?");
    return names;
}

// Overlap results are compared by name and not by order: sorting here means the expected lists
// must be written alphabetically. Duplicates stay in, so a shape reported twice fails the match.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> names;
    for (Collider* c : colliders) names.push_back(c->name());
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture for each test, so `host_` is constructed before the test's
// objects and before any SetUp, and is never shared between two tests.
class PhysicsTest : public ::testing::Test {
protected:
    void StepFrames(int frames) { host_.Step(frames, kStep); }
    TestHost host_;
};

// ---------------------------------------------------------------------------------------------
// Rigid bodies

TEST_F(PhysicsTest, DynamicBodyFallsAndRestsOnTheFloorWhileKinematicAndWeightlessOnesStay) {
    MakeFloor();
    auto& falling = MakeBox("Falling", {0, 5, 0}, {1, 1, 1});
    auto& body = falling.AddComponent<Rigidbody>();
    auto& kinematic = MakeBox("Kinematic", {3, 5, 0}, {1, 1, 1});
    kinematic.AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& weightless = MakeBox("Weightless", {6, 5, 0}, {1, 1, 1});
    weightless.AddComponent<Rigidbody>().SetUseGravity(false);

    // After 0.2 s of free fall at 9.81 m/s² the speed is about 1.96 m/s downwards, well past the 1
    // m/s asked for.
    StepFrames(10);
    EXPECT_LT(falling.transform().position().y, 5.0f);
    EXPECT_LT(body.linearVelocity().y, -1.0f);
    // The 4.5 m drop takes a little under one second; the rest of these four seconds is for the
    // box to settle, so both height and speed can be checked at rest.
    StepFrames(200);
    EXPECT_NEAR(falling.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body.linearVelocity().magnitude(), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(kinematic.transform().position().y, 5.0f);
    EXPECT_FLOAT_EQ(weightless.transform().position().y, 5.0f);
}

TEST_F(PhysicsTest, TimeScaleZeroStopsTheSimulation) {
    auto& falling = MakeBox("Falling", {0, 5, 0}, {1, 1, 1});
    falling.AddComponent<Rigidbody>();
    Time::SetTimeScale(0.0f);
    StepFrames(20);
    EXPECT_FLOAT_EQ(falling.transform().position().y, 5.0f);
    Time::SetTimeScale(1.0f);
    // A single step is enough to see: gravity adds about 0.2 m/s, which moves the box some 4 mm in
    // 0.02 s. That also shows the stopped frames left the body able to move.
    StepFrames(1);
    EXPECT_LT(falling.transform().position().y, 5.0f);
}

TEST_F(PhysicsTest, ForceVelocityAndGravityAct) {
    // Without gravity the velocities below come from the force and the setters alone, and the
    // sphere needs no floor.
    Physics::SetGravity(Vector3::zero());
    auto& pushed = MakeSphere("Pushed", {0, 0, 0}, 0.5f);
    auto& body = pushed.AddComponent<Rigidbody>();
    body.SetMass(2.0f);
    body.AddForce({100, 0, 0});  // one step of 100 N on 2 kg: 1 m/s after 0.02 s
    StepFrames(1);
    EXPECT_NEAR(body.linearVelocity().x, 1.0f, 1e-3f);
    // No force is added before this step. Had the first one stayed in effect, x would now read 2
    // m/s.
    StepFrames(1);
    EXPECT_NEAR(body.linearVelocity().x, 1.0f, 1e-3f);  // forces last one step

    // Replaces the whole velocity, including the 1 m/s along x that the force left behind.
    body.SetLinearVelocity({0, 0, 2});
    body.SetAngularVelocity({0, 1, 0});
    StepFrames(50);  // one second
    EXPECT_NEAR(pushed.transform().position().z, 2.0f, 0.05f);
    // Turning about +Y by one radian takes forward towards +X in this frame.
    EXPECT_NEAR(pushed.transform().forward().x, std::sin(1.0f), 0.02f);

    Physics::SetGravity({0, -10, 0});
    body.SetLinearVelocity(Vector3::zero());
    // One second from rest at 10 m/s² gives 10 m/s downwards. The narrow tolerance also requires
    // that hardly any speed is lost to damping.
    StepFrames(50);
    EXPECT_NEAR(body.linearVelocity().y, -10.0f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    MakeFloor();
    auto& crate = MakeBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    auto& pusher = MakeBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
    pusher.AddComponent<Rigidbody>().SetIsKinematic(true);
    // Sixty moves of 0.05 m take the pusher from x -2 to 1. Its right face starts 1 m short of the
    // crate, so they meet after about 20 frames; at the end that face is at 1.5, which puts a
    // pushed crate's centre near 2. One step per move makes the motion gradual instead of a single
    // jump.
    for (int i = 0; i < 60; ++i) {
        pusher.transform().SetPosition(pusher.transform().position() + Vector3(0.05f, 0, 0));
        StepFrames(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 1.5f);
}

TEST_F(PhysicsTest, SettingADynamicBodysTransformTeleportsIt) {
    auto& ball = MakeSphere("Ball", {0, 10, 0}, 0.5f);
    auto& body = ball.AddComponent<Rigidbody>();
    StepFrames(10);
    // Negative while falling, about -1.96 after ten steps. The last check asks for a still lower
    // value: a teleport that cleared the velocity would leave only about -0.2 after one step and
    // fail.
    const float fallSpeed = body.linearVelocity().y;
    ball.transform().SetPosition({20, 10, 0});
    StepFrames(1);
    EXPECT_NEAR(ball.transform().position().x, 20.0f, 1e-4f);
    EXPECT_LT(body.linearVelocity().y, fallSpeed);  // kept its velocity and went on falling
}

TEST_F(PhysicsTest, BodiesAndCollidersComeAndGoAtRunTime) {
    MakeFloor();
    auto& crate = MakeBox("Crate", {0, 3, 0}, {1, 1, 1});
    auto* body = &crate.AddComponent<Rigidbody>();
    StepFrames(100);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);

    // Without its body the collider is static; another body lands on it.
    Object::Destroy(body);
    StepFrames(1);
    auto& ball = MakeSphere("Ball", {0, 3, 0}, 0.25f);
    ball.AddComponent<Rigidbody>();
    // The crate rests with its top at y 1, so a ball of radius 0.25 stops at 1.25. The crate must
    // hold its height under the impact, which shows that it no longer moves as a body.
    StepFrames(100);
    EXPECT_NEAR(ball.transform().position().y, 1.25f, 0.05f);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);

    // A sleeping ball wakes and falls when what it rests on is switched off.
    crate.GetComponent<BoxCollider>()->SetEnabled(false);
    // Nothing touches the ball itself here; switching off its support has to be what wakes it, or
    // it would hang at 1.25.
    StepFrames(100);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.05f);

    // A new body picks up the collider again, and a child collider joins it.
    crate.GetComponent<BoxCollider>()->SetEnabled(true);
    crate.transform().SetPosition({5, 3, 0});
    auto& child = SceneObject::Create("Child", crate.transform());
    // The child's box reaches from 0.5 to 1.5 below the crate's origin, so the joined shape comes
    // to rest with the crate at y 1.5. With the child left out, the crate would sink to 0.5.
    child.transform().SetLocalPosition({0, -1, 0});
    child.AddComponent<BoxCollider>();
    crate.AddComponent<Rigidbody>();
    StepFrames(150);
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.05f);
    EXPECT_EQ(child.GetComponent<BoxCollider>()->attachedRigidbody(), crate.GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, ASleepingBodyWakesWhenTheStaticShapeUnderItMovesAwayEvenIfAQuerySawTheMoveFirst) {
    MakeFloor();
    auto& shelf = MakeBox("Shelf", {0, 1, 0}, {1, 1, 1});
    auto& ball = MakeSphere("Ball", {0, 3, 0}, 0.25f);
    ball.AddComponent<Rigidbody>();
    // Three seconds cover the fall of 1.25 m onto the shelf, about half a second, and leave the
    // ball time to fall asleep. The shelf's top is at 1.5, hence the 1.75 checked next.
    StepFrames(150);
    ASSERT_NEAR(ball.transform().position().y, 1.75f, 0.05f);
    shelf.transform().SetPosition({5, 1, 0});
    RaycastHit hit;
    // This query syncs the shelf to its new place before any step runs. The next step therefore
    // finds no pending move, and the sleeping ball wakes only if the place the shelf left was
    // remembered during the sync, as PhysicsWorld does with `pendingWakes_`.
    EXPECT_TRUE(Physics::Raycast({5, 3, 0}, Vector3::down(), hit, 5.0f));  // brings physics up to date
    EXPECT_EQ(hit.collider, shelf.GetComponent<BoxCollider>());
    StepFrames(100);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.05f);
}

TEST_F(PhysicsTest, APoseThatIsNotANumberIsReportedAndLeftOut) {
    MakeFloor();
    auto& crate = MakeBox("Crate", {0, 3, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    // Starts capturing just before the bad pose is set, so the counts below cover what that pose
    // causes.
    LogCapture log;
    crate.transform().SetPosition({std::nanf(""), 0, 0});
    StepFrames(5);
    // Five steps ran with the bad pose in place, yet the count stays at two: a report is made when
    // the pose turns bad, not again on each step.
    EXPECT_EQ(log.Count(LogType::Error), 2);  // once for the body, once for its collider
    EXPECT_TRUE(log.Contains("'Crate' has a position"));
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f));  // the floor still answers
    EXPECT_TRUE(Physics::RaycastAll({std::nanf(""), 0, 0}, {0, -1, 0}).empty());
    // A valid pose brings the crate back into the simulation with no further call; it falls and
    // lands as usual.
    crate.transform().SetPosition({0, 3, 0});
    StepFrames(100);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    // Neither the ray from a position that is not a number nor the crate's return adds an error.
    EXPECT_EQ(log.Count(LogType::Error), 2);
}

// Runs `once` in its next FixedUpdate, inside a frame (where Destroy waits for the frame's end).
class OnceInFixedUpdate : public SceneBehaviour {
public:
    std::function<void()> once;

protected:
    void FixedUpdate() override {
        // The exchange empties `once` before the call, so later updates find nothing to run, while
        // the local `f` keeps the function alive as it runs. A function that assigned `once` again
        // would have the new one run at the next update.
        if (auto f = std::exchange(once, nullptr)) f();
    }
};

TEST_F(PhysicsTest, ABodyReplacedWithinAFrameHandsItsObjectToTheNewOne) {
    MakeFloor();
    auto& crate = MakeBox("Crate", {0, 3, 0}, {1, 1, 1});
    crate.AddComponent<Rigidbody>();
    Rigidbody* fresh = nullptr;
    // The function captures the test's locals by reference. That holds because it runs inside
    // StepFrames below, while those locals still exist.
    crate.AddComponent<OnceInFixedUpdate>().once = [&] {
        Object::Destroy(crate.GetComponent<Rigidbody>());
        // The old body is still on the object at this point, since its destruction waits for the
        // end of the frame. Both exist for a while, and the later removal of the old one must not
        // take the object or its collider from the new one.
        fresh = &crate.AddComponent<Rigidbody>();
        fresh->SetIsKinematic(true);
    };
    // The first frame makes the swap and thirty more follow. Even one step under the old body
    // would lower the crate by about 4 mm, which the exact comparison would catch.
    StepFrames(31);
    EXPECT_FLOAT_EQ(crate.transform().position().y, 3.0f);  // the dying body never moved it
    EXPECT_EQ(crate.GetComponents<Rigidbody>().size(), 1u);
    EXPECT_EQ(crate.GetComponent<BoxCollider>()->attachedRigidbody(), fresh);
}

// ---------------------------------------------------------------------------------------------
// Queries and layers

class QueryTest : public PhysicsTest {
protected:
    // Each shape reaches 0.5 to either side of its centre along z, so the near faces are at 1.5,
    // 3.5, 5.5 and 7.5, with a gap of 1 between neighbours. The distances and radii in the tests
    // are chosen from these numbers.
    void SetUp() override {
        // Along +Z from the origin: a trigger at 2, a box at 4, a sphere at 6 (layer 12), a capsule at 8.
        trigger_ = &MakeBox("Trigger", {0, 0, 2}, {1, 1, 1});
        trigger_->GetComponent<BoxCollider>()->SetIsTrigger(true);
        MakeBox("Box", {0, 0, 4}, {1, 1, 1});
        MakeSphere("Sphere", {0, 0, 6}, 0.5f, 12);
        auto& capsule = SceneObject::Create("Capsule");
        capsule.transform().SetPosition({0, 0, 8});
        capsule.AddComponent<CapsuleCollider>();
    }
    SceneObject* trigger_ = nullptr;
};

TEST_F(QueryTest, RaycastAllReturnsEveryHitNearestFirst) {
    // With no length, mask or trigger setting given, the ray reports the trigger and the sphere on
    // layer 12 too.
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    EXPECT_THAT(Names(hits), ElementsAre("Trigger", "Box", "Sphere", "Capsule"));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hits[3].distance, 7.5f, 1e-3f);
    EXPECT_NEAR(hits[1].point.z, 3.5f, 1e-3f);
    // The normal points out of the face that was hit, back towards the ray's origin.
    EXPECT_NEAR(hits[1].normal.z, -1.0f, 1e-3f);

    // Backwards from the far end the order turns round; the length cuts the list.
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0, 20}, {0, 0, -1})), ElementsAre("Capsule", "Sphere", "Box", "Trigger"));
    // A length of 4 reaches past the box's near face at 3.5 but not to the sphere's at 5.5. The
    // box counts although the ray ends inside it.
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f)), ElementsAre("Trigger", "Box"));
}

TEST_F(QueryTest, RaycastFiltersByMaskAndTriggers) {
    const int onlyInteractables = 1 << 12;
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, onlyInteractables)), ElementsAre("Sphere"));
    // The trigger is on layer 0, which this mask accepts, so it is the Ignore setting that drops
    // it; the mask drops the sphere.
    EXPECT_THAT(
        Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, ~onlyInteractables, QueryTriggerInteraction::Ignore)),
        ElementsAre("Box", "Capsule"));

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Box");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->name(), "Trigger");
    // The length stops short of the trigger's face at 1.5. The calls that follow cover a ray that
    // meets nothing, a direction of zero length and a negative length: each is a plain miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 1.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero()));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -1.0f));

    // The built-in "Ignore Raycast" layer is left out unless asked for.
    SceneObject::Find("Box")->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Sphere");
}

TEST_F(QueryTest, RaysStartingInsideAShapeDoNotHitIt) {
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0, 4}, {0, 0, 1})), ElementsAre("Sphere", "Capsule"));
    // The start is about 0.22 from the sphere's centre, inside its radius of 0.5. The ray leaves
    // through the far side, and that exit does not count as a hit either.
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0.2f, 6.1f}, {0, 0, -1})), ElementsAre("Box", "Trigger"));
}

TEST_F(QueryTest, OverlapsFindShapesOnceAndFilterByMaskAndTriggers) {
    // The query spans z 1.8 to 4.2, overlapping the trigger (1.5 to 2.5) and the box (3.5 to 4.5).
    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, 3}, 1.2f)), ElementsAre("Box", "Trigger"));
    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, 3}, 1.2f, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
                ElementsAre("Box"));
    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, 5}, 0.6f)), ElementsAre("Box", "Sphere"));
    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, 5}, 0.6f, 1 << 12)), ElementsAre("Sphere"));
    // Radius 0.4 spans z 4.6 to 5.4 and fits in the gap between box and sphere; the 0.6 used above
    // reaches 0.1 into each.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, 0.4f).empty());
    // The second argument is half extents: z runs from 1.9 to 8.1 and touches the shapes at both
    // ends of the row.
    EXPECT_THAT(Names(Physics::OverlapBox({0, 0, 5}, {0.1f, 0.1f, 3.1f})),
                ElementsAre("Box", "Capsule", "Sphere", "Trigger"));
    EXPECT_THAT(Names(Physics::OverlapBox({0, 0, 5}, {0.1f, 0.1f, 3.1f}, ~(1 << 12), QueryTriggerInteraction::Ignore)),
                ElementsAre("Box", "Capsule"));
    EXPECT_TRUE(Physics::OverlapBox({3, 0, 5}, {1, 1, 1}).empty());
}

TEST_F(QueryTest, QueriesSeeMovedAndSwitchedShapesAtOnce) {
    auto* box = SceneObject::Find("Box");
    // No frame is stepped in this test, so each query has to pick up the change made just before
    // it.
    box->transform().SetPosition({0, 0, 1});
    EXPECT_THAT(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 3.0f)), ElementsAre("Box", "Trigger"));
    box->transform().SetLocalScale({1, 1, 4});  // now reaches from z -1 to 3
    EXPECT_THAT(Names(Physics::OverlapSphere({0, 0, -0.8f}, 0.1f)), ElementsAre("Box"));
    box->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, -0.8f}, 0.1f).empty());
    // Switched on again so that the inactive object, not the disabled collider, is what empties
    // the last query.
    box->GetComponent<BoxCollider>()->SetEnabled(true);
    box->SetActive(false);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, -0.8f}, 0.1f).empty());
}

// Only what changed is resynced: each kind of change must reach the world by itself.
TEST_F(QueryTest, QueriesSeeChangesOfParentsSettersReparentingAndBodiesAbove) {
    auto& holder = SceneObject::Create("Holder");
    holder.transform().SetPosition({20, 0, 0});
    auto& held = SceneObject::Create("Held", holder.transform());
    auto& shape = held.AddComponent<BoxCollider>();
    // Shoots along z through the given x, from z -10 to 10, so a hit tells where the shape stands
    // on the x axis.
    auto hitsAt = [](float x) { return Names(Physics::RaycastAll({x, 0, -10}, {0, 0, 1}, 20.0f)); };
    EXPECT_THAT(hitsAt(20), ElementsAre("Held"));

    holder.transform().SetPosition({30, 0, 0});  // the parent moves, the child collider with it
    EXPECT_TRUE(hitsAt(20).empty());
    EXPECT_THAT(hitsAt(30), ElementsAre("Held"));
    shape.SetSize({3, 1, 1});  // a setter of the shape
    // With a width of 3 the box spans x 28.5 to 31.5. At its former width of 1 it ended at 30.5,
    // so this ray would have missed.
    EXPECT_THAT(hitsAt(31.2f), ElementsAre("Held"));
    shape.SetIsTrigger(true);
    EXPECT_TRUE(
        Names(Physics::RaycastAll({30, 0, -10}, {0, 0, 1}, 20.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore))
            .empty());
    shape.SetIsTrigger(false);

    auto& cart = SceneObject::Create("Cart");
    cart.transform().SetPosition({40, 0, 0});
    // Keeping the local pose carries the shape from x 30 to the cart's 40; keeping the world pose
    // would have left it behind.
    held.transform().SetParent(&cart.transform(), false);  // reparented, local pose kept
    EXPECT_THAT(hitsAt(40), ElementsAre("Held"));
    auto& body = cart.AddComponent<Rigidbody>();  // a body above takes the collider along
    body.SetIsKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({40, 0, -10}, {0, 0, 1}, hit, 20.0f));
    EXPECT_EQ(hit.rigidbody(), &body);
    cart.transform().SetPosition({50, 0, 0});
    EXPECT_TRUE(hitsAt(40).empty());
    ASSERT_TRUE(Physics::Raycast({50, 0, -10}, {0, 0, 1}, hit, 20.0f));
    EXPECT_EQ(hit.rigidbody(), &body);
    // The body goes at once, without waiting for a frame, so the next query must already find the
    // collider standing alone at x 50, where the body had carried it.
    Object::DestroyAtOnce(&body);  // static again, where it stands
    ASSERT_TRUE(Physics::Raycast({50, 0, -10}, {0, 0, 1}, hit, 20.0f));
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(QueryTest, HitsOnABodysChildColliderNameTheColliderAndTheBody) {
    auto& cart = SceneObject::Create("Cart");
    cart.transform().SetPosition({10, 0, 0});
    auto& body = cart.AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    for (int i = 0; i < 2; ++i) {
        auto& part = SceneObject::Create(i == 0 ? "Front" : "Back", cart.transform());
        part.transform().SetLocalPosition({0, 0, i == 0 ? 1.0f : -1.0f});
        part.SetLayer(i == 0 ? 12 : 0);
        part.AddComponent<BoxCollider>();
    }
    // The ray comes from +z, so it meets Front (z 0.5 to 1.5) before Back (z -1.5 to -0.5).
    auto hits = Physics::RaycastAll({10, 0, 10}, {0, 0, -1});
    EXPECT_THAT(Names(hits), ElementsAre("Front", "Back"));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].rigidbody(), &body);
    // The hit's transform is the body's, while its collider still names the part that was struck.
    EXPECT_EQ(hits[0].transform(), &cart.transform());
    // The mask is tested against the layer of the part, not the cart's: Front passes with layer 12
    // although the cart was never put on it.
    EXPECT_THAT(Names(Physics::RaycastAll({10, 0, 10}, {0, 0, -1}, 100, 1 << 12)), ElementsAre("Front"));
    EXPECT_THAT(Names(Physics::OverlapSphere({10, 0, -1}, 0.6f)), ElementsAre("Back"));
}

TEST(LayerMaskTest, NamesAndMasks) {
    TestHost host;
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    LayerMask::SetLayerName(12, "Interactable");
    EXPECT_EQ(LayerMask::NameToLayer("Interactable"), 12);
    EXPECT_EQ(LayerMask::LayerToName(12), "Interactable");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // An unknown name adds no bit to the mask, so the result is 32 + 4096 = 4128.
    EXPECT_EQ(LayerMask::GetMask("UI", "Interactable", "Nothing"), (1 << 5) | (1 << 12));
    EXPECT_EQ(LayerMask::GetMask({"Default"}), 1);
    LogCapture log;
    // Layers run from 0 to 31, one for each bit of a 32-bit mask, so 32 is the first number to be
    // refused.
    LayerMask::SetLayerName(32, "Bad");
    EXPECT_TRUE(log.Contains(LogType::Error, "not 0 to 31"));
}

TEST(LayerMaskTest, ProjectNamesGoWithTheTestHost) {
    {
        TestHost host;
        // The inner block ends this host before the next one is made, so the name could only
        // survive in state that outlives a host.
        LayerMask::SetLayerName(14, "Grabbed");
    }
    TestHost host;
    EXPECT_EQ(LayerMask::NameToLayer("Grabbed"), -1);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    MakeBox("Floor14", {0, -0.5f, 0}, {10, 1, 10}, 14);
    auto& through = MakeBox("Through", {0, 2, 0}, {1, 1, 1}, 12);
    through.AddComponent<Rigidbody>();
    auto& stays = MakeBox("Stays", {3, 2, 0}, {1, 1, 1}, 0);
    stays.AddComponent<Rigidbody>();
    Physics::IgnoreLayerCollision(12, 14);
    // Asked with the layers swapped, because the setting belongs to the pair and not to an order.
    // Layer 12 still collides with itself.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(14, 12));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(12, 12));
    // In 1.2 s a free fall covers about 7 m, which takes the box on layer 12 far below the floor,
    // while the one on layer 0 has landed.
    StepFrames(60);
    EXPECT_LT(through.transform().position().y, -1.0f);
    EXPECT_NEAR(stays.transform().position().y, 0.5f, 0.05f);

    // A layer change takes effect for a resting body too: it drops through once moved to layer 12.
    stays.SetLayer(12);
    StepFrames(60);
    EXPECT_LT(stays.transform().position().y, -1.0f);

    // Queries ignore the matrix; they go by their own mask.
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, 1 << 14));

    Physics::IgnoreLayerCollision(12, 14, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(12, 14));
    LogCapture log;
    // `Ignored` keeps just the low five bits of a layer, where 40 would read as 8. The number has
    // to be refused with an error before it can change another layer's setting.
    Physics::IgnoreLayerCollision(12, 40);
    EXPECT_TRUE(log.Contains(LogType::Error, "not 0 to 31"));
}

TEST_F(PhysicsTest, ColliderBoundsFollowTheTransform) {
    auto& box = MakeBox("Box", {1, 2, 3}, {2, 4, 6});
    // The scale applies to the centre as well as the size. Along x the centre is 1 + 0.5 * 2 = 2
    // and the half extent is 2 * 2 / 2 = 2; y and z keep half their sizes, 2 and 3.
    box.transform().SetLocalScale({2, 1, 1});
    auto& collider = *box.GetComponent<BoxCollider>();
    collider.SetCenter({0.5f, 0, 0});
    Bounds b = collider.bounds();
    EXPECT_NEAR(b.center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 3.0f, 1e-5f);
    // A quarter turn about Y swaps the half extents along x and z, from 2 and 3 to 3 and 2. The
    // bounds are read with no step in between, so they must come from the current transform.
    box.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    b = collider.bounds();
    EXPECT_NEAR(b.extents.x, 3.0f, 1e-4f);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-4f);
    // A disabled collider reports bounds of zero size instead of the last ones it had.
    collider.SetEnabled(false);
    EXPECT_EQ(collider.bounds().size(), Vector3::zero());
}

}  // namespace
