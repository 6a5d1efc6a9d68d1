/*
 * Ties a collider to the physics world: enabling registers it, disabling or destroying unregisters
 * it, and setters mark it changed. bounds() instead builds the shape afresh from LocalShape() and
 * the current transform.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace Engine {

using detail::PhysicsWorld;

Collider::Collider() : state_(std::make_unique<detail::ColliderState>()) { PhysicsWorld::Get(); }

// A collider destroyed before it ever woke was never registered; one still registered leaves now.
Collider::~Collider() { PhysicsWorld::Get().Unregister(*this, false); }

void Collider::OnEnable() { PhysicsWorld::Get().Register(*this); }
void Collider::OnDisable() { PhysicsWorld::Get().Unregister(*this); }
void Collider::ShapeChanged() { PhysicsWorld::Get().MarkChanged(*this); }

Rigidbody* Collider::attachedRigidbody() const { return PhysicsWorld::Get().FindBody(*this); }

Bounds Collider::bounds() const {
    if (!isActiveAndEnabled()) return Bounds();
    const Transform& t = transform();
    detail::BuiltShape b = PhysicsWorld::Build(LocalShape(), t.lossyScale());
    // A character's capsule stays upright, so rotation moves its centre offset but not its axes.
    const bool upright = dynamic_cast<const CharacterController*>(this) != nullptr;
    Quaternion q = upright ? Quaternion::identity() : t.rotation();
    Vector3 center = t.position() + t.rotation() * b.offset;
    Vector3 axes[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
    Vector3 extents;
    switch (b.kind) {
        case detail::ColliderShape::Kind::Box:
            // Sums the half sizes projected on each world axis: half sizes of 1 turned 45 degrees
            // about y reach 0.707 + 0.707 = 1.414 along x.
            for (int i = 0; i < 3; ++i)
                extents[i] = std::fabs(axes[0][i]) * b.halfExtents.x + std::fabs(axes[1][i]) * b.halfExtents.y +
                             std::fabs(axes[2][i]) * b.halfExtents.z;
            break;
        case detail::ColliderShape::Kind::Sphere: extents = {b.radius, b.radius, b.radius}; break;
        case detail::ColliderShape::Kind::Capsule: {
            const Vector3& axis = axes[b.direction];
            // halfHeight runs from the centre to a cap's centre, so the radius is added on each
            // axis: 0.5 and 0.5 upright give 1 in y, 0.5 in x and z.
            for (int i = 0; i < 3; ++i) extents[i] = std::fabs(axis[i]) * b.halfHeight + b.radius;
            break;
        }
    }
    return Bounds(center, extents * 2.0f);
}

}  // namespace Engine
