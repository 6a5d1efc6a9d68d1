/*
 * Looks up the other side's objects on demand; transform() tries the body first, since that may
 * sit on an ancestor of the collider.
 */
#include "platform/physics/Collision.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

SceneObject* Collision::sceneObject() const {
    Collider* c = collider.get();
    return c ? &c->sceneObject() : nullptr;
}

Transform* Collision::transform() const {
    if (Rigidbody* body = rigidbody.get()) return &body->transform();
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

}  // namespace Engine
