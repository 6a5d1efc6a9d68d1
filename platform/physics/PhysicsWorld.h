#pragma once

// Engine-internal: the Bullet world behind Physics and the physics components. Only the physics and
// vehicle modules include this.

#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Engine {
class CharacterController;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Engine::detail {

// What a Bullet collision object stands for; its user pointer points here.
struct ObjectTag {
    enum Kind : std::uint8_t { Static, Trigger, Character, Body };
    Kind kind = Static;
    Collider* collider = nullptr;  // Static, Trigger, Character; Body made of one shape
    Rigidbody* body = nullptr;     // Body; Trigger: the body it rides on, if any
};

// A collider's shape as built: scaled to the world, with its centre in the object's unscaled frame.
struct BuiltShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vector3 center;        // as given
    Vector3 offset;        // scaled centre
    Vector3 halfExtents;   // box
    float radius = 0;      // sphere, capsule
    float halfHeight = 0;  // capsule: half the distance between the cap centres
    int direction = 1;
    bool operator==(const BuiltShape&) const = default;
};

struct ColliderState {
    int index = -1;                           // in the world's collider list; -1 while not registered
    std::unique_ptr<btCollisionShape> shape;  // user pointer: the collider
    BuiltShape built;
    bool hasShape = false;
    // Standalone object (static, trigger, character); its user pointer is `tag`.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    bool objectInWorld = false;
    Rigidbody* attached = nullptr;  // the body whose compound holds `shape`
    Rigidbody* rides = nullptr;     // a trigger's body
    bool trigger = false;
    bool character = false;
    bool invalid = false;  // its pose is not a number: left out, reported once
    int layer = -1;
    bool placed = false;
    bool queued = false;  // waits in the world's list of colliders to sync
    // A static shape that moved since the last step: its slot in the world's list of places to wake
    // bodies around, valid while wakeStep is the world's step count.
    int wakeSlot = -1;
    std::uint64_t wakeStep = 0;
    btTransform pose;  // standalone: world pose pushed to Bullet; attached: pose in the body's frame
};

struct BodyState {
    int index = -1;
    Rigidbody* owner = nullptr;
    bool queued = false;                        // waits in the world's list of bodies to sync
    std::unique_ptr<btCompoundShape> compound;  // unused while `direct`
    std::unique_ptr<btRigidBody> body;          // user pointer: `tag`
    bool direct = false;                        // its one collider's shape is the body's shape
    ObjectTag tag;
    std::vector<Collider*> colliders;  // in compound child order
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    bool inWorld = false;
    bool dirty = true;       // shape or kind changed: re-add before the next step
    bool wasActive = false;  // written back after the last step
    bool invalid = false;    // its pose is not a number: left out, reported once
    Vector3 lastPosition;    // transform pose as last taken or written
    Quaternion lastRotation;
    Vector3 stepVelocity;  // linear velocity when the current step began
};

struct SweepHit {
    bool hit = false;
    float fraction = 1.0f;
    Vector3 normal;
    Vector3 point;
    Collider* collider = nullptr;
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    // ---- components ----
    void Register(Collider& c);
    // tellPairs: the trigger pairs it leaves get their exits (not from a destructor, where the
    // collider is no longer whole).
    void Unregister(Collider& c, bool tellPairs = true);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    // The registered body a collider moves with (none for character controllers).
    Rigidbody* FindBody(const Collider& c) const;
    static ColliderState& StateOf(const Collider& c) { return *c.state_; }
    static BodyState& StateOf(const Rigidbody& b);
    void ApplyGravity(Rigidbody& b);
    void BodySettingsChanged(Rigidbody& b);

    // ---- settings ----
    const Vector3& gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);
    void SetIgnore(int a, int b, bool ignore);
    bool Ignored(int a, int b) const { return (ignore_[static_cast<std::size_t>(a & 31)] >> (b & 31)) & 1u; }

    // ---- stepping ----
    // Brings Bullet up to date with the components and transforms that changed since the last sync:
    // transform, collider and body changes queue what they touch, so a sync costs what changed.
    void Sync();
    void MarkChanged(Collider& c);
    void MarkChanged(BodyState& b);
    void Step(float seconds);
    std::uint64_t stepCount() const { return stepCount_; }

    // ---- queries ----
    std::vector<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int mask,
                                    QueryTriggerInteraction triggers, bool nearestOnly);
    std::vector<Collider*> Overlap(btCollisionShape& shape, const Vector3& center, int mask,
                                   QueryTriggerInteraction triggers);
    // Character support: the nearest solid hit of `shape` swept from `from` to `to`, ignoring `self`
    // and colliders on layers ignored by `layer`.
    SweepHit Sweep(const btConvexShape& shape, const Vector3& from, const Vector3& to, const btCollisionObject* self,
                   int layer);
    // How far `self` must move to leave the deepest solid shape it overlaps (zero when none).
    Vector3 Penetration(btCollisionObject& self, int layer);
    // Nearest solid hit along a segment (wheels, ground probes), ignoring `self`.
    bool SolidRay(const Vector3& from, const Vector3& to, const btCollisionObject* self, int layer, Vector3& point,
                  Vector3& normal, float& fraction);
    void UpdateCharacterPose(CharacterController& c, const Vector3& capsuleCenter);

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    static btRigidBody& BulletBody(const Rigidbody& b) { return *StateOf(b).body; }

    void Reset();

    // The shape as it stands in the world, from the collider's description and its object's scale.
    static BuiltShape Build(const ColliderShape& shape, const Vector3& lossyScale);

    // Engine side of a collider pair's callbacks.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);

    // Whether an object carries trigger or collision handlers, worked out again only when its
    // components change, not on every step.
    struct HandlerFacts {
        std::uint64_t stamp = 0;
        bool trigger = false;
        bool collision = false;
    };
    HandlerFacts FactsOf(const SceneObject& go);

private:
    PhysicsWorld();
    void CreateWorld();
    void DestroyWorld();

    void SyncCollider(Collider& c);
    void SyncBody(Rigidbody& b);
    void Detach(Collider& c);
    void AttachTo(Collider& c, Rigidbody& b);
    void PlaceStandalone(Collider& c, Rigidbody* rides);
    void RemoveBodyFromWorld(BodyState& s);
    void AddBodyToWorld(Rigidbody& b);
    void WakeAround(const btCollisionObject& object);
    void WakeInside(const btVector3& min, const btVector3& max);
    void QueueWake(ColliderState& s, const btTransform& to);
    void RunQueuedWakes();
    void WriteBack();
    void Dispatch();
    void PurgePairs(const Collider& c);
    void EndTriggerPairs(Collider& c);
    void MarkSubtree(const Transform& root);
    static void OnTransformChanged(Transform& t);
    Vector3 VelocityOf(const Collider& c) const;

    struct PairKey {
        const Collider* a;
        const Collider* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const {
            auto x = reinterpret_cast<std::uintptr_t>(k.a), y = reinterpret_cast<std::uintptr_t>(k.b);
            return std::hash<std::uintptr_t>()(x * 0x9E3779B97F4A7C15ull ^ y);
        }
    };
    static PairKey KeyOf(const Collider* a, const Collider* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

    struct ContactSum {
        std::vector<ContactPoint> contacts;  // seen from `a`
        Vector3 impulse;                     // on `a`
    };
    using Targets = std::array<Ref<SceneObject>, 2>;
    struct Pair {
        Collider* a;  // as first seen
        Collider* b;
        Ref<Collider> refA, refB;
        std::uint64_t seen = 0;
        bool entered = false;
        // A trigger pair whose collider left the world (switched off, unregistered): it waits, out of
        // the index, for its exit at the next step, told to the objects that heard it while it lasted.
        bool ended = false;
        Targets targetsA, targetsB;
        ContactSum sum;  // collisions: this step's contacts
    };
    struct PairSet {
        std::vector<Pair> pairs;                                   // in order of first contact
        std::unordered_map<PairKey, std::size_t, PairHash> index;  // pairs not ended
        Pair& Touch(Collider* a, Collider* b, std::uint64_t step, bool& flipped);
        void Clear() {
            pairs.clear();
            index.clear();
        }
    };

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> pendingColliders_, colliderBatch_;
    std::vector<Rigidbody*> pendingBodies_, bodyBatch_;
    std::unordered_map<const SceneObject*, Rigidbody*> bodyByObject_;
    std::unordered_map<const SceneObject*, std::vector<Collider*>> collidersByObject_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> ignore_{};
    bool filterChanged_ = false;
    std::uint64_t stepCount_ = 0;
    // Boxes swept by static shapes moved since the last step: bodies asleep there wake before it, so
    // that a move costs a query only its own broadphase update.
    std::vector<std::pair<btVector3, btVector3>> pendingWakes_;
    PairSet triggers_;
    PairSet collisions_;
    std::unordered_map<const SceneObject*, HandlerFacts> handlerFacts_;
};

}  // namespace Engine::detail
