#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Vantorin::Utility {

// Short identifiers over 62 characters, random or counted upwards ("0" first, "z" last).
class SimpleGuid {
public:
    static constexpr std::string_view Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

    static std::string NewGuid(std::size_t length);
    static std::string FirstGuid(std::size_t length) { return std::string(length, '0'); }
    // maxLength 0: unlimited. An identifier of maxLength "z"s has no successor: std::invalid_argument.
    static std::string NextGuid(std::string_view previousGuid, std::size_t maxLength = 0);
    static std::string NextGuidOfLength(std::string_view previousGuid, std::size_t length);
};

}  // namespace Vantorin::Utility
