#pragma once

#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements {

class IVisualElement;

// The tester's ads section "Advertisements Tester": a panel for every ad kind of the build that has an
// ad unit controller, made afresh at each filling.
class AdvertisementsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Advertisements Tester"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    // The factory of the last filling, the parent of the kinds' panels.
    const std::shared_ptr<TesterGUI::IElementFactory>& Factory() const { return factory; }
    const std::vector<std::shared_ptr<IVisualElement>>& Panels() const { return panels_; }

private:
    std::shared_ptr<TesterGUI::IElementFactory> factory;
    std::vector<std::shared_ptr<IVisualElement>> panels_;
};

}  // namespace Vantorin::Advertisements
