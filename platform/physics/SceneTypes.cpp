/*
 * Ties type names and property names to component classes and their setters, so that components
 * can be filled in by name. Each type has its own registration, with a generic lambda that lists
 * its properties. The strings are the lookup keys, so renaming one breaks data that uses the old
 * name, whereas a C++ setter can be renamed freely.
 */
#include "platform/physics/SceneTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ComponentRegistry.h"

namespace Engine {

void RegisterPhysicsSceneTypes() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider", [](auto& f) {
        // The setter comes from the Collider base, yet each collider type lists it again because
        // its registration stands alone.
        f.Property("isTrigger", &Collider::SetIsTrigger)
            .Property("center", &BoxCollider::SetCenter)
            .Property("size", &BoxCollider::SetSize);
    });
    ComponentRegistry::Register<SphereCollider>("SphereCollider", [](auto& f) {
        f.Property("isTrigger", &Collider::SetIsTrigger)
            .Property("center", &SphereCollider::SetCenter)
            .Property("radius", &SphereCollider::SetRadius);
    });
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider", [](auto& f) {
        f.Property("isTrigger", &Collider::SetIsTrigger)
            .Property("center", &CapsuleCollider::SetCenter)
            .Property("radius", &CapsuleCollider::SetRadius)
            .Property("height", &CapsuleCollider::SetHeight);
    });
    ComponentRegistry::Register<Rigidbody>("Rigidbody", [](auto& f) {
        // Values pass through the ordinary setters, so their rules hold here too: a mass of 0
        // becomes 1e-7, and turning kinematic clears the velocity.
        f.Property("mass", &Rigidbody::SetMass)
            .Property("isKinematic", &Rigidbody::SetIsKinematic)
            .Property("useGravity", &Rigidbody::SetUseGravity);
    });
    ComponentRegistry::Register<CharacterController>("CharacterController", [](auto& f) {
        f.Property("radius", &CharacterController::SetRadius)
            .Property("height", &CharacterController::SetHeight)
            .Property("center", &CharacterController::SetCenter)
            .Property("stepOffset", &CharacterController::SetStepOffset)
            .Property("slopeLimit", &CharacterController::SetSlopeLimit)
            .Property("skinWidth", &CharacterController::SetSkinWidth);
    });
}

}  // namespace Engine
