#pragma once

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Vantorin::Privacy {

// The node of the loaded configuration under the key, read anew at each call (so changes made to the
// configuration in memory apply to the next request); the node's defaults before a configuration is loaded.
template <class Node>
std::shared_ptr<Node> ReadConfigNode(std::string_view key) {
    const auto config = Core::Config();
    auto node = config ? config->GetDeserializedPropertyTree<Node>(key) : nullptr;
    return node ? node : std::make_shared<Node>();
}

// A new instance of the first registered class deriving from Base, the platform's bridge; throws
// naming Base when there is none.
template <class Base>
std::shared_ptr<Base> CreateFirstImplementation(const char* baseName) {
    const auto types =
        Utility::ReflectionUtility::GetInheritingTypes(::Engine::TypeRegistry::Instance().Describe<Base>());
    auto made = types.empty() ? nullptr : Utility::ReflectionUtility::CreateInstance<Base>(types.front());
    if (!made) throw std::runtime_error(std::string("No implementation of '") + baseName + "' could be created.");
    return made;
}

// The part of a registered full name after the namespace ("ConsentService").
std::string SimpleTypeName(std::string_view fullName);

}  // namespace Vantorin::Privacy
