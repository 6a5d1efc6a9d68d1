/*
 * Turns each shown panel's draw list into textured quads for the UI renderer, and measures texts
 * for the layout. Render walks the commands of one panel after another, keeps a stack of clip
 * rectangles and feeds a Batch, which gathers neighbouring quads of the same texture and clip into
 * one draw. Commands and clips count from the top-left, while the quads go out counted from the
 * bottom-left. MeasureText uses the same text layout as Render and caches the sizes it finds.
 */
#include "platform/window/DocumentRenderer.h"

#include "platform/ui/Panel.h"
#include "platform/window/UiRenderer.h"
#include "platform/window/UiText.h"

#include <algorithm>
#include <cmath>

namespace Engine::Window {

namespace {
constexpr int kMiddleLeft = 3, kMiddleCenter = 4;  // text alignments, rows of three from the top

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give an empty one, not a negative size: 0..10 and 20..30 give a
    // width of 0 at x 20.
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Quads of one texture under one clip, flushed as one draw.
struct Batch {
    UiRenderer& ui;
    float height;  // the frame's, to turn top-left rectangles into the bottom-left frame
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    unsigned texture = 0;
    Rect clip;

    // In a frame 720 high, a rectangle at y 10 with height 30 ends at 40 and so starts at 680 from
    // the bottom.
    Rect Flip(const Rect& topLeft) const { return {topLeft.x, height - topLeft.yMax(), topLeft.width, topLeft.height}; }

    void Flush() {
        if (!vertices.empty())
            ui.Draw(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                    static_cast<int>(indices.size()), false, texture, Flip(clip));
        vertices.clear();
        indices.clear();
    }
    void Use(unsigned tex, const Rect& clipRect) {
        // Flushes before the fields change, since Flush draws with the old texture and clip. Quads
        // keep their command order this way, but alternating textures cost a draw each.
        if (tex != texture || !(clipRect == clip)) Flush();
        texture = tex;
        clip = clipRect;
    }
    // `s` in the bottom-left frame.
    void Quad(const Rect& s, const Rect& uv, const Color& color) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        const std::uint32_t c = PackColor(color);
        vertices.push_back({s.xMin(), s.yMin(), uv.xMin(), uv.yMin(), c});
        vertices.push_back({s.xMax(), s.yMin(), uv.xMax(), uv.yMin(), c});
        vertices.push_back({s.xMax(), s.yMax(), uv.xMax(), uv.yMax(), c});
        vertices.push_back({s.xMin(), s.yMax(), uv.xMin(), uv.yMax(), c});
        // Two triangles sharing the diagonal from corner 0 to corner 2; base was read before the
        // corners were added, so it points at the first.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
};
}  // namespace

Vector2 DocumentRenderer::MeasureText(UiText& text, std::string_view value, float fontSize, float maxWidth) {
    const float width = std::isfinite(maxWidth) ? std::max(1.0f, maxWidth) : 1e6f;
    std::string key = std::to_string(fontSize) + "|" + std::to_string(width) + "|";
    key.append(value);
    if (auto it = measured_.find(key); it != measured_.end()) return it->second;
    if (measured_.size() > 4096) measured_.clear();  // texts that change every frame must not pile up
    const float lineHeight = std::ceil(fontSize * 1.25f);
    const Rect box(0, 0, width, 1e6f);
    float right = 0, bottom = box.yMax();
    for (const auto& q : text.LayoutString(std::string(value), Color::white(), 0, box, fontSize)) {
        right = std::max(right, q.screen.xMax());
        bottom = std::min(bottom, q.screen.yMin());
    }
    // Glyph boxes stop short of the line's full height and the last advance: round up to whole lines.
    const float inked = box.yMax() - bottom;
    // At size 16 a line is 20 high; 36 of ink gives (36 - 4.8) / 20 = 1.56, so two lines and a
    // height of 40. The part taken off keeps a slight overhang from counting as another line.
    const float lines = value.empty() ? 1.0f : std::max(1.0f, std::ceil((inked - fontSize * 0.3f) / lineHeight));
    const Vector2 size{std::ceil(right) + 2, lines * lineHeight};
    measured_.emplace(std::move(key), size);
    return size;
}

void DocumentRenderer::Render(UiRenderer& ui, int width, int height) {
    lastCount_ = 0;
    if (UI::Panel::Shown().empty()) return;
    ui.Begin(width, height, false);
    const Rect frame(0, 0, static_cast<float>(width), static_cast<float>(height));
    Batch batch{ui, static_cast<float>(height), {}, {}, ui.whiteTexture(), frame};
    for (const UI::Panel* panel : UI::Panel::Shown()) {
        commands_.clear();
        UI::BuildDrawList(*panel, commands_);
        lastCount_ += commands_.size();
        // A fresh stack for each panel, so clips left open in one do not cut the next. The frame
        // at the bottom is never popped, which keeps back() valid.
        std::vector<Rect> clips{frame};
        for (const auto& c : commands_) {
            switch (c.kind) {
                case UI::DrawCommand::Kind::PushClip: clips.push_back(Intersect(clips.back(), c.rect)); break;
                case UI::DrawCommand::Kind::PopClip:
                    if (clips.size() > 1) clips.pop_back();
                    break;
                case UI::DrawCommand::Kind::Fill:
                    batch.Use(ui.whiteTexture(), clips.back());
                    batch.Quad(batch.Flip(c.rect), Rect(0, 0, 1, 1), c.color);
                    break;
                case UI::DrawCommand::Kind::Image:
                    // Rows are kept from the bottom, as the flipped quad counts them.
                    batch.Use(ui.TextureName(c.texture), clips.back());
                    batch.Quad(batch.Flip(c.rect), Rect(0, 0, 1, 1), c.color);
                    break;
                case UI::DrawCommand::Kind::Text: {
                    // Text is also cut at its own rectangle. Its quads come back already in the
                    // bottom-left frame, so they are not flipped again.
                    const Rect clip = Intersect(clips.back(), c.rect);
                    const auto quads = ui.text().LayoutString(c.text, c.color, c.centred ? kMiddleCenter : kMiddleLeft,
                                                              batch.Flip(c.rect), c.fontSize);
                    const unsigned atlas = ui.TextureName(ui.text().atlas());
                    // One face only: bold is the same glyphs again a pixel to the right.
                    for (int pass = 0; pass < (c.bold ? 2 : 1); ++pass)
                        for (const auto& q : quads) {
                            batch.Use(q.texture ? ui.TextureName(q.texture) : atlas, clip);
                            Rect at = q.screen;
                            at.x += static_cast<float>(pass);
                            batch.Quad(at, q.uv, q.color);
                        }
                    break;
                }
            }
        }
    }
    // Nothing follows the last quads to push them out, so they are flushed here, before End.
    batch.Flush();
    ui.End();
}

}  // namespace Engine::Window
