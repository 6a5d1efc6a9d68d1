#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"

namespace Engine::UI {

class RectTransform;

// Something a canvas draws: a coloured rectangle of its object's rect transform. With raycastTarget
// it also takes pointer input.
class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // Its colour's alpha times the canvas groups above it.
    float effectiveAlpha() const;
    // Active, enabled, and under canvases that all draw.
    bool IsDrawn() const;
};

}  // namespace Engine::UI
