#pragma once

#include "platform/ui/VisualElement.h"

namespace Vantorin::CrossPromo::InteractiveIconsUI {

// An element that keeps its content inside the screen's safe area (clear of notches and rounded
// corners): it fills its parent, and after every change of its box sets its margins to the screen's
// insets in panel pixels. Presses go through it to what lies beneath. Layout documents name it
// "SafeArea" once RegisterSafeAreaElement ran. Main thread only.
class SafeArea : public ::Engine::UI::VisualElement {
public:
    static constexpr const char* TypeName = "SafeArea";

    SafeArea();

private:
    void OnGeometryChanged(const ::Engine::UI::GeometryChange& change);
};

// Lets layout documents declare SafeArea elements; call before such documents are read.
void RegisterSafeAreaElement();

}  // namespace Vantorin::CrossPromo::InteractiveIconsUI
