#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Vector4.h"

namespace Engine::UI {

class RectTransform;

// Something a canvas draws: a coloured rectangle of its object's rect transform. With raycastTarget
// it also takes pointer input.
class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Insets of the area that takes pointer input: left, bottom, right, top (negative widens it).
    Vector4 raycastPadding;

    RectTransform* rectTransform() const;
    // Its colour's alpha times the canvas groups above it.
    float effectiveAlpha() const;
    // Active, enabled, and under canvases that all draw.
    bool IsDrawn() const;
};

}  // namespace Engine::UI
