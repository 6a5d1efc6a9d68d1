/*
 * Pools components by adding them to one host object and leaves the storing and counting to an
 * inner ObjectPool. The constructor makes the host and gives the inner pool a creator that adds a
 * component to it and a destructor that destroys just that component. No resetter is passed, so a
 * component comes back from the pool with the field values it was returned with.
 */
#pragma once

#include "platform/core/SceneObject.h"
#include "sdk/foundation/pools/ObjectPool.h"

#include <string>

namespace Vantorin {

// A pool of T components, all added to one host object that the pool makes and destroys with itself.
template <class T>
class ComponentObjectPool : public IObjectPool<T> {
    static_assert(std::is_base_of_v<::Engine::Component, T>, "ComponentObjectPool<T> pools components");

public:
    using Element = typename IObjectPool<T>::Element;

    // The pool class's own name, as the type registry names a generic class.
    static constexpr const char* ClassName = "ComponentObjectPool`1";

    ComponentObjectPool()
        : hostObject_(::Engine::SceneObject::Create(std::string(ClassName) + "Root")),
          objectPool(MakeCreator(hostObject_), [](Element component) { ::Engine::Object::Destroy(component); }) {}
    ~ComponentObjectPool() override { ::Engine::Object::Destroy(hostObject_); }
    // A copy would share the host, and the first of the two pools to go would destroy it for both.
    ComponentObjectPool(const ComponentObjectPool&) = delete;
    ComponentObjectPool& operator=(const ComponentObjectPool&) = delete;

    const ::Engine::Ref<::Engine::SceneObject>& HostObject() const { return hostObject_; }

    int Count() const override { return objectPool.Count(); }
    int Active() const override { return objectPool.Active(); }
    int Inactive() const override { return objectPool.Inactive(); }
    std::uint32_t MaximumInactiveElements() const override { return objectPool.MaximumInactiveElements(); }
    void SetMaximumInactiveElements(std::uint32_t value) override { objectPool.SetMaximumInactiveElements(value); }
    Element Get() override { return objectPool.Get(); }
    void Release(Element element) override { objectPool.Release(std::move(element)); }
    void Clear() override { objectPool.Clear(); }
    void Populate(int size) override { objectPool.Populate(size); }

private:
    static typename ObjectPool<T>::Creator MakeCreator(::Engine::Ref<::Engine::SceneObject> host) {
        return [host]() -> Element {
            ::Engine::SceneObject* object = host.get();
            // The captured handle is weak: once the host is gone, the creator returns none and
            // Get() hands out nothing.
            if (!object) return Element();
            return Element(object->template AddComponent<T>());
        };
    }

    ::Engine::Ref<::Engine::SceneObject> hostObject_;
    // Has to stay below hostObject_: members are built in declaration order, and the creator
    // copies that handle.
    ObjectPool<T> objectPool;
};

}  // namespace Vantorin
