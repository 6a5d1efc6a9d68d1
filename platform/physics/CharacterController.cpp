#include "platform/physics/CharacterController.h"

#include "platform/core/FloatMath.h"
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
// short of what it hits, so the capsule never starts a sweep in contact. A lift that ends on ground
// too steep to stand on, or on ground higher than the step offset above where the move began, is
// undone: steep slopes cannot be climbed step by step, and a ledge higher than the step offset blocks.
CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) return flags_;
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
    const float limit = FloatMath::Clamp(slopeLimit_, 0.0f, 90.0f) * FloatMath::Deg2Rad;
    const float cosLimit = std::cos(limit);
    const Vector3 up = Vector3::up();
    const float capsuleReach = s.built.halfHeight + s.built.radius;  // centre to the bottom of the cap
    const float underReach = s.built.radius * std::sin(limit);

    // Pushed out of whatever static or kinematic shape moved into it since the last move.
    Vector3 origin = start;
    for (int i = 0; i < 4; ++i) {
        world.UpdateCharacterPose(*this, origin);
        Vector3 push = world.Penetration(*self, layer);
        if (push.sqrMagnitude() < 1e-12f) break;
        origin += push + push.normalized() * (skin * 0.5f);
    }
    // A contact off the capsule's axis (an edge, a rim) is ground only when it lies under the capsule
    // or within the step offset of where the move began.
    const float stepTop = origin.y - capsuleReach + std::max(stepOffset_, 0.0f) + 1e-3f;
    auto groundContact = [&](const Vector3& point, const Vector3& center) {
        const float dx = point.x - center.x, dz = point.z - center.z;
        return point.y <= stepTop || dx * dx + dz * dz <= underReach * underReach;
    };

    auto sweep = [&](const Vector3& from, const Vector3& delta) {
        return world.Sweep(capsule, from, from + delta, self, layer);
    };
    // A tilted normal under the capsule may only be the edge of a flat top: look straight down just
    // beside the edge for the face itself, beyond it (a step being climbed) and before it (a top the
    // capsule stands on near its edge).
    // faceHeight: the height of the walkable face found (a box's rounded edge touches lower).
    auto walkable = [&](const detail::SweepHit& hit, const Vector3& center, float& faceHeight) {
        faceHeight = hit.point.y;
        if (hit.normal.y >= cosLimit) return true;
        if (hit.normal.y <= 0.0f || !groundContact(hit.point, center)) return false;
        const Vector3 outward = Vector3(hit.point.x - center.x, 0.0f, hit.point.z - center.z).normalized();
        for (const float side : {1.0f, -1.0f}) {
            const Vector3 probe = hit.point + outward * (0.01f * side) + up * 0.05f;
            Vector3 point, normal;
            float fraction = 0.0f;
            if (world.SolidRay(probe, probe - up * 0.1f, self, layer, point, normal, fraction) &&
                normal.y >= cosLimit) {
                faceHeight = point.y;
                return true;
            }
        }
        return false;
    };

    struct Result {
        Vector3 position;
        CollisionFlags flags = CollisionFlags::None;
        bool groundWalkable = false;
        bool groundInReach = false;
        float groundHeight = 0.0f;  // of the walkable face it came to stand on
    };
    auto attempt = [&](float stepHeight) {
        Result r;
        Vector3 c = origin;
        auto classify = [&](const Vector3& n) {
            if (n.y >= cosLimit)
                r.flags |= CollisionFlags::Below;
            else if (n.y <= -cosLimit)
                r.flags |= CollisionFlags::Above;
            else
                r.flags |= CollisionFlags::Sides;
        };
        auto slide = [&](Vector3 delta, bool walking) {
            for (int i = 0; i < 4; ++i) {
                float length = delta.magnitude();
                if (length < 1e-6f) return;
                Vector3 dir = delta / length;
                // Swept a skin further, so a move that ends right at a wall still keeps its gap.
                const float reach = length + skin;
                detail::SweepHit hit = sweep(c, dir * reach);
                if (!hit.hit) {
                    c += delta;
                    return;
                }
                float travel = std::clamp(hit.fraction * reach - skin, 0.0f, length);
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

        float lifted = 0.0f;
        if (stepHeight > 0.0f) {
            detail::SweepHit hit = sweep(c, up * stepHeight);
            lifted = hit.hit ? std::max(0.0f, hit.fraction * stepHeight - skin) : stepHeight;
            c += up * lifted;
        }
        if (motion.y > 0.0f) slide(up * motion.y, false);
        slide(Vector3(motion.x, 0.0f, motion.z), true);

        const float drop = lifted + std::max(0.0f, -motion.y);
        const float probe = drop + skin * 2.0f;
        detail::SweepHit ground = sweep(c, -up * probe);
        if (ground.hit) {
            float distance = std::max(0.0f, ground.fraction * probe - skin);
            float faceHeight = 0.0f;
            if (walkable(ground, c, faceHeight)) {
                c -= up * distance;  // onto the ground, also when it lies within the probe's extra reach
                r.flags |= CollisionFlags::Below;
                r.groundWalkable = true;
                r.groundInReach = groundContact(ground.point, c);
                r.groundHeight = faceHeight;
            } else {
                c -= up * std::min(distance, drop);
                classify(ground.normal);
            }
        } else {
            c -= up * drop;
        }
        r.position = c;
        return r;
    };

    const bool walking = motion.x * motion.x + motion.z * motion.z > 1e-12f;
    Result result;
    if (walking && stepOffset_ > 0.0f && isGrounded()) {
        result = attempt(stepOffset_);
        const float climbed = result.position.y - origin.y;
        // Measured from the ground stood on, not from the capsule (which floats a skin above it) nor
        // from where a rounded edge touched it: a step is a face the step offset reaches, at any speed.
        const bool tooHigh = result.groundHeight > groundHeight_ + stepOffset_ + 1e-3f;
        if (climbed > 1e-4f && (tooHigh || !(result.groundWalkable && result.groundInReach))) result = attempt(0.0f);
    } else {
        result = attempt(0.0f);
    }

    t.SetPosition(result.position - offset);
    world.UpdateCharacterPose(*this, result.position);
    const float dt = Time::deltaTime();
    velocity_ = dt > 0.0f ? (result.position - start) / dt : Vector3::zero();
    flags_ = result.flags;
    if (result.groundWalkable) groundHeight_ = result.groundHeight;
    return result.flags;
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
