#pragma once

#include "sdk/foundation/config/ConfigNode.h"

namespace Vantorin {

// The "diagnostics" section: whether misuse reported through Exceptions::Throw is raised.
class DiagnosticsConfig : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "diagnostics";
    bool throwExceptions = true;
    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin
