/*
 * Filters a trigger volume's physics callbacks by layer and by a virtual target test, then raises
 * the matching event and keeps the list of colliders inside. The two subclasses narrow the target
 * to the player's collider or the delivery car's main one. They look it up on every call, so a
 * player or car that appears later needs no registration.
 */
#include "game/world/interaction/Trigger.h"

#include "game/core/MyExtensions.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/VehiclesManager.h"

#include <algorithm>

namespace Tollmere {

namespace {
Engine::Collider* PlayerCollider() {
    auto* manager = PlayerManager::Instance();
    auto* player = manager ? manager->Player() : nullptr;
    return player ? player->GetCollider() : nullptr;
}
}  // namespace

bool Trigger::Accepts(Engine::Collider& other) {
    // The layer index becomes a one-bit mask: layer 3 gives 8.
    return MyExtensions::ContainsLayer(layerMask, 1 << other.sceneObject().layer()) && IsProperTarget(other);
}

void Trigger::OnTriggerEnter(Engine::Collider& other) {
    if (!useTriggerEnter || !Accepts(other)) return;
    // Subscribers run before the list changes, here and on exit: an entering collider is not yet
    // listed, a leaving one still is.
    TriggerEnter.Raise(other);
    stayingColliders.emplace_back(other);
}

void Trigger::OnTriggerStay(Engine::Collider& other) {
    if (!useTriggerStay || !Accepts(other)) return;
    TriggerStay.Raise(other);
}

void Trigger::OnTriggerExit(Engine::Collider& other) {
    if (!useTriggerExit || !Accepts(other)) return;
    TriggerExit.Raise(other);
    auto it = std::find_if(stayingColliders.begin(), stayingColliders.end(),
                           [&other](const Engine::Ref<Engine::Collider>& c) { return c.get() == &other; });
    if (it != stayingColliders.end()) stayingColliders.erase(it);
}

bool TriggerPlayer::IsProperTarget(Engine::Collider& collider) {
    Engine::Collider* player = PlayerCollider();
    return player && player == &collider;
}

bool TriggerPlayer::IsPlayerStayingInTrigger() const {
    // Without the null check a missing player would match an entry whose collider has been
    // destroyed.
    Engine::Collider* player = PlayerCollider();
    return player && std::any_of(stayingColliders.begin(), stayingColliders.end(),
                                 [player](const Engine::Ref<Engine::Collider>& c) { return c.get() == player; });
}

// The van comes from the vehicles manager once the vehicles join; until then there is none.
bool TriggerDeliveryCar::IsProperTarget(Engine::Collider& collider) {
    const VehiclesManager* manager = VehiclesManager::Instance();
    const DeliveryCarVehicle* van = manager ? manager->GetDeliveryCar() : nullptr;
    return van && van->GetMainCollider() == &collider;
}

}  // namespace Tollmere
