#pragma once

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

#include <string>
#include <vector>

namespace Engine {

// Stands where scene data named a component type this build does not know: the loader reports the type
// and keeps this placeholder on the object, so tools listing the object's components still see that
// something was meant to be there. It does nothing.
class MissingComponent : public Component {
public:
    MissingComponent() = default;
    explicit MissingComponent(std::string missingType) : missingTypeName(std::move(missingType)) {}
    std::string missingTypeName;
};

// One component of an object with the name of its type: the name scene data uses for registered types,
// the missing type's name for a placeholder, else the C++ type's name.
struct NamedComponent {
    Component* component = nullptr;
    std::string typeName;
};
// The object's components in their order, its transform first.
std::vector<NamedComponent> ComponentsWithTypeNames(const SceneObject& object);
std::string ComponentTypeName(const Component& component);

}  // namespace Engine
