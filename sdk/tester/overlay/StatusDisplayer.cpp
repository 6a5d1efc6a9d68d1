/*
 * Shows a message in the status bar's label and fades it over several frames. DisplayStatus resets
 * the phase to 0 and schedules FadeStep unless a fade is running; colour and opacity are both
 * computed from the phase, and the schedule ends when it reaches 1. The object must be owned by a
 * shared_ptr, or weak_from_this is empty and the fade ends without a step.
 */
#include "sdk/tester/overlay/StatusDisplayer.h"

#include "platform/core/Time.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/tester/overlay/UIStyles.h"

#include <algorithm>

namespace Vantorin::TesterGUI {

namespace UI = ::Engine::UI;

StatusDisplayer::StatusDisplayer(UI::DocumentComponent& document) {
    auto root = document.rootVisualElement();
    auto* bar = root ? root->FindByName(Styles::UIObjectNames::StatusBar) : nullptr;
    if (!bar) return;
    if (auto* label = bar->FindFirst<UI::Label>()) {
        statusLabel = std::static_pointer_cast<UI::Label>(label->SharedFromThis());
        return;
    }
    auto made = std::make_shared<UI::Label>();
    made->AddToClassList(Styles::UIStyles::statusText);
    bar->Add(made);
    statusLabel = made;
}

void StatusDisplayer::DisplayStatus(const std::string& message) {
    auto label = statusLabel.lock();
    if (!label) return;
    label->text = message;
    fadePhase = 0;
    if (previousItem.isActive()) return;  // the running fade carries on with the new text
    std::weak_ptr<StatusDisplayer> weak = weak_from_this();
    previousItem = label->schedule().Until(
        [weak] {
            if (auto self = weak.lock()) self->FadeStep();
        },
        [weak] {
            auto self = weak.lock();
            return !self || self->fadePhase >= 1;
        });
}

void StatusDisplayer::FadeStep() {
    auto label = statusLabel.lock();
    if (!label) return;
    // Unscaled time keeps the fade independent of the time scale; 0.25 s adds 0.5.
    fadePhase = std::min(1.0f, fadePhase + ::Engine::Time::unscaledDeltaTime() * fadeSpeed);
    const auto mix = [this](float from) { return from + (1 - from) * fadePhase; };
    // Halfway, green is 9 + (1 - 9) * 0.5 = 5 and opacity 1 + 0.5 * (0.4 - 1) = 0.7.
    label->style.color = ::Engine::Color{mix(color.r), mix(color.g), mix(color.b), mix(color.a)};
    label->style.opacity = 1 + fadePhase * (targetOpacity - 1);
}

}  // namespace Vantorin::TesterGUI
