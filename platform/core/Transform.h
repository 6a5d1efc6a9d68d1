#pragma once

#include "platform/core/Component.h"
#include "platform/core/Matrix4x4.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

#include <string_view>
#include <vector>

namespace Engine {

enum class Space { World, Self };

// Position, rotation and scale of a game object relative to its parent, and the hierarchy itself.
// World values are cached and recomputed on demand after a change up the hierarchy. Subclasses (made
// with SceneObject::CreateWithTransform) add state, not a different pose model.
class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    // With worldPositionStays the world pose (and, as far as it can be, the world scale) is kept;
    // otherwise the local values are. Parenting under itself or a descendant is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    const Transform& root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    // None for an index out of range.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Child at a path of names ("a/b/c"), inactive ones included; first match at each level.
    Transform* Find(std::string_view path) const;
    // True for the transform itself too.
    bool IsChildOf(const Transform& parent) const;
    void DetachChildren();

    // ---- local pose ----
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // ---- world pose ----
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // World scale as the product of the local scales (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    // ---- conversions ----
    Vector3 TransformPoint(const Vector3& localPoint) const;
    Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
    // Rotation only.
    Vector3 TransformDirection(const Vector3& localDirection) const { return rotation() * localDirection; }
    Vector3 InverseTransformDirection(const Vector3& worldDirection) const;
    // Rotation and scale.
    Vector3 TransformVector(const Vector3& localVector) const;
    Vector3 InverseTransformVector(const Vector3& worldVector) const;

    // ---- motion ----
    // Turns the forward axis towards a world point; a target at the object's own position changes nothing.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    // Self: along the object's own axes (rotation only, not scale).
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);

    const std::vector<Transform*>& children() const { return children_; }

    // Engine side: a system that mirrors world poses (physics) observes the transforms it uses and is
    // told when one's world pose may have changed (it or something above it moved, turned, scaled or
    // was reparented) or its object's layer changed, so it resyncs only what changed.
    using ChangeObserver = void (*)(Transform&);
    static void SetChangeObserver(ChangeObserver observer);
    void SetObserved() { observed_ = true; }

private:
    friend class detail::Runtime;
    friend class SceneObject;
    friend class Scene;

    void MarkDirty();
    void NotifyObserver();
    void UpdateCache() const;
    Vector3 InverseLocalPoint(const Vector3& parentPoint) const;
    Vector3 InverseLocalVector(const Vector3& parentVector) const;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // A dirty transform's descendants are all dirty too, so marking stops at the first dirty one.
    mutable bool dirty_ = true;
    bool observed_ = false;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 lossyScale_ = Vector3::one();
    mutable Matrix4x4 localToWorld_;
};

}  // namespace Engine
