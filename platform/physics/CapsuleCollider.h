#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

// A capsule of full `height` (caps included) and `radius` around `center`, along the object's x (0),
// y (1) or z (2) axis.
class CapsuleCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value) {
        center_ = value;
        ShapeChanged();
    }
    float radius() const { return radius_; }
    void SetRadius(float value) {
        radius_ = value;
        ShapeChanged();
    }
    float height() const { return height_; }
    void SetHeight(float value) {
        height_ = value;
        ShapeChanged();
    }
    int direction() const { return direction_; }
    // 0, 1 or 2; other values are ignored.
    void SetDirection(int value) {
        if (value >= 0 && value <= 2) direction_ = value;
        ShapeChanged();
    }

    detail::ColliderShape LocalShape() const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace Engine
