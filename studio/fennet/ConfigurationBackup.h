#pragma once

#include <string>
#include <string_view>

namespace Fennet {

// The last configuration text that read and parsed, kept for starts without a connection.
class ConfigurationBackup {
public:
    static void SubmitConfig(std::string_view json);
    // Empty when nothing was kept.
    static std::string GetLastSavedConfig();
};

}  // namespace Fennet
