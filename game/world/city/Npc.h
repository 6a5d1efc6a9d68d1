#pragma once

#include "game/world/interaction/Interactable.h"
#include "game/world/interaction/Trigger.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/core/Vector3.h"
#include "platform/render/Animator.h"
#include "platform/render/WorldText.h"

#include <functional>

namespace Tollmere {

class Npc;

// The figure's body and its animation states.
class NpcModel : public Engine::SceneBehaviour {
public:
    enum class NpcAnimations : std::int32_t { Idle = 0, Walk = 1, Idle_Carrying = 2, Walk_Carrying = 3, Give = 4 };
    static const int Idle;
    static const int Walk;
    static const int Idle_Carrying;
    static const int Walk_Carrying;
    static const int Give;

    // Scene settings.
    Engine::Ref<Engine::Render::Animator> animator;

    // Throws std::out_of_range naming "animation" for a value outside the enumeration.
    static int GetAnimationHash(NpcAnimations animation);
    void PlayAnim(NpcAnimations animation);

protected:
    void Awake() override;
};

// A figure in the city: walks, turns and hears the player's trigger.
class Npc : public Interactable {
public:
    // Scene settings.
    Engine::Ref<TriggerPlayer> playerTrigger;
    Engine::Ref<NpcModel> npcModel;
    float moveSpeed = 1.0f;

    void Interact() override {}
    virtual void PlayerTriggerExit(Engine::Collider&) {}
    virtual void PlayerTriggerStay(Engine::Collider&) {}
    virtual void PlayerTriggerEnter(Engine::Collider&) {}
    virtual void PlayWalkAnim();
    virtual void Hide() { sceneObject().SetActive(false); }

    void MoveTo(Engine::Transform& point, std::function<void(Npc*)> onComplete = nullptr);
    void StopMove();
    void RotateTowards(const Engine::Vector3& position);
    void PlayAnim(NpcModel::NpcAnimations animation);

    // The horizontal look rotation from `from` towards `to`.
    static Engine::Quaternion HorizontalLookRotation(const Engine::Vector3& from, const Engine::Vector3& to);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnTriggerEnterEvent(Engine::Collider& other) { PlayerTriggerEnter(other); }
    void OnTriggerStayEvent(Engine::Collider& other) { PlayerTriggerStay(other); }
    void OnTriggerExitEvent(Engine::Collider& other) { PlayerTriggerExit(other); }
};

// The money a delivery customer offers; using it runs the customer's collection.
class NpcMoneyInteractable : public Interactable {
public:
    std::function<void()> onInteraction;
    void SetOnInteraction(std::function<void()> action) { onInteraction = std::move(action); }
    void Interact() override {
        if (onInteraction) onInteraction();
    }
};

// Turns a figure towards the player while the player is near, and back to rest afterwards.
class LookAtPlayerNpc : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<TriggerPlayer> playerTrigger;
    Engine::Ref<Engine::Collider> triggerCollider;

    bool follow = false;
    Engine::Ref<Engine::Transform> followTarget;
    Engine::Vector3 defaultEulerAngles;

    void StartFollow();
    void StopFollow();
    void RotateTowards(const Engine::Vector3& position);

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnEnter(Engine::Collider&) { StartFollow(); }
    void OnExit(Engine::Collider&) { StopFollow(); }
    void SetTriggerEnabled(bool value);
    bool subscribed_ = false;
};

// The label a spot shows outside the customer hours.
class CantShowNpcInfo : public Engine::SceneBehaviour {
public:
    // Scene settings.
    Engine::Ref<Engine::Render::WorldText> label;

    void UpdateText();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Tollmere
