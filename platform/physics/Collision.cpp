#include "platform/physics/Collision.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

GameObject* Collision::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    if (Rigidbody* body = rigidbody.get()) return &body->transform();
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

}  // namespace Engine
