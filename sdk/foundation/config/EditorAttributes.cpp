/*
 * Gives the editor attributes their run-time behaviour: lists of values for the pickers and
 * conversion between colours and hexadecimal text. The type selector computes its list from the
 * type registry and keeps it, while the scene and configuration selectors return lists that start
 * out empty. Those caches are mutable members filled from const methods on first use. Colour text
 * goes through one parser, and whatever it rejects becomes black.
 */
#include "sdk/foundation/config/EditorAttributes.h"

#include "platform/core/SceneObject.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <array>
#include <cstdint>

namespace Vantorin {
namespace {

// Gives -1 for any other character, so callers must test for a negative value before doing
// arithmetic with it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA".
std::optional<::Engine::Color32> ParseHtmlColor(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    // Alpha starts at 255, so the forms with three or six digits, which never write the fourth
    // channel, come out opaque.
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    for (std::size_t channel = 0; channel < (shortForm ? n : n / 2); ++channel) {
        int value;
        if (shortForm) {
            const int d = HexDigit(digits[channel]);
            if (d < 0) return std::nullopt;
            // Multiplying by 17 repeats the digit: "8" becomes 136, which is 0x88, and "F" becomes
            // 255.
            value = d * 17;
        } else {
            // Channel 1 of "FF8000" reads digits 2 and 3, "80", which gives 8 * 16 + 0 = 128.
            const int high = HexDigit(digits[channel * 2]), low = HexDigit(digits[channel * 2 + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            value = high * 16 + low;
        }
        channels[channel] = static_cast<std::uint8_t>(value);
    }
    return ::Engine::Color32(channels[0], channels[1], channels[2], channels[3]);
}

std::string ShortTypeName(const std::string& fullName) {
    const auto dot = fullName.rfind('.');
    std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    // The replacement is as long as the mark, so the search goes on right behind it. "A.List`1"
    // ends up as "List<>".
    for (auto at = name.find("`1"); at != std::string::npos; at = name.find("`1", at + 2)) name.replace(at, 2, "<>");
    return name;
}

}  // namespace

// The filters are read on the first call only; changing BaseType or the exclusions afterwards has
// no effect on the kept list. The reference returned points into this attribute and lives no
// longer than it does.
const std::vector<std::string>& TypeSelectorAttribute::AllTypes() const {
    if (!allTypes_) {
        std::vector<Utility::Type> exclusions;
        if (ExcludeDerivingFrom) exclusions.push_back(ExcludeDerivingFrom);
        std::vector<std::string> names;
        for (Utility::Type type :
             Utility::ReflectionUtility::GetInheritingTypes(BaseType, false, false, {}, exclusions, IncludeBaseType))
            names.push_back(type->FullName());
        allTypes_ = std::move(names);
    }
    return *allTypes_;
}

std::vector<std::string> TypeSelectorAttribute::Elements() const {
    if (!ShortenTypeNames) return InsertElements();
    std::vector<std::string> shortened;
    // The short names keep the order of AllTypes, so the entry at one index here matches the full
    // name at that index in InsertElements. Different types can share a short name, so the text
    // alone does not identify one.
    for (const std::string& name : AllTypes()) shortened.push_back(ShortTypeName(name));
    return shortened;
}

std::vector<std::string> SceneSelectorAttribute::Elements() const {
    // A list already filled in is left alone; only an unset one becomes empty.
    if (!menuItems) menuItems.emplace();
    return *menuItems;
}

std::vector<std::string> SceneSelectorAttribute::InsertElements() const {
    if (!insertMenuItems) insertMenuItems.emplace();
    return *insertMenuItems;
}

void ConfigurationSelectorAttribute::Initialize() const {
    elements.clear();
    isInitialized = true;
}

std::vector<std::string> ConfigurationSelectorAttribute::Elements() const {
    if (!isInitialized) Initialize();
    return elements;
}

// Defined here because typeid needs the complete SceneObject type, which the header does not
// include.
PrefabPathAttribute::PrefabPathAttribute() { ObjectType = &typeid(::Engine::SceneObject); }

// Alpha is left out, so a colour set from "FF800080" reads back as "FF8000".
std::string ColoredHeaderAttribute::HexColor() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    const ::Engine::Color32 c(Color);
    std::string text;
    for (std::uint8_t channel : {c.r, c.g, c.b}) {
        text += digits[channel >> 4];
        text += digits[channel & 0xF];
    }
    return text;
}

void ColoredHeaderAttribute::SetHexColor(std::string_view hexColor) {
    const std::string text =
        !hexColor.empty() && hexColor.front() == '#' ? std::string(hexColor) : "#" + std::string(hexColor);
    // "F80" arrives here as "#F80" and gives 255, 136, 0. Empty input arrives as a bare "#", which
    // fails the length check.
    const auto parsed = ParseHtmlColor(text);
    Color = parsed ? ::Engine::Color(*parsed) : ::Engine::Color::black();
}

}  // namespace Vantorin
