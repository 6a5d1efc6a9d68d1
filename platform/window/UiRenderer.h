#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"
#include "platform/ui/CanvasChains.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Render {
class Texture2D;
struct Sprite;
}  // namespace Engine::Render

namespace Engine::Window {

class SceneRenderer;
class UiText;

// A corner of a flat triangle in screen pixels: laid out as Dear ImGui's vertices are (position,
// texture coordinate, RGBA bytes), so that the GUI pass's draw lists go through the same path.
struct UiVertex {
    float x, y, u, v;
    std::uint32_t color;
};
std::uint32_t PackColor(const Color& color);

// Draws flat textured triangles over the scene, and the 2D UI toolkit's canvases with them: every
// graphic the canvases draw, in hierarchy order (the order the raycasters hit-test in, so what is
// seen on top takes the pointer), at its rect transform's screen rectangle. Images show their sprite
// tinted by their colour, filled from the left to their fill amount; texts go through UiText and are
// cut at their rectangles. Alpha is the graphic's times its canvas groups'.
class UiRenderer {
public:
    // Needs a current OpenGL 3.3 core context; textures are the scene renderer's, shared.
    explicit UiRenderer(SceneRenderer& textures);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void RenderCanvases(int width, int height);

    // Low level, for the GUI pass too: a frame of width x height pixels, origin bottom left or top left.
    void Begin(int width, int height, bool topLeft);
    // Triangles of `vertices` by 16- or 32-bit `indices`, with the texture (none: plain colour), clipped
    // to `clip` (in the frame's own coordinates).
    void Draw(const UiVertex* vertices, int vertexCount, const void* indices, int indexCount, bool shortIndices,
              unsigned glTexture, const Rect& clip);
    void End();
    // The GL name of a texture, uploaded when it changed (not bound: Draw binds); the white one for none.
    unsigned TextureName(const std::shared_ptr<Render::Texture2D>& texture);
    unsigned whiteTexture() const { return white_; }

    // The sprites of "<sprite=N>" tags in texts.
    void SetTextSprites(std::vector<std::shared_ptr<Render::Sprite>> sprites);
    UiText& text() { return *text_; }

    // Since the last RenderCanvases began: the canvases' and what was drawn after them (the GUI pass).
    int drawCalls() const { return drawCalls_; }

private:
    void Quad(const Rect& screen, const Rect& uv, const Color& color, unsigned texture);
    void Flush();
    void Upload(unsigned target, std::size_t& capacity, const void* data, std::size_t bytes);

    SceneRenderer& textures_;
    std::unique_ptr<UiText> text_;
    unsigned program_ = 0, vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, white_ = 0;
    // Bytes the two buffers hold: they only grow, and each draw writes into them in place.
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    int uProjection_ = -1, uTexture_ = -1;
    int width_ = 0, height_ = 0;
    bool topLeft_ = false;
    std::vector<UiVertex> pending_;
    std::vector<std::uint32_t> pendingIndices_;
    unsigned pendingTexture_ = 0;
    int drawCalls_ = 0;
    UI::CanvasChains chains_;  // cleared at each frame's canvases
};

}  // namespace Engine::Window
