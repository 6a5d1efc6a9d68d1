#pragma once

#include "platform/core/Vector2.h"
#include "platform/ui/Panel.h"
#include "platform/ui/VisualElement.h"

#include <string_view>

namespace Engine::UI {

class FoldoutElement;

// The one way input reaches the retained-mode toolkit: the desktop window feeds it screen points, tests and
// headless runs feed it points or act on elements directly. A press goes to the topmost shown element
// under it that draws something (in the panel with the highest sorting order), then up its ancestors until
// one takes it; a release over the same element is a click. A press that no control takes and that moves
// scrolls the scroll or list view beneath.
class PanelInput {
public:
    // ---- by screen point (pixels from the top left): the window ----
    // Whether a shown panel has an element under the point: such a press is the toolkit's, and the 2D UI
    // and the game beneath do not see it.
    static bool TakesPress(const Vector2& screen);
    static void PointerDown(const Vector2& screen);
    static void PointerMove(const Vector2& screen);
    static void PointerUp(const Vector2& screen);
    // The wheel over a point; positive moves the content up (shows what is further down).
    static void Wheel(const Vector2& screen, float pixels);
    // Text typed; goes to the focused field. "\b" deletes a character.
    static void Type(std::string_view text);
    static bool HasKeyboardFocus();

    // ---- by element: tests and headless runs ----
    static bool Click(VisualElement& element);  // up the ancestors until one takes it
    static bool Press(VisualElement& element);  // a press coming down on it (opens a dropdown)
    static void Expand(FoldoutElement& foldout, bool expanded);
    static bool Scroll(VisualElement& element, float pixels);
    // Gives the field the keyboard of its panel.
    static void Focus(VisualElement& element);

    // The topmost element under a panel point, or none.
    static VisualElement* HitTest(Panel& panel, const Vector2& panelPoint);

    static void ResetForTests();
};

}  // namespace Engine::UI
