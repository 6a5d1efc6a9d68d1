/*
 * Maps a component type and a name to one component on a scene object, and builds the object when
 * no live entry exists. GetOrAdd reuses or creates, Find only looks up, and Remove drops the entry
 * before destroying the object. They share one registry, whose references may outlive their
 * targets, so each use checks for null first.
 */
#include "sdk/foundation/utility/NativeProxyUtility.h"

#include "platform/core/Quaternion.h"
#include "platform/core/Vector3.h"

#include <memory>

namespace Vantorin::Native {
namespace {

using ProxyMap = std::map<std::string, ::Engine::Ref<::Engine::Component>>;

struct Registry {
    ::Engine::Ref<::Engine::SceneObject> nativeProxyParent;
    // An inner map is made the first time its type is asked for with GetOrAdd, and kept.
    std::map<std::type_index, ProxyMap> proxies;
};

Registry& State() {
    static Registry registry;
    return registry;
}

}  // namespace

::Engine::SceneObject& NativeProxyUtility::NativeProxyParent() {
    auto& state = State();
    // The reference yields null once the parent is destroyed; a new one is then made and
    // remembered below.
    if (::Engine::SceneObject* parent = state.nativeProxyParent.get()) return *parent;
    auto& parent = ::Engine::SceneObject::Create(NativeProxyParentName);
    ::Engine::Object::KeepAcrossSceneLoads(parent);
    parent.transform().SetPositionAndRotation(::Engine::Vector3::zero(), ::Engine::Quaternion::identity());
    state.nativeProxyParent = &parent;
    return parent;
}

::Engine::Component* NativeProxyUtility::Find(std::type_index type, const std::string& name) {
    auto& proxies = State().proxies;
    const auto map = proxies.find(type);
    if (map == proxies.end()) return nullptr;
    const auto entry = map->second.find(name);
    return entry == map->second.end() ? nullptr : entry->second.get();
}

::Engine::Component& NativeProxyUtility::GetOrAdd(
    std::type_index type, const std::string& name, const std::vector<ComponentType>& components,
    const std::function<void(::Engine::Component&, const std::vector<::Engine::Component*>&)>& initializer,
    bool (*isProxyType)(::Engine::Component*)) {
    ProxyMap& map = State().proxies[type];
    // An entry alone is not enough: a destroyed component, or one failing the type test, falls
    // through and is replaced below.
    if (const auto entry = map.find(name); entry != map.end())
        if (::Engine::Component* live = entry->second.get(); live && isProxyType(live)) return *live;

    auto& object = ::Engine::SceneObject::Create(name);
    // Inactive until the end, so the extra components, the parent and the initializer's work are
    // in place before activation.
    object.SetActive(false);
    ::Engine::Component& proxy = components.front().add(object);
    // Starts at 1 because element 0 was just added as the proxy; the list must therefore never be
    // empty.
    for (std::size_t i = 1; i < components.size(); ++i) components[i].add(object);
    object.transform().SetParent(&NativeProxyParent().transform());
    object.transform().SetLocalPosition(::Engine::Vector3::zero());
    // Recorded before the initializer runs, so a lookup of the same name from inside it finds this
    // proxy.
    map.insert_or_assign(name, ::Engine::Ref<::Engine::Component>(proxy));
    if (initializer) initializer(proxy, object.GetComponents<::Engine::Component>());
    object.SetActive(true);
    return proxy;
}

void NativeProxyUtility::Remove(std::type_index type, const std::string& name) {
    auto& proxies = State().proxies;
    const auto map = proxies.find(type);
    if (map == proxies.end()) return;
    const auto entry = map->second.find(name);
    if (entry == map->second.end()) return;
    // Copied because erasing the entry destroys the stored reference, which is still needed to
    // reach the object.
    const ::Engine::Ref<::Engine::Component> proxy = entry->second;
    map->second.erase(entry);
    if (::Engine::Component* live = proxy.get()) ::Engine::Object::Destroy(live->sceneObject());
}

void NativeProxyUtility::ResetForTests() { State() = Registry{}; }

}  // namespace Vantorin::Native
