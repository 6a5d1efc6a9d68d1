/*
 * Small scene behaviours: two re-pose their object every frame from another transform, two start
 * an endless tween that runs until destruction.
 */
#include "game/world/SceneHelpers.h"

#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/tween/Tweens.h"

namespace Tollmere {

using Engine::Tweening::LoopType;
using Engine::Tweening::Tweens;

void FollowingObject::SetFollowed(Engine::Transform* target) {
    followedTransform = Engine::Ref<Engine::Transform>(target);
    // Fixes the offset at this moment, so nothing jumps: follower at x 5, target at x 3 keeps +2.
    // Null ends the following.
    if (target) followDelta = transform().position() - target->position();
}

void FollowingObject::Update() {
    if (auto* target = followedTransform.get()) transform().SetPosition(target->position() + followDelta);
}

void LookAtPlayerPosition::UpdatePos() {
    auto* manager = PlayerManager::Instance();
    auto* player = manager ? manager->Player() : nullptr;
    auto* camera = player ? player->Camera() : nullptr;
    if (!camera) return;
    Engine::Transform& t = transform();
    t.LookAt(camera->transform().position());
    // LookAt also pitches towards a higher or lower camera; zeroing local x and z removes that
    // tilt.
    t.SetLocalEulerAngles({0.0f, t.localEulerAngles().y, 0.0f});
}

void SimpleLoopLocalMoveTween::Start() {
    Engine::Transform& t = transform();
    Tweens::Kill(t);
    Tweens::LocalMove(t, t.localPosition() + moveOffset, duration).SetEase(ease).SetLoops(-1, LoopType::Yoyo);
}

// With -1 loops the tween never completes, so it has to be ended here.
void SimpleLoopLocalMoveTween::OnDestroy() { Tweens::Kill(transform()); }

void SimpleLoopScaleTween::Start() {
    Engine::Transform& t = transform();
    Tweens::Kill(t);
    // The offset is added, not multiplied: scale 1 with 0.2 swings between 1 and 1.2.
    Tweens::Scale(t, t.localScale() + scaleOffset, duration).SetEase(ease).SetLoops(-1, LoopType::Yoyo);
}

void SimpleLoopScaleTween::OnDestroy() { Tweens::Kill(transform()); }

}  // namespace Tollmere
