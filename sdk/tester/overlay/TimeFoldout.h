#pragma once

#include "sdk/tester/TesterGui.h"

namespace Vantorin::TesterGUI::Foldouts {

// "Time": the engine's time scale and target frame rate.
class TimeFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Time"; }
    void FillContent(IElementFactory& factory) override;
};

}  // namespace Vantorin::TesterGUI::Foldouts
