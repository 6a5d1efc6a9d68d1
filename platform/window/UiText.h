#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace Engine::Render {
class Texture2D;
struct Sprite;
}  // namespace Engine::Render
namespace Engine::UI {
class Text;
}

namespace Engine::Window {

// Lays out the toolkit's texts in screen pixels through SDL2_ttf, glyph by glyph from one shared atlas:
// - the rich-text tags "<color=#RRGGBB>", "<color=#RRGGBBAA>", "<color=NAME>", "</color>" and
//   "<sprite=N>" (the N-th of the text sprites); other tags stay text;
// - each paragraph's embedding levels from FriBidi, Arabic joined into its presentation forms, lines
//   wrapped at spaces to the rectangle's width (a word wider than it is cut), then each line reordered;
// - lines placed by the text's alignment inside its rectangle;
// - DejaVu Sans (the built-in "LegacyRuntime.ttf") for every glyph.
// A text's layout is kept until its string, size, colour, alignment or rectangle changes.
class UiText {
public:
    struct Quad {
        Rect screen;
        Rect uv;
        Color color;
        std::shared_ptr<Render::Texture2D> texture;  // none: the atlas
    };

    UiText();
    ~UiText();
    UiText(const UiText&) = delete;
    UiText& operator=(const UiText&) = delete;

    // `pixelSize` is the font size on screen (the text's size times its canvas's scale).
    const std::vector<Quad>& Layout(const UI::Text& text, const Rect& screen, float pixelSize);
    // Forgets the layouts of texts not laid out since the last call.
    void EndFrame();
    const std::shared_ptr<Render::Texture2D>& atlas();
    // Texture coordinates inside an opaque white block of the atlas, which it keeps through every
    // restart: plain rectangles drawn from it join the texts' draw calls.
    static Rect WhiteUv();

    void SetSprites(std::vector<std::shared_ptr<Render::Sprite>> sprites);

    // Layout of a bare string (no component), for tests and the GUI pass: the same rules.
    std::vector<Quad> LayoutString(const std::string& text, const Color& color, int alignment, const Rect& screen,
                                   float pixelSize);

private:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas, y from the bottom
        int offsetX = 0;                          // from the pen to the bitmap's left edge
        int advance = 0;
    };
    struct Cached {
        std::string text;
        float pixelSize = 0;
        Color color;
        int alignment = 0;
        Rect screen;
        std::uint64_t atlasGeneration = 0;
        bool used = false;
        std::vector<Quad> quads;
    };

    TTF_Font* FontOfSize(int pixels);
    const Glyph* GlyphOf(int pixels, char32_t codePoint);
    void ClearAtlas();

    std::string fontPath_;
    bool fontMissingLogged_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::pair<int, char32_t>, Glyph> glyphs_;
    std::vector<std::shared_ptr<Render::Sprite>> sprites_;
    std::shared_ptr<Render::Texture2D> atlas_;
    std::vector<Color32> atlasPixels_;  // rows from the bottom
    bool atlasDirty_ = false;
    bool relayingOut_ = false;
    std::uint64_t atlasGeneration_ = 1;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::unordered_map<const UI::Text*, Cached> cache_;
};

}  // namespace Engine::Window
