#pragma once

#include "platform/core/Color.h"
#include "platform/ui/ElementScheduler.h"

#include <memory>
#include <string>

namespace Engine::UI {
class DocumentComponent;
class Label;
}  // namespace Engine::UI

namespace Vantorin::TesterGUI {

// The overlay's one-line status message: shown in a saturated green at full opacity, settling to white at
// a lower opacity in half a second. Made at every opening over that opening's tree; it holds the label
// weakly, so a closed overlay's status line simply stops. Main thread.
class StatusDisplayer : public std::enable_shared_from_this<StatusDisplayer> {
public:
    // The first label inside "statusBar", or a new one appended there; none without a "statusBar".
    explicit StatusDisplayer(::Engine::UI::DocumentComponent& document);

    void DisplayStatus(const std::string& message);
    std::shared_ptr<::Engine::UI::Label> Label() const { return statusLabel.lock(); }
    float FadePhase() const { return fadePhase; }

    static constexpr float targetOpacity = 0.4f;
    static constexpr float fadeSpeed = 2;
    // Green 9, not 0.9: the first frames clamp to full green and the fade reaches white later than linear.
    static constexpr ::Engine::Color color{0, 9, 0.2f, 1};

private:
    void FadeStep();

    std::weak_ptr<::Engine::UI::Label> statusLabel;
    ::Engine::UI::ScheduledItem previousItem;
    float fadePhase = 0;
};

}  // namespace Vantorin::TesterGUI
