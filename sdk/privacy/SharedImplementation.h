#pragma once

#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Vantorin::Firebase {

// The one platform implementation of a contract kept in `slot`: on first use the first registered
// concrete type implementing T, made with its constructor without arguments and named in the log.
// Throws `missingMessage` when no type implements T.
template <class T>
std::shared_ptr<T> SharedImplementation(std::shared_ptr<T>& slot, const char* missingMessage) {
    if (slot) return slot;
    using Utility::ReflectionUtility;
    const auto types = ReflectionUtility::GetInheritingTypes(::Engine::TypeRegistry::Instance().Of<T>());
    if (types.empty()) throw std::runtime_error(missingMessage);
    slot = ReflectionUtility::CreateInstance<T>(types.front());
    if (!slot) throw std::runtime_error(missingMessage);
    Log::InfoFormat("Created: {0}", types.front()->Name());
    return slot;
}

}  // namespace Vantorin::Firebase
