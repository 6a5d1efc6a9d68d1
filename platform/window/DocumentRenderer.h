#pragma once

#include "platform/ui/PanelDrawList.h"

#include "platform/core/Vector2.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::Window {

class UiRenderer;
class UiText;

// Draws every shown retained-mode document over the canvases, lowest sorting order first: each panel's
// draw list (boxes, borders, texts through the window's text path with its colour tags, the controls'
// parts), clipped where an element hides its overflow.
class DocumentRenderer {
public:
    void Render(UiRenderer& ui, int width, int height);
    // The size of a text in the window's font, for the toolkit's layout (kept per text, size and width).
    Vector2 MeasureText(UiText& text, std::string_view value, float fontSize, float maxWidth);
    // Commands drawn last frame (tests, benchmarks).
    std::size_t lastCommandCount() const { return lastCount_; }

private:
    std::vector<UI::DrawCommand> commands_;
    std::size_t lastCount_ = 0;
    std::unordered_map<std::string, Vector2> measured_;
};

}  // namespace Engine::Window
