/*
 * Runs the city figures: their animations, their tweened walks and turns, the way they face a
 * nearby player, and the label with the customer hours. Npc hands animation requests to its
 * NpcModel, moves its own transform with tweens, and passes trigger events on to virtual handlers
 * that subclasses override. LookAtPlayerNpc turns a little each frame while following and returns
 * to rest with a tween, so it kills running tweens at both switches to keep the two from
 * competing.
 */
#include "game/world/city/Npc.h"

#include "studio/localization/GameText.h"
#include "game/world/city/NpcManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tollmere {

using Engine::Quaternion;
using Engine::Tweening::Tweens;
using Engine::Vector3;

// The hashes are computed once, and the strings must match the state names given to the controller
// in Awake.
const int NpcModel::Idle = Engine::Render::Animator::StringToHash("Idle");
const int NpcModel::Walk = Engine::Render::Animator::StringToHash("Walk");
const int NpcModel::Idle_Carrying = Engine::Render::Animator::StringToHash("Idle_Carrying");
const int NpcModel::Walk_Carrying = Engine::Render::Animator::StringToHash("Walk_Carrying");
const int NpcModel::Give = Engine::Render::Animator::StringToHash("Give");

int NpcModel::GetAnimationHash(NpcAnimations animation) {
    switch (animation) {
        case NpcAnimations::Idle: return Idle;
        case NpcAnimations::Walk: return Walk;
        case NpcAnimations::Idle_Carrying: return Idle_Carrying;
        case NpcAnimations::Walk_Carrying: return Walk_Carrying;
        case NpcAnimations::Give: return Give;
    }
    // Reached only by a value cast from outside the enumeration. Having no default label lets the
    // compiler warn when a new state lacks a case.
    throw std::out_of_range("animation");
}

void NpcModel::PlayAnim(NpcAnimations animation) {
    // A fade of zero switches to the state without blending.
    if (auto* a = animator.get()) a->CrossFadeInFixedTime(GetAnimationHash(animation), 0.0f);
}

void NpcModel::Awake() {
    // A body without its own animator gets one with the figure's five states.
    if (!animator.get())
        animator = Engine::Ref<Engine::Render::Animator>(sceneObject().AddComponent<Engine::Render::Animator>());
    // A controller that is already assigned is kept; only an animator without one receives this
    // plain set, starting in Idle.
    if (auto* a = animator.get(); a && !a->runtimeAnimatorController())
        a->SetController(Engine::Render::AnimatorController::Create(
            "Npc", {"Idle", "Walk", "Idle_Carrying", "Walk_Carrying", "Give"}, "Idle"));
    // Before the customer's own set-up, which may choose another state at once.
    PlayAnim(NpcAnimations::Idle);
}

Quaternion Npc::HorizontalLookRotation(const Vector3& from, const Vector3& to) {
    // Height is dropped so the figure turns without tilting: from (0, 5, 0) to (3, 1, 4) gives (3,
    // 0, 4), normalized to (0.6, 0, 0.8).
    Vector3 direction{to.x - from.x, 0.0f, to.z - from.z};
    // Points that are level or directly above each other leave almost no length to divide by, so a
    // zero vector is passed on instead.
    direction = direction.magnitude() > 1e-5f ? direction.normalized() : Vector3{};
    return Quaternion::LookRotation(direction, Vector3::up());
}

void Npc::Start() {
    Interactable::Start();
    if (auto* trigger = playerTrigger.get()) {
        trigger->TriggerEnter.Add(this, &Npc::OnTriggerEnterEvent);
        trigger->TriggerStay.Add(this, &Npc::OnTriggerStayEvent);
        trigger->TriggerExit.Add(this, &Npc::OnTriggerExitEvent);
    }
}

// Mirrors the subscriptions made in Start, so a trigger that outlives this figure does not call
// into it.
void Npc::OnDestroy() {
    if (auto* trigger = playerTrigger.get()) {
        trigger->TriggerEnter.Remove(this, &Npc::OnTriggerEnterEvent);
        trigger->TriggerStay.Remove(this, &Npc::OnTriggerStayEvent);
        trigger->TriggerExit.Remove(this, &Npc::OnTriggerExitEvent);
    }
}

void Npc::PlayAnim(NpcModel::NpcAnimations animation) {
    if (auto* model = npcModel.get()) model->PlayAnim(animation);
}

void Npc::PlayWalkAnim() { PlayAnim(NpcModel::NpcAnimations::Walk); }

// The destination is read once, so a point that moves later is not followed. The walk animation
// keeps playing on arrival; choosing the next one is up to onComplete or the caller.
void Npc::MoveTo(Engine::Transform& point, std::function<void(Npc*)> onComplete) {
    const Vector3 target = point.position();
    const float distance = (target - transform().position()).magnitude();
    RotateTowards(target);
    PlayWalkAnim();
    Engine::Ref<Npc> self(this);
    // Duration is distance over speed: 6 units at speed 2 take 3 seconds. The 0.01 floor keeps the
    // duration above zero when the figure is already there. moveSpeed must be positive.
    Tweens::Move(transform(), target, std::max(distance, 0.01f) / moveSpeed)
        .SetEase(Engine::Tweening::Ease::Linear)
        .OnComplete([self, onComplete] {
            if (Npc* npc = self.get(); npc && onComplete) onComplete(npc);
        });
}

// Tweens are killed by transform, so a turn still in progress is stopped along with the walk. The
// animation is left as it is.
void Npc::StopMove() { Tweens::Kill(transform()); }

void Npc::RotateTowards(const Vector3& position) {
    Tweens::Rotate(transform(), HorizontalLookRotation(transform().position(), position), 0.3f);
}

// ---- looking at the player ----

void LookAtPlayerNpc::Start() {
    // This is the rest pose StopFollow returns to; a rotation given to the figure after Start does
    // not change it.
    defaultEulerAngles = transform().eulerAngles();
    // The flag keeps a repeated Start from subscribing the handlers twice.
    if (auto* trigger = playerTrigger.get(); trigger && !subscribed_) {
        trigger->TriggerEnter.Add(this, &LookAtPlayerNpc::OnEnter);
        trigger->TriggerExit.Add(this, &LookAtPlayerNpc::OnExit);
        subscribed_ = true;
    }
}

void LookAtPlayerNpc::OnDestroy() {
    if (auto* trigger = playerTrigger.get()) {
        trigger->TriggerEnter.Remove(this, &LookAtPlayerNpc::OnEnter);
        trigger->TriggerExit.Remove(this, &LookAtPlayerNpc::OnExit);
    }
}

void LookAtPlayerNpc::SetTriggerEnabled(bool value) {
    if (auto* trigger = playerTrigger.get()) trigger->SetEnabled(value);
    if (auto* collider = triggerCollider.get()) collider->SetEnabled(value);
}

void LookAtPlayerNpc::OnEnable() { SetTriggerEnabled(true); }
void LookAtPlayerNpc::OnDisable() { SetTriggerEnabled(false); }

void LookAtPlayerNpc::StartFollow() {
    follow = true;
    auto* players = PlayerManager::Instance();
    PlayerController* player = players ? players->Player() : nullptr;
    // Without a player the target is cleared, and Update then leaves the figure's rotation alone
    // even though follow is set.
    followTarget = player ? Engine::Ref<Engine::Transform>(player->transform()) : Engine::Ref<Engine::Transform>();
    // Stops a return to rest that is still running, which would otherwise pull against the turning
    // in Update.
    Tweens::Kill(transform());
}

void LookAtPlayerNpc::StopFollow() {
    follow = false;
    Tweens::Kill(transform());
    Tweens::Rotate(transform(), defaultEulerAngles, 0.3f, Engine::Tweening::RotateMode::Fast);
}

void LookAtPlayerNpc::RotateTowards(const Vector3& position) {
    const Quaternion target = Npc::HorizontalLookRotation(transform().position(), position);
    // The share of the remaining turn made this frame: 0.02 seconds gives 0.2, and frames of 0.1
    // seconds or longer are clamped to 1, which completes the turn at once.
    const float t = std::clamp(Engine::Time::deltaTime() * 10.0f, 0.0f, 1.0f);
    transform().SetRotation(Quaternion::Lerp(transform().rotation(), target, t));
}

void LookAtPlayerNpc::Update() {
    if (!follow) return;
    if (Engine::Transform* target = followTarget.get()) RotateTowards(target->position());
}

// ---- the hours label ----

void CantShowNpcInfo::OnEnable() {
    GameText::LanguageChanged.Add(this, &CantShowNpcInfo::UpdateText);
    // Catches up with a language change that happened while the label was disabled and not
    // subscribed.
    UpdateText();
}

void CantShowNpcInfo::OnDisable() { GameText::LanguageChanged.Remove(this, &CantShowNpcInfo::UpdateText); }

void CantShowNpcInfo::UpdateText() {
    const NpcManager* npcs = NpcManager::Instance();
    Engine::Render::WorldText* text = label.get();
    // With no manager or label, the previous text stays. The hours are read only when this runs,
    // so changing them needs another call to show.
    if (!npcs || !text) return;
    text->SetText(
        GameText::LocalizeParams("UI_NOT_PROPER_TIME_TO_SHOW_NPC", {npcs->NpcStartShowText, npcs->NpcEndShowText}));
}

}  // namespace Tollmere
