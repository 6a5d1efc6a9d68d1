#pragma once

#include "sdk/contracts/TesterGui.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::UI {
class ButtonElement;
class DocumentComponent;
}  // namespace Engine::UI

namespace Vantorin::TesterGUI {

class FoldoutFactory;
class TesterGUIService;

// Wires one opening of the overlay: the header, background, close button, the layout and scale sliders,
// the console's place, the panel sections and the event-system warning. Made at every opening over that
// opening's tree and kept by the service until the next one; every handler it wires holds the service,
// the panels and the factories weakly. A layout without "background", "CloseButton" or "statusBar"
// throws. Main thread.
class DocumentBinding {
public:
    static constexpr const char* LayoutScaleKey = "TESTERGUI_LAYOUT";
    static constexpr const char* DPIKey = "TESTERGUI_DPI";
    static constexpr const char* FoldoutPrefKey = "FoldoutPref";
    static constexpr int DefaultLayout = 34;
    static constexpr int DefaultDPI = 160;
    static constexpr int LayoutScaleRange[2] = {20, 80};
    static constexpr int DPIScaleRange[2] = {30, 300};

    DocumentBinding(::Engine::UI::DocumentComponent& document, const std::shared_ptr<TesterGUIService>& service);

    // Fills a panel's section through its factory: timed, and a throwing panel shows its error inside.
    static void FillContent(ITesterGUIFoldout& panel, IElementFactory& factory);
    // Milliseconds of a monotonic clock, for timing the fills; tests set a fake one (none: the real one).
    static void SetFillClockForTests(std::function<double()> nowMs);

    const std::vector<std::shared_ptr<FoldoutFactory>>& Sections() const { return sections_; }

private:
    void BindPanels(::Engine::UI::VisualElement& root, const std::shared_ptr<TesterGUIService>& service);

    std::shared_ptr<::Engine::UI::ButtonElement> closeButton;
    std::vector<std::shared_ptr<FoldoutFactory>> sections_;
};

}  // namespace Vantorin::TesterGUI
