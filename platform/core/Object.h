#pragma once

// Engine layer naming: a name the game or the SDK calls by (Transform, Rigidbody, Collider, Camera,
// Canvas, EventSystem, the lifecycle callbacks) is kept as they write it; every other name says what
// the thing is in plain words (SceneObject, SceneBehaviour, Preferences, AddressableContent,
// KeepAcrossSceneLoads) and is never borrowed from another engine's or runtime's API.

#include "platform/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Component;
class SceneObject;

namespace detail {
class Runtime;
// Every component of every loaded scene (including the surviving objects), in scene, hierarchy and
// component order; `cast` turns a component into the wanted type or nullptr.
void CollectComponents(bool includeInactive, bool firstOnly, void* (*cast)(Component*), std::vector<void*>& out);
}  // namespace detail

// Base of scene objects and their components: a name, an instance id and a destruction state.
// Objects are owned by their scene (components by their object); hold them through Ref<T>.
class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    virtual const std::string& name() const = 0;
    virtual void SetName(std::string_view name) = 0;

    // Destroy() was called; the object still exists until the end of the frame.
    bool IsDestroyScheduled() const { return destroyScheduled_; }
    // Its destruction has begun (OnDisable and OnDestroy are running); handles read as none right after.
    bool IsBeingDestroyed() const { return destroying_; }

    // Destroys a game object (with all its children and components) or a component at the end of the
    // current frame, or `delaySeconds` of scaled time later. A null target does nothing.
    static void Destroy(Object* target, float delaySeconds = 0.0f);
    static void Destroy(Object& target, float delaySeconds = 0.0f) { Destroy(&target, delaySeconds); }
    template <class T>
    static void Destroy(const Ref<T>& target, float delaySeconds = 0.0f) {
        if (T* p = target.get()) Destroy(AsObject(p), delaySeconds);
    }
    // Destroys now. Never call it on the object whose callback is running.
    static void DestroyAtOnce(Object* target);
    static void DestroyAtOnce(Object& target) { DestroyAtOnce(&target); }
    // Keeps the object's whole hierarchy (from its root) alive across scene loads.
    static void KeepAcrossSceneLoads(Object* target);
    static void KeepAcrossSceneLoads(Object& target) { KeepAcrossSceneLoads(&target); }

    // First / all components of type T (a component class or an interface) in the loaded scenes.
    // Without includeInactive only objects active in the hierarchy are searched.
    template <class T>
    static T* FindFirstComponent(bool includeInactive = false) {
        std::vector<void*> found;
        detail::CollectComponents(includeInactive, true, &CastTo<T>, found);
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    template <class T>
    static std::vector<T*> FindAllComponents(bool includeInactive = false) {
        std::vector<void*> found;
        detail::CollectComponents(includeInactive, false, &CastTo<T>, found);
        std::vector<T*> result;
        result.reserve(found.size());
        for (void* p : found) result.push_back(static_cast<T*>(p));
        return result;
    }

protected:
    Object();

private:
    friend class detail::Runtime;
    friend const std::shared_ptr<detail::Life>& detail::LifeOf(const Object&);

    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    template <class T>
    static Object* AsObject(T* p) {
        if constexpr (std::is_base_of_v<Object, T>)
            return p;
        else
            return dynamic_cast<Object*>(p);
    }

    std::shared_ptr<detail::Life> life_;
    int instanceId_;
    bool destroyScheduled_ = false;
    bool destroying_ = false;
};

}  // namespace Engine
