#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/LayoutDocument.h"
#include "platform/ui/Panel.h"

#include <memory>

namespace Engine::UI {

// Shows a layout document on screen. Enabled (on an active object), it builds a fresh tree from its
// document under a new panel root and registers the panel; disabled, it drops that tree (elements kept
// elsewhere stay valid but are no longer shown, and their scheduled items stop). A document that could not
// be read leaves no tree. The shown panels are laid out every frame after LateUpdate, at the screen size
// over their scale (the screen's DPI over the panel settings' reference DPI).
class DocumentComponent : public Behaviour {
public:
    ~DocumentComponent() override;
    // Read when the component is enabled: set them while it is disabled, or call Rebuild after.
    std::shared_ptr<const LayoutDocument> document;
    std::optional<PanelSettings> panelSettings;
    // A fresh tree from the current document and settings, when enabled.
    void Rebuild();
    // Changes the settings' reference DPI and the shown panel's scale with it, keeping the tree.
    void SetReferenceDpi(float dpi);

    // The panel root: its first child is the document's tree, an open dropdown list the next. None while
    // disabled or without a readable document.
    std::shared_ptr<VisualElement> rootVisualElement() const { return root_; }
    const Panel& panel() const { return panel_; }

    // Lays out every shown panel now (the frame loop does it each frame; tests call it after changes).
    static void LayoutShownPanels();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Build();
    void Drop();

    std::shared_ptr<VisualElement> root_;
    Panel panel_;
};

// The style every panel starts from: the look of the toolkit's controls, under the document's sheets.
std::shared_ptr<const StyleSheet> DefaultControlStyles();

}  // namespace Engine::UI
