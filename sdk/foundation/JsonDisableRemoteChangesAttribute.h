#pragma once

#include "platform/runtime/TypeRegistry.h"

namespace Vantorin {

// On a configuration field: remote diffs must not change it ("disableRemoteChanges" in the schema).
struct JsonDisableRemoteChangesAttribute : ::Engine::Attribute {
    static constexpr const char* SchemaKey = "disableRemoteChanges";
};

}  // namespace Vantorin
