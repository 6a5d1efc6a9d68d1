#pragma once

#include "platform/core/Task.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/contracts/TesterGui.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Engine::UI {
class Label;
}

namespace Vantorin::Privacy::TesterGUIFoldouts {

// "Consent": asks for legal consent, opens the consent management, lists the current consents with
// readable service names, copies the legal list and shows the consent service's state and the consent
// platform's location and rule sets. What the panel learns (service names, location, the last failure)
// is kept across openings in a state its handlers and waits hold weakly; the subscriptions made at the
// first fill stay, and refresh the sections of the last opening, shown or not. Main thread.
class ConsentFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    static constexpr const char* ServiceMapPath = "TesterGUIFoldouts/consent_service";

    std::string Name() const override { return "Consent"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    // Template id -> service name, from the lines of a service map; lines that do not pair two
    // non-empty sides around their first "|" are skipped, and a later id replaces an earlier one.
    static std::map<std::string, std::string> ParseServiceMap(const std::string& text);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace Vantorin::Privacy::TesterGUIFoldouts

namespace Vantorin::Privacy::Usercentrics::TesterGUIFoldouts {

// "Usercentrics": the layout of the consent platform's first layer. A choice applies, with the first
// layer forced, to the configuration in memory for the rest of the run; nothing is stored.
class UsercentricsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Usercentrics"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

private:
    // Held so that the configuration keeps handing out this very node, with the choice in it.
    std::shared_ptr<void> node_;
};

}  // namespace Vantorin::Privacy::Usercentrics::TesterGUIFoldouts
