#pragma once

#include "platform/runtime/CultureInfo.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Vantorin::Utility {

enum class TextCaseFormat : std::int32_t { Raw = 0, UpperCase = 1, LowerCase = 2, SentenceCase = 3, TitleCase = 4 };

// Case conversion, right-to-left detection and small text helpers. Positions and lengths count UTF-16
// units, as the texts' callers do. Without a culture, the current culture's rules apply.
class TextUtility {
public:
    static std::string ToCase(std::string_view item, TextCaseFormat format,
                              const ::Engine::CultureInfo* culture = nullptr);
    static std::string ToSentenceCase(std::string_view item, std::string_view delimiter = ".",
                                      const ::Engine::CultureInfo* culture = nullptr);
    static std::string ToTitleCase(std::string_view item, const ::Engine::CultureInfo* culture = nullptr);
    // The text keeps its logical order; rightToLeft changes nothing.
    static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                              TextCaseFormat caseFormat,
                                                              const ::Engine::CultureInfo* cultureInfo = nullptr);
    static bool IsAnyCharacterRightToLeft(std::string_view text);
    static bool IsCharacterRAndAlCat(std::string_view text, std::size_t positionInText);
    static std::string RemoveWhitespaces(std::string_view input);
    static std::string Truncate(std::string_view input, std::size_t maxChars);
};

}  // namespace Vantorin::Utility
