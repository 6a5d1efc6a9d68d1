#pragma once

#include "game/ui/LanguageFollowingPopup.h"
#include "game/ui/framework/UIPopup.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine::UI {
class Text;
}
namespace VorlGames::VorlUI::Runtime::Scripts::Components {
class UIButton;
}

namespace Tollmere {

// The small menu of choices a world object offers: one button slot per choice, as many as it has
// slots; slots beyond the choices hide.
class ContextMenuPopup : public LanguageFollowingPopup {
public:
    struct ButtonInfo {
        std::string LocalizationKey;
        std::function<void()> Action;
    };

    std::vector<Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton>> buttons;
    std::vector<Engine::Ref<Engine::UI::Text>> buttonsTexts;
    std::vector<ButtonInfo> buttonInfos;

    void SetButtonsInfo(std::vector<ButtonInfo> infos);
    void OnCloseClick();
    void Render();

protected:
    void OnLanguageChanged() override;

private:
    void RunChoice(std::size_t index);

    // The click this menu added to each slot, removed before the next is added.
    std::vector<Engine::EventToken> clickTokens_;
};
using ButtonInfo = ContextMenuPopup::ButtonInfo;

// A two-button dialog whose texts come from functions, so that they follow language changes. Its
// buttons run the actions only; the actions decide whether it hides.
class DialogPopup : public LanguageFollowingPopup {
public:
    using TextFunc = std::function<std::string()>;

    Engine::Ref<Engine::UI::Text> titleLabel, bodyLabel;
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton> acceptButton;
    Engine::Ref<Engine::UI::Text> acceptButtonLabel;
    Engine::Ref<VorlGames::VorlUI::Runtime::Scripts::Components::UIButton> rejectButton;
    Engine::Ref<Engine::UI::Text> rejectButtonLabel;
    TextFunc getTitleTextFunc;
    TextFunc getBodyTextFunc;
    TextFunc getAcceptTextFunc;
    TextFunc getRejectTextFunc;
    bool showRejectButton = true;
    std::function<void()> onAcceptClick;
    std::function<void()> onRejectClick;

    // Read when the show starts: set them before.
    void SetTitleText(TextFunc func) { getTitleTextFunc = std::move(func); }
    void SetGetBodyTextFunc(TextFunc func) { getBodyTextFunc = std::move(func); }
    void SetGetAcceptTextFunc(TextFunc func) { getAcceptTextFunc = std::move(func); }
    void SetGetRejectTextFunc(TextFunc func) { getRejectTextFunc = std::move(func); }
    void SetShowRejectButton(bool value) { showRejectButton = value; }
    void SetAcceptAction(std::function<void()> action) { onAcceptClick = std::move(action); }
    void SetRejectAction(std::function<void()> action) { onRejectClick = std::move(action); }

    void OnAcceptClick();
    void OnRejectClick();
    void RenderTexts();

protected:
    void OnShowEnumeratorStart() override;
    void OnLanguageChanged() override;

private:
    Engine::EventToken acceptToken_, rejectToken_;
};

}  // namespace Tollmere
