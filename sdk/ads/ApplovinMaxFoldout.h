#pragma once

#include "sdk/contracts/TesterGui.h"

#include <string>

namespace Vantorin::Advertisements::AppLovinMAX {

// The tester panel "Applovin MAX": the MAX key (masked) and ad unit ids, the mediation debugger, the
// attribution device id and the shipped adapter versions.
class ApplovinMaxFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Applovin MAX"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::Advertisements::AppLovinMAX
