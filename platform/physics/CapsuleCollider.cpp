/*
 * Packs the capsule's unscaled measurements and axis; Collider::bounds() has them built at the
 * object's world scale.
 */
#include "platform/physics/CapsuleCollider.h"

namespace Engine {

detail::ColliderShape CapsuleCollider::LocalShape() const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

}  // namespace Engine
