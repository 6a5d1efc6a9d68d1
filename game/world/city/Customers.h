/*
 * Declares the two kinds of customer, which share the figure from Npc and the access to figure and
 * spot from IPackageNpc. One takes a parcel in through IPackageInput, the other gives one out
 * through IPackageOutput. Each must be given its spot and its parcel before it can serve, and
 * setting a parcel also resets its done flag.
 */
#pragma once

#include "game/world/city/Npc.h"
#include "game/world/city/NpcManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "platform/core/Event.h"
#include "platform/core/Task.h"

#include <memory>

namespace VorlGames::VorlAudio::Runtime::Scripts {
class Sound;
}

namespace Tollmere {

// A customer waiting at its spot for one parcel, paying for it once handed over.
class WaitForDeliveryNpc : public Npc, public IPackageNpc, public IPackageInput {
public:
    // Scene settings.
    Engine::Ref<Engine::Transform> intoPoint;
    Engine::Ref<Engine::SceneObject> packageIdCanvas;
    Engine::Ref<Engine::Render::WorldText> packageText;
    Engine::Ref<Engine::Transform> packagePoint;
    Engine::Ref<Engine::Transform> packageHandsPoint;
    // Shown at the hand-over; its interaction calls OnGetMoney, which completes the order.
    Engine::Ref<NpcMoneyInteractable> moneyInteractable;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> getMoneySound;

    Engine::Ref<Tollmere::NpcCityPoint> npcCityPoint;
    // Compared by address and kept after the hand-over, until the customer has been paid and
    // carries the parcel off.
    Engine::Ref<Package> waitForPackage;
    // Set when the parcel is accepted, not when the money is taken.
    bool deliveryDone = false;

    // Static and without arguments: all delivery customers share it, and a listener is not told
    // which one raised it.
    static inline Engine::Event<> OnGivePackageEvent;
    static inline Engine::Event<> OnGetMoneyEvent;

    Engine::Transform* MoneyPoint() const;

    void SetPoint(Tollmere::NpcCityPoint& point) { npcCityPoint = Engine::Ref<Tollmere::NpcCityPoint>(point); }
    void SetWaitForPackage(Package* package);
    void SetPackageTextActive(bool on);
    // Only the awaited parcel itself: a parcel elsewhere may carry the same id text.
    bool CanGetPackage(const Package& package) const { return waitForPackage.get() == &package; }

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    // Stays true after the hand-over, unlike the pick-up customer's version, because the parcel
    // reference is kept.
    bool ShouldShowInteractionInfo() override { return waitForPackage.get() != nullptr; }
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
    void PlayWalkAnim() override;

    // IPackageNpc
    Npc* GetNpc() override { return this; }
    Tollmere::NpcCityPoint* GetPoint() const override { return npcCityPoint.get(); }
    // IPackageInput
    Engine::Transform* PackageInputPoint() override { return intoPoint.get(); }
    bool TryAddPackage(Package& package) override;
    // Uses packagePoint; AddPackageToHandsAnim uses packageHandsPoint once the money is taken.
    void AddPackageAnim(Package& package) override;

    void AddPackageToHandsAnim(Package& package);
    void OnGivePackage();
    void GiveMoney();
    void OnGetMoney();

private:
    void MoveIntoSocket(Package& package, Engine::Transform* socket);
    // Unlocks the money one second after GiveMoney has shown it.
    Engine::Task<> EnableMoneyAfterDelay();
};

// A customer holding a parcel to be picked up.
class WaitForPickupNpc : public Npc, public IPackageNpc, public IPackageOutput {
public:
    // Scene settings.
    Engine::Ref<Engine::Transform> outPoint;
    Engine::Ref<Engine::SceneObject> packageIdCanvas;
    Engine::Ref<Engine::Render::WorldText> packageText;
    Engine::Ref<Engine::Transform> packagePoint;
    std::shared_ptr<VorlGames::VorlAudio::Runtime::Scripts::Sound> getPackageSound;

    Engine::Ref<Tollmere::NpcCityPoint> npcCityPoint;
    // Emptied at the hand-over, so an empty reference can mean either no order or a finished one;
    // pickupDone tells them apart.
    Engine::Ref<Package> package;
    bool pickupDone = false;

    Engine::Transform* PackageOutputPoint() const { return outPoint.get(); }
    void SetPoint(Tollmere::NpcCityPoint& point) { npcCityPoint = Engine::Ref<Tollmere::NpcCityPoint>(point); }
    void SetPackage(Package* parcel);
    void SetPackageTextActive(bool on);
    // Ignores which parcel is asked for: what counts is that the customer still holds one.
    bool CanGivePackage(const Package&) const { return package.get() != nullptr && !pickupDone; }

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowInteractionInfo() override { return package.get() != nullptr && !pickupDone; }
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
    void PlayWalkAnim() override;

    Npc* GetNpc() override { return this; }
    Tollmere::NpcCityPoint* GetPoint() const override { return npcCityPoint.get(); }
    bool TryRemovePackage(Package& parcel) override;

protected:
    void OnEnable() override;
};

}  // namespace Tollmere
