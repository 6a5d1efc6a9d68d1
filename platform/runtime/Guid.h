#pragma once

#include "platform/runtime/CultureInfo.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// A 128-bit identifier. Bytes are kept in text order: the first byte gives the first two hex digits.
class Guid {
public:
    constexpr Guid() = default;
    explicit constexpr Guid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A random (version 4, RFC 4122 variant) identifier from the system's cryptographic generator.
    static Guid NewGuid();
    static constexpr Guid Empty() { return Guid(); }

    // "D" (default) 8-4-4-4-12 lower-case hex with hyphens, "N" 32 digits, "B" in braces, "P" in
    // parentheses. FormatException for any other format.
    std::string ToString(std::string_view format = {},
                         const CultureInfo& culture = CultureInfo::InvariantCulture()) const;
    // Reads the four forms above in either case, blanks around allowed.
    static bool TryParse(std::string_view text, Guid& result);
    static Guid Parse(std::string_view text);  // FormatException

    const std::array<std::uint8_t, 16>& Bytes() const { return bytes_; }
    bool IsEmpty() const { return *this == Guid(); }

    friend constexpr bool operator==(const Guid& a, const Guid& b) = default;
    friend constexpr auto operator<=>(const Guid& a, const Guid& b) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace Engine
