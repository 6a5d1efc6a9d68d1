/*
 * Answers what a hit belongs to by following its collider reference at call time, and gives null
 * when that reference is empty.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    if (Rigidbody* body = rigidbody()) return &body->transform();
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

}  // namespace Engine
