#pragma once

#include "game/world/interaction/Interaction.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/input/PointerEvents.h"
#include "studio/common/Singleton.h"

#include <string>
#include <vector>

namespace Tollmere {

// The label near the crosshair: what a tap on the focused object would do, or why it cannot be used.
// The label is a button too: a tap on it uses the focused object.
class InteractionInfoUI final : public VorlGames::Common::Singleton<InteractionInfoUI>,
                                public Engine::Input::IPointerClickHandler {
public:
    static constexpr float PopDuration = 0.2f;

    // Scene settings.
    Engine::Ref<Engine::SceneObject> panel;
    Engine::Ref<Engine::SceneObject> hand;
    Engine::Ref<Engine::SceneObject> cant;
    // Pop in and out.
    std::vector<Engine::Ref<Engine::Transform>> animations;
    // What the text field shows.
    std::string infoText;

    void Show(const InteractionInfo& info) { Show(info.Text, info.Icon); }
    // An empty text hides the label; the text shows upper-cased.
    void Show(const std::string& text, InteractionsIcons icon);
    void Hide();
    // The label's button.
    void Interact();
    void OnPointerClick(Engine::Input::PointerEventData& data) override {
        (void)data;
        Interact();
    }
};

}  // namespace Tollmere
