#pragma once

#include "sdk/tester/TesterGui.h"

#include <string>

namespace Vantorin::Advertisements {

// The tester's ads section. It lists the ad units of the build; the per-unit controller panels join
// it once they exist.
class AdvertisementsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Advertisements Tester"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;
};

}  // namespace Vantorin::Advertisements
