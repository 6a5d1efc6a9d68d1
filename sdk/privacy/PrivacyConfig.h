#pragma once

#include "sdk/foundation/Config.h"
#include "sdk/foundation/Core.h"

#include <memory>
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

// The part of a registered full name after the namespace ("ConsentService").
std::string SimpleTypeName(std::string_view fullName);

}  // namespace Vantorin::Privacy
