#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"

namespace Engine::Render {

// Outlines its object's renderers while enabled.
class Outline : public Behaviour {
public:
    const Color& outlineColor() const { return color_; }
    void SetOutlineColor(const Color& color) { color_ = color; }
    float outlineWidth() const { return width_; }
    // Negative widths count as 0.
    void SetOutlineWidth(float width) { width_ = width < 0.0f ? 0.0f : width; }

private:
    Color color_ = Color::white();
    float width_ = 0.2f;
};

}  // namespace Engine::Render
