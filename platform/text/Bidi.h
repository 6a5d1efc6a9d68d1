#pragma once

#include <string>
#include <string_view>

namespace Engine::Text {

// Right-to-left text for display, by GNU FriBidi: each line (split at '\n', as after wrapping) is
// shaped (Arabic joining forms) and put in visual order, left to right. Inline tags ("<sprite=0>",
// "<b>") move as one unit and keep their own spelling.
class Bidi {
public:
    // With rightToLeftBase the paragraphs run right to left whatever their first strong letter.
    static std::string ToVisual(std::string_view text, bool rightToLeftBase = true);
};

}  // namespace Engine::Text
