#include "platform/physics/Collision.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Engine {

GameObject* Collision::gameObject() const {
    if (Rigidbody* body = rigidbody.get()) return &body->gameObject();
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* go = gameObject();
    return go ? &go->transform() : nullptr;
}

}  // namespace Engine
