#pragma once

#include "platform/text/Font.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Engine::Text {

// The one list of fonts every text consults, in order, for characters its own font lacks. Main
// thread only.
class FontFallbacks {
public:
    static std::vector<std::shared_ptr<Font>>& List();
    // The first listed font with a glyph for the code point; none when no font has it.
    static Font* FindFor(char32_t codePoint);
    // Takes out every font whose name the predicate refuses.
    template <class Keep>
    static void RemoveUnless(Keep keep) {
        std::erase_if(List(), [&](const std::shared_ptr<Font>& font) { return !font || !keep(font->name()); });
    }
};

}  // namespace Engine::Text
