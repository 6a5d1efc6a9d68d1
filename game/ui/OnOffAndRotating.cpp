/*
 * Applies an on/off state to a graphic's colour or an image's override sprite, and turns an object
 * a little in each frame.
 */
#include "game/ui/OnOffAndRotating.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace Tollmere {

void OnOffColorChangeUI::Awake() {
    // A target set in the scene wins; the lookup on the own object only fills an empty one.
    if (getTargetOnAwake && !target.get())
        if (auto* graphic = GetComponent<Engine::UI::Graphic>()) target = Engine::Ref<Engine::UI::Graphic>(graphic);
}

void OnOffColorChangeUI::UpdateState(bool on) {
    if (auto* graphic = target.get()) graphic->color = on ? onColor : offColor;
}

void OnOffSpriteChangeUI::Awake() {
    if (getTargetOnAwake && !target.get())
        if (auto* image = GetComponent<Engine::UI::Image>()) target = Engine::Ref<Engine::UI::Image>(image);
    // Off until first switched on, rather than a bare rectangle until the first change.
    if (auto* image = target.get(); image && !image->overrideSprite && offSprite) image->overrideSprite = offSprite;
}

void OnOffSpriteChangeUI::UpdateState(bool on) {
    if (auto* image = target.get()) image->overrideSprite = on ? onSprite : offSprite;
}

// Scaling by the frame's time keeps the speed independent of the frame rate: 90 degrees per second
// over a 0.02 s frame turns 1.8 degrees.
void RotatingObject::Update() { transform().Rotate(rotateSpeed * Engine::Time::deltaTime()); }

}  // namespace Tollmere
