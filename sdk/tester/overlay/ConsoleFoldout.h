#pragma once

#include "platform/ui/Controls.h"
#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {

class ColorSubFilter;
class FilterSubFoldout;
class OutputPanel;
class TesterGUIService;

// The "Console" panel: shows, clears and copies the console and holds its display and filter settings.
// Its controls are rebuilt at every filling; the stored ones (line numbers, case, zoom window) come back
// from the preference store. Held by a shared_ptr (the overlay makes it so); its controls reach it
// weakly. Main thread.
class ConsoleFoldout : public ITesterGUIFoldout, public std::enable_shared_from_this<ConsoleFoldout> {
public:
    std::string Name() const override { return "Console"; }
    void FillContent(IElementFactory& factory) override;

    // The panel's own section, which the console's "More" button opens and closes.
    std::weak_ptr<::Engine::UI::FoldoutElement> foldout;
    std::weak_ptr<TesterGUIService> service;

    const std::shared_ptr<ColorSubFilter>& ColorSection() const { return colorSection_; }
    const std::vector<std::shared_ptr<FilterSubFoldout>>& TextSections() const { return textSections_; }

private:
    void AddZoomControls(IElementFactory& factory);
    void RecomputeFilters();
    void UpdateColors();
    std::shared_ptr<OutputPanel> Console() const;

    std::shared_ptr<ColorSubFilter> colorSection_;
    std::vector<std::shared_ptr<FilterSubFoldout>> textSections_;
};

}  // namespace Vantorin::TesterGUI
