#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Vector4.h"

#include <vector>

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

    // The graphics of the objects active in the hierarchy, in hierarchy order. For callers that ask every frame; it
    // casts only the components of objects that changed since the last call.
    static std::vector<Graphic*> ActiveInHierarchyOrder();
    // The same graphics in the order they are drawn, and hit-tested in from the end: by their root
    // canvases' sorting order, in hierarchy order within one order.
    static std::vector<Graphic*> InDrawOrder();
};

}  // namespace Engine::UI
