#pragma once

#include "platform/core/SceneObject.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/pools/ObjectPool.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Vantorin {

// Pools of instances of a scene-object template: PrefabObjectPool<> hands out the instances,
// PrefabObjectPool<T> their T components.
template <class T = void>
class PrefabObjectPool;

// New instances are copies of the template object (Engine::Templates::Clone): made from its data,
// so the template must itself come from data. A resource path names a template of
// Engine::Templates; it is loaded once into a hidden, inactive holder that lives as long as the pool.
template <>
class PrefabObjectPool<void> : public BaseObjectPool<::Engine::SceneObject> {
public:
    using Callback = std::function<void(::Engine::SceneObject&)>;

    explicit PrefabObjectPool(::Engine::SceneObject& prefab, ::Engine::SceneObject* parent = nullptr,
                              bool applyPrefabScale = true, Callback objectCreated = {},
                              Callback willDestroyObject = {}, Callback objectTaken = {}, Callback objectReturned = {});
    // A path that loads nothing is reported through the exception routine; the pool then makes nothing.
    explicit PrefabObjectPool(std::string_view resourcePath, ::Engine::SceneObject* parent = nullptr,
                              bool applyPrefabScale = true, Callback objectCreated = {},
                              Callback willDestroyObject = {}, Callback objectTaken = {}, Callback objectReturned = {});
    ~PrefabObjectPool() override;
    PrefabObjectPool(const PrefabObjectPool&) = delete;
    PrefabObjectPool& operator=(const PrefabObjectPool&) = delete;

    // The template; none when it could not be loaded or was destroyed.
    const ::Engine::Ref<::Engine::SceneObject>& Prefab() const { return prefab_; }

protected:
    Element CreateElement() override;
    void DestroyElement(Element element) override;
    void OnObjectTaken(Element element) override;
    void OnObjectReturned(Element element) override;

private:
    ::Engine::Ref<::Engine::SceneObject> prefab_;
    ::Engine::Ref<::Engine::SceneObject> loadedPrefabHolder_;
    ::Engine::Ref<::Engine::Transform> parent_;
    bool applyScale;
    Callback objectCreated_;
    Callback willDestroyObject_;
    Callback objectTaken_;
    Callback objectReturned;
};

namespace Detail {
// The T component of an instance, through the callback when both exist.
template <class T>
std::function<void(::Engine::SceneObject&)> ForComponent(std::function<void(T&)> callback) {
    if (!callback) return {};
    return [callback = std::move(callback)](::Engine::SceneObject& instance) {
        if (T* component = instance.GetComponent<T>()) callback(*component);
    };
}
}  // namespace Detail

// Hands out the T component of each instance; releasing a component returns its object. The T
// callbacks run after the object's creation, taking and return, and before its destruction.
template <class T>
class PrefabObjectPool : public IObjectPool<T> {
    static_assert(std::is_base_of_v<::Engine::Component, T>, "PrefabObjectPool<T> pools components");

public:
    using Element = typename IObjectPool<T>::Element;
    using Callback = std::function<void(T&)>;

    explicit PrefabObjectPool(::Engine::SceneObject& prefab, ::Engine::SceneObject* parent = nullptr,
                              bool applyPrefabScale = true, Callback objectCreated = {},
                              Callback willDestroyObject = {}, Callback objectTaken = {}, Callback objectReturned = {})
        : pool_(prefab, parent, applyPrefabScale, Detail::ForComponent<T>(std::move(objectCreated)),
                Detail::ForComponent<T>(std::move(willDestroyObject)), Detail::ForComponent<T>(std::move(objectTaken)),
                Detail::ForComponent<T>(std::move(objectReturned))) {
        Validate();
    }
    explicit PrefabObjectPool(T& prefab, ::Engine::SceneObject* parent = nullptr, bool applyPrefabScale = true,
                              Callback objectCreated = {}, Callback willDestroyObject = {}, Callback objectTaken = {},
                              Callback objectReturned = {})
        : PrefabObjectPool(prefab.sceneObject(), parent, applyPrefabScale, std::move(objectCreated),
                           std::move(willDestroyObject), std::move(objectTaken), std::move(objectReturned)) {}
    explicit PrefabObjectPool(std::string_view resourcePath, ::Engine::SceneObject* parent = nullptr,
                              bool applyPrefabScale = true, Callback objectCreated = {},
                              Callback willDestroyObject = {}, Callback objectTaken = {}, Callback objectReturned = {})
        : pool_(resourcePath, parent, applyPrefabScale, Detail::ForComponent<T>(std::move(objectCreated)),
                Detail::ForComponent<T>(std::move(willDestroyObject)), Detail::ForComponent<T>(std::move(objectTaken)),
                Detail::ForComponent<T>(std::move(objectReturned))) {
        Validate();
    }

    int Count() const override { return pool_.Count(); }
    int Active() const override { return pool_.Active(); }
    int Inactive() const override { return pool_.Inactive(); }
    std::uint32_t MaximumInactiveElements() const override { return pool_.MaximumInactiveElements(); }
    void SetMaximumInactiveElements(std::uint32_t value) override { pool_.SetMaximumInactiveElements(value); }
    Element Get() override {
        ::Engine::Ref<::Engine::SceneObject> instance = pool_.Get();
        return instance ? Element(instance->template GetComponent<T>()) : Element();
    }
    void Release(Element element) override {
        pool_.Release(element ? ::Engine::Ref<::Engine::SceneObject>(element->sceneObject())
                              : ::Engine::Ref<::Engine::SceneObject>());
    }
    void Clear() override { pool_.Clear(); }
    void Populate(int size) override { pool_.Populate(size); }

    // The pool of the instances themselves.
    PrefabObjectPool<>& ObjectsPool() { return pool_; }
    const ::Engine::Ref<::Engine::SceneObject>& Prefab() const { return pool_.Prefab(); }

private:
    void Validate() {
        // A template that did not load has been reported already.
        if (!pool_.Prefab() || pool_.Prefab()->template GetComponent<T>()) return;
        const std::string type = ::Engine::TypeRegistry::Instance().NameOf(typeid(T));
        Exceptions::Throw(std::invalid_argument("PrefabObjectPool<" + type + "> requires component of " + type +
                                                " type attached to prefab. Validate "));
    }

    PrefabObjectPool<> pool_;
};

}  // namespace Vantorin
