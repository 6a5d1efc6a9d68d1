#pragma once

#include "game/world/interaction/Interaction.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/render/Outline.h"

#include <memory>

namespace Tollmere {

// Anything in the world the player can use: the focus ray finds it, it is outlined while focused,
// and a tap calls Interact.
class Interactable : public Engine::SceneBehaviour {
public:
    // Scene settings.
    bool changeToInteractableLayerOnStart = false;
    bool changeToInteractableLayerOnStartRecursive = false;
    bool ignoreOutline = false;
    // Receives the outline; none means this component's own object.
    Engine::Ref<Engine::SceneObject> toOutline;
    // None means the shared default.
    std::shared_ptr<OutlineSetting> customOutlineSetting;
    // Destroy the outline when the focus leaves instead of switching it off.
    bool recreateOutline = false;

    Engine::Ref<Engine::Render::Outline> outline;
    // General enable flag.
    bool canInteract = true;

    void SetInteractionEnabled(bool value) { canInteract = value; }

    virtual void Interact() = 0;
    // Created on first use.
    virtual Engine::Render::Outline* GetOutline();
    virtual void SetOutlineVisible(bool visible);
    // Fills the label of a possible use and tells whether a tap would do something.
    virtual bool CanInteract(InteractionInfo& info);
    virtual bool ShouldShowInteractionInfo() { return true; }
    // Fills the cannot-use label; false when none is to be shown.
    virtual bool ShouldShowCantInteractInfo(InteractionInfo& info);
    virtual bool HaveFocusActions();
    virtual ActionList GetFocusActions() { return {}; }

protected:
    // The start-up step: moves the object onto the interactables layer when asked. Subclasses that
    // extend it call this first.
    void Start() override;
};

}  // namespace Tollmere
