#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Scene;

namespace detail {
// Hands the object under construction to Component's constructor.
class ConstructingOwner {
public:
    explicit ConstructingOwner(SceneObject& owner);
    ~ConstructingOwner();
    ConstructingOwner(const ConstructingOwner&) = delete;
    ConstructingOwner& operator=(const ConstructingOwner&) = delete;
    static SceneObject* Take();

private:
    SceneObject* previous_;
};
}  // namespace detail

// A scene object: a name, tag, layer, activity, a Transform (always its first component) and components.
class SceneObject final : public Object {
    struct Key {};

public:
    // A new root object in the active scene, in `scene`, or as a child of `parent` (local pose identity).
    static SceneObject& Create(std::string_view name = "SceneObject");
    static SceneObject& Create(std::string_view name, Scene& scene);
    static SceneObject& Create(std::string_view name, Transform& parent);
    // The same with a transform of type T, a Transform subclass (a UI rectangle, say).
    template <class T>
    static SceneObject& CreateWithTransform(std::string_view name, Transform* parent = nullptr) {
        static_assert(std::is_base_of_v<Transform, T>, "CreateWithTransform takes a Transform type");
        return CreateWith(name, parent, [] { return std::unique_ptr<Transform>(std::make_unique<T>()); });
    }

    using TransformFactory = std::unique_ptr<Transform> (*)();
    // Under `parent` when given, else a root of `scene`, with the transform `makeTransform` makes.
    static SceneObject& Create(std::string_view name, Transform* parent, Scene& scene, TransformFactory makeTransform);
    SceneObject(Key, std::string_view name, Scene& scene, TransformFactory makeTransform);
    ~SceneObject() override;

    const std::string& name() const override { return name_; }
    void SetName(std::string_view name) override { name_ = name; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string_view tag) { tag_ = tag; }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // 0 to 31; anything else is refused with an error line.
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    // Adds a component; Awake and OnEnable run at once when the object is active in the hierarchy
    // (after the enclosing ObjectBuildScope, if any), Start before its first Update.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        static_assert(!std::is_base_of_v<Transform, T>, "every object already has its Transform");
        std::unique_ptr<T> component;
        {
            detail::ConstructingOwner owner(*this);
            component = std::make_unique<T>(std::forward<Args>(args)...);
        }
        T& result = *component;
        Attach(std::move(component), static_cast<const void*>(std::addressof(result)), sizeof(T));
        return result;
    }

    // Lookups by class or interface. Disabled components count; the `InChildren` and `InParent` forms
    // include this object and skip objects inactive in the hierarchy unless asked.
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return transform_;
        } else {
            for (const auto& c : components_)
                if (c)
                    if (T* t = dynamic_cast<T*>(c.get())) return t;
            return nullptr;
        }
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        out.clear();
        AppendComponents(out);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (int i = 0; i < transform_->childCount(); ++i)
            if (T* t = transform_->GetChild(i)->sceneObject().template GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        AppendInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Transform* t = transform_; t; t = t->parent()) {
            const SceneObject& go = t->sceneObject();
            if (!includeInactive && !go.activeInHierarchy_) continue;
            if (T* c = go.GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Transform* t = transform_; t; t = t->parent()) {
            const SceneObject& go = t->sceneObject();
            if (!includeInactive && !go.activeInHierarchy_) continue;
            go.AppendComponents(out);
        }
        return out;
    }

    int componentCount() const;
    // Changes whenever a component is added or removed, to a value no object has had before: a cache
    // of what an object carries stays right while this reads the same.
    std::uint64_t componentStamp() const { return componentStamp_; }
    // In the object's order; index 0 is the Transform.
    Component* GetComponentAt(int index) const;

    // First object active in the hierarchy with this name, or at this path of names ("Root/Child";
    // a leading '/' asks for a root object first). None when nothing matches.
    static SceneObject* Find(std::string_view nameOrPath);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindSceneObjectsWithTag(std::string_view tag);

private:
    friend class detail::Runtime;
    friend class Transform;
    friend class Scene;

    void Attach(std::unique_ptr<Component> component, const void* memoryStart, std::size_t size);
    void NewComponentStamp();
    static SceneObject& CreateWith(std::string_view name, Transform* parent, TransformFactory makeTransform);

    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (c)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    void AppendInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        AppendComponents(out);
        for (int i = 0; i < transform_->childCount(); ++i)
            transform_->GetChild(i)->sceneObject().AppendInChildren(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool inBuildList_ = false;  // waiting for the end of an ObjectBuildScope
    int iterating_ = 0;         // > 0 while the engine walks components_; removals leave a hole then
    std::uint64_t destroyBatch_ = 0;
    Scene* scene_;
    std::size_t sceneIndex_ = 0;  // position in the scene's owner list
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::uint64_t componentStamp_ = 0;
};

// Component's lookups go through its object.
template <class T>
T* Component::GetComponent() const {
    return sceneObject_->GetComponent<T>();
}
template <class T>
bool Component::TryGetComponent(T*& out) const {
    return sceneObject_->TryGetComponent(out);
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return sceneObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return sceneObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return sceneObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return sceneObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
    return sceneObject_->GetComponentsInParent<T>(includeInactive);
}

}  // namespace Engine
