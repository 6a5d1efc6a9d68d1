#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Fennet::EngineBehaviours {

// One finished download; Data is absent after a failure.
struct DownloadedData {
    std::string DataId;
    std::optional<std::vector<std::uint8_t>> Data;
    bool Success = false;
};

}  // namespace Fennet::EngineBehaviours
