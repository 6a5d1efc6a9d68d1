#pragma once

#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"

namespace Tollmere {

// Keeps its world offset to a followed object (rotation untouched).
class FollowingObject final : public Engine::SceneBehaviour {
public:
    Engine::Ref<Engine::Transform> followedTransform;
    Engine::Vector3 followDelta;

    void SetFollowed(Engine::Transform* target);

protected:
    void Update() override;
};

// Turns to face the player's camera, keeping only its yaw.
class LookAtPlayerPosition final : public Engine::SceneBehaviour {
public:
    void UpdatePos();

protected:
    void Update() override { UpdatePos(); }
};

// Moves its local position back and forth by an offset, forever.
class SimpleLoopLocalMoveTween final : public Engine::SceneBehaviour {
public:
    Engine::Vector3 moveOffset;
    float duration = 1.0f;
    Engine::Tweening::Ease ease = Engine::Tweening::Ease::InOutSine;

protected:
    void Start() override;
    void OnDestroy() override;
};

// Scales back and forth by an offset, forever.
class SimpleLoopScaleTween final : public Engine::SceneBehaviour {
public:
    Engine::Vector3 scaleOffset;
    float duration = 1.0f;
    Engine::Tweening::Ease ease = Engine::Tweening::Ease::InOutSine;

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Tollmere
