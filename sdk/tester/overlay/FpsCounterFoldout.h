#pragma once

#include "sdk/contracts/TesterGui.h"

namespace Vantorin::TesterGUI::Foldouts {

// "FPS Counter": shows and hides the FPS graph, sets its opacity and place, the engine's target frame
// rate, and places markers. Without the FPS service it says so.
class FpsCounterFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "FPS Counter"; }
    void FillContent(IElementFactory& factory) override;
};

}  // namespace Vantorin::TesterGUI::Foldouts
