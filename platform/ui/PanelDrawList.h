#pragma once

#include "platform/core/Color.h"
#include "platform/core/Rect.h"
#include "platform/ui/Panel.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Render {
class Texture2D;
}

namespace Engine::UI {

// What a shown panel looks like this frame, as flat commands in screen pixels (top left origin), back to
// front: the window draws them, a benchmark times building them. Clip commands nest: PushClip intersects
// with the clip in force, PopClip restores it.
struct DrawCommand {
    enum class Kind { Fill, Text, PushClip, PopClip, Image };
    Kind kind = Kind::Fill;
    Rect rect;
    Color color;
    std::string text;    // Text: colour tags kept
    float fontSize = 0;  // Text: in screen pixels
    bool bold = false, italic = false;
    bool centred = false;                        // Text: centred in its rect (buttons), else from the left, middle line
    std::shared_ptr<Render::Texture2D> texture;  // Image: stretched over its rect, tinted by the colour
};

// Appends the panel's commands to `out`. Elements with display none, and everything below them, are left
// out; opacity multiplies down the tree.
void BuildDrawList(const Panel& panel, std::vector<DrawCommand>& out);

}  // namespace Engine::UI
