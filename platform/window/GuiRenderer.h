#pragma once

#include "platform/core/Vector2.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

struct ImGuiContext;

namespace Engine::Render {
class Texture2D;
}
namespace Engine::UI {
class PixelTexture;
}

namespace Engine::Window {

class UiRenderer;

// Draws the immediate-mode GUI pass's last record through Dear ImGui, over the canvases: each window
// an ImGui window at its rectangle (origin top left), its labels, boxes, buttons, toggles, sliders,
// fields and pictures at theirs, everything in the order it was laid out, so that later lies on top.
// Dear ImGui only draws here: which control is pressed is the pass's to say, from the input the window
// queues for it. ImGui 1.86 takes its pointer as io.MousePos and io.MouseDown; no settings file.
class GuiRenderer {
public:
    GuiRenderer();
    ~GuiRenderer();
    GuiRenderer(const GuiRenderer&) = delete;
    GuiRenderer& operator=(const GuiRenderer&) = delete;

    // Where the pointer is (pixels from the top left) and whether it is held, for the look of hovered
    // and held controls.
    void SetPointer(const Vector2& topLeft, bool held);
    void Render(UiRenderer& ui, int width, int height);

    // Whether a press at the point would be the pass's: it lies on a window or a control of the last
    // record. Such a press is not a touch, so the UI beneath does not see it.
    static bool TakesPress(const Vector2& topLeft);

private:
    ImGuiContext* context_ = nullptr;
    std::shared_ptr<Render::Texture2D> fontTexture_;
    struct Picture {
        std::shared_ptr<Render::Texture2D> texture;
        std::uint64_t version = 0;  // of the pixels copied into it
    };
    std::unordered_map<const UI::PixelTexture*, Picture> pictures_;
};

}  // namespace Engine::Window
