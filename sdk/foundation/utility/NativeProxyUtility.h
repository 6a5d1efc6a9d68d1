#pragma once

#include "platform/core/SceneObject.h"

#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

namespace Vantorin::Native {

// Named objects that survive scene loads, each carrying one component of a given type, for modules
// that bridge to native code: the first request makes the object under "NativeProxyParent", later
// requests hand the same component back. Names are compared exactly; each component type has its
// own names. Main thread only.
class NativeProxyUtility {
public:
    static constexpr const char* NativeProxyParentName = "NativeProxyParent";

    // A component type to add to a new proxy object.
    struct ComponentType {
        std::type_index type;
        ::Engine::Component& (*add)(::Engine::SceneObject& object);

        template <class U>
        static ComponentType Of() {
            static_assert(std::is_base_of_v<::Engine::Component, U>, "proxies carry components");
            return {typeid(U),
                    [](::Engine::SceneObject& object) -> ::Engine::Component& { return object.AddComponent<U>(); }};
        }
    };
    // Gets the new T and every component of its object (the transform first), before it is activated.
    template <class T>
    using Initializer = std::function<void(T& proxy, const std::vector<::Engine::Component*>& components)>;

    // Made again when there is none or it was destroyed: at the origin, kept across scene loads.
    static ::Engine::SceneObject& NativeProxyParent();

    // None when T has no proxy of that name (or it was destroyed); makes nothing.
    template <class T>
    static T* GetNativeProxy(const std::string& name) {
        return dynamic_cast<T*>(Find(typeid(T), name));
    }

    template <class T>
    static T& GetOrAddNativeProxy(const std::string& name) {
        return GetOrAddNativeProxy<T>(name, nullptr, {});
    }
    template <class T>
    static T& GetOrAddNativeProxy(const std::string& name, const std::vector<ComponentType>& additionalComponents) {
        return GetOrAddNativeProxy<T>(name, nullptr, additionalComponents);
    }
    template <class T>
    static T& GetOrAddNativeProxy(const std::string& name, const Initializer<T>& initializer,
                                  const std::vector<ComponentType>& additionalComponents) {
        std::vector<ComponentType> all{ComponentType::Of<T>()};
        all.insert(all.end(), additionalComponents.begin(), additionalComponents.end());
        std::function<void(::Engine::Component&, const std::vector<::Engine::Component*>&)> initialize;
        if (initializer)
            initialize = [&initializer](::Engine::Component& proxy,
                                        const std::vector<::Engine::Component*>& components) {
                initializer(static_cast<T&>(proxy), components);
            };
        ::Engine::Component& proxy = GetOrAdd(typeid(T), name, all, initialize,
                                              [](::Engine::Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        return static_cast<T&>(proxy);
    }

    // Destroys the proxy's whole object when it is still there.
    template <class T>
    static void RemoveNativeProxy(const std::string& name) {
        Remove(typeid(T), name);
    }

    // For tests: forgets every proxy and the parent (destroying nothing).
    static void ResetForTests();

private:
    static ::Engine::Component* Find(std::type_index type, const std::string& name);
    // `components[0]` is the proxy's own type.
    static ::Engine::Component& GetOrAdd(
        std::type_index type, const std::string& name, const std::vector<ComponentType>& components,
        const std::function<void(::Engine::Component&, const std::vector<::Engine::Component*>&)>& initializer,
        bool (*isProxyType)(::Engine::Component*));
    static void Remove(std::type_index type, const std::string& name);
};

}  // namespace Vantorin::Native
