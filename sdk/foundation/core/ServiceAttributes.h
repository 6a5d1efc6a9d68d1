#pragma once

#include "platform/runtime/TypeRegistry.h"

#include <initializer_list>
#include <string>
#include <vector>

// Declarations a service class or contract carries in its registration (TypeBuilder::With). They are
// read from the annotated type itself, never from its bases.
namespace Vantorin {

// On a configurable contract (or class): where the configuration names the implementation, and the
// implementation used when it names none.
struct ServiceTypeKeyAttribute {
    std::string TypeKey;
    std::string DefaultType;  // full type name, may be empty
};

// On a contract: plain services implementing it are identified by it.
struct ServiceIdentifyingTypeAttribute {};

struct ServiceInitializationConfigurationAttribute {
    // A failed start of this service stops the whole start-up.
    bool FailCoreInitializationOnServiceInitializationFail = false;
};

namespace Detail {
inline std::vector<std::string> FullNames(std::initializer_list<const ::Engine::TypeInfo*> types) {
    std::vector<std::string> names;
    for (const auto* type : types)
        if (type) names.push_back(type->FullName());
    return names;
}
}  // namespace Detail

// Services that must exist exactly once and start earlier. Empty differs from absent. Names are
// resolved when the start-up engine reads them; a name no type has matches nothing.
struct RequiredServicesAttribute {
    RequiredServicesAttribute() = default;
    RequiredServicesAttribute(std::vector<std::string> typeNames) : RequiredServicesTypeNames(std::move(typeNames)) {}
    RequiredServicesAttribute(std::initializer_list<const ::Engine::TypeInfo*> types)
        : RequiredServicesTypeNames(Detail::FullNames(types)) {}

    std::vector<std::string> RequiredServicesTypeNames;
};

// Services that start earlier when they are present.
struct InitializeAfterServicesAttribute {
    InitializeAfterServicesAttribute() = default;
    InitializeAfterServicesAttribute(std::vector<std::string> typeNames) : ServicesTypeNames(std::move(typeNames)) {}
    InitializeAfterServicesAttribute(std::initializer_list<const ::Engine::TypeInfo*> types)
        : ServicesTypeNames(Detail::FullNames(types)) {}

    std::vector<std::string> ServicesTypeNames;
};

}  // namespace Vantorin
