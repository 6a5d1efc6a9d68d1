#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

// MD5 digests (RFC 1321) through the system's libcrypto; the hex forms are lower-case, two digits a byte.
class Md5 {
public:
    static std::array<std::uint8_t, 16> Hash(std::span<const std::uint8_t> data);
    static std::array<std::uint8_t, 16> Hash(std::string_view text);  // the text's bytes (UTF-8)
    static std::string HashHex(std::span<const std::uint8_t> data);
    static std::string HashHex(std::string_view text);
    static std::string ToHex(std::span<const std::uint8_t> bytes);
};

}  // namespace Engine
