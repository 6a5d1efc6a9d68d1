#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Standard Base64 (RFC 4648 alphabet, "=" padding).
class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> data);
    static std::string Encode(std::string_view text);
    // Blanks and line breaks are skipped; anything else outside the alphabet, a length that is not a
    // multiple of four, or misplaced padding gives nullopt.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace Engine
