/*
 * Fills a fresh shape description with the sphere's unscaled centre and radius on each call.
 */
#include "platform/physics/SphereCollider.h"

namespace Engine {

detail::ColliderShape SphereCollider::LocalShape() const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

}  // namespace Engine
