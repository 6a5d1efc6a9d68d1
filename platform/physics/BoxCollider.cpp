/*
 * Hands on the box's centre and full size in object space, before any scaling.
 */
#include "platform/physics/BoxCollider.h"

namespace Engine {

detail::ColliderShape BoxCollider::LocalShape() const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

}  // namespace Engine
