#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/storage/Result.h"

namespace Engine::Storage {

// The folder where the app keeps what must survive a restart (saves, preferences, caches).
// The app sets it once from its command line; tests point it at a temporary folder.
class PersistentData {
public:
    // Creates the folder when missing. Fails (and keeps the previous folder) when it cannot.
    static Status SetPath(const std::filesystem::path& folder);
    // Empty until set.
    static std::filesystem::path Path();
    // The folder joined with a relative name; empty when no folder is set.
    static std::filesystem::path PathFor(std::string_view relative);
    // Changes each time the folder is set, so holders of state read from the old folder can tell.
    static std::uint64_t Generation();
};

}  // namespace Engine::Storage
