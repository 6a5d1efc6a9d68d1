#pragma once

#include "sdk/contracts/TesterGui.h"

namespace Vantorin::TesterGUI::Foldouts {

// "Custom Params": a slider for every scene component that exposes a tunable number. Hidden unless the
// configuration lists it.
class CustomParameters : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Custom Params"; }
    void FillContent(IElementFactory& factory) override;
};

}  // namespace Vantorin::TesterGUI::Foldouts
