#include "sdk/foundation/pools/PrefabObjectPool.h"

#include "platform/scene/Templates.h"

namespace Vantorin {
namespace {

constexpr const char* LoadedPrefabHolderName = "PrefabObjectPool.LoadedPrefab";

}  // namespace

PrefabObjectPool<void>::PrefabObjectPool(::Engine::SceneObject& prefab, ::Engine::SceneObject* parent,
                                         bool applyPrefabScale, Callback objectCreated, Callback willDestroyObject,
                                         Callback objectTaken, Callback objectReturned)
    : prefab(prefab),
      parent(parent ? &parent->transform() : nullptr),
      applyScale(applyPrefabScale),
      objectCreated(std::move(objectCreated)),
      willDestroyObject(std::move(willDestroyObject)),
      objectTaken(std::move(objectTaken)),
      objectReturned(std::move(objectReturned)) {}

PrefabObjectPool<void>::PrefabObjectPool(std::string_view resourcePath, ::Engine::SceneObject* parent,
                                         bool applyPrefabScale, Callback objectCreated, Callback willDestroyObject,
                                         Callback objectTaken, Callback objectReturned)
    : parent(parent ? &parent->transform() : nullptr),
      applyScale(applyPrefabScale),
      objectCreated(std::move(objectCreated)),
      willDestroyObject(std::move(willDestroyObject)),
      objectTaken(std::move(objectTaken)),
      objectReturned(std::move(objectReturned)) {
    // Under an inactive holder the template's behaviours never wake: it stays data to copy from.
    ::Engine::SceneObject* loaded = nullptr;
    if (::Engine::Templates::Exists(resourcePath)) {
        auto& holder = ::Engine::SceneObject::Create(LoadedPrefabHolderName);
        holder.SetActive(false);
        ::Engine::Object::KeepAcrossSceneLoads(holder);
        loaded = ::Engine::Templates::Instantiate(resourcePath, &holder.transform());
        if (loaded)
            loadedPrefabHolder = &holder;
        else
            ::Engine::Object::Destroy(holder);
    }
    if (!loaded) {
        Exceptions::Throw(std::invalid_argument("Resource Load Exception. The resource under " +
                                                std::string(resourcePath) + " can't be found!"));
        return;
    }
    prefab = loaded;
}

PrefabObjectPool<void>::~PrefabObjectPool() { ::Engine::Object::Destroy(loadedPrefabHolder); }

PrefabObjectPool<void>::Element PrefabObjectPool<void>::CreateElement() {
    ::Engine::SceneObject* source = prefab.get();
    if (!source) return {};
    ::Engine::SceneObject* instance = ::Engine::Templates::Clone(*source, parent.get());
    if (!instance) return {};
    if (applyScale) instance->transform().SetLocalScale(source->transform().localScale());
    if (objectCreated) objectCreated(*instance);
    return instance;
}

void PrefabObjectPool<void>::DestroyElement(Element element) {
    ::Engine::SceneObject* instance = element.get();
    if (!instance) return;
    if (willDestroyObject) willDestroyObject(*instance);
    ::Engine::Object::Destroy(element);
}

void PrefabObjectPool<void>::OnObjectTaken(Element element) {
    if (objectTaken && element) objectTaken(*element);
}

void PrefabObjectPool<void>::OnObjectReturned(Element element) {
    if (objectReturned && element) objectReturned(*element);
}

}  // namespace Vantorin
