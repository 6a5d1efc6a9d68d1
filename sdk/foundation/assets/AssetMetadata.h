#pragma once

#include <cstdint>
#include <string>

namespace Vantorin::Assets {

// The content of a cache entry's meta file.
class AssetMetadata {
public:
    std::uint32_t fileVersion = 0;
    std::string mimeType;
    std::string fileExtension;
};

}  // namespace Vantorin::Assets
