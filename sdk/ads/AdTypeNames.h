#pragma once

#include "platform/runtime/TypeRegistry.h"

#include <string>
#include <typeindex>
#include <typeinfo>

// How the ads logs and lookups name classes: by the simple name the registry gives them ("Name`1" for
// a generic class), else by the C++ name without namespace and template arguments.
namespace Vantorin::Advertisements {

std::string ClassNameOf(const std::type_info& type);
// The same for a type known only by its index (never a registered generic name).
std::string ClassNameOf(std::type_index type);

// The dynamic class of the object; "null" without one.
template <class O>
std::string ClassNameOf(const O* object) {
    return object ? ClassNameOf(typeid(*object)) : std::string("null");
}

// The result interface's simple name ("IBannerAdResult"): its record key in the configuration.
template <class T>
std::string ResultTypeName() {
    return ClassNameOf(typeid(T));
}

// The registered type of T; null when T was not registered.
template <class T>
const ::Engine::TypeInfo* TypeOf() {
    return ::Engine::TypeRegistry::Instance().Of<T>();
}

// The closing of a generic definition over one argument, when it was registered; null otherwise.
const ::Engine::TypeInfo* CloseGenericType(const ::Engine::TypeInfo* definition, const ::Engine::TypeInfo* argument);

}  // namespace Vantorin::Advertisements
