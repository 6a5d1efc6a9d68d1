/*
 * Supplies the default layer, label and outline behaviour of usable objects. Start can move the
 * object onto the interactables layer, GetOutline adds the outline effect when it is first needed,
 * and SetOutlineVisible styles it or takes it away. CanInteract and ShouldShowCantInteractInfo
 * fill in a label whatever they return.
 */
#include "game/world/interaction/Interactable.h"

#include "studio/localization/GameText.h"
#include "game/core/MyExtensions.h"
#include "game/world/player/PlayerInteractionController.h"

namespace Tollmere {

void Interactable::Start() {
    if (!changeToInteractableLayerOnStart) return;
    if (changeToInteractableLayerOnStartRecursive)
        MyExtensions::SetLayerRecursive(sceneObject(), PlayerInteractionController::InteractablesLayer);
    else
        sceneObject().SetLayer(PlayerInteractionController::InteractablesLayer);
}

Engine::Render::Outline* Interactable::GetOutline() {
    if (auto* existing = outline.get()) return existing;
    Engine::SceneObject* target = toOutline.get();
    if (!target) target = &sceneObject();
    outline = Engine::Ref<Engine::Render::Outline>(target->AddComponent<Engine::Render::Outline>());
    return outline.get();
}

void Interactable::SetOutlineVisible(bool visible) {
    if (ignoreOutline) return;
    Engine::Render::Outline* effect = GetOutline();
    if (!effect) return;
    if (visible) {
        effect->SetEnabled(true);
        // The object's own setting wins over the shared default; with neither, the effect keeps
        // the colour and width it has.
        const auto& setting =
            customOutlineSetting ? customOutlineSetting : PlayerInteractionController::DefaultOutlineSetting;
        if (setting) {
            effect->SetOutlineColor(setting->Color);
            effect->SetOutlineWidth(setting->Width);
        }
    } else if (recreateOutline) {
        Engine::Object::Destroy(effect);
        // Clears the Ref so that the next GetOutline adds a new effect instead of returning the
        // one being destroyed.
        outline.Reset();
    } else {
        effect->SetEnabled(false);
    }
}

bool Interactable::CanInteract(InteractionInfo& info) {
    info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_USE"));
    return canInteract;
}

bool Interactable::ShouldShowCantInteractInfo(InteractionInfo& info) {
    info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CANT_USE"));
    return false;
}

// A subclass qualifies just by also deriving from IFocusActions; it need not override this.
bool Interactable::HaveFocusActions() { return dynamic_cast<IFocusActions*>(this) != nullptr; }

}  // namespace Tollmere
