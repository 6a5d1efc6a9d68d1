#pragma once

#include "sdk/contracts/TesterGui.h"

#include <string>

namespace Vantorin::BusinessLogic {

// The tester panel "Business Logic": both trackers' event logs, buttons that feed the trackers test
// events (a test impression adds to the stored lifetime revenue like a real one), and the additional
// data the attribution provider is sent.
class BusinessLogicFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Business Logic"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::BusinessLogic
