// Vectors, quaternions, matrices, bounds, rectangles, colours and transforms with their parenting.
#include "platform/core/Bounds.h"
#include "platform/core/Color.h"
#include "platform/core/SceneObject.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Rect.h"
#include "platform/core/Transform.h"
#include "platform/core/Vector2.h"
#include "platform/testing/TestHost.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {
// Compares each component with an absolute tolerance. Checks on Euler angles pass a wider one, as
// their values run to hundreds of degrees.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, eps) << a << " vs " << b;
}
// Compares the angle between the two, in degrees, because q and -q are the same rotation although
// their components differ.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    EXPECT_LT(Quaternion::Angle(a, b), 0.05f) << a << " vs " << b;
}
}  // namespace

TEST(FloatMath, ScalarHelpers) {
    EXPECT_EQ(FloatMath::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(FloatMath::Clamp(-2, 0, 3), 0);
    EXPECT_EQ(FloatMath::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(FloatMath::Lerp(0.0f, 10.0f, 2.0f), 10.0f);  // clamped
    EXPECT_EQ(FloatMath::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(FloatMath::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    // A range of zero width gives 0 instead of dividing zero by zero.
    EXPECT_EQ(FloatMath::InverseLerp(3.0f, 3.0f, 3.0f), 0.0f);
    EXPECT_EQ(FloatMath::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // Only 1 is left to go, less than the step of 3, so the result is the target itself and not
    // 12.
    EXPECT_EQ(FloatMath::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_TRUE(FloatMath::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(FloatMath::Approximately(1.0f, 1.001f));
    EXPECT_FLOAT_EQ(FloatMath::Repeat(7.5f, 3.0f), 1.5f);
    // The result stays within the length for negative input too: -0.5 + 3 = 2.5, where fmod would
    // keep the minus sign.
    EXPECT_FLOAT_EQ(FloatMath::Repeat(-0.5f, 3.0f), 2.5f);
    // The value climbs to 2 and falls back to 0 over a period of 4, so 3.5 is on its way down: 4 -
    // 3.5 = 0.5.
    EXPECT_FLOAT_EQ(FloatMath::PingPong(3.5f, 2.0f), 0.5f);
    // The short way round across 0: 10 - 350 = -340, and adding a full turn gives 20.
    EXPECT_FLOAT_EQ(FloatMath::DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(FloatMath::DeltaAngle(10.0f, 350.0f), -20.0f);
    // 540 is one and a half turns. An exact half turn comes out as +180, not -180.
    EXPECT_FLOAT_EQ(FloatMath::DeltaAngle(0.0f, 540.0f), 180.0f);
    EXPECT_EQ(FloatMath::Round(2.5f), 2.0f);  // halves to even
    EXPECT_EQ(FloatMath::RoundToInt(3.5f), 4);
    // Rounds towards minus infinity; a plain cast to int would give 0.
    EXPECT_EQ(FloatMath::FloorToInt(-0.5f), -1);
}

TEST(FloatMath, SmoothDampReachesTargetWithoutOvershoot) {
    // v is the velocity SmoothDamp carries from one call to the next, so it has to live outside
    // the loop.
    float v = 0.0f, x = 0.0f, highest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        // 600 steps of a sixtieth of a second make 10 seconds, many times the smoothing time of
        // 0.3, so x must have settled.
        x = FloatMath::SmoothDamp(x, 10.0f, v, 0.3f, FloatMath::Infinity, 1.0f / 60.0f);
        highest = std::max(highest, x);
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    EXPECT_LE(highest, 10.0f);
    // maxSpeed limits the approach.
    float v2 = 0.0f;
    // At a top speed of 1 a step of 0.1 seconds can cover 0.1 at most; the bound below leaves a
    // little room for rounding.
    float y = FloatMath::SmoothDamp(0.0f, 100.0f, v2, 0.1f, 1.0f, 0.1f);
    EXPECT_LE(y, 0.11f);
}

TEST(Vector, Basics) {
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());  // left-handed
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    // A vector without length has no direction and gives zero, not NaN.
    EXPECT_EQ(Vector3(0, 0, 0).normalized(), Vector3::zero());
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 4), Vector3(4, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 4), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::forward()), 90.0f);
    // Seen about up, turning from forward to right counts as positive, the same sense as a
    // positive yaw.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);
    EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), Vector3(1, 0, 3));
    EXPECT_EQ(Vector3::ClampMagnitude({10, 0, 0}, 2), Vector3(2, 0, 0));
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));  // tolerant equality
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.001f));
    // The implicit conversion drops z.
    Vector2 v2 = Vector3(1, 2, 3);
    EXPECT_EQ(v2, Vector2(1, 2));
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
}

TEST(Quaternion, AxesAndEulerOrder) {
    // Positive yaw turns forward towards right; positive pitch turns forward down.
    ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
    // Z first, then X, then Y.
    Quaternion q = Quaternion::Euler(30, 45, 60);
    // The rightmost factor is applied first, so this rolls by 60, pitches by 30 and then yaws by
    // 45.
    Quaternion composed = Quaternion::AngleAxis(45, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                          Quaternion::AngleAxis(60, Vector3::forward());
    ExpectSameRotation(q, composed);

    // The cases include negative angles and pitches at or near straight up and down. At a pitch of
    // 270, yaw and roll turn about the same axis, so other angles can describe the same rotation;
    // the loop therefore compares rotations and not the angles themselves.
    struct Case {
        Vector3 euler;
    } cases[] = {{{30, 45, 60}}, {{10, 200, 300}}, {{-20, -30, -40}}, {{89, 10, 0}}, {{0, 0, 0}}, {{270, 90, 0}}};
    for (const auto& c : cases) {
        Quaternion r = Quaternion::Euler(c.euler);
        Vector3 back = r.eulerAngles();
        // Angles are reported from 0 up to but not including 360, whatever sign went in.
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
        ExpectSameRotation(Quaternion::Euler(back), r);
    }
    ExpectNear(Quaternion::Euler(30, 45, 60).eulerAngles(), {30, 45, 60}, 1e-3f);
    ExpectNear(Quaternion::Euler(-10, 0, 0).eulerAngles(), {350, 0, 0}, 1e-3f);
}

TEST(Quaternion, LookFromToSlerpInverse) {
    Quaternion look = Quaternion::LookRotation(Vector3::right());
    ExpectNear(look * Vector3::forward(), Vector3::right());
    ExpectNear(look * Vector3::up(), Vector3::up());
    Quaternion up = Quaternion::LookRotation(Vector3::up());  // along the up vector: still a valid rotation
    ExpectNear(up * Vector3::forward(), Vector3::up());
    // A zero direction gives no way to look, and the answer is the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());

    Vector3 a = Vector3(1, 2, 3).normalized(), b = Vector3(-2, 0.5f, 1).normalized();
    ExpectNear(Quaternion::FromToRotation(a, b) * a, b);
    // For opposite vectors the cross product is zero and names no axis. Any axis at right angles
    // will do, so only the turned vector is checked.
    ExpectNear(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(), Vector3::back());

    Quaternion q0 = Quaternion::identity(), q1 = Quaternion::AngleAxis(90, Vector3::up());
    ExpectSameRotation(Quaternion::Slerp(q0, q1, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
    ExpectSameRotation(Quaternion::Slerp(q0, q1, 2.0f), q1);  // clamped
    EXPECT_NEAR(Quaternion::Angle(q0, q1), 90.0f, 1e-3f);
    // The limit is 30 degrees out of the 90 between the two, so the turn stops after a third of
    // the way.
    ExpectSameRotation(Quaternion::RotateTowards(q0, q1, 30), Quaternion::AngleAxis(30, Vector3::up()));
    Quaternion r = Quaternion::Euler(10, 20, 30);
    ExpectSameRotation(Quaternion::Inverse(r) * r, Quaternion::identity());
}

TEST(Matrix4x4, TRSInverseAndPoints) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{0.5f, -1, 2};
    // The order is scale, then rotate, then translate; any other order would put p somewhere else.
    ExpectNear(m.MultiplyPoint3x4(p), Quaternion::Euler(10, 20, 30) * Vector3::Scale({2, 3, 4}, p) + Vector3(1, 2, 3));
    ExpectNear(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
    EXPECT_TRUE(m * m.inverse() == Matrix4x4::identity());
    // The determinant is the product of the scales, 2 * 3 * 4 = 24. Rotation contributes a factor
    // of 1 and translation has no effect.
    EXPECT_NEAR(m.determinant(), 24.0f, 1e-3f);
    // A scale of 0 on y flattens space and cannot be undone; the inverse of such a matrix is all
    // zeros.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse() == Matrix4x4::zero());  // singular
}

TEST(Shapes, BoundsRectColor) {
    // The second argument is the full size, so the box reaches 1 to each side of its centre.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces count
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    // Only the x side grows: it now runs from -1 to 3, which moves the centre to 1.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    EXPECT_TRUE(b.Intersects(Bounds({4, 0, 0}, {2, 2, 2})));  // touching at x = 3
    // This box starts at x = 4, leaving a gap of 1.
    EXPECT_FALSE(b.Intersects(Bounds({5, 0, 0}, {2, 2, 2})));
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    // The added box is centred on y = 5 and half a unit tall above it.
    EXPECT_EQ(b.max().y, 5.5f);

    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({10, 2}));  // max edge exclusive
    EXPECT_EQ(r.center(), Vector2(5, 2.5f));
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    // Starts exactly where r ends. Unlike Bounds, rectangles that only touch do not overlap, in
    // line with the exclusive max edge.
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
    // The corners become a width of 4 - 1 = 3 and a height of 6 - 2 = 4.
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));

    Color32 c32 = Color(1, 0.5f, 0, 1);
    // 0.5 * 255 = 127.5 is rounded to 128, not cut to 127.
    EXPECT_EQ(c32, Color32(255, 128, 0, 255));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // The trip through bytes is not exact: green comes back as 128 / 255, about 0.502.
    EXPECT_EQ(Color(c32).g, 128 / 255.0f);
}

// ---- Transform ----

TEST(Transform, WorldAndLocalWithParenting) {
    Testing::TestHost host;
    auto& parent = host.CreateObject("Parent");
    auto& child = SceneObject::Create("Child", parent.transform());
    Transform& p = parent.transform();
    Transform& c = child.transform();
    EXPECT_EQ(c.parent(), &p);
    EXPECT_EQ(c.position(), Vector3::zero());

    p.SetPosition({10, 0, 0});
    p.SetRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});  // one unit ahead of the parent, scaled by 2 and yawed right
    // Scale turns (0, 0, 1) into (0, 0, 2), the yaw of 90 turns that into (2, 0, 0), and the
    // parent's position makes it 12.
    ExpectNear(c.position(), {12, 0, 0});
    ExpectNear(c.forward(), Vector3::right());
    ExpectNear(c.lossyScale(), {2, 2, 2});
    ExpectNear(p.TransformPoint({0, 0, 1}), {12, 0, 0});
    ExpectNear(p.InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // Directions are only rotated, while the vector below is scaled as well and comes out twice as
    // long.
    ExpectNear(p.TransformDirection(Vector3::forward()), Vector3::right());
    ExpectNear(p.TransformVector(Vector3::forward()), Vector3::right() * 2);
    ExpectNear(p.InverseTransformVector(Vector3::right() * 2), Vector3::forward());
    ExpectNear(p.InverseTransformDirection(Vector3::right()), Vector3::forward());

    // Moving the parent moves the cached child too.
    p.SetPosition({0, 5, 0});
    ExpectNear(c.position(), {2, 5, 0});
    // Setting the child's world pose writes the right local pose.
    c.SetPosition({0, 5, 4});
    // Seen from the parent at (0, 5, 0) the child is 4 units along world z. Undoing the yaw of 90
    // makes that (-4, 0, 0), and undoing the scale of 2 gives -2.
    ExpectNear(c.localPosition(), {-2, 0, 0});
    c.SetRotation(Quaternion::identity());
    // The local rotation has to cancel the parent's yaw of 90 for the world rotation to be the
    // identity.
    ExpectSameRotation(c.localRotation(), Quaternion::Euler(0, -90, 0));
    ExpectNear(c.eulerAngles(), {0, 0, 0}, 1e-3f);

    // Non-uniform scale round trip through three levels.
    auto& grandchild = SceneObject::Create("Grandchild", c);
    Transform& g = grandchild.transform();
    // With uneven scale above a rotated grandchild the combined transform contains shear, which no
    // single position, rotation and scale can express. Points must go through every level or the
    // full matrix.
    c.SetLocalScale({1, 3, 0.5f});
    g.SetLocalPosition({1, 2, 3});
    g.SetLocalRotation(Quaternion::Euler(20, 40, 60));
    Vector3 world = g.TransformPoint({0.3f, -0.2f, 0.7f});
    ExpectNear(g.InverseTransformPoint(world), {0.3f, -0.2f, 0.7f});
    ExpectNear(g.localToWorldMatrix().MultiplyPoint3x4({0.3f, -0.2f, 0.7f}), world);
}

TEST(Transform, SetParentKeepsOrResetsWorldPose) {
    Testing::TestHost host;
    auto& a = host.CreateObject("A");
    auto& b = host.CreateObject("B");
    a.transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
    a.transform().SetLocalScale({2, 2, 2});
    b.transform().SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
    b.transform().SetLocalScale({1, 1, 1});

    b.transform().SetParent(&a.transform(), true);
    ExpectNear(b.transform().position(), {5, 0, 0});
    ExpectSameRotation(b.transform().rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(b.transform().lossyScale(), {1, 1, 1});
    // A is scaled by 2, so B needs a local scale of 0.5 to keep its world scale of 1.
    ExpectNear(b.transform().localScale(), {0.5f, 0.5f, 0.5f});

    b.transform().SetParent(nullptr, true);
    ExpectNear(b.transform().position(), {5, 0, 0});
    EXPECT_EQ(b.transform().parent(), nullptr);

    b.transform().SetLocalPosition({0, 0, 1});
    b.transform().SetLocalScale({1, 1, 1});
    b.transform().SetParent(&a.transform(), false);  // local values kept, so the world pose follows A
    EXPECT_EQ(b.transform().localPosition(), Vector3(0, 0, 1));
    // The local (0, 0, 1) is scaled by A to (0, 0, 2), turned by its yaw of 45 and moved by its
    // position.
    ExpectNear(b.transform().position(), Vector3(1, 2, 3) + Quaternion::Euler(0, 45, 0) * Vector3(0, 0, 2));

    // Cycles are refused.
    Testing::LogCapture log;
    // B is below A at this point, so this would close a loop. The call must leave A without a
    // parent, as it was, and log an error.
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "under itself"));
}

TEST(Transform, HierarchyOrderFindAndMotion) {
    Testing::TestHost host;
    auto& root = host.CreateObject("Root");
    auto& a = SceneObject::Create("A", root.transform());
    auto& b = SceneObject::Create("B", root.transform());
    auto& c = SceneObject::Create("C", root.transform());
    SceneObject::Create("Deep", b.transform()).SetActive(false);
    Transform& r = root.transform();
    EXPECT_EQ(r.childCount(), 3);
    EXPECT_EQ(r.GetChild(1), &b.transform());
    // An index past the last child gives null.
    EXPECT_EQ(r.GetChild(3), nullptr);
    // The order is now C, A, B, which puts A at index 1.
    c.transform().SetAsFirstSibling();
    EXPECT_EQ(r.GetChild(0), &c.transform());
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
    // An index past the end means the last place, so the order becomes C, B, A.
    a.transform().SetSiblingIndex(99);
    EXPECT_EQ(a.transform().GetSiblingIndex(), 2);
    EXPECT_NE(r.Find("B/Deep"), nullptr);  // inactive ones too
    EXPECT_EQ(r.Find("B/Nope"), nullptr);
    EXPECT_EQ(SceneObject::Find("Root/B/Deep"), nullptr);  // only active objects
    EXPECT_EQ(SceneObject::Find("/Root/B"), &b);
    EXPECT_EQ(SceneObject::Find("/B"), nullptr);  // not a root
    // A bare name is found at any depth, whereas a leading slash makes the path start at a root.
    EXPECT_EQ(SceneObject::Find("C"), &c);
    EXPECT_TRUE(r.Find("B/Deep")->IsChildOf(r));
    EXPECT_EQ(&r.Find("B/Deep")->root(), &r);

    Transform& t = a.transform();
    t.SetParent(nullptr);
    t.SetPosition({0, 0, 0});
    t.SetRotation(Quaternion::identity());
    t.LookAt({0, 0, -5});
    ExpectNear(t.forward(), Vector3::back());
    t.LookAt(t.position());  // nowhere to look: unchanged
    ExpectNear(t.forward(), Vector3::back());
    t.SetRotation(Quaternion::identity());
    t.Rotate({0, 90, 0});
    ExpectNear(t.forward(), Vector3::right());
    t.Translate({0, 0, 2});  // along its own forward
    ExpectNear(t.position(), {2, 0, 0});
    t.Translate({0, 0, 2}, Space::World);
    ExpectNear(t.position(), {2, 0, 2});
    // The point (2, 0, 2) goes a quarter turn round the origin: its z part turns into x and its x
    // part into -z. The object's own heading turns with it, from right to back.
    t.RotateAround({0, 0, 0}, Vector3::up(), 90);
    ExpectNear(t.position(), {2, 0, -2});
    ExpectNear(t.forward(), Vector3::back());

    // Only the direct children leave Root; Deep stays below B and does not count as a root.
    r.DetachChildren();
    EXPECT_EQ(r.childCount(), 0);
    EXPECT_EQ(host.scene().rootCount(), 4);  // Root, A (already a root), C, B
}

namespace {
class PanelTransform : public Transform {
public:
    Vector2 sizeDelta{100, 50};
};
}  // namespace

// The subclass takes the place of the usual transform instead of being added beside it, so
// GetComponent and transform() must give the same object.
TEST(Transform, ObjectsCanCarryATransformSubclass) {
    Testing::TestHost host;
    auto& canvas = host.CreateObject("Canvas");
    auto& panel = SceneObject::CreateWithTransform<PanelTransform>("Panel", &canvas.transform());
    auto* rect = panel.GetComponent<PanelTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect, &panel.transform());
    EXPECT_EQ(rect->parent(), &canvas.transform());
    EXPECT_EQ(rect->sizeDelta, Vector2(100, 50));
    canvas.transform().SetPosition({1, 2, 3});
    // The panel sits at local zero, so it has the parent's position. This shows that a subclass
    // takes part in the hierarchy like any other transform.
    EXPECT_EQ(rect->position(), Vector3(1, 2, 3));
}
