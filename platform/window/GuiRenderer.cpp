/*
 * Replays the immediate-mode GUI's record through Dear ImGui and hands the resulting triangles to
 * the UI renderer. ImGui serves for looks only: what its widgets return or change is dropped, and
 * the record stays the source of every value. SetPointer stores the mouse state that the next
 * Render uses for hover and pressed looks, so it belongs before Render. TakesPress asks the record
 * directly and needs no ImGui frame. The font atlas is copied once at construction, while pictures
 * are cached between frames and dropped when a frame no longer shows them.
 */
#include "platform/window/GuiRenderer.h"

#include "platform/core/Time.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/ImmediateGui.h"
#include "platform/ui/PixelTexture.h"
#include "platform/window/GlApi.h"
#include "platform/window/UiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_set>

namespace Engine::Window {
namespace {

// Only the size is checked; the cast in Render also relies on position, texture coordinates and
// packed colour lying in the same order in both types.
static_assert(sizeof(ImDrawVert) == sizeof(UiVertex), "the GUI's vertices go through the UI renderer as they are");
// Render passes ImGui's index buffer on without converting it, so the indices must stay 16 bits
// wide.
static_assert(sizeof(ImDrawIdx) == sizeof(std::uint16_t));

ImVec2 Min(const Rect& r) { return {r.xMin(), r.yMin()}; }
ImVec2 Max(const Rect& r) { return {r.xMax(), r.yMax()}; }

// ImGui puts this value into its vertices unchanged and the UI renderer reads them as its own, so
// the colour is packed the UI renderer's way.
ImU32 ToImColor(const Color& c) { return PackColor(c); }

Color Tinted(const Color& a, const Color& tint) { return {a.r * tint.r, a.g * tint.g, a.b * tint.b, a.a * tint.a}; }

// The GUI's bitmap font has Latin-1 only: typographic punctuation is drawn as its plain form rather
// than as the font's question mark. Texts without any (nearly all, every frame) are drawn as they are,
// uncopied; the others are rewritten into `plain`.
std::string_view PlainPunctuation(const std::string& text, std::string& plain) {
    static const std::pair<const char*, const char*> replacements[] = {
        {"\u2013", "-"},  {"\u2014", "-"},  {"\u2018", "'"},  {"\u2019", "'"},
        {"\u201C", "\""}, {"\u201D", "\""}, {"\u2026", "..."}};
    // All seven characters above start with the byte E2 in UTF-8, so a text without it needs no
    // search. Other characters starting with E2 get the copy too, but come out unchanged.
    if (text.find('\xE2') == std::string::npos) return text;
    plain = text;
    // The search goes on after the inserted text, so each pass moves forward and ends.
    for (const auto& [from, to] : replacements)
        for (std::size_t at = plain.find(from); at != std::string::npos; at = plain.find(from, at + std::strlen(to)))
            plain.replace(at, std::strlen(from), to);
    // The view points into the caller's buffer, which must outlive it and stay unchanged.
    return plain;
}

// The element's text inside its rectangle, placed by its style's alignment (rows of three: upper,
// middle, lower; left, centre, right), clipped to the rectangle, wrapped when its style says so.
void AlignedText(ImDrawList* list, const UI::GuiElement& e, const Rect& r) {
    if (e.text.empty()) return;
    ImFont* font = ImGui::GetFont();
    // A style size of 14 at scale 2 gives 28; a size of zero or less falls back to ImGui's current
    // size, scaled likewise.
    const float size = (e.style.fontSize > 0 ? static_cast<float>(e.style.fontSize) : ImGui::GetFontSize()) * e.scale;
    std::string plain;
    const std::string_view text = PlainPunctuation(e.text, plain);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Zero tells ImGui not to wrap.
    const float wrap = e.style.wordWrap ? r.width : 0.0f;
    const ImVec2 extent = font->CalcTextSizeA(size, r.width, wrap, begin, end);
    // Alignment 5 gives column 2 and row 1, which is middle right.
    const int a = static_cast<int>(e.style.alignment);
    const int column = a % 3, row = a / 3;
    const float pad = 2.0f;
    float x = column == 0 ? r.xMin() + pad : column == 1 ? r.center().x - extent.x * 0.5f : r.xMax() - extent.x - pad;
    float y = row == 0 ? r.yMin() + pad : row == 1 ? r.center().y - extent.y * 0.5f : r.yMax() - extent.y - pad;
    const ImVec4 clip(r.xMin(), r.yMin(), r.xMax(), r.yMax());
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // The hover colour depends on the rectangle passed in, which for a toggle is the part beside
    // its box.
    Color colour =
        Tinted(r.Contains({pointer.x, pointer.y}) && e.enabled ? e.style.hoverTextColor : e.style.textColor, e.tint);
    if (!e.enabled) colour.a *= 0.5f;
    // A text too big for its rectangle starts at the left or top edge, so its beginning stays
    // visible and the clip cuts the rest.
    const ImVec2 at(std::max(x, r.xMin()), std::max(y, r.yMin()));
    list->AddText(font, size, at, ToImColor(colour), begin, end, wrap, &clip);
    // The one font has no bold face: a second copy a pixel to the right thickens the strokes.
    if (e.style.bold)
        list->AddText(font, size, ImVec2(at.x + std::max(1.0f, e.scale), at.y), ToImColor(colour), begin, end, wrap,
                      &clip);
}

}  // namespace

GuiRenderer::GuiRenderer() {
    // The calls below work on ImGui's current context, so an earlier one is remembered and put
    // back at the end; without one, this context stays current.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // With no file names set, ImGui neither reads nor writes a settings file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.Fonts->AddFontDefault();
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    // Everything is placed at its own rectangle; ImGui adds no room of its own.
    style.WindowPadding = ImVec2(0, 0);
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.WindowRounding = 0.0f;
    // ImGui's default minimum is larger and would stretch small windows beyond their recorded
    // rectangle.
    style.WindowMinSize = ImVec2(1, 1);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // Texture2D rows go to the driver in the order given, as ImGui's do.
    std::vector<Color32> copy(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The atlas keeps ownership of its pixels, so they are copied; this needs Color32 to be four
    // bytes in RGBA order.
    std::memcpy(copy.data(), pixels, copy.size() * sizeof(Color32));
    fontTexture_ = std::make_shared<Render::Texture2D>(width, height, Render::TextureFormat::RGBA32, 1);
    fontTexture_->SetPixels(width, height, std::move(copy));
    ImGui::SetCurrentContext(previous ? previous : context_);
}

GuiRenderer::~GuiRenderer() { ImGui::DestroyContext(context_); }

// The position is in pixels from the top-left, like the record's rectangles. It stays in the
// context until the next call, and AlignedText reads it as well.
void GuiRenderer::SetPointer(const Vector2& topLeft, bool held) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(topLeft.x, topLeft.y);
    io.MouseDown[0] = held;
}

// Labels, boxes and textures let a press through unless they lie on a window, whose whole
// rectangle takes it. Disabled controls take it too, as only kind and rectangle are looked at.
bool GuiRenderer::TakesPress(const Vector2& topLeft) {
    using UI::GuiElementKind;
    for (const UI::GuiElement& e : UI::ImmediateGui::Record()) {
        switch (e.kind) {
            case GuiElementKind::Window:
            case GuiElementKind::Button:
            case GuiElementKind::Toggle:
            case GuiElementKind::Slider:
            case GuiElementKind::TextField:
                if (e.rect.Contains(topLeft)) return true;
                break;
            default: break;
        }
    }
    return false;
}

void GuiRenderer::Render(UiRenderer& ui, int width, int height) {
    using UI::GuiElementKind;
    const auto& record = UI::ImmediateGui::Record();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui wants a positive step, so a frame in which no time passed counts as a sixtieth of a
    // second.
    io.DeltaTime = Time::unscaledDeltaTime() > 0.0f ? Time::unscaledDeltaTime() : 1.0f / 60.0f;
    // ImGui carries the GL texture name as an opaque id in its draw commands; the loop at the end
    // casts it back.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(ui.TextureName(fontTexture_))));
    ImGui::NewFrame();

    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    std::unordered_set<const UI::PixelTexture*> pictures;
    int open = -2;  // the window being filled: -1 the screen, -2 none
    int screenLayers = 0;
    // Every Begin needs its End, so this runs before another window or layer opens and once after
    // the loop. With nothing open it does nothing.
    auto close = [&] {
        if (open != -2) ImGui::End();
        open = -2;
    };
    for (std::size_t i = 0; i < record.size(); ++i) {
        const UI::GuiElement& e = record[i];
        const Rect& r = e.rect;
        if (e.kind == GuiElementKind::Window) {
            close();
            // Focused as it begins: each window comes in front of what was drawn before it.
            ImGui::SetNextWindowFocus();
            ImGui::SetNextWindowPos(Min(r));
            ImGui::SetNextWindowSize(ImVec2(std::max(r.width, 1.0f), std::max(r.height, 1.0f)));
            // ImGui takes a window's identity from the part after the hashes, so "Stats###window3"
            // stays the same window when its title changes.
            const std::string name = e.text + "###window" + std::to_string(e.windowId);
            ImGui::Begin(name.c_str(), nullptr, fixed | (e.text.empty() ? ImGuiWindowFlags_NoTitleBar : 0));
            open = e.windowId;
            continue;
        }
        // Elements are expected right after the window they belong to. Label, window 3 with a
        // button, label gives the layer "###screen0", the window, then "###screen1", which lies in
        // front of both.
        if (e.windowId != open) {
            close();
            // Elements outside windows lie on a clear layer of the whole screen, one per run of them.
            ImGui::SetNextWindowFocus();
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(io.DisplaySize);
            const std::string name = "###screen" + std::to_string(screenLayers++);
            ImGui::Begin(
                name.c_str(), nullptr,
                fixed | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs);
            open = -1;
        }
        ImDrawList* list = ImGui::GetWindowDrawList();
        // Intersected with the clip in force, so an element is cut at its own edges and at its
        // window's.
        list->PushClipRect(Min(r), Max(r), true);
        // Controls of a kind share one label such as "##button"; the record index keeps their ids
        // apart within a window.
        ImGui::PushID(static_cast<int>(i));
        ImGui::SetCursorScreenPos(Min(r));
        switch (e.kind) {
            case GuiElementKind::Label: AlignedText(list, e, r); break;
            case GuiElementKind::Box:
                list->AddRectFilled(Min(r), Max(r), ToImColor(Tinted({0.1f, 0.1f, 0.12f, 0.85f}, e.tint)));
                list->AddRect(Min(r), Max(r), ImGui::GetColorU32(ImGuiCol_Border));
                AlignedText(list, e, r);
                break;
            case GuiElementKind::Button: {
                if (!e.enabled) ImGui::BeginDisabled();
                // The label is hidden and the result unused: ImGui draws the face for the
                // pointer's state, and AlignedText adds the text in the element's own style.
                ImGui::Button("##button", ImVec2(std::max(r.width, 1.0f), std::max(r.height, 1.0f)));
                if (!e.enabled) ImGui::EndDisabled();
                AlignedText(list, e, r);
                break;
            }
            case GuiElementKind::Toggle: {
                // ImGui may flip the value it is given, so it gets a copy and the record keeps its
                // own.
                bool on = e.on;
                ImGui::Checkbox("##toggle", &on);
                // The text starts after the square box: with a frame height of 19 and a spacing of
                // 4, a toggle 100 wide leaves 77 for it.
                const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
                AlignedText(list, e, Rect(r.x + box, r.y, std::max(r.width - box, 0.0f), r.height));
                break;
            }
            case GuiElementKind::Slider: {
                float value = e.value;
                ImGui::SetNextItemWidth(std::max(r.width, 1.0f));
                // The bounds are sorted, so 10 and 0 become 0 to 10. The empty format hides the
                // number ImGui would print, and changes stay in the local copy.
                ImGui::SliderFloat("##slider", &value, std::min(e.minValue, e.maxValue),
                                   std::max(e.minValue, e.maxValue), "");
                break;
            }
            case GuiElementKind::TextField:
                list->AddRectFilled(Min(r), Max(r), ImGui::GetColorU32(ImGuiCol_FrameBg));
                AlignedText(list, e, r);
                break;
            case GuiElementKind::Texture: {
                if (!e.texture) break;
                Picture& picture = pictures_[e.texture];
                // A picture seen for the first time gets a one-pixel texture, which SetPixels
                // below resizes and fills.
                if (!picture.texture) picture.texture = std::make_shared<Render::Texture2D>(1, 1);
                // Copied (and so uploaded) only when its pixels changed, not every frame.
                if (picture.version != e.texture->version()) {
                    std::vector<Color32> pixels;
                    pixels.reserve(e.texture->pixels().size());
                    for (const Color& c : e.texture->pixels()) pixels.emplace_back(c);
                    picture.texture->SetPixels(e.texture->width(), e.texture->height(), std::move(pixels));
                    picture.version = e.texture->version();
                }
                const auto& texture = picture.texture;
                // Marks the picture as shown this frame, which keeps its copy through the clean-up
                // after the loop.
                pictures.insert(e.texture);
                const unsigned name = ui.TextureName(texture);
                // Graphs ask for sharp pixels; the texture is ours alone, so its sampling can be set here.
                const GLint filter = e.texture->filter == UI::PixelTexture::Filter::Point ? GL_NEAREST : GL_LINEAR;
                // The filters apply to whichever texture is bound, so the bind has to come first.
                Gl::BindTexture(GL_TEXTURE_2D, name);
                Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                Gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                // The picture's first row is its bottom one; the screen's is its top.
                list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name)), Min(r), Max(r),
                               ImVec2(0, 1), ImVec2(1, 0), ToImColor(e.tint));
                break;
            }
            case GuiElementKind::Window: break;
        }
        ImGui::PopID();
        list->PopClipRect();
    }
    close();
    // A picture missing from this frame loses its copy and is copied afresh if it comes back.
    std::erase_if(pictures_, [&](const auto& entry) { return !pictures.contains(entry.first); });
    // Builds the draw data read below, which stays valid until the next NewFrame.
    ImGui::Render();

    const ImDrawData* data = ImGui::GetDrawData();
    // ImGui counts from the top-left, so unlike in the document pass neither vertices nor clips
    // are flipped.
    ui.Begin(width, height, true);
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        // The commands of a list share its vertex buffer and each draws its own range of indices.
        // Vertex offsets are not enabled in ImGui here, so indices count from the buffer's start.
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Callback entries carry no triangles to draw.
            if (cmd.UserCallback) continue;
            const Rect clip = Rect::MinMaxRect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
            ui.Draw(reinterpret_cast<const UiVertex*>(list->VtxBuffer.Data), list->VtxBuffer.Size,
                    list->IdxBuffer.Data + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), true,
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)), clip);
        }
    }
    ui.End();
}

}  // namespace Engine::Window
