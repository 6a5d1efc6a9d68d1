#pragma once

#include "game/world/interaction/Interaction.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/input/PointerEvents.h"
#include "platform/ui/Text.h"
#include "studio/common/Singleton.h"

#include <string>
#include <vector>

namespace Tollmere {

// The row of action buttons: button i offers action i of the list it was shown, captioned in the
// selected language.
class InteractionsButtonsUI final : public VorlGames::Common::Singleton<InteractionsButtonsUI> {
public:
    // Scene setting: the button objects, in order.
    std::vector<Engine::Ref<Engine::SceneObject>> buttons;

    // Actions beyond the number of buttons are not shown.
    void ShowActions(const ActionList& actions);
    // The action of a shown button and its localized caption; none for a hidden one.
    ActionBase* ActionAt(int index) const;
    std::string CaptionAt(int index) const;
    // A tap on button i.
    void OnButtonClicked(int index);
    // Writes the shown actions' captions again, in the selected language.
    void RenderCaptions();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ActionList shown_;
};

// One action button: a tap on it performs the action the row shows at its index.
class InteractionButtonUI final : public Engine::Behaviour, public Engine::Input::IPointerClickHandler {
public:
    // Scene settings.
    Engine::Ref<InteractionsButtonsUI> buttons;
    int index = 0;
    Engine::Ref<Engine::UI::Text> label;

    void SetText(const std::string& text) {
        if (auto* caption = label.get()) caption->text = text;
    }

    void OnPointerClick(Engine::Input::PointerEventData& data) override {
        (void)data;
        if (auto* row = buttons.get()) row->OnButtonClicked(index);
    }
};

}  // namespace Tollmere
