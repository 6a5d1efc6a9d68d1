#pragma once

#include "sdk/contracts/TesterGui.h"

namespace Vantorin::TesterGUI::Foldouts {

// "Basic App Info": where the app runs, what it is and the graphics it has.
class BasicAppInfoFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Basic App Info"; }
    void FillContent(IElementFactory& factory) override;

    // "{0} MB", or "Unknown" for a size the device does not report.
    static std::string GraphicsMemoryText(int megabytes);
};

}  // namespace Vantorin::TesterGUI::Foldouts
