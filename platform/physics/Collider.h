#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Bounds.h"
#include "platform/core/Vector3.h"

#include <cstdint>
#include <memory>

namespace Engine {

class Rigidbody;

namespace detail {
class PhysicsWorld;
struct ColliderState;

// A collider's shape in its object's own space, before the object's scale.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};  // box: full size
    float radius = 0.5f;    // sphere, capsule
    float height = 2.0f;    // capsule: full height, caps included
    int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
};
}  // namespace detail

// Base of the collision shapes. A collider moves with the enabled Rigidbody on its object or nearest
// ancestor; without one it is static (it may still move with its transform, at a cost). Sizes follow
// the object's world scale. Disabled colliders, and colliders on inactive objects, take no part.
//
// A trigger reports overlaps instead of colliding: behaviours implementing ITriggerHandler on both
// objects (and on the objects of their rigid bodies) get enter, stay (each physics step) and exit,
// when at least one of the two has a Rigidbody or is a CharacterController. A collider switched off,
// deactivated or destroyed while overlapping ends the overlap without an exit report.
class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value) {
        isTrigger_ = value;
        ShapeChanged();
    }

    // The rigid body this collider moves with, none for a static collider.
    Rigidbody* attachedRigidbody() const;

    // World-space box around the shape; an empty box at the origin while the collider is disabled or
    // its object inactive.
    Bounds bounds() const;

    // The shape in object space (engine side).
    virtual detail::ColliderShape LocalShape() const = 0;

protected:
    Collider();
    // Every setter of what LocalShape() or the placement reads calls this, so physics resyncs it.
    void ShapeChanged();
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsWorld;

    bool isTrigger_ = false;
    std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace Engine
