#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Engine {

// Casing rules of a culture. Strings are UTF-8; mapping is one code point to one code point and covers
// Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic; other characters are left alone.
// Turkish and Azerbaijani map i <-> İ and ı <-> I; the invariant rules leave ı and İ unchanged (as the
// platform's invariant casing does), other cultures map ı -> I and İ -> i.
class TextInfo {
public:
    enum class Casing { Invariant, Default, Turkic };

    TextInfo(std::string cultureName, bool rightToLeft, Casing casing)
        : cultureName_(std::move(cultureName)), rightToLeft_(rightToLeft), casing_(casing) {}

    const std::string& CultureName() const { return cultureName_; }
    bool IsRightToLeft() const { return rightToLeft_; }

    std::string ToUpper(std::string_view text) const;
    std::string ToLower(std::string_view text) const;
    char32_t ToUpper(char32_t c) const;
    char32_t ToLower(char32_t c) const;
    // First letter of every word upper-cased and the rest lower-cased; words written entirely in
    // upper case are taken for acronyms and kept.
    std::string ToTitleCase(std::string_view text) const;

    static std::string ToUpperInvariant(std::string_view text);
    static std::string ToLowerInvariant(std::string_view text);
    static bool EqualsIgnoreCaseInvariant(std::string_view a, std::string_view b);

private:
    std::string cultureName_;
    bool rightToLeft_;
    Casing casing_;
};

}  // namespace Engine
