/*
 * Turns strings with colour and sprite tags into textured quads placed in a rectangle.
 * LayoutString parses the text, shapes each paragraph with FriBidi, wraps it, puts each line in
 * visual order and places its glyphs, which GlyphOf renders with SDL_ttf and packs into one shared
 * atlas. Layout keeps the result per text until an input or the atlas generation changes, and
 * EndFrame drops results no longer asked for. A full atlas is wiped and its generation raised,
 * which makes kept layouts stale. New glyphs reach the texture when atlas() is next called, so it
 * is asked for after Layout.
 */
#include "platform/window/UiText.h"

#include "platform/core/Debug.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace Engine::Window {
namespace {

constexpr int kAtlasSize = 1024;
constexpr char32_t kSpriteMark = 0xFFFC;  // stands for an inline sprite in the laid-out string

struct Char {
    char32_t c;
    Color color;
    int sprite = -1;
};

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Continuation bytes that follow, read from the leading bits (110, 1110, 11110); -1 for a
        // byte that cannot start a sequence.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // The shifted mask keeps the lead byte's payload. E2 82 AC has two extra bytes, so c is 2,
        // then 2 * 64 + 2 = 0x82, then 0x82 * 64 + 0x2C = 0x20AC.
        char32_t c = extra <= 0 ? b : b & (0x3Fu >> extra);
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (n >> 6) == 2;
            c = (c << 6) | (n & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so reading resumes at the very next one and valid
            // text after a broken sequence is kept; E2 82 at the end of the string gives two
            // U+FFFD.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::optional<Color> ParseColor(std::string_view v) {
    static const std::pair<const char*, Color> kNamed[] = {
        {"white", {1, 1, 1, 1}},     {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},  {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& [name, color] : kNamed)
        if (v == name) return color;
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters run k to 2 and leave alpha at 1; nine reach the alpha. For #FF8000, k = 1
    // reads 8 and 0, which is 128 and about 0.5.
    for (std::size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        int value = 0;
        for (std::size_t d = 1 + k * 2; d < 3 + k * 2; ++d) {
            const char h = v[d];
            int digit = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        channels[k] = static_cast<float>(value) / 255.0f;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

// The characters with their colours; tags other than the known ones are kept as they are written.
std::vector<Char> ParseRichText(const std::string& text, const Color& base) {
    std::vector<Char> out;
    // A stack of colours: the base lies at the bottom and is never popped, so back() is valid even
    // after a stray closing tag.
    std::vector<Color> colors{base};
    const std::u32string s = Decode(text);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'<') {
            const std::size_t end = s.find(U'>', i);
            if (end != std::u32string::npos) {
                std::string tag;
                for (std::size_t k = i + 1; k < end; ++k) tag.push_back(s[k] < 0x80 ? static_cast<char>(s[k]) : '?');
                bool known = true;
                if (tag.starts_with("color=")) {
                    if (auto c = ParseColor(tag.substr(6))) {
                        colors.push_back(Color(c->r, c->g, c->b, c->a * base.a));
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.starts_with("sprite=") && tag.size() > 7 &&
                           std::all_of(tag.begin() + 7, tag.end(), [](char d) { return d >= '0' && d <= '9'; }) &&
                           tag.size() < 12) {
                    // A tag under 12 characters leaves at most four digits, so stoi cannot
                    // overflow. Whether the sprite exists is checked when it is placed.
                    out.push_back({kSpriteMark, colors.back(), std::stoi(tag.substr(7))});
                } else {
                    known = false;
                }
                if (known) {
                    i = end;
                    continue;
                }
            }
        }
        out.push_back({s[i], colors.back()});
    }
    return out;
}

}  // namespace

UiText::UiText() {
    if (!TTF_WasInit() && TTF_Init() != 0)
        Debug::LogError(std::string("Text: the font library could not start: ") + TTF_GetError());
    if (auto path = Storage::Resources::Resolve("LegacyRuntime.ttf")) fontPath_ = path->string();
    atlas_ = std::make_shared<Render::Texture2D>(kAtlasSize, kAtlasSize, Render::TextureFormat::RGBA32, 1);
    ClearAtlas();
}

UiText::~UiText() {
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
}

// The white block's side in texels; its inner texels are sampled, so filtering reads white only.
constexpr int kWhiteBlock = 4;

Rect UiText::WhiteUv() {
    const float texel = 1.0f / static_cast<float>(kAtlasSize);
    // From the centre of texel 1 to the centre of texel 2, so linear filtering stays inside the
    // 4-texel block.
    return Rect(1.5f * texel, 1.5f * texel, texel, texel);
}

void UiText::ClearAtlas() {
    // Transparent texels are white, not black, so filtering at a glyph's edge blends alpha only
    // and adds no dark rim.
    atlasPixels_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, Color32(255, 255, 255, 0));
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x)
            atlasPixels_[static_cast<std::size_t>(y) * kAtlasSize + static_cast<std::size_t>(x)].a = 255;
    glyphs_.clear();
    // One texel clear of the white block; the first shelf counts as at least the block's height,
    // so the next shelf starts above it.
    shelfX_ = kWhiteBlock + 1;
    shelfY_ = 0;
    shelfHeight_ = kWhiteBlock;
    atlasDirty_ = true;
    ++atlasGeneration_;
}

const std::shared_ptr<Render::Texture2D>& UiText::atlas() {
    if (atlasDirty_) {
        atlas_->SetPixels(kAtlasSize, kAtlasSize, atlasPixels_);
        atlasDirty_ = false;
    }
    return atlas_;
}

void UiText::SetSprites(std::vector<std::shared_ptr<Render::Sprite>> sprites) {
    sprites_ = std::move(sprites);
    // Kept quads hold the old sprites' textures, and Layout does not compare sprites, so they must
    // go.
    cache_.clear();
}

TTF_Font* UiText::FontOfSize(int pixels) {
    auto it = fonts_.find(pixels);
    if (it != fonts_.end()) return it->second;
    if (!fontPath_.empty()) SDL_ClearError();
    TTF_Font* font = fontPath_.empty() ? nullptr : TTF_OpenFont(fontPath_.c_str(), pixels);
    if (!font && !fontMissingLogged_) {
        // SDL's error text is whatever failed last (the audio start, say) unless the font's open set it.
        const std::string why = fontPath_.empty() ? "it is not among the game's resources" : TTF_GetError();
        Debug::LogError("Text: no font to draw with (LegacyRuntime.ttf): " + why);
        fontMissingLogged_ = true;
    }
    // A failed open is stored as null, so the file is not tried again for that size.
    fonts_[pixels] = font;
    return font;
}

// Gives the glyph from the cache or renders and packs it; null without a font or metrics. The
// pointer ends with the next ClearAtlas, which a later call may trigger, so callers use it at
// once.
const UiText::Glyph* UiText::GlyphOf(int pixels, char32_t codePoint) {
    const auto key = std::make_pair(pixels, codePoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    TTF_Font* font = FontOfSize(pixels);
    if (!font) return nullptr;
    // The key keeps the code point asked for, so the '?' is found under it next time.
    if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(codePoint))) codePoint = U'?';
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(codePoint), &minX, &maxX, &minY, &maxY, &advance) != 0)
        return nullptr;
    Glyph g;
    g.advance = advance;
    SDL_Surface* rendered = nullptr;
    if (codePoint != U' ' && maxX > minX)
        rendered = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(codePoint), SDL_Color{255, 255, 255, 255});
    if (rendered) {
        // This format has red in the lowest byte, so on a little-endian machine the bytes are R,
        // G, B, A and rows can be copied as they are.
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!surface) return nullptr;
        const int w = surface->w, h = surface->h;
        // Glyphs fill shelves from left to right with a gap of one texel, which keeps filtering
        // off the neighbour. At shelfX_ 1000 a glyph 30 wide needs 1031, over 1024, so a new shelf
        // opens above this one's tallest glyph.
        if (shelfX_ + w + 1 > kAtlasSize) {
            shelfX_ = 0;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h + 1 > kAtlasSize) {
            // Full: start again; texts laid out against the old atlas are laid out anew.
            SDL_FreeSurface(surface);
            ClearAtlas();
            return GlyphOf(pixels, codePoint);
        }
        g.x = shelfX_;
        g.y = shelfY_;
        g.width = w;
        g.height = h;
        g.offsetX = std::min(0, minX);
        for (int row = 0; row < h; ++row) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     row * surface->pitch);
            // Surface rows run from the top; the atlas's from the bottom.
            Color32* dst = &atlasPixels_[static_cast<std::size_t>(shelfY_ + h - 1 - row) * kAtlasSize +
                                         static_cast<std::size_t>(shelfX_)];
            std::memcpy(static_cast<void*>(dst), src, static_cast<std::size_t>(w) * sizeof(std::uint32_t));
        }
        SDL_FreeSurface(surface);
        shelfX_ += w + 1;
        shelfHeight_ = std::max(shelfHeight_, h);
        atlasDirty_ = true;
    }
    return &glyphs_.emplace(key, g).first->second;
}

const std::vector<UiText::Quad>& UiText::Layout(const UI::Text& text, const Rect& screen, float pixelSize) {
    Cached& c = cache_[&text];
    c.used = true;
    const int alignment = static_cast<int>(text.alignment);
    if (c.atlasGeneration == atlasGeneration_ && c.text == text.text && c.pixelSize == pixelSize &&
        c.color == text.color && c.alignment == alignment && c.screen == screen)
        return c.quads;
    c.quads = LayoutString(text.text, text.color, alignment, screen, pixelSize);
    // Laying out may have restarted the atlas, which leaves this layout stale at once.
    c.atlasGeneration = atlasGeneration_;
    c.text = text.text;
    c.pixelSize = pixelSize;
    c.color = text.color;
    c.alignment = alignment;
    c.screen = screen;
    return c.quads;
}

void UiText::EndFrame() {
    // Texts asked for since the last call stay and lose their mark; the others go, and with them
    // the references Layout gave out. A text drawn in frame 1 and hidden in frame 2 is dropped at
    // the end of frame 2.
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->second.used) {
            it = cache_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

std::vector<UiText::Quad> UiText::LayoutString(const std::string& text, const Color& color, int alignment,
                                               const Rect& screen, float pixelSize) {
    std::vector<Quad> quads;
    const int pixels = std::max(1, static_cast<int>(std::lround(pixelSize)));
    TTF_Font* font = FontOfSize(pixels);
    if (!font || text.empty()) return quads;
    const std::uint64_t generation = atlasGeneration_;
    const int ascent = TTF_FontAscent(font), lineSkip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
    const float maxWidth = screen.width;

    struct Line {
        std::vector<Char> chars;  // visual order
        float width = 0;
    };
    std::vector<Line> lines;
    const std::vector<Char> all = ParseRichText(text, color);
    // Gives the widths for wrapping and for whole lines, and must agree with the pen's steps
    // below, or centred and right-aligned lines would be off. A sprite is a square as wide as the
    // ascent.
    auto advanceOf = [&](const Char& ch) -> float {
        if (ch.sprite >= 0) return static_cast<float>(ascent);
        const Glyph* g = GlyphOf(pixels, ch.c);
        return g ? static_cast<float>(g->advance) : 0.0f;
    };

    std::size_t start = 0;
    // The <= lets a final newline make its empty line: an 'a' and a newline are 2 characters,
    // start becomes 2, and one more, empty paragraph is read.
    while (start <= all.size()) {
        std::size_t end = start;
        while (end < all.size() && all[end].c != U'\n') ++end;
        std::vector<Char> para(all.begin() + static_cast<std::ptrdiff_t>(start),
                               all.begin() + static_cast<std::ptrdiff_t>(end));
        const auto n = static_cast<FriBidiStrIndex>(para.size());
        std::vector<FriBidiChar> str(para.size());
        for (std::size_t i = 0; i < para.size(); ++i) str[i] = para[i].c;
        std::vector<FriBidiCharType> types(para.size());
        std::vector<FriBidiBracketType> brackets(para.size());
        std::vector<FriBidiLevel> levels(para.size());
        std::vector<FriBidiArabicProp> joining(para.size());
        // Neutral, so the first strongly directional character sets the paragraph's direction.
        FriBidiParType direction = FRIBIDI_PAR_ON;
        bool bidi = false;
        if (n > 0) {
            fribidi_get_bidi_types(str.data(), n, types.data());
            fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
            bidi =
                fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) != 0;
            if (bidi) {
                // Joining types come first, join_arabic settles each letter's form from its
                // neighbours, and shape then writes the forms into str. The length stays the same,
                // so index i still matches its colour.
                fribidi_get_joining_types(str.data(), n, joining.data());
                fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
                fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), n, joining.data(),
                              str.data());
                for (std::size_t i = 0; i < para.size(); ++i) para[i].c = str[i];
            }
        }
        // Wrapping in logical order: a line ends at the last space that keeps it inside the width.
        std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [from, to) of each line
        std::size_t lineStart = 0;
        // An empty paragraph still gets one range, hence one empty line.
        while (lineStart < para.size() || ranges.empty()) {
            float width = 0;
            std::size_t i = lineStart, lastBreak = std::string::npos;
            for (; i < para.size(); ++i) {
                const float a = advanceOf(para[i]);
                if (para[i].c == U' ') lastBreak = i;
                // The first character is always taken, however wide, so each pass moves on; a
                // space never forces a break. With a width of 50 and 10 per character, "aaa bbbb"
                // stops at index 5 with lastBreak 3, so the line is [0, 3) and the next starts at
                // 4.
                if (width + a > maxWidth && i > lineStart && para[i].c != U' ') break;
                width += a;
            }
            // Without a usable space the word itself is cut at i.
            std::size_t to = i, next = i;
            if (i < para.size() && lastBreak != std::string::npos && lastBreak > lineStart)
                to = lastBreak, next = lastBreak + 1;
            ranges.emplace_back(lineStart, to);
            if (next == lineStart) break;
            lineStart = next;
            while (lineStart < para.size() && para[lineStart].c == U' ') ++lineStart;
        }
        std::vector<FriBidiStrIndex> map(para.size());
        // Visual position to logical index; the identity serves lines that are not reordered.
        for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<FriBidiStrIndex>(i);
        for (auto [from, to] : ranges) {
            Line line;
            // A line FriBidi cannot reorder stays in logical order.
            if (bidi && to > from &&
                fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), static_cast<FriBidiStrIndex>(to - from),
                                     static_cast<FriBidiStrIndex>(from), direction, levels.data(), nullptr,
                                     map.data()) == 0)
                for (std::size_t i = from; i < to; ++i) map[i] = static_cast<FriBidiStrIndex>(i);
            // Spaces at the line's ends take no room.
            std::size_t a = from, b = to;
            while (a < b && para[a].c == U' ') ++a;
            while (b > a && para[b - 1].c == U' ') --b;
            // Goes through the line in visual order. The trim is tested on logical indices,
            // because in right-to-left text the line's logical end lies on the left.
            for (std::size_t v = from; v < to; ++v) {
                const auto logical = static_cast<std::size_t>(map[v]);
                if (logical < a || logical >= b) continue;
                line.chars.push_back(para[logical]);
                line.width += advanceOf(para[logical]);
            }
            lines.push_back(std::move(line));
        }
        if (end >= all.size()) break;
        start = end + 1;
    }

    // Placing: rows from the top of the rectangle downwards, in screen pixels from the bottom-left.
    const int column = alignment % 3, row = alignment / 3;
    // Each paragraph adds at least one line, so size() - 1 does not wrap. Three lines with a skip
    // of 24 and a height of 22 take 48 + 22 = 70.
    const float total =
        static_cast<float>(lineSkip) * static_cast<float>(lines.size() - 1) + static_cast<float>(height);
    // In a rectangle from 0 to 100 a total of 70 starts at 100, 85 or 70 for top, middle or
    // bottom.
    float top = row == 0 ? screen.yMax() : row == 1 ? screen.center().y + total * 0.5f : screen.yMin() + total;
    const float inv = 1.0f / kAtlasSize;
    for (const Line& line : lines) {
        float pen = column == 0   ? screen.xMin()
                    : column == 1 ? screen.center().x - line.width * 0.5f
                                  : screen.xMax() - line.width;
        // Whole pixels keep glyph texels on screen pixels; top itself stays unrounded, so errors
        // do not add up over the lines.
        pen = std::round(pen);
        const float lineTop = std::round(top);
        for (const Char& ch : line.chars) {
            if (ch.sprite >= 0) {
                const float size = static_cast<float>(ascent);
                // An unknown index or a sprite without a texture draws nothing but keeps its room,
                // as the line's width counted it.
                if (ch.sprite < static_cast<int>(sprites_.size()) && sprites_[static_cast<std::size_t>(ch.sprite)] &&
                    sprites_[static_cast<std::size_t>(ch.sprite)]->texture) {
                    Color tint(1, 1, 1, ch.color.a);
                    quads.push_back({Rect(pen, lineTop - static_cast<float>(ascent), size, size), Rect(0, 0, 1, 1),
                                     tint, sprites_[static_cast<std::size_t>(ch.sprite)]->texture});
                }
                pen += size;
                continue;
            }
            const Glyph* g = GlyphOf(pixels, ch.c);
            if (!g) continue;
            if (g->width > 0) {
                Rect where(pen + static_cast<float>(g->offsetX), lineTop - static_cast<float>(g->height),
                           static_cast<float>(g->width), static_cast<float>(g->height));
                Rect uv(static_cast<float>(g->x) * inv, static_cast<float>(g->y) * inv,
                        static_cast<float>(g->width) * inv, static_cast<float>(g->height) * inv);
                quads.push_back({where, uv, ch.color, nullptr});
            }
            pen += static_cast<float>(g->advance);
        }
        top -= static_cast<float>(lineSkip);
    }
    // The atlas filled up and started again while laying out: every glyph is placed anew.
    if (generation != atlasGeneration_ && !relayingOut_) {
        // The flag allows one repeat only; a second restart returns what it has instead of
        // recursing without end.
        relayingOut_ = true;
        quads = LayoutString(text, color, alignment, screen, pixelSize);
        relayingOut_ = false;
    }
    return quads;
}

}  // namespace Engine::Window
