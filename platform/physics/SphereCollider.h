#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

// A sphere of `radius` around `center` (object space); the largest axis of the scale sizes it.
class SphereCollider : public Collider {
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

    detail::ColliderShape LocalShape() const override;

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

}  // namespace Engine
