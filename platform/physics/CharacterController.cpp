#include "platform/physics/CharacterController.h"

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace Engine {

using detail::PhysicsWorld;

detail::ColliderShape CharacterController::LocalShape() const {
    detail::ColliderShape s;
    s.kind = detail::ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = 1;
    return s;
}

void CharacterController::OnEnable() {
    Collider::OnEnable();
    flags_ = CollisionFlags::None;
    velocity_ = Vector3::zero();
    fallSpeed_ = 0.0f;
}

// Collide and slide: an optional lift by the step offset, the vertical rise, the horizontal slide, then
// a drop (by the lift, the fall and a little more) that finds the ground. Every sweep stops `skin`
// short of what it hits, so the capsule never starts a sweep in contact.
CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.Sync();
    detail::ColliderState& s = PhysicsWorld::StateOf(*this);
    if (!s.objectInWorld || !s.shape) return CollisionFlags::None;
    const auto& capsule = static_cast<const btConvexShape&>(*s.shape);
    btCollisionObject* self = s.object.get();
    const int layer = s.layer;
    Transform& t = transform();
    const Vector3 offset = t.rotation() * s.built.offset;
    const Vector3 start = t.position() + offset;
    const float skin = std::max(skinWidth_, 1e-3f);
    const float cosLimit = std::cos(Mathf::Clamp(slopeLimit_, 0.0f, 90.0f) * Mathf::Deg2Rad);
    const Vector3 up = Vector3::up();
    Vector3 c = start;

    // Pushed out of whatever moved into it since the last move.
    for (int i = 0; i < 4; ++i) {
        world.UpdateCharacterPose(*this, c);
        Vector3 push = world.Penetration(*self, layer);
        if (push.sqrMagnitude() < 1e-12f) break;
        c += push + push.normalized() * (skin * 0.5f);
    }

    CollisionFlags flags = CollisionFlags::None;
    auto sweep = [&](const Vector3& from, const Vector3& delta) {
        return world.Sweep(capsule, from, from + delta, self, layer);
    };
    auto classify = [&](const Vector3& n) {
        if (n.y >= cosLimit)
            flags |= CollisionFlags::Below;
        else if (n.y <= -cosLimit)
            flags |= CollisionFlags::Above;
        else
            flags |= CollisionFlags::Sides;
    };
    auto slide = [&](Vector3 delta, bool walking) {
        for (int i = 0; i < 4; ++i) {
            float length = delta.magnitude();
            if (length < 1e-6f) return;
            Vector3 dir = delta / length;
            detail::SweepHit hit = sweep(c, delta);
            if (!hit.hit) {
                c += delta;
                return;
            }
            float travel = std::max(0.0f, hit.fraction * length - skin);
            c += dir * travel;
            classify(hit.normal);
            Vector3 rest = delta - dir * travel;
            Vector3 n = hit.normal;
            // Walls and steep slopes stop a walk without lifting it.
            if (walking && n.y < cosLimit) {
                n.y = 0.0f;
                n = n.normalized();
                if (n.sqrMagnitude() == 0.0f) return;
            }
            delta = rest - n * Vector3::Dot(rest, n);
        }
    };

    const Vector3 horizontal(motion.x, 0.0f, motion.z);
    const bool walking = horizontal.sqrMagnitude() > 1e-12f;
    float lifted = 0.0f;
    if (walking && stepOffset_ > 0.0f && isGrounded()) {
        detail::SweepHit hit = sweep(c, up * stepOffset_);
        lifted = hit.hit ? std::max(0.0f, hit.fraction * stepOffset_ - skin) : stepOffset_;
        c += up * lifted;
    }
    if (motion.y > 0.0f) slide(up * motion.y, false);
    slide(horizontal, true);

    const float drop = lifted + std::max(0.0f, -motion.y);
    const float probe = drop + skin * 2.0f;
    detail::SweepHit ground = sweep(c, -up * probe);
    if (ground.hit) {
        float distance = std::max(0.0f, ground.fraction * probe - skin);
        if (ground.normal.y >= cosLimit) {
            c -= up * distance;  // onto the ground, also when it lies within the probe's extra reach
        } else {
            c -= up * std::min(distance, drop);
        }
        classify(ground.normal);
    } else {
        c -= up * drop;
    }

    t.SetPosition(c - offset);
    world.UpdateCharacterPose(*this, c);
    const float dt = Time::deltaTime();
    velocity_ = dt > 0.0f ? (c - start) / dt : Vector3::zero();
    flags_ = flags;
    return flags;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    if (!isActiveAndEnabled()) return false;
    const float dt = Time::deltaTime();
    if (isGrounded()) fallSpeed_ = 0.0f;
    fallSpeed_ += PhysicsWorld::Get().gravity().y * dt;
    Move(Vector3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    if (isGrounded()) fallSpeed_ = 0.0f;
    return isGrounded();
}

}  // namespace Engine
