/*
 * Mirrors the engine's colliders, bodies and transforms into a Bullet world, steps it and turns
 * its contacts into trigger and collision callbacks. Changes are merely queued; Sync works them
 * off, colliders before bodies, ahead of every step and every ray or overlap query. A solid
 * collider under a rigidbody becomes part of that body's shape, while triggers, characters and
 * bodyless colliders get a collision object of their own. A step runs Sync, the queued wakes,
 * Bullet, the write-back of transforms and then the events. Pairs kept between steps decide
 * between enter, stay and exit, and events are collected in full before the first handler runs.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Debug.h"
#include "platform/core/FrameHooks.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ICollisionHandler.h"
#include "platform/physics/ITriggerHandler.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>

namespace Engine::detail {
namespace {

// Null for an object without a tag, such as the temporary one an overlap query uses. The filters
// below refuse such objects.
const ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

// Shifts as unsigned, so the mask -1 has a plain bit for each layer. The range check comes first
// because a shift by 32 or more is undefined.
bool InMask(int mask, int layer) { return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u); }

// For a trigger this is the body it rides on, null when it stands alone. Static colliders and
// characters have none.
Rigidbody* BodyOf(const ObjectTag& t) {
    return (t.kind == ObjectTag::Body || t.kind == ObjectTag::Trigger) ? t.body : nullptr;
}

// Says whether this side can make a trigger pair count. A character does although it has no
// Rigidbody; a trigger does only while it rides on a body.
bool HasBody(const ObjectTag& t) {
    return t.kind == ObjectTag::Body || t.kind == ObjectTag::Character || (t.kind == ObjectTag::Trigger && t.body);
}

bool IsDynamic(const ObjectTag& t) { return t.kind == ObjectTag::Body && !PhysicsWorld::StateOf(*t.body).kinematic; }

// The layer as of the collider's last sync, not the scene object's present one. It is the one
// Bullet's cached pairs were judged by.
int LayerOf(const Collider& c) { return PhysicsWorld::StateOf(c).layer; }

// Which pairs Bullet should look at: triggers need a body (or a character) on one side, solid pairs a
// dynamic body; colliders of one body never meet; the layer matrix decides between single shapes
// (compound children are judged by the child callback below).
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* t0 = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* t1 = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!t0 || !t1) return false;
        // The test for null matters: without it two bodyless objects would compare equal and be
        // taken for parts of one body.
        Rigidbody* b0 = BodyOf(*t0);
        if (b0 && b0 == BodyOf(*t1)) return false;
        if (t0->kind == ObjectTag::Trigger || t1->kind == ObjectTag::Trigger) {
            if (!HasBody(*t0) && !HasBody(*t1)) return false;
        } else if (!IsDynamic(*t0) && !IsDynamic(*t1)) {
            return false;
        }
        // A compound's tag has no collider, since its children may be on different layers. Such a
        // pair passes here and is decided child by child in ChildPairAllowed.
        if (t0->collider && t1->collider && PhysicsWorld::Get().Ignored(LayerOf(*t0->collider), LayerOf(*t1->collider)))
            return false;
        return true;
    }
};

// Looks at the collider pointers that SyncCollider stores on the shapes. A shape without one has
// no layer to judge, so its pair is let through.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ca = static_cast<const Collider*>(a ? a->getUserPointer() : nullptr);
    const auto* cb = static_cast<const Collider*>(b ? b->getUserPointer() : nullptr);
    if (!ca || !cb) return true;
    return !PhysicsWorld::Get().Ignored(LayerOf(*ca), LayerOf(*cb));
}

void RebuildCompound(BodyState& s);

// Exact on purpose: it tells a pose that WriteBack stored itself from one set from outside. A
// tolerance would swallow small, slow moves.
bool SameExact(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameExact(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A shape's size changes with the object's scale; tiny and zero sizes are kept just above zero so
// that Bullet never sees a degenerate shape.
constexpr float kMinSize = 1e-4f;

}  // namespace

// Works out the scaled sizes without touching Bullet, so that SyncCollider can compare the result
// with the last one and skip an unchanged shape. Sizes use the scale's magnitude, the offset its
// sign: a centre at x = 1 under scale -2 moves to -2, while a size of 1 becomes a half extent of
// 1.
BuiltShape PhysicsWorld::Build(const ColliderShape& shape, const Vector3& lossyScale) {
    BuiltShape b;
    Vector3 scale = Abs(lossyScale);
    b.kind = shape.kind;
    // The unscaled centre is kept next to the scaled offset, because PoseInBody applies the scales
    // one parent at a time.
    b.center = shape.center;
    b.offset = Vector3::Scale(shape.center, lossyScale);
    switch (shape.kind) {
        case ColliderShape::Kind::Box: {
            Vector3 h = Vector3::Scale(Abs(shape.size), scale) * 0.5f;
            b.halfExtents = {std::max(h.x, kMinSize), std::max(h.y, kMinSize), std::max(h.z, kMinSize)};
            break;
        }
        case ColliderShape::Kind::Sphere:
            // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1,
            // 3, 2) becomes 1.5.
            b.radius = std::max(std::fabs(shape.radius) * std::max({scale.x, scale.y, scale.z}), kMinSize);
            break;
        case ColliderShape::Kind::Capsule: {
            // Clamped because the value indexes the scale vector and picks the Bullet capsule
            // class later on.
            int axis = std::clamp(shape.direction, 0, 2);
            float along = scale[axis];
            // The two other axes, found by wrapping round: for axis 1 these are 2 and 0. The
            // larger scale sets the radius, so the capsule stays round.
            float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            b.direction = axis;
            b.radius = std::max(std::fabs(shape.radius) * across, kMinSize);
            // Half of the straight part between the round ends: height 2 and radius 0.4 give 0.6.
            // A height below the diameter gives 0, which leaves a sphere.
            b.halfHeight = std::max(0.0f, std::fabs(shape.height) * along * 0.5f - b.radius);
            break;
        }
    }
    return b;
}

namespace {

std::unique_ptr<btCollisionShape> MakeShape(const BuiltShape& b) {
    switch (b.kind) {
        case ColliderShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(b.halfExtents));
            // Bullet rounds box edges by the margin and keeps it inside the extents: keep it small.
            float smallest = std::min({b.halfExtents.x, b.halfExtents.y, b.halfExtents.z});
            // Half extents of 0.5 give a margin of 0.04; a slab with a half extent of 0.1 gets
            // 0.02.
            box->setMargin(std::min(0.04f, smallest * 0.2f));
            return box;
        }
        case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(b.radius);
        // Bullet's capsules take the length of the straight part, not the full height, hence twice
        // halfHeight. The class depends on the axis, with y as the plain one.
        case ColliderShape::Kind::Capsule:
            if (b.direction == 0) return std::make_unique<btCapsuleShapeX>(b.radius, b.halfHeight * 2.0f);
            if (b.direction == 2) return std::make_unique<btCapsuleShapeZ>(b.radius, b.halfHeight * 2.0f);
            return std::make_unique<btCapsuleShape>(b.radius, b.halfHeight * 2.0f);
    }
    return nullptr;
}

// Known once the collider is registered; asked before that, the type decides.
bool IsCharacter(const Collider& c) {
    const ColliderState& s = PhysicsWorld::StateOf(c);
    return s.index >= 0 ? s.character : dynamic_cast<const CharacterController*>(&c) != nullptr;
}

// World pose of a collider's shape centre. Character capsules stay upright.
btTransform WorldPose(const Collider& c, const BuiltShape& b, bool upright) {
    const Transform& t = c.transform();
    Quaternion q = t.rotation();
    Vector3 p = t.position() + q * b.offset;
    return ToBt(p, upright ? Quaternion::identity() : q);
}

// Pose of a collider's shape centre in its body's frame (the body's position and rotation, no scale),
// from local values only so that it stays bit-identical while the body moves.
btTransform PoseInBody(const Collider& c, const Rigidbody& body, const BuiltShape& b) {
    const Transform* bodyTransform = &body.transform();
    // On the body's own object the pose needs no arithmetic. A zero offset then gives exactly the
    // identity, which RebuildCompound looks for.
    if (&c.transform() == bodyTransform) return ToBt(b.offset, Quaternion::identity());
    Vector3 p = b.center;
    Quaternion q = Quaternion::identity();
    // Climbs from the collider's object to the body. Each level scales the point, turns it and
    // shifts it into its parent's space, while the rotations pile up from the left.
    for (const Transform* t = &c.transform(); t && t != bodyTransform; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), p);
        q = t->localRotation() * q;
    }
    // The body's frame has no scale in Bullet, so the body's own scale is applied to the finished
    // point: a child at local x = 1 under a body scaled by 2 ends at x = 2.
    p = Vector3::Scale(bodyTransform->lossyScale(), p);
    return ToBt(p, q);
}

// Reads the cached facts, so the components of an object need no dynamic_cast on every event.
template <class Handler>
bool HasHandlerOn(const SceneObject& go) {
    const auto facts = PhysicsWorld::Get().FactsOf(go);
    if constexpr (std::is_same_v<Handler, ITriggerHandler>)
        return facts.trigger;
    else
        return facts.collision;
}

// The objects whose behaviours hear about a collider: its own, and its body's when that differs.
std::array<Ref<SceneObject>, 2> TargetsOf(const Collider& c) {
    std::array<Ref<SceneObject>, 2> out{Ref<SceneObject>(c.sceneObject()), Ref<SceneObject>()};
    const ColliderState& s = PhysicsWorld::StateOf(c);
    Rigidbody* body = s.attached ? s.attached : s.rides;
    if (body && &body->sceneObject() != &c.sceneObject()) out[1] = body->sceneObject();
    return out;
}

// Looks at the same objects as TargetsOf but builds no references, for use on each touching pair
// in each step.
template <class Handler>
bool AnyHandler(const Collider& c) {
    if (HasHandlerOn<Handler>(c.sceneObject())) return true;
    const ColliderState& s = PhysicsWorld::StateOf(c);
    Rigidbody* body = s.attached ? s.attached : s.rides;
    return body && HasHandlerOn<Handler>(body->sceneObject());
}

// Calls `call(handler)` on every Handler behaviour of the target objects. Handlers may destroy,
// disable or deactivate anything; what is gone by its turn is skipped.
template <class Handler, class Call>
void Notify(const std::array<Ref<SceneObject>, 2>& targets, Call&& call) {
    std::vector<Ref<Handler>> handlers;
    for (const auto& target : targets) {
        SceneObject* go = target.get();
        if (!go || !go->activeInHierarchy() || !HasHandlerOn<Handler>(*go)) continue;
        // The handlers are listed before the first is called, because a handler may add or remove
        // components and so upset a walk over them.
        handlers.clear();
        for (int i = 0; i < go->componentCount(); ++i)
            if (auto* h = dynamic_cast<Handler*>(go->GetComponentAt(i))) handlers.emplace_back(h);
        for (const auto& ref : handlers) {
            Handler* h = ref.get();
            // Checked again before each call: an earlier handler may have destroyed this one or
            // switched the object off.
            if (!h || !target.get() || !target->activeInHierarchy()) continue;
            try {
                // False means that the other collider is gone, which ends the round for the second
                // target as well.
                if (!call(*h)) return;
            } catch (const std::exception& e) {
                Debug::LogException(e, go);
            }
        }
    }
}

enum class Phase { Enter, Stay, Exit };

// Holds references and not plain pointers, because handlers of earlier events may destroy either
// collider before this event has its turn.
struct TriggerEvent {
    Phase phase;
    Ref<Collider> a, b;
    // One side left the world: the exit goes to the objects that heard the pair while it lasted.
    bool ended = false;
    std::array<Ref<SceneObject>, 2> targetsA, targetsB;
};

// Alive and still part of the world; a disabled collider is alive but has index -1.
bool Registered(const Ref<Collider>& r) { return r.get() && PhysicsWorld::StateOf(*r).index >= 0; }

void Deliver(const std::vector<TriggerEvent>& events) {
    if (ITriggerHandler::liveCount() == 0) return;
    for (const TriggerEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? e.a : e.b;
            const Ref<Collider>& other = side == 0 ? e.b : e.a;
            // A normal event needs both colliders in the world. For an ended pair one has already
            // left, so it is enough that both are alive. The check is made for each side, as the
            // first side's handlers may have changed the answer.
            if (e.ended ? (!self.get() || !other.get()) : (!Registered(self) || !Registered(other))) break;
            auto call = [&](ITriggerHandler& h) {
                Collider* o = other.get();
                if (!o) return false;
                switch (e.phase) {
                    case Phase::Enter: h.OnTriggerEnter(*o); break;
                    case Phase::Stay: h.OnTriggerStay(*o); break;
                    case Phase::Exit: h.OnTriggerExit(*o); break;
                }
                return true;
            };
            // After an ended pair TargetsOf could miss the body's object, since Detach clears the
            // link to it; the targets saved beforehand are used instead.
            Notify<ITriggerHandler>(e.ended ? (side == 0 ? e.targetsA : e.targetsB) : TargetsOf(*self), call);
        }
    }
}

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed, like the object runtime: objects alive at exit must not outlive their world.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

// Runs once per process. Reset rebuilds just the Bullet objects, so the observer and the frame
// hook are not added a second time.
PhysicsWorld::PhysicsWorld() {
    CreateWorld();
    Transform::SetChangeObserver(&PhysicsWorld::OnTransformChanged);
    FrameHooks::Add(FramePhase::FixedUpdate, [] { PhysicsWorld::Get().Step(Time::fixedDeltaTime()); });
}

void PhysicsWorld::CreateWorld() {
    // Built in order of dependence: the dispatcher needs the configuration and the world needs all
    // four. DestroyWorld goes the other way.
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          configuration_.get());
    filter_ = std::make_unique<PairFilter>();
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dynamics_->setGravity(ToBt(gravity_));
    // Only moving objects get new boxes each step; whatever moves a static shape updates its box.
    dynamics_->setForceUpdateAllAabbs(false);
    // These two are global variables of Bullet, not settings of this world. They decide between
    // the children of compounds, where PairFilter sees just the whole.
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

void PhysicsWorld::DestroyWorld() {
    // The world goes first, because it holds plain pointers to the parts released after it.
    dynamics_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    configuration_.reset();
}

void PhysicsWorld::Reset() {
    // Registered components have objects inside this Bullet world; replacing it under them would
    // leave their in-world flags untrue. The settings below are reset in either case.
    if (!colliders_.empty() || !bodies_.empty()) {
        Debug::LogError("Physics reset while colliders or bodies are still registered; keeping the world");
    } else {
        DestroyWorld();
        CreateWorld();
    }
    gravity_ = {0.0f, -9.81f, 0.0f};
    ignore_.fill(0);
    filterChanged_ = false;
    pendingColliders_.clear();
    pendingBodies_.clear();
    stepCount_ = 0;
    pendingWakes_.clear();
    triggers_.Clear();
    collisions_.Clear();
    handlerFacts_.clear();
    LayerMask::ResetNames();
}

// ---------------------------------------------------------------------------------------------
// Components

BodyState& PhysicsWorld::StateOf(const Rigidbody& b) { return *b.state_; }

// Enters the collider in the lists but puts nothing into Bullet; the next Sync does that. A second
// call for the same collider has no effect.
void PhysicsWorld::Register(Collider& c) {
    ColliderState& s = StateOf(c);
    if (s.index >= 0) return;
    // The index is the collider's slot in colliders_, which lets Unregister remove it without a
    // search. It also serves as the sign of being registered.
    s.index = static_cast<int>(colliders_.size());
    s.placed = false;
    s.character = dynamic_cast<const CharacterController*>(&c) != nullptr;
    colliders_.push_back(&c);
    collidersByObject_[&c.sceneObject()].push_back(&c);
    c.transform().SetObserved();
    // Has to follow the setting of the index, as MarkChanged ignores a collider whose index is -1.
    MarkChanged(c);
}

void PhysicsWorld::Unregister(Collider& c, bool tellPairs) {
    ColliderState& s = StateOf(c);
    if (s.index < 0) return;
    // Must run before Detach: the objects to be told are found through the link to the body, which
    // Detach clears. Without tellPairs the trigger pairs are dropped in PurgePairs and no exit is
    // told.
    if (tellPairs) EndTriggerPairs(c);
    Detach(c);
    PurgePairs(c);
    // A pointer left in the queue would be followed by the next Sync, possibly after the collider
    // is freed.
    if (s.queued) {
        pendingColliders_.erase(std::remove(pendingColliders_.begin(), pendingColliders_.end(), &c),
                                pendingColliders_.end());
        s.queued = false;
    }
    if (auto it = collidersByObject_.find(&c.sceneObject()); it != collidersByObject_.end()) {
        std::erase(it->second, &c);
        if (it->second.empty()) collidersByObject_.erase(it);
    }
    // Fills the gap with the last entry and corrects that entry's index: removing slot 1 of 4
    // moves slot 3 to 1. If the collider is itself the last one, it is assigned its own index
    // again, so the -1 has to be written at the end.
    auto i = static_cast<std::size_t>(s.index);
    colliders_[i] = colliders_.back();
    StateOf(*colliders_[i]).index = s.index;
    colliders_.pop_back();
    s.index = -1;
}

void PhysicsWorld::Register(Rigidbody& b) {
    BodyState& s = StateOf(b);
    if (s.index >= 0) return;
    s.index = static_cast<int>(bodies_.size());
    s.owner = &b;
    // Dirty sends the first SyncBody through the full path, which sets mass and flags and adds the
    // body to the world.
    s.dirty = true;
    bodies_.push_back(&b);
    bodyByObject_[&b.sceneObject()] = &b;
    b.transform().SetObserved();
    MarkChanged(s);
    // The colliders below now move with it.
    MarkSubtree(b.transform());
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    BodyState& s = StateOf(b);
    if (s.index < 0) return;
    // Needs the body's shape and pose while it still has its colliders, so that sleeping bodies
    // resting on it notice the loss.
    if (s.inWorld) WakeAround(*s.body);
    RemoveBodyFromWorld(s);
    // Its colliders and the triggers riding on it find their place again at the next sync.
    for (Collider* c : s.colliders) {
        // The links are cleared by hand instead of by Detach, which would rebuild the body's shape
        // once per collider.
        ColliderState& cs = StateOf(*c);
        cs.attached = nullptr;
        cs.placed = false;
        MarkChanged(*c);
    }
    s.colliders.clear();
    // With the list empty this gives the body an empty compound, so it no longer points to shapes
    // that belong to its former colliders.
    RebuildCompound(s);
    // Triggers that ride on the body are not in its collider list, so all colliders have to be
    // looked through.
    for (Collider* c : colliders_) {
        if (StateOf(*c).rides == &b) {
            Detach(*c);
            MarkChanged(*c);
        }
    }
    // Comes after RemoveBodyFromWorld, which may have queued the body once more.
    if (s.queued) {
        pendingBodies_.erase(std::remove(pendingBodies_.begin(), pendingBodies_.end(), &b), pendingBodies_.end());
        s.queued = false;
    }
    auto it = bodyByObject_.find(&b.sceneObject());
    // Another body may have been registered on the same object meanwhile; its entry must stay.
    if (it != bodyByObject_.end() && it->second == &b) bodyByObject_.erase(it);
    auto i = static_cast<std::size_t>(s.index);
    bodies_[i] = bodies_.back();
    StateOf(*bodies_[i]).index = s.index;
    bodies_.pop_back();
    s.index = -1;
}

// The nearest registered body on the collider's object or above it. Characters move themselves and
// belong to no body, even below one.
Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    if (bodyByObject_.empty() || IsCharacter(c)) return nullptr;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(&t->sceneObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

void PhysicsWorld::ApplyGravity(Rigidbody& b) {
    BodyState& s = StateOf(b);
    s.body->setGravity(s.useGravity && !s.kinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    // A sleeping body would not react to changed gravity until something else woke it.
    if (!s.kinematic) s.body->activate(true);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& b) {
    // Marks the body for the full path in SyncBody, since mass and flags are set there and not
    // while it stays in the world.
    StateOf(b).dirty = true;
    MarkChanged(StateOf(b));
}

void PhysicsWorld::MarkChanged(Collider& c) {
    ColliderState& s = StateOf(c);
    // The flag keeps a collider in the queue once, however often it changes before the next Sync.
    if (s.index < 0 || s.queued) return;
    s.queued = true;
    pendingColliders_.push_back(&c);
}

void PhysicsWorld::MarkChanged(BodyState& s) {
    if (s.index < 0 || s.queued || !s.owner) return;
    s.queued = true;
    pendingBodies_.push_back(s.owner);
}

// Goes through the whole subtree, also past other bodies further down. Colliders that still belong
// to the same body are queued too, and their sync finds nothing to change.
void PhysicsWorld::MarkSubtree(const Transform& root) {
    const SceneObject& go = root.sceneObject();
    for (int i = 0; i < go.componentCount(); ++i)
        if (auto* c = dynamic_cast<Collider*>(go.GetComponentAt(i))) MarkChanged(*c);
    for (const Transform* child : root.children()) MarkSubtree(*child);
}

// The transform or one above it changed: what sits on it is synced at the next query or step.
void PhysicsWorld::OnTransformChanged(Transform& t) {
    PhysicsWorld& world = Get();
    const SceneObject* go = &t.sceneObject();
    if (auto it = world.collidersByObject_.find(go); it != world.collidersByObject_.end())
        for (Collider* c : it->second) world.MarkChanged(*c);
    if (auto it = world.bodyByObject_.find(go); it != world.bodyByObject_.end())
        world.MarkChanged(StateOf(*it->second));
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
    // Each body gets its own value, which is zero for kinematic bodies and those that do not use
    // gravity. Dynamic ones are woken as well.
    for (Rigidbody* b : bodies_) ApplyGravity(*b);
}

// The matrix is symmetric, so both rows are written: layers 3 and 14 set bit 14 in row 3 and bit 3
// in row 14. Both numbers must be 0 to 31 here.
void PhysicsWorld::SetIgnore(int a, int b, bool ignore) {
    auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
    std::uint32_t bitA = 1u << a, bitB = 1u << b;
    bool was = (ignore_[ia] & bitB) != 0;
    // Leaving early matters, because a change makes the next Sync take every collider and body out
    // and place it again.
    if (was == ignore) return;
    if (ignore) {
        ignore_[ia] |= bitB;
        ignore_[ib] |= bitA;
    } else {
        ignore_[ia] &= ~bitB;
        ignore_[ib] &= ~bitA;
    }
    filterChanged_ = true;
}

// ---------------------------------------------------------------------------------------------
// Placement of colliders and bodies in Bullet

void PhysicsWorld::RemoveBodyFromWorld(BodyState& s) {
    // Besides removing the body this queues it, so the next Sync brings it back. Callers can
    // change its shape and need not add it again themselves.
    if (!s.inWorld) return;
    dynamics_->removeRigidBody(s.body.get());
    s.inWorld = false;
    s.dirty = true;
    MarkChanged(s);
}

namespace {
// The body must be out of the world. A body made of one collider centred on its origin uses that
// shape directly, which spares Bullet a compound for the most common body.
void RebuildCompound(BodyState& s) {
    if (s.colliders.size() == 1) {
        ColliderState& cs = PhysicsWorld::StateOf(*s.colliders.front());
        // An exact comparison: the slightest offset or turn needs a compound, since a body's shape
        // sits at the body's origin.
        if (cs.pose == btTransform::getIdentity()) {
            s.body->setCollisionShape(cs.shape.get());
            // With one collider the tag can name it, so PairFilter can judge the layer for the
            // whole body.
            s.tag.collider = s.colliders.front();
            s.direct = true;
            return;
        }
    }
    // The children are added in the order of s.colliders, and SyncCollider relies on that when it
    // updates a child by its position in the list. False means no bounding tree over the children.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(s.colliders.size()));
    for (Collider* c : s.colliders) {
        ColliderState& cs = PhysicsWorld::StateOf(*c);
        compound->addChildShape(cs.pose, cs.shape.get());
    }
    // The body is given the new compound before the move below frees the old one, so it does not
    // point to a freed shape.
    s.body->setCollisionShape(compound.get());
    s.compound = std::move(compound);
    s.tag.collider = nullptr;
    s.direct = false;
}
}  // namespace

// Takes the collider out of Bullet wherever it is, in a body's shape or on its own, and marks it
// unplaced. It may be called on a collider that is not placed at all.
void PhysicsWorld::Detach(Collider& c) {
    ColliderState& s = StateOf(c);
    if (s.attached) {
        BodyState& bs = StateOf(*s.attached);
        // The shape must not change while the body is in the world, so it leaves first and returns
        // in a later SyncBody.
        RemoveBodyFromWorld(bs);
        bs.colliders.erase(std::remove(bs.colliders.begin(), bs.colliders.end(), &c), bs.colliders.end());
        RebuildCompound(bs);
        s.attached = nullptr;
    }
    if (s.objectInWorld) {
        // Before the removal, while the object still has its box: a sleeping body standing on this
        // collider has to start falling. Triggers support nothing and are skipped.
        if (s.tag.kind == ObjectTag::Static) WakeAround(*s.object);
        dynamics_->removeCollisionObject(s.object.get());
        // Just the flag is cleared; the object is kept for PlaceStandalone to use again.
        s.objectInWorld = false;
    }
    s.rides = nullptr;
    s.placed = false;
}

// Expects a detached collider with an up-to-date `built`, since the pose is worked out from it.
// The body ends up out of the world and queued.
void PhysicsWorld::AttachTo(Collider& c, Rigidbody& b) {
    ColliderState& s = StateOf(c);
    BodyState& bs = StateOf(b);
    s.attached = &b;
    s.pose = PoseInBody(c, b, s.built);
    RemoveBodyFromWorld(bs);
    bs.colliders.push_back(&c);
    RebuildCompound(bs);
    s.placed = true;
}

void PhysicsWorld::PlaceStandalone(Collider& c, Rigidbody* rides) {
    ColliderState& s = StateOf(c);
    // Made once and reused. Its user pointer leads to the tag inside the collider's state, so
    // rewriting the tag below is enough to change its kind.
    if (!s.object) {
        s.object = std::make_unique<btCollisionObject>();
        s.object->setUserPointer(&s.tag);
    }
    s.object->setCollisionShape(s.shape.get());
    const bool character = IsCharacter(c);
    int flags;
    int activation;
    if (character) {
        s.tag = {ObjectTag::Character, &c, nullptr};
        // Kinematic and kept from sleeping: dynamic bodies bounce off the capsule, while the
        // solver does not move it.
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        activation = DISABLE_DEACTIVATION;
    } else if (s.trigger) {
        s.tag = {ObjectTag::Trigger, &c, rides};
        // No contact response lets bodies pass through while their contacts are still found. A
        // trigger on a body counts as moving, a lone one as static.
        flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (rides ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
        // Awake, so that bodies resting inside keep being reported.
        activation = rides ? DISABLE_DEACTIVATION : ACTIVE_TAG;
    } else {
        s.tag = {ObjectTag::Static, &c, nullptr};
        flags = btCollisionObject::CF_STATIC_OBJECT;
        // A static collider may sleep; bodies touching it are woken when it is placed, moved or
        // removed.
        activation = ISLAND_SLEEPING;
    }
    s.rides = rides;
    s.object->setCollisionFlags(flags);
    s.object->forceActivationState(activation);
    s.pose = WorldPose(c, s.built, character);
    s.object->setWorldTransform(s.pose);
    // Set along with the world transform, so that no interpolation pose from an earlier placement
    // remains.
    s.object->setInterpolationWorldTransform(s.pose);
    // The group and mask values decide nothing here: PairFilter replaces Bullet's own test for
    // pairs, and the query callbacks replace it for queries.
    dynamics_->addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.objectInWorld = true;
    s.placed = true;
    // A collider that appears under or inside sleeping bodies must wake them, or they would not
    // react to it.
    if (s.tag.kind == ObjectTag::Static) WakeAround(*s.object);
}

void PhysicsWorld::WakeAround(const btCollisionObject& object) {
    if (!object.getCollisionShape()) return;
    btVector3 mn, mx;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), mn, mx);
    WakeInside(mn, mx);
}

// Records a box that covers both the old and the new place, since bodies may lose their support at
// one and be hit at the other. A move from x 0..1 to x 3..4 gives 0..4. The object must still have
// its old transform.
void PhysicsWorld::QueueWake(ColliderState& s, const btTransform& to) {
    btVector3 mn, mx, toMin, toMax;
    s.shape->getAabb(s.object->getWorldTransform(), mn, mx);
    s.shape->getAabb(to, toMin, toMax);
    mn.setMin(toMin);
    mx.setMax(toMax);
    // Queries sync too, so one collider may move several times before a step. Its entry then grows
    // instead of a new one being added. The step number and the size check rule out a slot left
    // from an earlier list.
    if (s.wakeStep == stepCount_ && s.wakeSlot >= 0 && static_cast<std::size_t>(s.wakeSlot) < pendingWakes_.size()) {
        auto& box = pendingWakes_[static_cast<std::size_t>(s.wakeSlot)];
        box.first.setMin(mn);
        box.second.setMax(mx);
        return;
    }
    s.wakeStep = stepCount_;
    s.wakeSlot = static_cast<int>(pendingWakes_.size());
    pendingWakes_.emplace_back(mn, mx);
}

void PhysicsWorld::RunQueuedWakes() {
    for (const auto& [mn, mx] : pendingWakes_) WakeInside(mn, mx);
    pendingWakes_.clear();
}

void PhysicsWorld::WakeInside(const btVector3& mn, const btVector3& mx) {
    // Resting bodies may be separated from their support by a small gap; the 5 cm on each side
    // still reach them.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            // The upcast gives null for plain collision objects, so triggers, statics and
            // characters are passed over along with kinematic bodies.
            if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
            return true;
        }
    } waker;
    broadphase_->aabbTest(mn - pad, mx + pad, waker);
}

void PhysicsWorld::SyncCollider(Collider& c) {
    ColliderState& s = StateOf(c);
    // Bullet must never see a pose that is not a number: such a shape sits out until it is fixed.
    if (!Finite(c.transform().position()) || !Finite(c.transform().rotation()) || !Finite(c.transform().lossyScale())) {
        // The flag limits the message to one until the values are finite again, at which point the
        // collider is placed like a new one.
        if (!s.invalid)
            Debug::LogError("Collider on '" + c.sceneObject().name() +
                                "' has a position, rotation or scale that is not a number; it is left out of physics",
                            &c);
        s.invalid = true;
        Detach(c);
        return;
    }
    s.invalid = false;
    const bool character = IsCharacter(c);
    Rigidbody* want = character ? nullptr : FindBody(c);
    const bool trigger = !character && c.isTrigger();
    const int layer = c.sceneObject().layer();
    BuiltShape built = Build(c.LocalShape(), c.transform().lossyScale());
    const bool shapeChanged = !s.hasShape || !(built == s.built);
    // Everything that needs a fresh placement. A layer change is among them because Bullet's
    // cached pairs were judged by the old layer. A trigger should ride on the wanted body and be
    // attached to none; a solid collider should be attached to it.
    const bool wrongPlace = !s.placed || shapeChanged || trigger != s.trigger || layer != s.layer ||
                            (trigger ? (s.rides != want || s.attached) : s.attached != want);
    if (wrongPlace) {
        // Bullet may still point to the old shape, so the collider has to be out before the shape
        // is replaced.
        Detach(c);
        if (shapeChanged) {
            s.shape = MakeShape(built);
            // The pointer by which ColliderOf and the child filter get from a Bullet shape back to
            // its collider.
            s.shape->setUserPointer(&c);
            s.built = built;
            s.hasShape = true;
        }
        s.trigger = trigger;
        s.layer = layer;
        if (!trigger && want)
            AttachTo(c, *want);
        else
            PlaceStandalone(c, trigger ? want : nullptr);
        return;
    }
    if (s.attached) {
        // The pose comes from local values, so a body that merely moves leaves it identical and
        // costs nothing here. A difference means that the collider was shifted within its body.
        btTransform local = PoseInBody(c, *s.attached, s.built);
        if (!(local == s.pose)) {
            s.pose = local;
            BodyState& bs = StateOf(*s.attached);
            auto it = std::find(bs.colliders.begin(), bs.colliders.end(), &c);
            // Either the shape was used directly and may now need a compound, or it may now do
            // without one. Both need a rebuild.
            if (bs.direct || local == btTransform::getIdentity()) {
                RemoveBodyFromWorld(bs);
                RebuildCompound(bs);
            } else if (it != bs.colliders.end()) {
                // The other case moves one child in place, and the body can stay in the world.
                // True refits the compound's bounds, after which the body's broadphase box is
                // updated too.
                bs.compound->updateChildTransform(static_cast<int>(it - bs.colliders.begin()), local, true);
                if (bs.inWorld) dynamics_->updateSingleAabb(bs.body.get());
            }
        }
    } else if (!character) {  // characters place themselves as they move
        btTransform world = WorldPose(c, s.built, false);
        if (!(world == s.pose)) {
            // Before the transform is written, because the old place is read from the object.
            if (s.tag.kind == ObjectTag::Static) QueueWake(s, world);
            s.pose = world;
            s.object->setWorldTransform(world);
            s.object->setInterpolationWorldTransform(world);
            dynamics_->updateSingleAabb(s.object.get());
        }
    } else {
        btTransform world = WorldPose(c, s.built, true);
        // UpdateCharacterPose records the pose of each move it is told of, so a difference here
        // comes from elsewhere, such as a teleport by the transform.
        if (!(world == s.pose)) {
            s.pose = world;
            s.object->setWorldTransform(world);
            s.object->setInterpolationWorldTransform(world);
            dynamics_->updateSingleAabb(s.object.get());
        }
    }
}

// Has two paths: a dirty or absent body is set up and added anew, while one already in the world
// just has its pose compared and carried over.
void PhysicsWorld::SyncBody(Rigidbody& b) {
    BodyState& s = StateOf(b);
    btRigidBody& rb = *s.body;
    const Transform& t = b.transform();
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (!Finite(p) || !Finite(q)) {
        if (!s.invalid)
            Debug::LogError("Rigidbody on '" + b.sceneObject().name() +
                                "' has a position or rotation that is not a number; it is left out of physics",
                            &b);
        s.invalid = true;
        RemoveBodyFromWorld(s);
        return;
    }
    s.invalid = false;
    if (s.dirty || !s.inWorld) {
        RemoveBodyFromWorld(s);
        const bool wasKinematic = rb.isKinematicObject();
        // Both flags are cleared first and the kinematic one is set again where needed, so a body
        // can change kind in either direction.
        int flags =
            rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (s.kinematic) {
            rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Mass 0 is Bullet's way of saying that nothing can push the body. Leftover velocities
            // are cleared with it.
            rb.setMassProps(0.0f, btVector3(0, 0, 0));
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb.setCollisionFlags(flags);
            // A body without colliders has an empty compound with no useful inertia, so it gets a
            // plain (1, 1, 1). The others get theirs from shape and mass.
            btVector3 inertia(1, 1, 1);
            if (!s.colliders.empty()) rb.getCollisionShape()->calculateLocalInertia(s.mass, inertia);
            rb.setMassProps(s.mass, inertia);
            // While kinematic the body was barred from sleeping. The state has to be forced back,
            // since Bullet's normal setter leaves that one in place.
            if (wasKinematic || rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        }
        rb.updateInertiaTensor();
        ApplyGravity(b);
        btTransform pose = ToBt(p, q);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        dynamics_->addRigidBody(&rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (!s.kinematic) rb.activate(true);
        s.inWorld = true;
        s.dirty = false;
        s.wasActive = !s.kinematic;
        // Remembers what Bullet has now, so that the next sync can tell whether somebody else
        // moved the transform.
        s.lastPosition = p;
        s.lastRotation = q;
        return;
    }
    // WriteBack moves transforms too, which can queue the body again; the poses then match and
    // nothing is done. A sleeping body is so not woken by its own last move.
    if (SameExact(p, s.lastPosition) && SameExact(q, s.lastRotation)) return;
    // Moved from outside: kinematic bodies follow, dynamic ones teleport; neither gets a velocity from it.
    btTransform pose = ToBt(p, q);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    if (!s.kinematic) rb.activate(true);
    dynamics_->updateSingleAabb(&rb);
    s.lastPosition = p;
    s.lastRotation = q;
}

void PhysicsWorld::Sync() {
    if (filterChanged_) {
        // Cached pairs were judged by the old matrix: start every object afresh.
        filterChanged_ = false;
        for (Collider* c : colliders_) {
            // Taking the objects out of the world discards their cached pairs, and putting them
            // back has PairFilter judge each pair again.
            Detach(*c);
            MarkChanged(*c);
        }
        for (Rigidbody* b : bodies_) {
            RemoveBodyFromWorld(StateOf(*b));
            MarkChanged(StateOf(*b));
        }
    }
    // Placing colliders takes bodies out of the world to rebuild them, so bodies come after.
    colliderBatch_.swap(pendingColliders_);
    for (Collider* c : colliderBatch_) {
        // Cleared before the call, so that a mark made during it is not lost. It goes to the now
        // empty pending list and not into the batch being walked.
        StateOf(*c).queued = false;
        SyncCollider(*c);
    }
    colliderBatch_.clear();
    // Swapped after the collider loop, so the batch includes the bodies that loop took out of the
    // world. They are back before Sync returns.
    bodyBatch_.swap(pendingBodies_);
    for (Rigidbody* b : bodyBatch_) {
        // The full path in SyncBody may queue the body once more; that entry waits for the next
        // Sync, where an unchanged pose ends it quickly.
        StateOf(*b).queued = false;
        SyncBody(*b);
    }
    bodyBatch_.clear();
}

// Moves the capsule in Bullet at once, without waiting for a sync, so later sweeps in the same
// step meet it in its new place. Before its first placement a character has no object and nothing
// happens.
void PhysicsWorld::UpdateCharacterPose(CharacterController& c, const Vector3& capsuleCenter) {
    ColliderState& s = StateOf(c);
    if (!s.object) return;
    s.pose = btTransform(btQuaternion::getIdentity(), ToBt(capsuleCenter));
    s.object->setWorldTransform(s.pose);
    s.object->setInterpolationWorldTransform(s.pose);
    if (s.objectInWorld) dynamics_->updateSingleAabb(s.object.get());
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Step(float seconds) {
    // Refuses zero, negative and NaN lengths alike.
    if (!(seconds > 0.0f)) return;
    Sync();
    // After Sync, which queues these boxes and also brings the bodies to be woken into the world.
    RunQueuedWakes();
    // Counted before Dispatch, which marks the pairs it touches with this number. A pair with an
    // older number was not touched in this step.
    ++stepCount_;
    for (Rigidbody* b : bodies_) {
        BodyState& s = StateOf(*b);
        // Taken before the solver runs. For a ball that lands at 9.4 m/s the velocity afterwards
        // is near zero and would say nothing about the impact.
        if (s.inWorld && !s.kinematic) s.stepVelocity = FromBt(s.body->getLinearVelocity());
    }
    // With 0 substeps Bullet takes the given time as one single step, so its own accumulator does
    // not add or drop any.
    dynamics_->stepSimulation(seconds, 0, seconds);
    // Ahead of the events, so handlers find the transforms where this step put them.
    WriteBack();
    Dispatch();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* b : bodies_) {
        BodyState& s = StateOf(*b);
        if (!s.inWorld || s.kinematic) continue;
        // A body replaced on its object (destroyed and added again within a frame) no longer drives it.
        if (auto it = bodyByObject_.find(&b->sceneObject()); it == bodyByObject_.end() || it->second != b) continue;
        const bool active = s.body->isActive();
        // A body that fell asleep in this step still moved during it.
        if (!active && !s.wasActive) continue;
        s.wasActive = active;
        const btTransform& w = s.body->getWorldTransform();
        Transform& t = b->transform();
        t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
        // Read back from the transform and not from Bullet: under a parent the value is converted
        // and may be rounded. SyncBody compares exactly, so it must see what the transform will
        // return.
        s.lastPosition = t.position();
        s.lastRotation = t.rotation();
    }
}

// Looks through the components once and keeps the answer until the object's component stamp
// differs.
PhysicsWorld::HandlerFacts PhysicsWorld::FactsOf(const SceneObject& go) {
    auto it = handlerFacts_.find(&go);
    if (it != handlerFacts_.end() && it->second.stamp == go.componentStamp()) return it->second;
    // A cache: the entries of objects long gone are dropped all at once rather than tracked.
    if (it == handlerFacts_.end() && handlerFacts_.size() >= 2 * colliders_.size() + 256) handlerFacts_.clear();
    HandlerFacts facts{go.componentStamp(), false, false};
    for (int i = 0; i < go.componentCount(); ++i) {
        Component* c = go.GetComponentAt(i);
        facts.trigger = facts.trigger || dynamic_cast<ITriggerHandler*>(c);
        facts.collision = facts.collision || dynamic_cast<ICollisionHandler*>(c);
    }
    handlerFacts_[&go] = facts;
    return facts;
}

// A single shape names its collider itself and the child index is ignored. In a compound the index
// picks the child, so -1 or one past the end gives null.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape) return nullptr;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return static_cast<Collider*>(shape->getUserPointer());
}

// Finds or adds the pair for two colliders and marks it as touched in this step. The reference
// points into a vector and holds until the next call that adds a pair.
PhysicsWorld::Pair& PhysicsWorld::PairSet::Touch(Collider* a, Collider* b, std::uint64_t step, bool& flipped) {
    PairKey key = KeyOf(a, b);
    auto it = index.find(key);
    if (it == index.end()) {
        it = index.emplace(key, pairs.size()).first;
        Pair p;
        p.a = a;
        p.b = b;
        p.refA = a;
        p.refB = b;
        pairs.push_back(std::move(p));
    }
    Pair& p = pairs[it->second];
    // Bullet may name the two in either order. `flipped` says that the caller's first collider is
    // the pair's `b`, so directions have to be reversed.
    flipped = p.a != a;
    // The first touch in a step clears the sums of the last one. Further manifolds of the same
    // pair then add to them, which happens when a body touches in several places.
    if (p.seen != step) {
        p.seen = step;
        p.sum.contacts.clear();
        p.sum.impulse = Vector3::zero();
    }
    return p;
}

namespace {
// Drops the pairs `keep` refuses, keeping the order of the rest.
template <class PairVector, class Index, class Keep, class KeyFn>
void Compact(PairVector& pairs, Index& index, Keep&& keep, KeyFn&& key) {
    std::size_t out = 0;
    bool removed = false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (!keep(pairs[i])) {
            removed = true;
            continue;
        }
        if (out != i) pairs[out] = std::move(pairs[i]);
        ++out;
    }
    // Nothing has moved, so the positions in the index still hold.
    if (!removed) return;
    pairs.resize(out);
    index.clear();
    // Ended pairs stay out of the index, so the same two colliders can start a new pair while the
    // old one still waits for its exit.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (!pairs[i].ended) index.emplace(key(pairs[i]), i);
}
}  // namespace

// Removes what still names a collider that is leaving. Ended trigger pairs stay, as their exit is
// yet to be told. Collision pairs are dropped here without an exit.
void PhysicsWorld::PurgePairs(const Collider& c) {
    auto keep = [&c](const Pair& p) { return p.ended || (p.a != &c && p.b != &c); };
    auto key = [](const Pair& p) { return KeyOf(p.a, p.b); };
    Compact(triggers_.pairs, triggers_.index, keep, key);
    Compact(collisions_.pairs, collisions_.index, keep, key);
}

// The collider leaves the world while overlapping triggers: each pair that was entered gets its exit
// at the next step, in its place among the step's other exits. A collider about to be freed cannot
// be handed to a handler then, so its exits are told at once.
void PhysicsWorld::EndTriggerPairs(Collider& c) {
    const bool freeing = c.IsBeingDestroyed() || c.sceneObject().IsBeingDestroyed();
    std::vector<TriggerEvent> now;
    bool any = false;
    for (Pair& p : triggers_.pairs) {
        if (p.ended || (p.a != &c && p.b != &c)) continue;
        any = true;
        // Taken from the index at once: a collider that is switched off and on between two steps
        // then gets a new pair with its own enter, listed after the old one's exit.
        triggers_.index.erase(KeyOf(p.a, p.b));
        p.ended = true;
        // A pair that was not entered owes nobody an exit, and the Compact call below drops it.
        if (!p.entered) continue;
        // Saved now, while the colliders still know their bodies.
        p.targetsA = TargetsOf(*p.a);
        p.targetsB = TargetsOf(*p.b);
        if (freeing) {
            now.push_back({Phase::Exit, p.refA, p.refB, true, p.targetsA, p.targetsB});
            // Told through `now`, so the entry must not produce a second exit at the next step.
            p.entered = false;
        }
    }
    if (!any) return;
    // Ended pairs with nothing left to tell go now; handlers below may change the pairs again.
    Compact(
        triggers_.pairs, triggers_.index, [](const Pair& p) { return !p.ended || p.entered; },
        [](const Pair& p) { return KeyOf(p.a, p.b); });
    // Last, after all work on the pairs is done: a handler may unregister further colliders and so
    // come back into this method.
    Deliver(now);
}

// The velocity an event reports: a character's own, a kinematic body's from Bullet, a dynamic
// body's from before the solver, and zero for the rest.
Vector3 PhysicsWorld::VelocityOf(const Collider& c) const {
    const ColliderState& s = StateOf(c);
    if (s.tag.kind == ObjectTag::Character) return static_cast<const CharacterController&>(c).velocity();
    if (!s.attached) return Vector3::zero();
    const BodyState& bs = StateOf(*s.attached);
    return bs.kinematic ? FromBt(bs.body->getLinearVelocity()) : bs.stepVelocity;
}

void PhysicsWorld::Dispatch() {
    const std::uint64_t step = stepCount_;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // A manifold without points stands for two objects whose boxes meet while their shapes do
        // not.
        if (points == 0) continue;
        const ObjectTag* t0 = TagOf(m->getBody0());
        const ObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = ColliderOf(m->getBody0(), first.m_index0);
        Collider* c1 = ColliderOf(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool flipped = false;
        if (t0->kind == ObjectTag::Trigger || t1->kind == ObjectTag::Trigger) {
            bool overlap = false;
            // Bullet also lists points that are close but still apart, with a positive distance. A
            // trigger counts as entered when one point touches or overlaps.
            for (int p = 0; p < points && !overlap; ++p) overlap = m->getContactPoint(p).getDistance() <= 0.0f;
            if (overlap) triggers_.Touch(c0, c1, step, flipped);
            continue;
        }
        Pair& pair = collisions_.Touch(c0, c1, step, flipped);
        // Bullet's normal points from body 1 to body 0; the sums are seen from the pair's `a`.
        const float towardsA = flipped ? -1.0f : 1.0f;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Turned so that it points towards the pair's `a`, whichever order this manifold has.
            Vector3 n = FromBt(pt.m_normalWorldOnB) * towardsA;
            // The contact is put midway between the points on the two surfaces. They differ
            // slightly when the shapes overlap or have a gap.
            pair.sum.contacts.push_back(
                {FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f), n, pt.getDistance()});
            // Sums the impulses along the normals; friction is not part of it.
            pair.sum.impulse += n * pt.getAppliedImpulse();
        }
    }

    struct CollisionEvent {
        Phase phase;
        Ref<Collider> a, b;
        Collision forA, forB;
    };
    std::vector<TriggerEvent> triggerEvents;
    // Just lists the events and runs no handler, because a handler could change the pairs during
    // this walk.
    for (Pair& p : triggers_.pairs) {
        if (p.ended) {
            triggerEvents.push_back({Phase::Exit, p.refA, p.refB, true, p.targetsA, p.targetsB});
        } else if (p.seen == step) {
            // The first step of contact gives an enter, later ones a stay. Setting the flag here,
            // before delivery, means that an object destroyed in its enter handler still gets its
            // exit.
            triggerEvents.push_back({p.entered ? Phase::Stay : Phase::Enter, p.refA, p.refB, false, {}, {}});
            p.entered = true;
        } else {
            triggerEvents.push_back({Phase::Exit, p.refA, p.refB, false, {}, {}});
        }
    }
    auto key = [](const Pair& p) { return KeyOf(p.a, p.b); };
    // Pairs whose exit has been listed go now, before the handlers run.
    Compact(
        triggers_.pairs, triggers_.index, [step](const Pair& p) { return !p.ended && p.seen == step; }, key);

    std::vector<CollisionEvent> collisionEvents;
    for (Pair& p : collisions_.pairs) {
        Phase phase = p.seen != step ? Phase::Exit : (p.entered ? Phase::Stay : Phase::Enter);
        // Set even when nobody listens, so a handler added during a contact starts with a stay.
        p.entered = true;
        // Leaves out pairs without a listener on either side, which spares copying their contacts.
        if (ICollisionHandler::liveCount() == 0 ||
            (!AnyHandler<ICollisionHandler>(*p.a) && !AnyHandler<ICollisionHandler>(*p.b)))
            continue;
        CollisionEvent e{phase, p.refA, p.refB, {}, {}};
        Rigidbody* bodyA = StateOf(*p.a).attached;
        Rigidbody* bodyB = StateOf(*p.b).attached;
        // What a side receives describes the other one, so A's record names B's collider and body.
        e.forA.collider = p.refB;
        e.forA.rigidbody = bodyB;
        e.forB.collider = p.refA;
        e.forB.rigidbody = bodyA;
        if (phase != Phase::Exit) {
            // The other side's velocity minus one's own: for a ball falling at 9.4 onto a floor, 0
            // - (-9.4) points up at 9.4. B gets the opposite.
            Vector3 relative = VelocityOf(*p.b) - VelocityOf(*p.a);
            e.forA.relativeVelocity = relative;
            e.forB.relativeVelocity = -relative;
            e.forA.impulse = p.sum.impulse;
            e.forB.impulse = -p.sum.impulse;
            e.forA.contacts = p.sum.contacts;
            e.forB.contacts = p.sum.contacts;
            // The contacts were collected with normals towards A; B's copy is turned round.
            for (auto& cp : e.forB.contacts) cp.normal = -cp.normal;
        }
        collisionEvents.push_back(std::move(e));
    }
    Compact(
        collisions_.pairs, collisions_.index, [step](const Pair& p) { return p.seen == step; }, key);

    // The triggers of a step are told before its collisions.
    Deliver(triggerEvents);
    for (const CollisionEvent& e : collisionEvents) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? e.a : e.b;
            const Ref<Collider>& other = side == 0 ? e.b : e.a;
            const Collision& info = side == 0 ? e.forA : e.forB;
            // Drops the rest of the event once either collider has been destroyed or taken out of
            // the world by a handler.
            if (!Registered(self) || !Registered(other)) break;
            Notify<ICollisionHandler>(TargetsOf(*self), [&](ICollisionHandler& h) {
                if (!other.get()) return false;
                switch (e.phase) {
                    case Phase::Enter: h.OnCollisionEnter(info); break;
                    case Phase::Stay: h.OnCollisionStay(info); break;
                    case Phase::Exit: h.OnCollisionExit(info); break;
                }
                return true;
            });
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// The coarse test on whole objects. A body made of several colliders passes whatever the mask,
// because its children may be on different layers; ColliderPasses then checks the one that was
// hit.
bool ProxyPasses(const btBroadphaseProxy* proxy, int mask, bool hitTriggers) {
    const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!tag) return false;
    if (tag->kind == ObjectTag::Trigger && !hitTriggers) return false;
    if (tag->collider && !InMask(mask, LayerOf(*tag->collider))) return false;
    return true;
}

bool ColliderPasses(const Collider* c, int mask, bool hitTriggers) {
    if (!c) return false;
    const ColliderState& s = PhysicsWorld::StateOf(*c);
    if (s.index < 0) return false;
    if (s.trigger && !hitTriggers) return false;
    return InMask(mask, s.layer);
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                              int mask, QueryTriggerInteraction triggers, bool nearestOnly) {
    std::vector<RaycastHit> hits;
    Vector3 dir = direction.normalized();
    // A zero direction, values that are not finite, and a distance that is zero, negative or NaN
    // give no hits. An infinite distance passes and is cut below.
    if (dir.sqrMagnitude() == 0.0f || !Finite(dir) || !Finite(origin) || !(maxDistance > 0.0f)) return hits;
    Sync();
    // An endless ray ends just past the farthest corner of everything in the world.
    btVector3 mn, mx;
    broadphase_->getBroadphaseAabb(mn, mx);
    float reach = 1.0f;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z());
        // The ray must reach the farthest of the eight corners, with 1 m to spare. From the
        // origin, a world whose farthest corner is 10 m away gives 11.
        reach = std::max(reach, (corner - origin).magnitude() + 1.0f);
    }
    const float length = std::min(maxDistance, reach);
    const Vector3 end = origin + dir * length;

    struct Collector : btCollisionWorld::RayResultCallback {
        int mask;
        bool hitTriggers;
        bool nearest;
        Vector3 origin, dir;
        float length;
        std::vector<RaycastHit>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, hitTriggers); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound Bullet reports the child's number in this field; for a single shape
            // there may be no such info, and the index is then not needed.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
            // Returning the fraction unchanged tells Bullet to go on as if this shape were not
            // there.
            if (!ColliderPasses(c, mask, hitTriggers)) return m_closestHitFraction;
            RaycastHit hit;
            hit.distance = r.m_hitFraction * length;
            hit.point = origin + dir * hit.distance;
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit.normal = FromBt(n).normalized();
            hit.collider = c;
            m_collisionObject = r.m_collisionObject;
            // With all hits wanted the fraction stays as it is, so shapes behind this one are
            // still tested.
            if (!nearest) {
                out->push_back(std::move(hit));
                return m_closestHitFraction;
            }
            if (out->empty() || r.m_hitFraction < m_closestHitFraction) {
                out->assign(1, std::move(hit));
                // The shorter fraction lets Bullet skip whatever lies beyond this hit.
                m_closestHitFraction = r.m_hitFraction;
            }
            return m_closestHitFraction;
        }
    } collector;
    collector.mask = mask;
    collector.hitTriggers = triggers == QueryTriggerInteraction::Collide;
    collector.nearest = nearestOnly;
    collector.origin = origin;
    collector.dir = dir;
    collector.length = length;
    collector.out = &hits;
    dynamics_->rayTest(ToBt(origin), ToBt(end), collector);
    // Stable, so hits at the same distance keep the order in which Bullet found them.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<Collider*> PhysicsWorld::Overlap(btCollisionShape& shape, const Vector3& center, int mask,
                                             QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    if (!Finite(center)) return found;
    Sync();
    // Lives on the stack and is not added to the world. It has no tag and does not take part in
    // the simulation.
    btCollisionObject query;
    query.setCollisionShape(&shape);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Collector : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* query;
        int mask;
        bool hitTriggers;
        std::vector<Collider*>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, hitTriggers); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Points with a positive distance are near misses, not overlaps.
            if (cp.getDistance() > 0.0f) return 0;
            // Bullet may put the query on either side, so the other one has to be worked out for
            // each point.
            const bool otherIs1 = w0->getCollisionObject() == query;
            const btCollisionObjectWrapper* other = otherIs1 ? w1 : w0;
            // For a compound the wrapper holds the child that was touched, whose pointer leads to
            // the collider. If there is none, the child index is tried.
            auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
            if (!c) c = PhysicsWorld::ColliderOf(other->getCollisionObject(), otherIs1 ? i1 : i0);
            if (!ColliderPasses(c, mask, hitTriggers)) return 0;
            // Two shapes can share several contact points; the search keeps each collider in the
            // result once.
            if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    } collector;
    collector.query = &query;
    collector.mask = mask;
    collector.hitTriggers = triggers == QueryTriggerInteraction::Collide;
    collector.out = &found;
    dynamics_->contactTest(&query, collector);
    return found;
}

namespace {
// Solid shapes a character (or a wheel) may meet: not itself, not triggers, not ignored layers.
bool SolidFor(const Collider* c, int layer) {
    if (!c) return false;
    const ColliderState& s = PhysicsWorld::StateOf(*c);
    return s.index >= 0 && !s.trigger && !PhysicsWorld::Get().Ignored(layer, s.layer);
}
// Without dynamicToo, bodies the solver can move are left out too. `self` keeps a character from
// hitting its own capsule.
bool SolidProxyFor(const btBroadphaseProxy* proxy, const btCollisionObject* self, int layer, bool dynamicToo = true) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if (!dynamicToo && !o->isStaticOrKinematicObject()) return false;
    const ObjectTag* tag = TagOf(o);
    if (!tag || tag->kind == ObjectTag::Trigger) return false;
    return !tag->collider || !PhysicsWorld::Get().Ignored(layer, LayerOf(*tag->collider));
}
}  // namespace

// Moves the shape without turning it and returns the first solid hit, or an empty result. There is
// no Sync here: the sweep sees the world as last synced, plus the moves of characters since.
SweepHit PhysicsWorld::Sweep(const btConvexShape& shape, const Vector3& from, const Vector3& to,
                             const btCollisionObject* self, int layer) {
    struct Collector : btCollisionWorld::ConvexResultCallback {
        const btCollisionObject* self;
        int layer;
        SweepHit hit;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return SolidProxyFor(proxy, self, layer); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, child);
            if (!SolidFor(c, layer)) return m_closestHitFraction;
            // The second condition accepts a first hit whatever its fraction; from then on just
            // nearer ones replace it.
            if (r.m_hitFraction < m_closestHitFraction || !hit.hit) {
                m_closestHitFraction = r.m_hitFraction;
                btVector3 n = normalInWorldSpace
                                  ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                hit = {true, r.m_hitFraction, FromBt(n).normalized(), FromBt(r.m_hitPointLocal), c};
            }
            return m_closestHitFraction;
        }
    } collector;
    collector.self = self;
    collector.layer = layer;
    btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
    dynamics_->convexSweepTest(&shape, a, b, collector, 0.0f);
    return collector.hit;
}

// Returns the push that clears the single deepest overlap, or zero for none: 0.05 m inside a wall
// on the +x side gives (-0.05, 0, 0). Other overlaps may remain after it, so a caller that wants
// them cleared has to ask again.
Vector3 PhysicsWorld::Penetration(btCollisionObject& self, int layer) {
    struct Collector : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        int layer;
        float deepest = 0.0f;
        Vector3 push;
        // Dynamic bodies are pushed out by the solver instead.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return SolidProxyFor(proxy, self, layer, false);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            float depth = -cp.getDistance();
            // Starting from 0, this also passes over points with a gap, whose depth is negative.
            if (depth <= deepest) return 0;
            const bool selfIs0 = w0->getCollisionObject() == self;
            const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
            if (!SolidFor(static_cast<const Collider*>(other->getCollisionShape()->getUserPointer()), layer)) return 0;
            // The normal points from body 1 towards body 0.
            Vector3 n = FromBt(cp.m_normalWorldOnB) * (selfIs0 ? 1.0f : -1.0f);
            deepest = depth;
            push = n * depth;
            return 0;
        }
    } collector;
    collector.self = &self;
    collector.layer = layer;
    dynamics_->contactTest(&self, collector);
    return collector.push;
}

// The nearest solid hit between two points. The three outputs are written only when it returns
// true. Like Sweep it does not sync first.
bool PhysicsWorld::SolidRay(const Vector3& from, const Vector3& to, const btCollisionObject* self, int layer,
                            Vector3& point, Vector3& normal, float& fraction) {
    struct Collector : btCollisionWorld::RayResultCallback {
        const btCollisionObject* self;
        int layer;
        btVector3 normal;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return SolidProxyFor(proxy, self, layer); }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            if (!SolidFor(PhysicsWorld::ColliderOf(r.m_collisionObject, child), layer)) return m_closestHitFraction;
            // m_collisionObject is null until the first accepted hit, which therefore gets in at
            // any fraction.
            if (m_collisionObject && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return m_closestHitFraction;
        }
    } collector;
    collector.self = self;
    collector.layer = layer;
    dynamics_->rayTest(ToBt(from), ToBt(to), collector);
    if (!collector.hasHit()) return false;
    fraction = collector.m_closestHitFraction;
    // Worked out from the fraction of the way: a hit at 0.25 on a 2 m ray lies 0.5 m from the
    // start.
    point = from + (to - from) * fraction;
    normal = FromBt(collector.normal).normalized();
    return true;
}

}  // namespace Engine::detail
