#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Vantorin::Utility {

// MD5 digests as 32 lower-case hexadecimal digits: configuration hashes, patch ids, checksums.
class CryptographyUtility {
public:
    static std::string MD5(std::string_view input);
    static std::string MD5(std::span<const std::uint8_t> data);
};

}  // namespace Vantorin::Utility
