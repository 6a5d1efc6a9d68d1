/*
 * Keeps one process-wide default font behind a mutex and falls back to it when a source font
 * cannot show a text. ValidateText decodes the text, tests characters through FontHasCharacter and
 * calls DefaultFont at the first one missing.
 */
#include "sdk/foundation/utility/FontUtility.h"

#include "platform/runtime/Utf8.h"
#include "sdk/foundation/logging/Log.h"

#include <mutex>

namespace Vantorin::Utility {

namespace {
struct State {
    std::mutex mutex;
    std::shared_ptr<::Engine::Text::Font> defaultFont;
};
// The static is built on the first call, and C++ runs that construction once even when threads
// race.
State& TheState() {
    static State state;
    return state;
}
}  // namespace

std::shared_ptr<::Engine::Text::Font> FontUtility::DefaultFont() {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    // Loading under the lock keeps two first callers from both loading. Storing null through
    // SetDefaultFont makes the next call load the built-in font again.
    if (!state.defaultFont) state.defaultFont = ::Engine::Text::Font::LoadResource("LegacyRuntime.ttf");
    return state.defaultFont;
}

void FontUtility::SetDefaultFont(std::shared_ptr<::Engine::Text::Font> font) {
    auto& state = TheState();
    std::lock_guard lock(state.mutex);
    state.defaultFont = std::move(font);
}

bool FontUtility::FontHasCharacter(const ::Engine::Text::Font& font, char32_t c) {
    switch (c) {
        case U'\t':
        case U'\n':
        case U'\r':
        case 0x7F:
        case 0xA0:
        case 0x2019: return true;
        default: return font.HasCharacter(c);
    }
}

std::shared_ptr<::Engine::Text::Font> FontUtility::ValidateText(const std::shared_ptr<::Engine::Text::Font>& sourceFont,
                                                                const std::string& text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t c = ::Engine::Utf8::Next(text, position);
        // Characters outside the basic plane arrive as surrogate pairs, which are not checked.
        if (c > 0xFFFF) continue;
        // A null source fails at the first checked character; an empty text never gets here, so it
        // returns that null.
        if (sourceFont && FontHasCharacter(*sourceFont, c)) continue;
        std::string shown;
        ::Engine::Utf8::Append(shown, c);
        Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", shown, static_cast<int>(c), text);
        return DefaultFont();
    }
    return sourceFont;
}

}  // namespace Vantorin::Utility
