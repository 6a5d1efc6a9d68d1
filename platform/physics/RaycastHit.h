#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;  // from the ray's origin
    Ref<Collider> collider;

    // The body the hit collider moves with; none for a static collider.
    Rigidbody* rigidbody() const;
    // The body's transform when there is one, else the collider's.
    Transform* transform() const;
};

}  // namespace Engine
