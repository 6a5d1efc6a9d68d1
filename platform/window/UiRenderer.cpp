/*
 * Draws flat textured triangles in pixel coordinates and, built on that, the frame's UI graphics.
 * Quads gather in a pending batch while they share a texture; a change of texture, a map view or
 * End sends the batch through Draw, which writes into two reused buffers. Begin sets the program,
 * blending and projection that Draw relies on and End takes that state down, so draws belong
 * between the two. Texture names come from the scene renderer, glyph quads from UiText, whose
 * atlas also serves plain rectangles.
 */
#include "platform/window/UiRenderer.h"

#include "platform/core/Debug.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/minimap/MinimapRenderer.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollPanel.h"
#include "platform/ui/Text.h"
#include "platform/window/GlApi.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UiText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

namespace Engine::Window {
namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Cuts a textured rectangle to `clip`, its texture coordinates with it; false when nothing is left.
bool ClipTo(Rect& screen, Rect& uv, const Rect& clip) {
    const float x0 = std::max(screen.xMin(), clip.xMin()), x1 = std::min(screen.xMax(), clip.xMax());
    const float y0 = std::max(screen.yMin(), clip.yMin()), y1 = std::min(screen.yMax(), clip.yMax());
    if (x0 >= x1 || y0 >= y1 || screen.width <= 0 || screen.height <= 0) return false;
    // Texture units per pixel. With screen x from 100 to 200, uv from 0 to 1 and a clip starting
    // at 150, su is 0.01 and the new uv starts at (150 - 100) * 0.01 = 0.5. The uv is worked out
    // first because it needs the uncut screen rectangle.
    const float su = uv.width / screen.width, sv = uv.height / screen.height;
    uv = Rect::MinMaxRect(uv.x + (x0 - screen.x) * su, uv.y + (y0 - screen.y) * sv, uv.x + (x1 - screen.x) * su,
                          uv.y + (y1 - screen.y) * sv);
    screen = Rect::MinMaxRect(x0, y0, x1, y1);
    return true;
}

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::uint32_t PackColor(const Color& c) {
    // Red goes in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF; on a
    // little-endian machine the bytes then lie as R, G, B, A, the order attribute 2 reads.
    return static_cast<std::uint32_t>(Byte(c.r)) | static_cast<std::uint32_t>(Byte(c.g)) << 8 |
           static_cast<std::uint32_t>(Byte(c.b)) << 16 | static_cast<std::uint32_t>(Byte(c.a)) << 24;
}

UiRenderer::UiRenderer(SceneRenderer& textures) : textures_(textures), text_(std::make_unique<UiText>()) {
    program_ = Gl::BuildProgram(kVertexShader, kFragmentShader, "UI renderer");
    uProjection_ = Gl::GetUniformLocation(program_, "uProjection");
    uTexture_ = Gl::GetUniformLocation(program_, "uTexture");
    Gl::GenVertexArrays(1, &vao_);
    // Bound before the buffers, because the vertex array records the index buffer binding and,
    // with each attribute pointer, the array buffer bound at that moment.
    Gl::BindVertexArray(vao_);
    Gl::GenBuffers(1, &vertexBuffer_);
    Gl::GenBuffers(1, &indexBuffer_);
    Gl::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    Gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    Gl::EnableVertexAttribArray(0);
    Gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, x)));
    Gl::EnableVertexAttribArray(1);
    Gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, u)));
    Gl::EnableVertexAttribArray(2);
    Gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<void*>(offsetof(UiVertex, color)));
    Gl::BindVertexArray(0);
    const std::uint32_t white = 0xFFFFFFFFu;
    Gl::GenTextures(1, &white_);
    Gl::BindTexture(GL_TEXTURE_2D, white_);
    Gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

UiRenderer::~UiRenderer() {
    Gl::DeleteTextures(1, &white_);
    Gl::DeleteBuffers(1, &vertexBuffer_);
    Gl::DeleteBuffers(1, &indexBuffer_);
    Gl::DeleteVertexArrays(1, &vao_);
    Gl::DeleteProgram(program_);
}

unsigned UiRenderer::TextureName(const std::shared_ptr<Render::Texture2D>& texture) {
    return texture ? textures_.UploadedTexture(texture) : white_;
}

void UiRenderer::SetTextSprites(std::vector<std::shared_ptr<Render::Sprite>> sprites) {
    text_->SetSprites(std::move(sprites));
}

// Called again in mid-frame when something else has drawn in between. The height and the origin
// are kept for Draw, which turns clip rectangles into scissor boxes with them.
void UiRenderer::Begin(int width, int height, bool topLeft) {
    width_ = width;
    height_ = height;
    topLeft_ = topLeft;
    Gl::Viewport(0, 0, width, height);
    Gl::Disable(GL_DEPTH_TEST);
    Gl::Disable(GL_CULL_FACE);
    Gl::DepthMask(GL_FALSE);
    Gl::Enable(GL_BLEND);
    Gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl::Enable(GL_SCISSOR_TEST);
    Gl::Scissor(0, 0, width, height);
    Gl::UseProgram(program_);
    Gl::Uniform1i(uTexture_, 0);
    Gl::ActiveTexture(GL_TEXTURE0);
    // Pixels to clip space, column-major; a top-left frame counts y downwards.
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    // With a height of 200, a bottom-left frame has sy 0.01 and ty -1, taking y 0 to -1 and y 200
    // to 1; a top-left frame has -0.01 and 1, which turns that round. The size is held at 1 or
    // more, so a window without area causes no division by zero.
    const float sy = topLeft ? -2.0f / h : 2.0f / h, ty = topLeft ? 1.0f : -1.0f;
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -1.0f, ty, 0, 1};
    Gl::UniformMatrix4fv(uProjection_, 1, GL_FALSE, projection);
    Gl::BindVertexArray(vao_);
}

void UiRenderer::Draw(const UiVertex* vertices, int vertexCount, const void* indices, int indexCount, bool shortIndices,
                      unsigned glTexture, const Rect& clip) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    // Scissor boxes count from the bottom-left.
    const float bottom = topLeft_ ? static_cast<float>(height_) - clip.yMax() : clip.yMin();
    // Rounded outwards, so pixels the clip covers in part stay in: x from 10.4 to 20.2 gives x 10
    // and width 11. In a top-left frame 600 high, a clip from y 100 to 150 has its bottom at 450.
    const int x = static_cast<int>(std::floor(clip.xMin())), y = static_cast<int>(std::floor(bottom));
    const int w = static_cast<int>(std::ceil(clip.xMax())) - x,
              h = static_cast<int>(std::ceil(bottom + clip.height)) - y;
    if (w <= 0 || h <= 0) return;
    Gl::Scissor(x, y, w, h);
    Gl::BindTexture(GL_TEXTURE_2D, glTexture ? glTexture : white_);
    const std::size_t indexSize = shortIndices ? sizeof(std::uint16_t) : sizeof(std::uint32_t);
    Gl::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    Upload(GL_ARRAY_BUFFER, vertexCapacity_, vertices, static_cast<std::size_t>(vertexCount) * sizeof(UiVertex));
    Gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    Upload(GL_ELEMENT_ARRAY_BUFFER, indexCapacity_, indices, static_cast<std::size_t>(indexCount) * indexSize);
    Gl::DrawElementsInstanced(GL_TRIANGLES, indexCount, shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr, 1);
    ++drawCalls_;
}

// A new store only when the data outgrows the old one (twice the size, so that growing is rare);
// otherwise the data goes into the store there is, which spares the driver a store per draw.
void UiRenderer::Upload(unsigned target, std::size_t& capacity, const void* data, std::size_t bytes) {
    if (bytes > capacity) {
        // From an empty store, 1000 bytes give 4096; a later 5000 gives 10000. The capacity is the
        // caller's counter for the buffer bound to the target, so the two must be passed as a
        // pair.
        capacity = std::max<std::size_t>(bytes * 2, 4096);
        Gl::BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    Gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void UiRenderer::End() {
    // Goes first: the last batch still needs the program, the vertex array and the blending that
    // the next lines switch off.
    Flush();
    Gl::BindVertexArray(0);
    Gl::UseProgram(0);
    Gl::Disable(GL_SCISSOR_TEST);
    Gl::Disable(GL_BLEND);
    Gl::DepthMask(GL_TRUE);
    Gl::Enable(GL_DEPTH_TEST);
}

void UiRenderer::Quad(const Rect& s, const Rect& uv, const Color& color, unsigned texture) {
    // The old batch must go out before pendingTexture_ changes, since Flush draws with it. Quads
    // with textures A, A, B make two draws.
    if (texture != pendingTexture_) Flush();
    pendingTexture_ = texture;
    const auto base = static_cast<std::uint32_t>(pending_.size());
    const std::uint32_t c = PackColor(color);
    pending_.push_back({s.xMin(), s.yMin(), uv.xMin(), uv.yMin(), c});
    pending_.push_back({s.xMax(), s.yMin(), uv.xMax(), uv.yMin(), c});
    pending_.push_back({s.xMax(), s.yMax(), uv.xMax(), uv.yMax(), c});
    pending_.push_back({s.xMin(), s.yMax(), uv.xMin(), uv.yMax(), c});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) pendingIndices_.push_back(base + i);
}

void UiRenderer::Flush() {
    // The clip is the whole frame, because RenderCanvases has already cut with ClipTo what needs
    // cutting; that lets quads under different clips share a draw.
    if (!pending_.empty())
        Draw(pending_.data(), static_cast<int>(pending_.size()), pendingIndices_.data(),
             static_cast<int>(pendingIndices_.size()), false, pendingTexture_,
             Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
    pending_.clear();
    pendingIndices_.clear();
}

void UiRenderer::RenderCanvases(int width, int height) {
    // Canvases and groups are the same for a whole frame: each parent chain is walked once, not once per
    // graphic below it. Enabled flags and alphas are read as they are now.
    chains_.Clear();
    auto graphics = UI::Graphic::InDrawOrder();
    drawCalls_ = 0;  // a frame's count starts with its canvases
    const auto& mapViews = textures_.mapViews();
    // A map view's picture goes over its element's own graphic and under what follows it.
    Minimap::MinimapRenderer* pendingMap = nullptr;
    // Flush puts the quads queued so far under the map. The map's camera draws through the scene
    // renderer with its own state, so Begin sets up the UI frame again; pendingMap is cleared so
    // that the map is drawn once.
    auto drawPendingMap = [&] {
        if (!pendingMap) return;
        Flush();
        if (Render::Camera* camera = pendingMap->mapCamera.get()) textures_.RenderMapView(*camera);
        pendingMap = nullptr;
        Begin(width, height, false);
    };
    Begin(width, height, false);
    for (UI::Graphic* g : graphics) {
        // Runs at the next graphic, since the element's own quad is queued only after its map is
        // noted below, and before the skips, so a hidden graphic does not hold the map back.
        drawPendingMap();
        if (!chains_.IsDrawn(*g)) continue;
        UI::RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        const Rect r = rt->screenRect();
        if (!mapViews.empty())
            for (const auto& view : mapViews)
                if (Minimap::MinimapRenderer* map = view.get(); map && &map->sceneObject() == &g->sceneObject() &&
                                                                map->isActiveAndEnabled() && map->mapCamera &&
                                                                chains_.GroupAlpha(*rt) > 0.0f) {
                    // Placed each frame, so the picture and what a tap on it finds follow the window's size.
                    map->SetViewRect(r);
                    pendingMap = map;
                }
        const float alpha = g->color.a * chains_.GroupAlpha(*rt);
        if (alpha <= 0.0f || r.width == 0.0f || r.height == 0.0f) continue;
        const std::optional<Rect> panelClip = UI::ScrollPanel::ClipOf(*rt);
        if (auto* text = dynamic_cast<UI::Text*>(g)) {
            const Rect local = rt->rect();
            // Screen pixels per local unit: a 50-unit rectangle shown 100 pixels high takes a font
            // size of 20 to 40.
            const float scale = local.height != 0.0f ? std::fabs(r.height / local.height) : 1.0f;
            // The laid-out quads already carry the text's own alpha, so only the groups' share is
            // applied to them. With a text alpha of 0.5 under groups of 0.4, alpha is 0.2 and
            // groups 0.4; multiplying by alpha would count the 0.5 twice.
            const float groups = g->color.a > 0.0f ? alpha / g->color.a : 0.0f;
            const auto& quads = text_->Layout(*text, r, text->fontSize * scale);
            // Asked for after Layout, which may have added glyphs that atlas() still has to copy
            // into the texture.
            const unsigned atlas = TextureName(text_->atlas());
            // A text that does not fit is cut at its rectangle, never drawn over its neighbours.
            for (const UiText::Quad& q : quads) {
                // Copies, because ClipTo changes its arguments and the quads belong to UiText's
                // cache.
                Rect screen = q.screen, uv = q.uv;
                if (!ClipTo(screen, uv, r)) continue;
                if (panelClip && !ClipTo(screen, uv, *panelClip)) continue;
                Color c = q.color;
                c.a *= groups;
                Quad(screen, uv, c, q.texture ? TextureName(q.texture) : atlas);
            }
            continue;
        }
        Color c = g->color;
        c.a = alpha;
        // A picture whole or in part, or else a plain rectangle from the atlas's white block, so a panel
        // and its labels are one draw call.
        std::shared_ptr<Render::Texture2D> picture;
        Rect shown = r, uv = UiText::WhiteUv();
        if (auto* image = dynamic_cast<UI::Image*>(g)) {
            const auto& sprite = image->activeSprite();
            // Filled from the left: the picture is cut, not squeezed.
            const float fill = image->fillAmount();
            if (fill <= 0.0f) continue;
            // A raw texture set on the image wins over its sprite.
            picture = image->texture ? image->texture : sprite ? sprite->texture : nullptr;
            // At a fill of 0.5 a 200-pixel rectangle shrinks to its left 100 pixels and the uv to
            // 0..0.5, so the picture keeps its scale. Without a picture the uv stays on the white
            // block.
            shown = Rect(r.xMin(), r.yMin(), r.width * fill, r.height);
            if (picture) uv = Rect(0, 0, fill, 1);
        } else if (auto* raw = dynamic_cast<UI::RawImage*>(g); raw && raw->texture) {
            picture = raw->texture;
            uv = Rect(0, 0, 1, 1);
        }
        if (panelClip && !ClipTo(shown, uv, *panelClip)) continue;
        Quad(shown, uv, c, picture ? TextureName(picture) : TextureName(text_->atlas()));
    }
    // The last graphic's map has no later graphic to bring it out.
    drawPendingMap();
    End();
    text_->EndFrame();
}

}  // namespace Engine::Window
