/*
 * Runs one customer spot through its order. SetWaitingPackage binds a parcel, sets the minimap
 * icon and turns the triggers on or off. Entering a trigger tries to show the customer through
 * NpcManager; if none can appear yet, the spot may open its info panel and retry on clock changes
 * until one does. Leaving hides the figure but keeps the reference, so the same customer returns
 * on the next visit. Minimap availability follows the same clock event through a separate handler.
 */
#include "game/world/city/NpcCityPoint.h"

#include "game/core/GameTimeManager.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/city/NpcManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/vehicles/VehiclesManager.h"

#include <algorithm>

namespace Tollmere {

namespace {
// Without an NpcManager this is false, so the spot behaves as it does outside the customer hours.
bool InNpcHours() {
    const NpcManager* npcs = NpcManager::Instance();
    return npcs && npcs->IsProperTimeForNpc();
}
}  // namespace

// The flag keeps a second Init from adding the minimap handler twice. It stays false while there
// is no clock, so a later Init can still subscribe.
void NpcCityPoint::Init() {
    if (auto* item = gameMinimapItem.get()) item->SetNpcCityPoint(this);
    if (auto* clock = GameTimeManager::Instance(); clock && !tickSubscribed_) {
        clock->OnDayTimeChanged.Add(this, &NpcCityPoint::SetMinimapItemsAvailability);
        tickSubscribed_ = true;
    }
}

// Both clock handlers are removed whether or not a retry is armed, so the clock does not call back
// into a destroyed spot.
void NpcCityPoint::OnDestroy() {
    if (auto* clock = GameTimeManager::Instance()) {
        clock->OnDayTimeChanged.Remove(this, &NpcCityPoint::SetMinimapItemsAvailability);
        clock->OnDayTimeChanged.Remove(this, &NpcCityPoint::TryShowNpc);
    }
    SetTriggersSubscribed(false);
}

bool NpcCityPoint::HasDeliveryPackage() const {
    const Package* parcel = package.get();
    return parcel && parcel->DeliveryOrder && parcel->DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity;
}

bool NpcCityPoint::HasPickupPackage() const {
    const Package* parcel = package.get();
    return parcel && parcel->DeliveryOrder && parcel->DeliveryOrder->Type == DeliveryOrderType::PickupFromCity;
}

// A customer that exists but is hidden counts as not active, which is how TriggerEnter tells
// whether ShowNpc worked.
bool NpcCityPoint::IsNpcActive() const {
    const Tollmere::Npc* figure = npc.get();
    return figure && figure->sceneObject().activeSelf();
}

void NpcCityPoint::SetTriggersSubscribed(bool value) {
    for (Trigger* trigger :
         {static_cast<Trigger*>(triggerPlayer.get()), static_cast<Trigger*>(triggerDeliveryCar.get())}) {
        if (!trigger) continue;
        // Removing before adding leaves one subscription per trigger, however often a parcel is
        // set. Both triggers share the same handlers, which therefore cannot tell which of them
        // fired.
        trigger->TriggerEnter.Remove(this, &NpcCityPoint::TriggerEnter);
        trigger->TriggerExit.Remove(this, &NpcCityPoint::TriggerExit);
        if (value) {
            trigger->TriggerEnter.Add(this, &NpcCityPoint::TriggerEnter);
            trigger->TriggerExit.Add(this, &NpcCityPoint::TriggerExit);
        }
    }
    triggersSubscribed_ = value;
}

// Setting the parcel that is already here keeps its customer. Null drops the customer and silences
// the triggers, but leaves the minimap icon as it was.
void NpcCityPoint::SetWaitingPackage(Package* parcel) {
    // The customer of the spot's earlier order is not this order's: one that walks off after its
    // hand-over is left to it, one still waiting goes. Kept, it would show again for the next order
    // and take the wrong kind of parcel.
    if (parcel != package.get()) ForgetCustomer();
    package = Engine::Ref<Package>(parcel);
    SetTriggersSubscribed(parcel != nullptr);
    if (!parcel || !parcel->DeliveryOrder) return;
    const bool pickup = parcel->DeliveryOrder->Type == DeliveryOrderType::PickupFromCity;
    if (auto* item = gameMinimapItem.get()) {
        item->SetSprite(pickup ? waitForPickupMinimapItemSprite : waitForDeliveryMinimapItemSprite);
        item->SetType(pickup ? GameMinimapItemTypes::Pickup : GameMinimapItemTypes::Delivery);
    }
    if (pickup) {
        // It waits here, hidden, until a customer takes it into its hands.
        parcel->sceneObject().SetActive(false);
        parcel->transform().SetPosition(transform().position());
    }
}

// Only a customer still in packageNpcList is destroyed. ReleaseNpcAfterCompletedOrder takes its
// customer off that list before freeing the spot, so a figure on its way out survives this call.
// The cast is needed because the list holds interface pointers, not Npc pointers.
void NpcCityPoint::ForgetCustomer() {
    Tollmere::Npc* figure = npc.get();
    npc = {};
    auto* customer = dynamic_cast<IPackageNpc*>(figure);
    NpcManager* npcs = NpcManager::Instance();
    if (!customer || !npcs) return;
    const auto& waiting = npcs->packageNpcList;
    if (std::find(waiting.begin(), waiting.end(), customer) != waiting.end()) npcs->DespawnPackageNpc(customer);
}

void NpcCityPoint::SetCantShowInfoActive(bool value) {
    if (auto* info = cantShowNpcInfo.get()) info->sceneObject().SetActive(value);
}

bool NpcCityPoint::CantShowInfoActive() const {
    const CantShowNpcInfo* info = cantShowNpcInfo.get();
    return info && info->sceneObject().activeSelf();
}

// Removing first keeps repeated entries from running TryShowNpc several times per clock change.
// Without a clock nothing is armed.
void NpcCityPoint::ArmRetry() {
    auto* clock = GameTimeManager::Instance();
    if (!clock) return;
    clock->OnDayTimeChanged.Remove(this, &NpcCityPoint::TryShowNpc);
    clock->OnDayTimeChanged.Add(this, &NpcCityPoint::TryShowNpc);
    retryArmed_ = true;
}

void NpcCityPoint::DisarmRetry() {
    if (auto* clock = GameTimeManager::Instance()) clock->OnDayTimeChanged.Remove(this, &NpcCityPoint::TryShowNpc);
    retryArmed_ = false;
}

// PlayerEnterPoint is raised on every path once there is a parcel with an order, even if no
// customer appears. Outside the hours, a pickup always opens the panel and arms the retry, while a
// delivery does so only if the delivery car holds the parcel.
void NpcCityPoint::TriggerEnter(Engine::Collider&) {
    Package* parcel = package.get();
    if (!parcel || !parcel->DeliveryOrder) return;
    ShowNpc();
    if (IsNpcActive()) {
        PlayerEnterPoint.Raise(this);
        return;
    }
    const bool delivery = parcel->DeliveryOrder->Type == DeliveryOrderType::DeliveryToCity;
    const NpcManager* npcs = NpcManager::Instance();
    if (InNpcHours()) {
        // The flag for this kind is already set, so something else held the figure back, such as
        // unrevealed pickup points or a failed spawn. No retry is armed for that.
        if (npcs && ((delivery && npcs->ShowDeliveryNpc) || (!delivery && npcs->ShowPickupNpc))) {
            PlayerEnterPoint.Raise(this);
            return;
        }
        SetCantShowInfoActive(false);
        ArmRetry();
        PlayerEnterPoint.Raise(this);
        return;
    }
    if (!delivery || VehiclesManager::DeliveryCarContainsPackage(*parcel)) {
        SetCantShowInfoActive(true);
        ArmRetry();
    }
    PlayerEnterPoint.Raise(this);
}

// Spawns at most one figure per order and reuses it afterwards. A failed spawn leaves npc empty,
// so the next call tries again.
void NpcCityPoint::ShowNpc() {
    Package* parcel = package.get();
    if (!InNpcHours() || !parcel || !parcel->DeliveryOrder) return;
    const auto& order = *parcel->DeliveryOrder;
    if (order.Type == DeliveryOrderType::PickupFromCity && order.State == DeliveryOrderState::WaitToBePickup &&
        !MinimapManager::PickupPointsRevealed())
        return;
    // An existing figure is shown before the manager's ShowPickupNpc and ShowDeliveryNpc flags are
    // looked at; those gate only new spawns.
    if (Tollmere::Npc* figure = npc.get()) {
        figure->sceneObject().SetActive(true);
        return;
    }
    NpcManager* npcs = NpcManager::Instance();
    if (!npcs) return;
    if (order.Type == DeliveryOrderType::PickupFromCity && npcs->ShowPickupNpc)
        npc = Engine::Ref<Tollmere::Npc>(npcs->SpawnWaitForPickupNpc(*this, *parcel));
    else if (order.Type == DeliveryOrderType::DeliveryToCity && npcs->ShowDeliveryNpc)
        npc = Engine::Ref<Tollmere::Npc>(npcs->SpawnWaitForDeliveryNpc(*this, *parcel));
}

void NpcCityPoint::HideNpc() {
    if (Tollmere::Npc* figure = npc.get()) figure->Hide();
}

// Runs on each clock change while armed. With hours starting at 28800, calls at earlier times do
// nothing and the first one at or after it can bring the customer. It then removes itself during
// the event's own raise, which the event has to tolerate.
void NpcCityPoint::TryShowNpc(float) {
    ShowNpc();
    if (IsNpcActive()) DisarmRetry();
    if (InNpcHours() && CantShowInfoActive()) SetCantShowInfoActive(false);
}

void NpcCityPoint::TriggerExit(Engine::Collider&) {
    if (!package.get()) return;
    if (npc.get()) HideNpc();
    if (CantShowInfoActive()) {
        SetCantShowInfoActive(false);
        DisarmRetry();
    }
}

// The argument is ignored; availability is worked out again from the customer hours, and only
// while a parcel is set.
void NpcCityPoint::SetMinimapItemsAvailability(float) {
    if (!package.get()) return;
    if (auto* item = gameMinimapItem.get()) item->UpdateAvailability(InNpcHours());
}

}  // namespace Tollmere
