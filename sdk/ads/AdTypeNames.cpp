/*
 * Turns C++ type information into short class names for logs and lookups. A name from the registry
 * wins; otherwise the dotted full name is cut down by SimpleName. It also looks up the registered
 * closing of a generic definition that takes one argument.
 */
#include "sdk/ads/AdTypeNames.h"

#include <cstdlib>
#include <cxxabi.h>
#include <string_view>

namespace Vantorin::Advertisements {

namespace {

// "A.B.Name<A.X, A.Y>" -> "Name`2", so an unregistered template reads like a registered generic class.
std::string SimpleName(std::string_view dotted) {
    const auto open = dotted.find('<');
    std::string_view base = dotted.substr(0, open);
    if (const auto dot = base.rfind('.'); dot != std::string_view::npos) base.remove_prefix(dot + 1);
    std::string name(base);
    if (open == std::string_view::npos) return name;
    int depth = 0, arguments = 1;
    // Only commas at depth 1 separate this template's own arguments: "A.Name<B<X, Y>, Z>" has one
    // such comma, so the result is "Name`2".
    for (const char c : dotted.substr(open)) {
        if (c == '<') ++depth;
        if (c == '>') --depth;
        if (c == ',' && depth == 1) ++arguments;
    }
    return name + "`" + std::to_string(arguments);
}

}  // namespace

std::string ClassNameOf(const std::type_info& type) {
    auto& registry = ::Engine::TypeRegistry::Instance();
    if (const auto* registered = registry.Of(type)) return registered->Name();
    return SimpleName(registry.NameOf(type));
}

std::string ClassNameOf(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its buffer with malloc, so it is released here after the copy; on
    // failure it is null, which free accepts.
    std::free(demangled);
    for (std::size_t at = text.find("::"); at != std::string::npos; at = text.find("::", at)) text.replace(at, 2, ".");
    return SimpleName(text);
}

const ::Engine::TypeInfo* CloseGenericType(const ::Engine::TypeInfo* definition, const ::Engine::TypeInfo* argument) {
    if (!definition || !argument || !definition->IsGenericTypeDefinition() || definition->GenericArity() != 1)
        return nullptr;
    return definition->Registry().Find(definition->FullName() + "[[" + argument->AssemblyQualifiedName() + "]]");
}

}  // namespace Vantorin::Advertisements
