/*
 * Builds a titled bar out of a label, a track and a fill, and keeps the fill in step with a value
 * from 0 to 1. Create has to run before the text, colour, direction and value setters, because
 * they use the elements it makes. SetPercent passes through SetNormalizedValue, and that and
 * SetRightToLeft both end in ApplyWidth, which alone sets the fill's width.
 */
#include "sdk/tester/overlay/ProgressBar.h"

#include "platform/runtime/Math.h"

#include <algorithm>
#include <cmath>

namespace Vantorin::TesterGUI::Elements {

namespace UI = ::Engine::UI;

std::shared_ptr<ProgressBar> ProgressBar::Create(IElementFactory& factory, const std::string& name) {
    auto bar = std::make_shared<ProgressBar>();
    bar->label = factory.GetLabel(name);
    bar->boxParent = factory.GetLabel("");
    bar->boxParent->style.margin[UI::StyleRecord::Bottom] = 10;
    bar->box = std::make_shared<UI::VisualElement>();
    bar->box->style.position = UI::Position::Absolute;
    bar->box->style.offset[UI::StyleRecord::Top] = UI::Length(1);
    bar->box->style.offset[UI::StyleRecord::Bottom] = UI::Length(1);
    bar->SetText(name);
    bar->SetIsWarning(false);
    bar->SetRightToLeft(false);
    bar->boxParent->Add(bar->box);
    bar->Add(bar->label);
    bar->Add(bar->boxParent);
    return bar;
}

std::string ProgressBar::Text() const { return label->text; }

void ProgressBar::SetText(const std::string& text) {
    label->text = text;
    label->style.display = text.empty() ? UI::DisplayStyle::None : UI::DisplayStyle::Flex;
}

void ProgressBar::SetRightToLeft(bool value) {
    rightToLeft = value;
    // Only one side is pinned and the other is cleared, so the width decides where the fill ends.
    box->style.offset[UI::StyleRecord::Right] = value ? std::optional<UI::Length>(UI::Length(1)) : std::nullopt;
    box->style.offset[UI::StyleRecord::Left] = value ? std::nullopt : std::optional<UI::Length>(UI::Length(1));
    ApplyWidth();
}

void ProgressBar::SetIsWarning(bool value) {
    isWarning = value;
    box->style.backgroundColor = value ? fillColorWarning : fillColor;
    boxParent->style.backgroundColor = value ? fillBgColorWarning : fillBgColor;
}

// Halves round to the even neighbour in the default rounding mode: 0.125 gives 12.5 and so 12.
int ProgressBar::Percent() const { return static_cast<int>(std::nearbyint(normalizedValue * 100.0f)); }

void ProgressBar::SetPercent(int percent) { SetNormalizedValue(static_cast<float>(percent) / 100.0f); }

void ProgressBar::SetNormalizedValue(float value) {
    // Out-of-range input is pulled to the nearest end, so SetPercent(150) is held as 1.
    normalizedValue = std::clamp(value, 0.0f, 1.0f);
    ApplyWidth();
}

void ProgressBar::ApplyWidth() {
    const float percent = normalizedValue * 100.0f;
    box->style.width = UI::Length::Percent(rightToLeft ? 100.0f - percent : percent);
}

void ProgressBar::SetIsActive(bool value) {
    isActive = value;
    style.opacity = value ? 1.0f : 0.4f;
}

}  // namespace Vantorin::TesterGUI::Elements
