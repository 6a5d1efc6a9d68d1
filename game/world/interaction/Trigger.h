#pragma once

#include "platform/core/Event.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ITriggerHandler.h"

#include <vector>

namespace Tollmere {

// A trigger volume that tells its subscribers when a proper shape on one of its layers enters, stays
// or leaves. The list of shapes inside is right only with both enter and exit handling on.
class Trigger : public Engine::SceneBehaviour, public Engine::ITriggerHandler {
public:
    // Scene settings.
    int layerMask = -1;
    bool useTriggerEnter = false;
    bool useTriggerStay = false;
    bool useTriggerExit = false;

    Engine::Event<Engine::Collider&> TriggerEnter;
    Engine::Event<Engine::Collider&> TriggerStay;
    Engine::Event<Engine::Collider&> TriggerExit;
    std::vector<Engine::Ref<Engine::Collider>> stayingColliders;

    virtual bool IsProperTarget(Engine::Collider& collider) {
        (void)collider;
        return true;
    }

    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerStay(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

private:
    bool Accepts(Engine::Collider& other);
};

// Accepts the player's own shape while a player exists.
class TriggerPlayer final : public Trigger {
public:
    bool IsProperTarget(Engine::Collider& collider) override;
    bool IsPlayerStayingInTrigger() const;
};

// Accepts the delivery van's main shape; nothing while there is no van.
class TriggerDeliveryCar final : public Trigger {
public:
    bool IsProperTarget(Engine::Collider& collider) override;
};

}  // namespace Tollmere
