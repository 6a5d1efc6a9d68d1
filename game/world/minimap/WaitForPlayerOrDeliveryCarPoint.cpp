/*
 * Ends a route destination once the player or the van reaches it. Start puts one handler on both
 * triggers and OnDestroy takes it off again; the handler asks MinimapManager to drop the marker
 * from the route.
 */
#include "game/world/minimap/WaitForPlayerOrDeliveryCarPoint.h"

#include "studio/localization/GameText.h"
#include "game/ui/UIManager.h"
#include "game/world/minimap/MinimapManager.h"

namespace Tollmere {

namespace {
bool RemoveRouteMinimapItem(GameMinimapItem* item) {
    MinimapManager* minimap = MinimapManager::Instance();
    return minimap && minimap->RemoveRouteMinimapItem(item);
}
}  // namespace

void WaitForPlayerOrDeliveryCarPoint::Start() {
    if (auto* trigger = triggerPlayer.get())
        trigger->TriggerEnter.Add(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
    if (auto* trigger = triggerDeliveryCar.get())
        trigger->TriggerEnter.Add(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
}

void WaitForPlayerOrDeliveryCarPoint::OnDestroy() {
    if (auto* trigger = triggerPlayer.get())
        trigger->TriggerEnter.Remove(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
    if (auto* trigger = triggerDeliveryCar.get())
        trigger->TriggerEnter.Remove(this, &WaitForPlayerOrDeliveryCarPoint::OnReached);
}

void WaitForPlayerOrDeliveryCarPoint::OnReached(Engine::Collider&) {
    // The arrival notice hangs on the removal: without a manager, or when the manager reports
    // false, entering a trigger shows nothing.
    if (!RemoveRouteMinimapItem(gameMinimapItem.get())) return;
    if (auto* ui = UIManager::Instance()) ui->ShowQuickInfo(GameText::Localize("UI_DESTINATION_REACHED"), -1.0f);
}

}  // namespace Tollmere
