#pragma once

#include "platform/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;
class Behaviour;

// Base of everything attached to a game object. Created only through SceneObject::AddComponent, which
// makes sceneObject() usable already in the component's constructor.
class Component : public Object {
public:
    SceneObject& sceneObject() const { return *sceneObject_; }
    Transform& transform() const;
    // A component carries its object's name and tag.
    const std::string& name() const override;
    void SetName(std::string_view name) override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    bool TryGetComponent(T*& out) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

    ~Component() override;

protected:
    Component();

private:
    friend class detail::Runtime;
    friend class Behaviour;
    friend class SceneObject;

    SceneObject* sceneObject_;
    const void* memoryStart_ = nullptr;  // of the whole component, known to coroutines of its members' helpers
    Behaviour* asBehaviour_ = nullptr;   // set by Behaviour, spares a cast on every lifecycle walk
};

}  // namespace Engine
