#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Vector3.h"

#include <vector>

namespace Engine {

class Collider;
class SceneObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;
    // Points away from the other collider, towards the receiver.
    Vector3 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
};

// What a collision callback is told, from the receiver's side.
struct Collision {
    Ref<Collider> collider;    // the other collider
    Ref<Rigidbody> rigidbody;  // its body, none when it is static
    // The other's velocity minus the receiver's, as they were when the step began.
    Vector3 relativeVelocity;
    // Total impulse (newton seconds) the step applied to the receiver through this contact.
    Vector3 impulse;
    std::vector<ContactPoint> contacts;  // empty on exit

    int contactCount() const { return static_cast<int>(contacts.size()); }
    // The other collider's object; none once destroyed.
    SceneObject* sceneObject() const;
    // The other's body transform when it has a body, else its collider's.
    Transform* transform() const;
};

}  // namespace Engine
