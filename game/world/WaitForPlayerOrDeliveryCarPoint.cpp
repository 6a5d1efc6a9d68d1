/*
 * Listens to two triggers, one for the player and one for the delivery car, with one shared
 * handler, from Start until OnDestroy.
 */
#include "game/world/WaitForPlayerOrDeliveryCarPoint.h"

#include "game/core/GameText.h"
#include "game/ui/UIManager.h"

namespace Tollmere {

namespace {
// The player's route joins with the minimap; until then no destination is in it.
bool RemoveRouteMinimapItem(GameMinimapItem*) { return false; }
}  // namespace

void WaitForPlayerOrDeliveryCarPoint::Start() {
    // Either trigger may be left unset, so each is checked by itself.
    if (auto* trigger = triggerPlayer.get()) trigger->TriggerEnter.Add(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
    if (auto* trigger = triggerDeliveryCar.get()) trigger->TriggerEnter.Add(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
}

void WaitForPlayerOrDeliveryCarPoint::OnDestroy() {
    // Undoes Start with the same object and method pair; a trigger that outlives this object would
    // otherwise call into a destroyed one.
    if (auto* trigger = triggerPlayer.get()) trigger->TriggerEnter.Remove(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
    if (auto* trigger = triggerDeliveryCar.get()) trigger->TriggerEnter.Remove(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
}

void WaitForPlayerOrDeliveryCarPoint::OnReached(Engine::Collider&) {
    if (!RemoveRouteMinimapItem(gameMinimapItem.get())) return;
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(GameText::Localize("UI_DESTINATION_REACHED"), -1.0f);
}

}  // namespace Tollmere
