#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

// A box of `size` around `center`, both in the object's own space.
class BoxCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& value) {
        center_ = value;
        ShapeChanged();
    }
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& value) {
        size_ = value;
        ShapeChanged();
    }

    detail::ColliderShape LocalShape() const override;

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

}  // namespace Engine
