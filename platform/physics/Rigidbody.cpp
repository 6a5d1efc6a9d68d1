/*
 * Wraps one Bullet body, which starts with an empty compound shape, and passes changes on to the
 * physics world. Enabling registers the body and disabling unregisters it, while velocity and
 * force calls go straight to Bullet. Changes of mass or kinematic mode are stored first and then
 * announced to the world.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace Engine {

using detail::PhysicsWorld;

Rigidbody::Rigidbody() : state_(std::make_unique<detail::BodyState>()) {
    auto& s = *state_;
    s.compound = std::make_unique<btCompoundShape>(false);
    // Bullet keeps a raw pointer to the compound without owning it, so the state must hold the
    // shape as long as the body. No motion state is given, so Bullet won't copy poses out by
    // itself.
    btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, s.compound.get(), btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    // Bullet's default thresholds (0.8 m/s) freeze slowly rolling bodies in mid-motion.
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    s.body = std::make_unique<btRigidBody>(info);
    s.tag = {detail::ObjectTag::Body, nullptr, this};
    // The tag lives inside the heap-allocated state, so the pointer Bullet stores stays valid for
    // the life of the body.
    s.body->setUserPointer(&s.tag);
    // Gravity is set per body, so that a body without it keeps none when the world's changes.
    s.body->setFlags(s.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    PhysicsWorld::Get().ApplyGravity(*this);
}

// Runs before state_ is freed, so the Bullet body still exists while the world lets go of it.
Rigidbody::~Rigidbody() { PhysicsWorld::Get().Unregister(*this); }

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().Unregister(*this); }

float Rigidbody::mass() const { return state_->mass; }

void Rigidbody::SetMass(float kilograms) {
    // Bullet treats a mass of zero as static, so SetMass(0) stores 1e-7 and the body stays
    // dynamic.
    float m = std::max(kilograms, 1e-7f);
    if (m == state_->mass) return;
    state_->mass = m;
    PhysicsWorld::Get().BodySettingsChanged(*this);
}

bool Rigidbody::isKinematic() const { return state_->kinematic; }

void Rigidbody::SetIsKinematic(bool value) {
    if (value == state_->kinematic) return;
    state_->kinematic = value;
    if (value) {
        state_->body->setLinearVelocity(btVector3(0, 0, 0));
        state_->body->setAngularVelocity(btVector3(0, 0, 0));
        state_->body->clearForces();
    }
    PhysicsWorld::Get().ApplyGravity(*this);
    PhysicsWorld::Get().BodySettingsChanged(*this);
}

bool Rigidbody::useGravity() const { return state_->useGravity; }

void Rigidbody::SetUseGravity(bool value) {
    state_->useGravity = value;
    PhysicsWorld::Get().ApplyGravity(*this);
}

Vector3 Rigidbody::linearVelocity() const { return detail::FromBt(state_->body->getLinearVelocity()); }

void Rigidbody::SetLinearVelocity(const Vector3& velocity) {
    if (state_->kinematic) return;
    state_->body->setLinearVelocity(detail::ToBt(velocity));
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new
    // velocity would have no effect until something else woke it.
    state_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return detail::FromBt(state_->body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
    if (state_->kinematic) return;
    state_->body->setAngularVelocity(detail::ToBt(velocity));
    state_->body->activate(true);
}

void Rigidbody::AddForce(const Vector3& force) {
    if (state_->kinematic) return;
    // Bullet adds up forces until they are cleared, so several calls before a step act as their
    // sum.
    state_->body->applyCentralForce(detail::ToBt(force));
    state_->body->activate(true);
}

}  // namespace Engine
