#pragma once

#include "platform/text/Font.h"

#include <memory>
#include <string>

namespace Vantorin::Utility {

// Picks a font able to show a text in the engine's legacy text renderer.
class FontUtility {
public:
    // The engine's built-in font, loaded on first read.
    static std::shared_ptr<::Engine::Text::Font> DefaultFont();
    static void SetDefaultFont(std::shared_ptr<::Engine::Text::Font> font);

    // Control and spacing characters the renderer draws without a glyph count as present.
    static bool FontHasCharacter(const ::Engine::Text::Font& font, char32_t c);
    // The source font when it shows every character (characters outside the basic plane are not
    // checked), otherwise the default font, with a warning naming the first one missing.
    static std::shared_ptr<::Engine::Text::Font> ValidateText(const std::shared_ptr<::Engine::Text::Font>& sourceFont,
                                                              const std::string& text);
};

}  // namespace Vantorin::Utility
