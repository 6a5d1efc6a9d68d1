#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

// UTF-8 walking shared by casing, formatting and the text helpers of other layers.
class Utf8 {
public:
    static constexpr char32_t ReplacementCharacter = 0xFFFD;

    // Decodes the code point at `pos` and advances `pos` past it. Malformed sequences (bad lead byte,
    // truncated, overlong, surrogate, beyond U+10FFFF) yield U+FFFD and advance one byte.
    static char32_t Next(std::string_view text, std::size_t& pos);
    static void Append(std::string& out, char32_t codePoint);
    static bool IsValid(std::string_view text);
    // Length in UTF-16 code units, the unit in which string lengths are counted by callers that cut texts.
    static std::size_t Utf16Length(std::string_view text);
};

}  // namespace Engine
