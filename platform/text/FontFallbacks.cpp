/*
 * Keeps a single list of fallback fonts, created on first use, and searches it front to back for a
 * glyph.
 */
#include "platform/text/FontFallbacks.h"

namespace Engine::Text {

std::vector<std::shared_ptr<Font>>& FontFallbacks::List() {
    static std::vector<std::shared_ptr<Font>> fonts;
    return fonts;
}

Font* FontFallbacks::FindFor(char32_t codePoint) {
    for (const auto& font : List())
        if (font && font->HasCharacter(codePoint)) return font.get();
    return nullptr;
}

}  // namespace Engine::Text
