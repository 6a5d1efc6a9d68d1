#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/city/NpcCityPoint.h"
#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/Ref.h"
#include "platform/core/Vector2.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <string>
#include <vector>

namespace Tollmere {

// A customer figure type: its id and the templates of its two kinds of customer.
struct NpcData {
    int id = 0;
    std::string waitForDeliveryTemplate;
    std::string waitForPickupTemplate;

    const std::string& GetWaitForDeliveryTemplate() const { return waitForDeliveryTemplate; }
    const std::string& GetWaitForPickupTemplate() const { return waitForPickupTemplate; }
};

// A customer alive and serving an order.
class IPackageNpc {
public:
    virtual ~IPackageNpc() = default;
    virtual NpcCityPoint* GetPoint() const = 0;
    virtual Npc* GetNpc() = 0;
};

// The customer hours with their daily messages, the figure types and the customers themselves.
class NpcManager : public VorlGames::Common::Singleton<NpcManager>,
                   public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    std::vector<NpcData> npcData;
    // x = start, y = end of the customer hours, in seconds of the day.
    Engine::Vector2 timeBetweenNpcShow{28800.0f, 72000.0f};

    std::vector<IPackageNpc*> packageNpcList;
    std::vector<int> npcDataIds;
    std::string NpcStartShowText;
    std::string NpcEndShowText;
    bool shownNpcStartShowInfo = false;
    bool shownNpcEndShowInfo = false;
    std::vector<int> nextNpc;
    // Customers of each kind appear once these objectives are completed (at once without one).
    Engine::Ref<TutorialObjective> minTutorialStepToShowDeliveryNpc;
    Engine::Ref<TutorialObjective> minTutorialStepToShowPickupNpc;
    bool ShowDeliveryNpc = false;
    bool ShowPickupNpc = false;

    float StartShowNpcTime() const { return timeBetweenNpcShow.x; }
    float EndShowNpcTime() const { return timeBetweenNpcShow.y; }

    int InitializeOrder() const override { return GameInitializables::DEFAULT; }
    void Initialize() override;
    bool IsProperTimeForNpc() const;
    void OnDayChanged();
    int GetRandomNpcId();
    const NpcData* FindNpcData(int id) const;
    const NpcData* GetRandomNpc() const;
    Npc* SpawnWaitForDeliveryNpc(NpcCityPoint& point, Package& parcel);
    Npc* SpawnWaitForPickupNpc(NpcCityPoint& point, Package& parcel);
    void ReleaseNpcAfterCompletedOrder(IPackageNpc& customer);
    bool DespawnPackageNpc(IPackageNpc* customer);

    // Repeated figure ids and customer hours that are not a window of the day, one line each.
    std::vector<std::string> Validate() const;

protected:
    void OnDestroy() override;

private:
    void CheckMessages(float dayFraction);
    Engine::Routine LeaveAndDestroy(Engine::Ref<Npc> figure, Engine::Ref<Engine::Transform> leavePoint);
    bool subscribed_ = false;
};

}  // namespace Tollmere
