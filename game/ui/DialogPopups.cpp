/*
 * Connects buttons to callbacks for a menu of choices and for an accept or reject dialog. Both
 * keep a token per listener and remove the old listener before adding a new one, so reopening or
 * rendering again does not make one click act twice. Listeners hold a reference to the popup and
 * resolve it at click time.
 */
#include "game/ui/DialogPopups.h"

#include "game/ui/LabelText.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIButton.h"
#include "platform/ui/Text.h"
#include "studio/localization/GameText.h"

#include <utility>

namespace Tollmere {

namespace {

// An unset function gives an empty text, so a dialog need not supply all four.
std::string TextOf(const DialogPopup::TextFunc& func) { return func ? func() : std::string(); }

}  // namespace

// ---- context menu ----

void ContextMenuPopup::SetButtonsInfo(std::vector<ButtonInfo> infos) {
    buttonInfos = std::move(infos);
    Render();
}

void ContextMenuPopup::OnCloseClick() {
    if (auto* ui = UIManager::Instance()) ui->HideContextMenu();
}

void ContextMenuPopup::Render() {
    // Grows with the buttons and keeps earlier tokens; 0 marks a button without a listener.
    clickTokens_.resize(buttons.size(), 0);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = buttons[i].get();
        if (!button) continue;
        // With three buttons and two choices, the third is hidden and loses its listener.
        const bool used = i < buttonInfos.size();
        button->sceneObject().SetActive(used);
        button->onClick().RemoveListener(std::exchange(clickTokens_[i], 0));
        if (!used) continue;
        // Captures the index, not the action, so a click runs whatever choice holds that place at
        // that moment.
        clickTokens_[i] = button->onClick().AddListener([self = Engine::Ref<ContextMenuPopup>(this), i] {
            if (auto* menu = self.get()) menu->RunChoice(i);
        });
        if (i < buttonsTexts.size()) SetText(buttonsTexts[i], GameText::Localize(buttonInfos[i].LocalizationKey));
    }
}

void ContextMenuPopup::RunChoice(std::size_t index) {
    if (index >= buttonInfos.size()) return;
    // The action usually hides this menu and may open it again with other choices: run a copy.
    if (auto action = buttonInfos[index].Action) action();
}

void ContextMenuPopup::OnLanguageChanged() { Render(); }

// ---- dialog ----

void DialogPopup::OnAcceptClick() {
    // Runs a copy, so the action may replace onAcceptClick while running. The dialog does not
    // close itself here.
    if (auto action = onAcceptClick) action();
}

void DialogPopup::OnRejectClick() {
    if (auto action = onRejectClick) action();
}

void DialogPopup::RenderTexts() {
    // Texts are asked for anew on each render, which lets them follow a language change.
    SetText(titleLabel, TextOf(getTitleTextFunc));
    SetText(bodyLabel, TextOf(getBodyTextFunc));
    SetText(acceptButtonLabel, TextOf(getAcceptTextFunc));
    SetText(rejectButtonLabel, TextOf(getRejectTextFunc));
}

void DialogPopup::OnShowEnumeratorStart() {
    LanguageFollowingPopup::OnShowEnumeratorStart();
    Engine::Ref<DialogPopup> self(this);
    if (auto* button = acceptButton.get()) {
        button->onClick().RemoveListener(acceptToken_);
        acceptToken_ = button->onClick().AddListener([self] {
            if (auto* dialog = self.get()) dialog->OnAcceptClick();
        });
    }
    if (auto* button = rejectButton.get()) {
        button->onClick().RemoveListener(rejectToken_);
        rejectToken_ = button->onClick().AddListener([self] {
            if (auto* dialog = self.get()) dialog->OnRejectClick();
        });
        // Read at each opening, so showRejectButton has to be set before the dialog shows.
        button->sceneObject().SetActive(showRejectButton);
    }
    RenderTexts();
}

void DialogPopup::OnLanguageChanged() { RenderTexts(); }

}  // namespace Tollmere
