/*
 * Keeps the stored list of offered actions and the row of scene buttons in step. ShowActions
 * stores as many actions as there are buttons, switches the buttons on or off and writes the
 * captions. A tap comes back as an index into that stored list, and its action goes to the
 * PlayerManager. A language change writes the captions again from the same list.
 */
#include "game/ui/InteractionsButtonsUI.h"

#include "studio/localization/GameText.h"
#include "game/world/player/PlayerManager.h"

namespace Tollmere {

void InteractionsButtonsUI::Awake() {
    Singleton::Awake();
    // Removing before adding keeps a single subscription, even if Awake runs again.
    GameText::LanguageChanged.Remove(this, &InteractionsButtonsUI::RenderCaptions);
    GameText::LanguageChanged.Add(this, &InteractionsButtonsUI::RenderCaptions);
}

void InteractionsButtonsUI::OnDestroy() {
    GameText::LanguageChanged.Remove(this, &InteractionsButtonsUI::RenderCaptions);
}

void InteractionsButtonsUI::ShowActions(const ActionList& actions) {
    shown_.clear();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const bool used = i < actions.size();
        // Stored even when the button reference is empty, so indexes match: 5 actions on 3 buttons
        // leave 3 entries.
        if (used) shown_.push_back(actions[i]);
        if (auto* button = buttons[i].get()) button->SetActive(used);
    }
    RenderCaptions();
}

void InteractionsButtonsUI::RenderCaptions() {
    for (std::size_t i = 0; i < buttons.size() && i < shown_.size(); ++i)
        if (auto* button = buttons[i].get())
            if (auto* ui = button->GetComponent<InteractionButtonUI>()) ui->SetText(CaptionAt(static_cast<int>(i)));
}

ActionBase* InteractionsButtonsUI::ActionAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= shown_.size()) return nullptr;
    return shown_[static_cast<std::size_t>(index)].get();
}

std::string InteractionsButtonsUI::CaptionAt(int index) const {
    ActionBase* action = ActionAt(index);
    return action ? GameText::Localize(action->LocalizationKey) : std::string();
}

void InteractionsButtonsUI::OnButtonClicked(int index) {
    // Held while it runs: performing may change the list of shown actions.
    if (index < 0 || static_cast<std::size_t>(index) >= shown_.size()) return;
    auto action = shown_[static_cast<std::size_t>(index)];
    if (action)
        if (auto* manager = PlayerManager::Instance()) manager->PerformAction(*action);
}

}  // namespace Tollmere
