#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Vector3.h"

#include <memory>

namespace Engine {

namespace detail {
class PhysicsWorld;
struct BodyState;
}  // namespace detail

// A simulated body. Its shape is made of the colliders on its object and on descendants that have no
// nearer Rigidbody; its centre of mass is the object's origin. A dynamic body moves its transform
// after each physics step; a kinematic one follows its transform. Setting the transform of a dynamic
// body teleports it (its velocity is kept). Collisions with another body or shape raise
// ICollisionHandler callbacks on the behaviours of the collider's and of the body's object.
class Rigidbody : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const;
    // Kilograms; values below 1e-7 are raised to that.
    void SetMass(float kilograms);
    bool isKinematic() const;
    // A body turning kinematic loses its velocity.
    void SetIsKinematic(bool value);
    bool useGravity() const;
    void SetUseGravity(bool value);

    // Metres per second, world space.
    Vector3 linearVelocity() const;
    void SetLinearVelocity(const Vector3& velocity);
    // Radians per second about a world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);

    // A force in newtons through the centre of mass, acting during the next physics step. Ignored
    // while kinematic.
    void AddForce(const Vector3& force);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class detail::PhysicsWorld;
    std::unique_ptr<detail::BodyState> state_;
};

}  // namespace Engine
