#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Vector2.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine::UI {

class VisualElement;

// Asked a screen position of a panel that has none.
class PanelCastError : public std::bad_cast {
public:
    const char* what() const noexcept override { return "the panel is not shown on the game screen"; }
};

// A shown document's panel: its root element, where it lies on the screen and how it is scaled. The
// document component owns it; the window reads the shown panels in sorting order to draw them and to give
// them presses before the 2D UI and the game.
struct Panel {
    std::string name;
    int sortingOrder = 0;
    float referenceDpi = 96;
    float scale = 1;                       // screen pixels per panel pixel, from the reference and screen DPI
    Rect screenRect;                       // the panel's box in screen pixels from the top left
    VisualElement* root = nullptr;         // valid while the panel is registered
    std::weak_ptr<VisualElement> focused;  // the element that has the keyboard
    std::weak_ptr<VisualElement> pressed;  // the element a held press began on

    // Panels of documents shown on the game screen; a panel made for a tool has no place on it.
    bool isRuntime = true;

    Vector2 ToPanel(const Vector2& screenTopLeft) const {
        return {(screenTopLeft.x - screenRect.x) / scale, (screenTopLeft.y - screenRect.y) / scale};
    }
    // The same for any panel an element reports: throws PanelCastError for none or one that is not on
    // the game screen.
    static Vector2 ScreenToPanel(const Panel* panel, const Vector2& screenTopLeft);

    // Shown panels, lowest sorting order first (equal orders in the order they were shown).
    static const std::vector<Panel*>& Shown();
    static void Register(Panel& panel);
    static void Unregister(Panel& panel);
};

}  // namespace Engine::UI
