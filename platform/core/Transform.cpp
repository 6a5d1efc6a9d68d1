/*
 * Keeps a tree of local poses and derives world poses from it on demand. Local setters store a
 * value and call MarkDirty, which flags the subtree and tells the observer; world getters call
 * UpdateCache, which refreshes the ancestors before this transform. World setters convert into the
 * parent's space and then go through the local setters. A transform's siblings are its parent's
 * children or, without a parent, its scene's roots, and SetParent moves it between those lists
 * with the runtime's help.
 */
#include "platform/core/Transform.h"

#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ObjectRuntime.h"

#include <algorithm>

namespace Engine {
namespace {
// A flattened axis (scale 0) cannot be inverted; it yields 0 here, which keeps infinities and NaN
// from a zero divisor out of the pose.
float SafeDivide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vector3 Divide(const Vector3& a, const Vector3& b) {
    return {SafeDivide(a.x, b.x), SafeDivide(a.y, b.y), SafeDivide(a.z, b.z)};
}
}  // namespace

Transform::Transform() = default;
// The hierarchy is taken apart by the runtime before any transform goes; nothing to unlink here.
Transform::~Transform() = default;

// ---- hierarchy ----

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    SceneObject& go = sceneObject();
    // IsChildOf counts the transform itself, so this also catches self-parenting. A cycle would
    // make root() and UpdateCache climb forever.
    if (newParent && newParent->IsChildOf(*this)) {
        Debug::LogError("Cannot parent '" + go.name() + "' under itself or one of its children", &go);
        return;
    }
    if (go.destroyBatch_ != 0 || (newParent && newParent->sceneObject().destroyBatch_ != 0)) {
        Debug::LogError("Cannot change the parent of '" + go.name() + "' while it or the new parent is being destroyed",
                        &go);
        return;
    }
    Vector3 worldPos, worldScale;
    Quaternion worldRot;
    // The getters follow the current parent chain, so the world pose has to be read before parent_
    // changes.
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    auto& rt = detail::Runtime::Get();
    rt.RemoveRoot(*this);
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        if (newParent->sceneObject().scene_ != go.scene_) rt.MoveHierarchy(go, *newParent->sceneObject().scene_);
    } else {
        // Without a parent the object stays in its current scene and goes to the end of the roots.
        go.scene_->roots_.push_back(this);
    }
    rt.HierarchyChanged();
    if (worldPositionStays) {
        if (newParent) {
            // The three local fields are written directly so that the single MarkDirty below
            // covers them together and the observer doesn't see a half-converted pose.
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = Quaternion::Inverse(newParent->rotation()) * worldRot;
            localScale_ = Divide(worldScale, newParent->lossyScale());
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    MarkDirty();
    rt.RefreshActive(go);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

const Transform& Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : sceneObject().scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    // A transform missing from its list reports 0, the same as a first sibling.
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : sceneObject().scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the removal: moving A to 1 in A, B, C leaves B, C and then
    // gives B, A, C. The upper limit is the size itself, which appends.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    detail::Runtime::Get().HierarchyChanged();
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b" finds the same child as "a/b".
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->sceneObject().name() == part) {
                next = c;
                break;
            }
        }
        // There is no backtracking: if the first child named "a" has no "b", a second "a" is not
        // tried.
        if (!next) return nullptr;
        current = next;
    }
    // A path without any names leaves current where it began and gives null, not this transform.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& parent) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &parent) return true;
    return false;
}

void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// ---- cache ----

namespace {
// One observer serves all transforms; setting another replaces it, and null turns notification
// off.
Transform::ChangeObserver changeObserver = nullptr;
}  // namespace

void Transform::SetChangeObserver(ChangeObserver observer) { changeObserver = observer; }

void Transform::NotifyObserver() {
    if (observed_ && changeObserver) changeObserver(*this);
}

// An observer reads the world pose of what it was told about, which clears the mark again; so a
// transform that is still dirty has already been reported.
void Transform::MarkDirty() {
    if (dirty_) return;
    // The mark is set before the observer runs, so a world pose read inside it is recomputed and
    // not taken from the old cache.
    dirty_ = true;
    NotifyObserver();
    // This runs even if the observer has just cleared the mark above, because the children still
    // hold world values from the old pose.
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateCache() const {
    // A clean transform has clean ancestors too, since the refresh below cleans them first and
    // MarkDirty spreads downwards. That is why there is no need to climb here.
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateCache();
        // Normalizing at each level keeps rounding errors from building up down a deep hierarchy.
        worldRotation_ = Quaternion::Normalize(parent_->worldRotation_ * localRotation_);
        worldPosition_ = parent_->localToWorld_.MultiplyPoint3x4(localPosition_);
        lossyScale_ = Vector3::Scale(parent_->lossyScale_, localScale_);
        localToWorld_ = parent_->localToWorld_ * local;
    } else {
        worldRotation_ = localRotation_;
        worldPosition_ = localPosition_;
        lossyScale_ = localScale_;
        localToWorld_ = local;
    }
    dirty_ = false;
}

// ---- local pose ----

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Stored at unit length, so that products with it remain pure rotations.
    localRotation_ = Quaternion::Normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // The position is stored without a mark; SetLocalRotation marks once for both, when both
    // values are in place.
    localPosition_ = p;
    SetLocalRotation(q);
}

// ---- world pose ----

Vector3 Transform::position() const {
    UpdateCache();
    return worldPosition_;
}

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
    UpdateCache();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so local is the parent's inverse times world: under a
    // parent turned 90 degrees about Y, a world turn of 120 about Y is stored as 30.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

// Both setters convert through the parent alone, so neither disturbs the other. An observer that
// reads the pose when told can be called twice.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::lossyScale() const {
    UpdateCache();
    return lossyScale_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    UpdateCache();
    return localToWorld_;
}

// ---- conversions ----

Vector3 Transform::TransformPoint(const Vector3& p) const {
    UpdateCache();
    return localToWorld_.MultiplyPoint3x4(p);
}

// Undoes the local pose in reverse order: offset, then rotation, then scale. With position x = 4,
// no rotation and scale 2, the parent's x = 10 becomes 3.
Vector3 Transform::InverseLocalPoint(const Vector3& parentPoint) const {
    return Divide(Quaternion::Inverse(localRotation_) * (parentPoint - localPosition_), localScale_);
}

// A vector has no place, so the offset is left out.
Vector3 Transform::InverseLocalVector(const Vector3& parentVector) const {
    return Divide(Quaternion::Inverse(localRotation_) * parentVector, localScale_);
}

// Undoes each level's scale, rotation and offset in turn, so non-uniform scale comes out exact.
Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
    // The recursion reaches the root first, because each level expects a point in its parent's
    // space.
    return InverseLocalPoint(parent_ ? parent_->InverseTransformPoint(worldPoint) : worldPoint);
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const {
    UpdateCache();
    return localToWorld_.MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return InverseLocalVector(parent_ ? parent_->InverseTransformVector(v) : v);
}

// ---- motion ----

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - position();
    // The limit is a squared length: within 1e-6 units of the target there is no usable direction.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    else
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
}

// Swings the position about the point and turns the object by the same rotation, so it keeps the
// same side towards the point. At (1, 0, 0), half a turn about Y through the origin ends at (-1,
// 0, 0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::Translate(const Vector3& t, Space relativeTo) {
    // The step is added in world space, so a parent's scale doesn't stretch it: under a parent of
    // scale 2, a move of 2 changes the local position by 1.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

}  // namespace Engine
