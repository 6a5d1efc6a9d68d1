#pragma once

#include "platform/runtime/TypeRegistry.h"

#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::Utility {

using Type = const ::Engine::TypeInfo*;

// The SDK's table of types, taken from the engine's type registry: every type by full name except those
// of ignored units, lookups that also accept former names, and queries for the types deriving from or
// implementing a base. The table is made on first use; units registered later join it at the next
// lookup, while the ignore set is fixed from the first lookup on.
class ReflectionUtility {
public:
    static std::set<std::string> IgnoredAssemblies();
    static bool TryRegisterIgnoredAssembly(const std::string& assemblyName);

    // The table first, else the registry's own lookup (qualified, generic and array names).
    static Type GetType(std::string_view fullName);
    static bool TryGetType(std::string_view fullName, Type& type);
    static std::vector<Type> GetAllTypes();

    static Type GetTypeIncludingFormerNames(std::string_view typeName);
    static void AddFormerTypeName(Type type, const std::string& previousName);
    static void AddFormerTypeName(const std::string& currentTypeName, const std::string& previousName);
    // Removes ", Version=…", ", Culture=…" and ", PublicKeyToken=…".
    static std::string StripAssemblyFullyQualifiedTypeName(std::string_view typeName);
    // Removes the arity mark and everything after it ("Box`1[[…]]" -> "Box").
    static std::string StripGenericSpecification(std::string_view typeName);

    // Made through the type's parameterless factory and seen as T; null when the type is unknown,
    // cannot be made or is not a T.
    template <class T>
    static std::shared_ptr<T> CreateInstance(std::string_view typeFullName) {
        return CreateInstance<T>(GetTypeIncludingFormerNames(typeFullName));
    }
    template <class T>
    static std::shared_ptr<T> CreateInstance(Type type) {
        return type ? type->CreateInstance<T>() : nullptr;
    }
    static std::shared_ptr<void> CreateInstance(Type type) { return type ? type->CreateInstance() : nullptr; }
    static std::shared_ptr<void> CreateInstance(std::string_view typeFullName) {
        return CreateInstance(GetTypeIncludingFormerNames(typeFullName));
    }

    // In table order. An interface also counts as abstract, so interfaces need both flags.
    static std::vector<Type> GetInheritingTypes(Type baseType, bool includeAbstract = false,
                                                bool includeInterfaces = false, std::string_view customAssembly = {},
                                                std::span<const Type> excludingDerivingFrom = {},
                                                bool includeBaseType = false);
    static bool InheritsOrImplements(Type checkedType, Type baseType);

    // Field lists, element types and default values, for the JSON reader and writer.
    // A default-made value of a scalar or struct type; null for references, interfaces and no type.
    static std::shared_ptr<void> GetDefaultValue(Type type);
    // The fields declared by the type, then those of its bases, down to the root.
    static std::vector<const ::Engine::FieldInfo*> GetAllFieldsForType(Type type);
    static bool IsListOrArray(Type type);
    static bool IsDictionary(Type type);
    // The element type of an array or list; otherwise the argument error "Give type is not an array type".
    static Type GetArrayTypeElementType(Type type);

private:
    static bool TryGetFormerType(std::string_view fullTypeName, std::string_view assemblyName, Type& type);
};

}  // namespace Vantorin::Utility
