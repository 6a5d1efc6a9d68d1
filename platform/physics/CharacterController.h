#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) { return (flags & flag) != CollisionFlags::None; }

// An upright capsule moved by calls rather than simulated: it slides along what it hits, climbs steps
// up to stepOffset, stands on slopes up to slopeLimit and is blocked (without pushing) by other
// bodies; rigid bodies bounce off it and trigger volumes see it. It follows its transform, so a
// teleport is setting the transform (best with the controller switched off, as the game does).
class CharacterController : public Collider {
public:
    float radius() const { return radius_; }
    void SetRadius(float value) {
        radius_ = value;
        ShapeChanged();
    }
    // Full height, caps included.
    float height() const { return height_; }
    void SetHeight(float value) {
        height_ = value;
        ShapeChanged();
    }
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value) {
        center_ = value;
        ShapeChanged();
    }
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float value) { stepOffset_ = value; }
    // Degrees.
    float slopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float value) { slopeLimit_ = value; }
    // Gap kept between the capsule and what it touches.
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float value) { skinWidth_ = value; }

    // Moves by `motion` metres at once; returns where it was blocked. Does nothing while switched off.
    CollisionFlags Move(const Vector3& motion);
    // Moves at `speed` metres per second over the current delta time, ignoring speed.y, with gravity
    // of its own that builds up while falling. Returns isGrounded.
    bool SimpleMove(const Vector3& speed);

    // The last move ended standing on something.
    bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    // Speed of the last move.
    const Vector3& velocity() const { return velocity_; }

    detail::ColliderShape LocalShape() const override;

protected:
    void OnEnable() override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vector3 center_;
    float stepOffset_ = 0.3f;
    float groundHeight_ = 0.0f;  // of the walkable face last stood on
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
    float fallSpeed_ = 0.0f;
};

}  // namespace Engine
