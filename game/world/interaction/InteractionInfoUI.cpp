/*
 * Shows the interaction label and pops its parts in and out with scale tweens. Show sets icon and
 * text and grows the parts from zero; Hide shrinks them and switches the panel off when a shrink
 * completes. Both first kill what still runs on a part, so a Show during a Hide also cancels the
 * pending switch-off.
 */
#include "game/world/interaction/InteractionInfoUI.h"

#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/runtime/TextInfo.h"
#include "platform/tween/Tweens.h"

namespace Tollmere {

using Engine::Tweening::Tweens;

namespace {
void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool value) {
    if (auto* go = object.get()) go->SetActive(value);
}
}  // namespace

void InteractionInfoUI::Show(const std::string& text, InteractionsIcons icon) {
    if (text.empty()) {
        Hide();
        return;
    }
    SetActive(hand, icon == InteractionsIcons::Hand);
    SetActive(cant, icon == InteractionsIcons::Cant);
    infoText = Engine::TextInfo::ToUpperInvariant(text);
    for (const auto& ref : animations) {
        Engine::Transform* t = ref.get();
        if (!t) continue;
        Tweens::Kill(*t);
        t->SetLocalScale(Engine::Vector3::zero());
        Tweens::Scale(*t, 1.0f, PopDuration);
    }
    SetActive(panel, true);
}

void InteractionInfoUI::Hide() {
    // The completion holds its own copy of the Ref instead of `this`, so it does not depend on
    // this component still existing.
    Engine::Ref<Engine::SceneObject> panelRef = panel;
    for (const auto& ref : animations) {
        Engine::Transform* t = ref.get();
        if (!t) continue;
        Tweens::Kill(*t);
        Tweens::Scale(*t, 0.0f, PopDuration).OnComplete([panelRef] { SetActive(panelRef, false); });
    }
}

void InteractionInfoUI::Interact() {
    if (auto* manager = PlayerManager::Instance())
        if (auto* player = manager->Player()) player->TryInteract();
}

}  // namespace Tollmere
