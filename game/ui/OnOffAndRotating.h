#pragma once

#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

#include <memory>

namespace Tollmere {

// Colours its target by an on/off state; the scene binds UpdateState to a control's value change.
class OnOffColorChangeUI final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Graphic> target;
    bool getTargetOnAwake = false;
    Engine::Color offColor = Engine::Color::white();
    Engine::Color onColor = Engine::Color::white();

    void UpdateState(bool on);
    // For a toggle's on and off events in data.
    void UpdateStateOn() { UpdateState(true); }
    void UpdateStateOff() { UpdateState(false); }

protected:
    void Awake() override;
};

// Swaps its target's sprite by an on/off state; the scene binds UpdateState to a control's value change.
class OnOffSpriteChangeUI final : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Image> target;
    bool getTargetOnAwake = false;
    std::shared_ptr<Engine::Render::Sprite> offSprite;
    std::shared_ptr<Engine::Render::Sprite> onSprite;

    void UpdateState(bool on);
    // For a toggle's on and off events in data.
    void UpdateStateOn() { UpdateState(true); }
    void UpdateStateOff() { UpdateState(false); }

protected:
    void Awake() override;
};

// Spins its object about its local axes, in degrees per second of scaled time.
class RotatingObject final : public Engine::SceneBehaviour {
public:
    Engine::Vector3 rotateSpeed;

protected:
    void Update() override;
};

}  // namespace Tollmere
