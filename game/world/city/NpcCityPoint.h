/*
 * Declares the city spot where a customer receives or hands over a parcel. The spot refers to its
 * parcel, its customer and its scene parts through Refs, and the accessors return null when one is
 * not set. Control arrives from trigger events and from the clock, whose handlers take a day
 * fraction.
 */
#pragma once

#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/city/Npc.h"
#include "game/world/parcels/Package.h"
#include "game/world/interaction/Trigger.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"
#include "platform/render/Sprite.h"

#include <memory>

namespace Tollmere {

// A customer spot in the city, named by its id in every city order.
class NpcCityPoint : public Engine::SceneBehaviour {
public:
    // Scene settings.
    int id = 0;
    Engine::Ref<Engine::Transform> leavePoint;
    Engine::Ref<TriggerPlayer> triggerPlayer;
    Engine::Ref<TriggerDeliveryCar> triggerDeliveryCar;
    Engine::Ref<Tollmere::GameMinimapItem> gameMinimapItem;
    std::shared_ptr<Engine::Render::Sprite> waitForDeliveryMinimapItemSprite;
    std::shared_ptr<Engine::Render::Sprite> waitForPickupMinimapItemSprite;
    Engine::Ref<CantShowNpcInfo> cantShowNpcInfo;

    // Change this through SetWaitingPackage, which also updates the triggers, the icon and the
    // previous customer.
    Engine::Ref<Package> package;
    // Filled by ShowNpc and cleared by ForgetCustomer; it stays set while the figure is hidden.
    Engine::Ref<Tollmere::Npc> npc;

    // Shared by all spots, so listeners use the argument to tell which one was entered.
    static inline Engine::Event<NpcCityPoint*> PlayerEnterPoint;

    void Init();
    void SetWaitingPackage(Package* parcel);
    Package* GetPackage() const { return package.get(); }
    Tollmere::Npc* GetNpc() const { return npc.get(); }
    bool HasPackage() const { return package.get() != nullptr; }
    bool HasDeliveryPackage() const;
    bool HasPickupPackage() const;
    bool IsNpcActive() const;
    int Id() const { return id; }
    Engine::Transform* LeavePoint() const { return leavePoint.get(); }
    Tollmere::GameMinimapItem* GetGameMinimapItem() const { return gameMinimapItem.get(); }

    void ShowNpc();
    void HideNpc();
    void TryShowNpc(float dayFraction);
    void SetMinimapItemsAvailability(float dayFraction);
    void TriggerEnter(Engine::Collider& other);
    void TriggerExit(Engine::Collider& other);
    bool IsRetryArmed() const { return retryArmed_; }

protected:
    void OnDestroy() override;

private:
    void SetTriggersSubscribed(bool value);
    void ArmRetry();
    void ForgetCustomer();
    void DisarmRetry();
    void SetCantShowInfoActive(bool value);
    bool CantShowInfoActive() const;

    bool triggersSubscribed_ = false;
    bool retryArmed_ = false;
    // Covers only the minimap handler; the retry handler is tracked by retryArmed_.
    bool tickSubscribed_ = false;
};

}  // namespace Tollmere
