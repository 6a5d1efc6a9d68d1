/*
 * Finds the name to show for a component, trying the placeholder's stored type name, then the
 * registered name, then the demangled C++ name, and lists an object's components with those names.
 */
#include "platform/scene/MissingComponent.h"

#include "platform/scene/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeindex>

namespace Engine {

std::string ComponentTypeName(const Component& component) {
    // Must come first, or a placeholder would be named after its own class.
    if (const auto* missing = dynamic_cast<const MissingComponent*>(&component)) return missing->missingTypeName;
    const std::type_info& type = typeid(component);
    if (std::string registered = ComponentRegistry::NameOf(std::type_index(type)); !registered.empty())
        return registered;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates this buffer with malloc; name already holds a copy, and free accepts
    // null.
    std::free(demangled);
    return name;
}

std::vector<NamedComponent> ComponentsWithTypeNames(const SceneObject& object) {
    std::vector<NamedComponent> out;
    for (int i = 0; i < object.componentCount(); ++i)
        if (Component* c = object.GetComponentAt(i)) out.push_back({c, ComponentTypeName(*c)});
    return out;
}

}  // namespace Engine
