/*
 * Supplies a pool with copies of one scene-object template and tells the optional callbacks what
 * happens to them. The template is either an object the caller passes in or one loaded from a
 * resource path; from then on both are used alike through prefab_. CreateElement clones it, while
 * the other overrides handle an instance's taking, return and destruction.
 */
#include "sdk/foundation/pools/PrefabObjectPool.h"

#include "platform/scene/Templates.h"

namespace Vantorin {
namespace {

constexpr const char* LoadedPrefabHolderName = "PrefabObjectPool.LoadedPrefab";

}  // namespace

PrefabObjectPool<void>::PrefabObjectPool(::Engine::SceneObject& prefab, ::Engine::SceneObject* parent,
                                         bool applyPrefabScale, Callback objectCreated, Callback willDestroyObject,
                                         Callback objectTaken, Callback objectReturned)
    : prefab_(prefab),
      parent_(parent ? &parent->transform() : nullptr),
      applyScale(applyPrefabScale),
      objectCreated_(std::move(objectCreated)),
      willDestroyObject_(std::move(willDestroyObject)),
      objectTaken_(std::move(objectTaken)),
      objectReturned(std::move(objectReturned)) {}

PrefabObjectPool<void>::PrefabObjectPool(std::string_view resourcePath, ::Engine::SceneObject* parent,
                                         bool applyPrefabScale, Callback objectCreated, Callback willDestroyObject,
                                         Callback objectTaken, Callback objectReturned)
    : parent_(parent ? &parent->transform() : nullptr),
      applyScale(applyPrefabScale),
      objectCreated_(std::move(objectCreated)),
      willDestroyObject_(std::move(willDestroyObject)),
      objectTaken_(std::move(objectTaken)),
      objectReturned(std::move(objectReturned)) {
    // Under an inactive holder the template's behaviours never wake: it stays data to copy from.
    ::Engine::SceneObject* loaded = nullptr;
    // A path that names nothing gets no holder at all.
    if (::Engine::Templates::Exists(resourcePath)) {
        auto& holder = ::Engine::SceneObject::Create(LoadedPrefabHolderName);
        // Has to come before Instantiate, or the template would be made under an active parent.
        holder.SetActive(false);
        ::Engine::Object::KeepAcrossSceneLoads(holder);
        loaded = ::Engine::Templates::Instantiate(resourcePath, &holder.transform());
        if (loaded)
            loadedPrefabHolder_ = &holder;
        else
            ::Engine::Object::Destroy(holder);
    }
    if (!loaded) {
        Exceptions::Throw(std::invalid_argument("Resource Load Exception. The resource under " +
                                                std::string(resourcePath) + " can't be found!"));
        // If Throw returns, prefab_ is still empty and CreateElement can only give back empty
        // elements.
        return;
    }
    prefab_ = loaded;
}

// The holder is set only after a successful load from a resource path, so a template passed in by
// the caller is not destroyed here.
PrefabObjectPool<void>::~PrefabObjectPool() { ::Engine::Object::Destroy(loadedPrefabHolder_); }

PrefabObjectPool<void>::Element PrefabObjectPool<void>::CreateElement() {
    ::Engine::SceneObject* source = prefab_.get();
    // The template is looked up for each new instance, because it can be destroyed while the pool
    // lives on.
    if (!source) return {};
    ::Engine::SceneObject* instance = ::Engine::Templates::Clone(*source, parent_.get());
    if (!instance) return {};
    // The scale is local: a template scaled by 2 under a parent scaled by 3 appears at 6.
    if (applyScale) instance->transform().SetLocalScale(source->transform().localScale());
    // Runs last, so the callback sees the final parent and scale and may still change them.
    if (objectCreated_) objectCreated_(*instance);
    return instance;
}

void PrefabObjectPool<void>::DestroyElement(Element element) {
    ::Engine::SceneObject* instance = element.get();
    if (!instance) return;
    // Has to run before Destroy, while the instance can still be used. An element that is already
    // gone gets neither.
    if (willDestroyObject_) willDestroyObject_(*instance);
    ::Engine::Object::Destroy(element);
}

void PrefabObjectPool<void>::OnObjectTaken(Element element) {
    if (objectTaken_ && element) objectTaken_(*element);
}

void PrefabObjectPool<void>::OnObjectReturned(Element element) {
    if (objectReturned && element) objectReturned(*element);
}

}  // namespace Vantorin
