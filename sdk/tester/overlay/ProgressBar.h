#pragma once

#include "sdk/contracts/TesterGui.h"

#include <memory>
#include <string>

namespace Vantorin::TesterGUI::Elements {

// A titled track with a fill: left to right the fill is NormalizedValue wide from the left edge, right to
// left it is 1 - NormalizedValue wide at the right edge. Lives as long as its element.
class ProgressBar : public ::Engine::UI::VisualElement, public IProgressBar {
public:
    static constexpr ::Engine::Color fillColor{0, 0.65f, 0, 0.65f};
    static constexpr ::Engine::Color fillBgColor{0, 0.3f, 0, 0.3f};
    static constexpr ::Engine::Color fillColorWarning{0.65f, 0.5990196f, 0.010196079f, 0.65f};
    static constexpr ::Engine::Color fillBgColorWarning{0.3f, 0.2764706f, 0.0047058826f, 0.3f};

    static std::shared_ptr<ProgressBar> Create(IElementFactory& factory, const std::string& name);

    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool RightToLeft() const override { return rightToLeft; }
    void SetRightToLeft(bool value) override;
    bool IsWarning() const override { return isWarning; }
    void SetIsWarning(bool value) override;
    int Percent() const override;
    void SetPercent(int percent) override;
    float NormalizedValue() const override { return normalizedValue; }
    void SetNormalizedValue(float value) override;
    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override;
    std::shared_ptr<::Engine::UI::VisualElement> GetVisualElement() override { return SharedFromThis(); }

    // The fill and the track, for whoever draws or checks them.
    ::Engine::UI::VisualElement& Fill() const { return *box; }
    ::Engine::UI::VisualElement& Track() const { return *boxParent; }

private:
    void ApplyWidth();

    std::shared_ptr<::Engine::UI::Label> label;
    std::shared_ptr<::Engine::UI::VisualElement> box;
    std::shared_ptr<::Engine::UI::VisualElement> boxParent;
    bool rightToLeft = false;
    float normalizedValue = 0;
    bool isWarning = false;
    bool isActive = true;
};

}  // namespace Vantorin::TesterGUI::Elements
