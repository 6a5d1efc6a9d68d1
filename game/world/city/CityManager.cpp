/*
 * Splits the city's customer spots into free and occupied ones and ties parcels to them through
 * the spot id in their delivery order. Initialize has to run first, because it checks the scene,
 * initialises the spots and fills the free list that later calls draw from. Preparing a parcel
 * moves its spot to the occupied list and gives it the parcel; releasing the spot undoes both. The
 * code also passes the player's transform to the traffic system and switches the map markers of
 * spots.
 */
#include "game/world/city/CityManager.h"

#include "game/core/MyExtensions.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/PlayerManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <set>

namespace Tollmere {

namespace {
using PointRef = Engine::Ref<NpcCityPoint>;

// Compares addresses, not ids, so two spots that share an id stay distinct and an empty reference
// never matches.
bool Contains(const std::vector<PointRef>& list, const NpcCityPoint& point) {
    return std::any_of(list.begin(), list.end(), [&](const PointRef& p) { return p.get() == &point; });
}
void Erase(std::vector<PointRef>& list, const NpcCityPoint& point) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const PointRef& p) { return p.get() == &point; }),
               list.end());
}

void AddMinimapItemToHighlight(GameMinimapItem& item) {
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->AddMinimapItemToHighlight(&item);
}
void RemoveMinimapItemOfHighlight(GameMinimapItem& item) {
    if (MinimapManager* minimap = MinimapManager::Instance()) minimap->RemoveMinimapItemOfHighlight(&item);
}
}  // namespace

void CityManager::Initialize() {
    // Problems are only logged; start-up goes on with the scene as it is.
    for (const std::string& error : Validate()) Engine::Debug::LogError(error);
    if (const std::string warning = CheckSpotsHoldTheDailyDemand(); !warning.empty())
        Engine::Debug::LogWarning(warning);
    for (auto& point : npcPoints)
        if (NpcCityPoint* spot = point.get()) spot->Init();
    // Both lists are rebuilt from npcPoints, so a second run starts again with every existing spot
    // free.
    freePoints.clear();
    for (auto& point : npcPoints)
        if (point.get()) freePoints.push_back(point);
    occupiedPoints.clear();
    // The flag keeps a repeated Initialize from registering the handler twice, and tells OnDestroy
    // whether there is anything to remove.
    if (!subscribed_) {
        PlayerManager::PlayerSpawned.Add(this, &CityManager::OnPlayerSpawned);
        subscribed_ = true;
    }
}

void CityManager::OnDestroy() {
    if (subscribed_) PlayerManager::PlayerSpawned.Remove(this, &CityManager::OnPlayerSpawned);
}

void CityManager::OnPlayerSpawned() {
    auto* manager = PlayerManager::Instance();
    PlayerController* player = manager ? manager->Player() : nullptr;
    // Without a player the traffic system keeps the transform it already had.
    if (auto* traffic = trafficSystem.get(); traffic && player) traffic->SetPlayer(&player->transform());
}

std::vector<std::string> CityManager::Validate() const {
    std::vector<std::string> errors;
    std::set<int> ids;
    for (const auto& point : npcPoints) {
        const NpcCityPoint* spot = point.get();
        if (!spot) continue;
        // GetPoint returns the first match in list order, so a second spot with the same id could
        // not be reached through an order.
        if (!ids.insert(spot->id).second)
            errors.push_back(Engine::Format("CityManager: the customer spot id {0} is used twice ('{1}')", spot->id,
                                            spot->sceneObject().name()));
        // PreparePointForPackage uses -1 for a parcel without an order, so a spot with that id
        // would be mistaken for its target.
        if (spot->id == -1)
            errors.push_back(
                Engine::Format("CityManager: the customer spot '{0}' has the id -1, which no order can name",
                               spot->sceneObject().name()));
        // A spot whose trigger reports no arrival never shows its customer.
        const TriggerPlayer* trigger = spot->triggerPlayer.get();
        if (!trigger || !trigger->useTriggerEnter || !trigger->useTriggerExit)
            errors.push_back(Engine::Format(
                "CityManager: the customer spot '{0}' has no player trigger reporting arrivals and departures",
                spot->sceneObject().name()));
        if (!spot->LeavePoint())
            errors.push_back(Engine::Format(
                "CityManager: the customer spot '{0}' has no leave point; its customers vanish where they stand",
                spot->sceneObject().name()));
    }
    return errors;
}

NpcCityPoint* CityManager::GetPoint(int id) const {
    for (const auto& point : npcPoints)
        if (NpcCityPoint* spot = point.get(); spot && spot->id == id) return spot;
    return nullptr;
}

NpcCityPoint* CityManager::GetRandomFreePoint() const {
    std::vector<NpcCityPoint*> free;
    // Empty references are dropped before the draw, so they cannot be picked.
    for (const auto& point : freePoints)
        if (NpcCityPoint* spot = point.get()) free.push_back(spot);
    return MyExtensions::PickUpRandom(free);
}

void CityManager::PreparePointForPackage(Package& parcel) {
    const int pointId = parcel.DeliveryOrder ? parcel.DeliveryOrder->CityPointId : -1;
    NpcCityPoint* spot = GetPoint(pointId);
    if (!spot) {
        Engine::Debug::Log(Engine::Format("Not found point city point with id: {0}", pointId));
        return;
    }
    // Does nothing when the spot is already occupied, yet the next line still runs: a second
    // parcel for the same spot replaces the first.
    RegisterOccupiedPoint(*spot);
    spot->SetWaitingPackage(&parcel);
}

void CityManager::RegisterOccupiedPoint(NpcCityPoint& point) {
    // Only a spot that is in the free list and not in the occupied one may move. This keeps each
    // spot in one list at a time and ignores spots outside the city.
    if (!Contains(freePoints, point) || Contains(occupiedPoints, point)) return;
    Erase(freePoints, point);
    occupiedPoints.emplace_back(point);
}

void CityManager::ReleaseOccupiedPoint(NpcCityPoint& point) {
    // The mirror of the check in RegisterOccupiedPoint: releasing a spot twice must not add it to
    // the free list twice.
    if (Contains(freePoints, point) || !Contains(occupiedPoints, point)) return;
    freePoints.emplace_back(point);
    Erase(occupiedPoints, point);
    // Cleared last, when both lists already show the spot as free.
    point.SetWaitingPackage(nullptr);
}

void CityManager::SetCityPointMinimapItemActiveForPackage(const Package& parcel, bool value) {
    if (!parcel.DeliveryOrder) return;
    NpcCityPoint* spot = GetPoint(parcel.DeliveryOrder->CityPointId);
    if (!spot) return;
    Engine::Debug::Log(Engine::Format("set package {0} minimapitem enabled {1}", parcel.Id, value ? "True" : "False"));
    GameMinimapItem* item = spot->GetGameMinimapItem();
    if (!item) return;
    item->SetEnabled(value);
    // The highlight follows the marker's state, so a marker that is switched off does not stay
    // highlighted.
    if (value)
        AddMinimapItemToHighlight(*item);
    else
        RemoveMinimapItemOfHighlight(*item);
}

void CityManager::SetPlayer(Engine::Transform* placement) {
    if (auto* traffic = trafficSystem.get()) traffic->SetPlayer(placement);
}

void CityManager::FillNpcPoints() {
    // Without a container the list ends up empty. The free and occupied lists do not change until
    // Initialize runs.
    npcPoints.clear();
    if (auto* container = npcPointsContainer.get())
        for (NpcCityPoint* spot : container->GetComponentsInChildren<NpcCityPoint>(true)) npcPoints.emplace_back(*spot);
}

void CityManager::FillNpcPointsIds() {
    // Gives each spot one more than the largest id among the others, using ids already changed in
    // this pass. Ids 0, 0, 0 become 1, 2, 3, while 1, 2, 3 become 4, 5, 6. Existing ids therefore
    // change on a further run, and orders that name the old ones no longer match.
    for (auto& point : npcPoints) {
        NpcCityPoint* spot = point.get();
        if (!spot) continue;
        int largest = 0;
        bool any = false;
        for (auto& other : npcPoints)
            if (other.get() && other.get() != spot && (!any || other->id > largest)) {
                largest = other->id;
                any = true;
            }
        spot->id = any ? largest + 1 : 1;
    }
}

// ---- load check ----

CityManager::DailyDemand CityManager::LargestDailyDemand(
    const std::vector<std::shared_ptr<DeliveryContract>>& contracts, int pickupsPerDay) {
    DailyDemand largest;
    largest.pickups = pickupsPerDay;
    for (int weekday = 0; weekday < 7; ++weekday) {
        DailyDemand day{static_cast<DayType>(weekday), 0, pickupsPerDay};
        for (const auto& contract : contracts) {
            if (!contract || !contract->NewPackagesComingOnDay(day.day)) continue;
            // A contract counts with its most demanding level. With level maxima of 2 + 3 and 4 +
            // 3 it adds 7, whatever level it is at now.
            int most = 0;
            for (const auto& level : contract->levels)
                most = std::max(most, level.EverydayNewDeliveryPackagesPriorityCountRange.max +
                                          level.EverydayNewDeliveryPackagesNonPriorityCountRange.max);
            day.deliveries += most;
        }
        // Strictly greater, so the earliest weekday wins a tie. If no contract has a truck, the
        // result stays Monday with the pick-ups alone.
        if (day.Spots() > largest.Spots()) largest = day;
    }
    return largest;
}

std::string CityManager::CheckSpotsHoldTheDailyDemand() const {
    const DeliveryContractsManager* contracts = DeliveryContractsManager::Instance();
    const PackagesManager* parcels = PackagesManager::Instance();
    // Without the contracts there is no demand to compare, so no warning is given.
    if (!contracts) return {};
    const int pickups =
        parcels ? parcels->newDayNewPickupPackagesCountRange.max + parcels->randomPickupPackagesCountRange.max : 0;
    const DailyDemand demand = LargestDailyDemand(contracts->GetAllContracts(), pickups);
    const auto spots =
        static_cast<int>(std::count_if(npcPoints.begin(), npcPoints.end(), [](const PointRef& p) { return p.get(); }));
    // Equality is enough: 12 deliveries and 4 pick-ups need 16 spots, and 16 existing spots pass
    // while 15 give the warning.
    if (spots >= demand.Spots()) return {};
    return Engine::Format(
        "CityManager: {0} customer spots cannot hold the largest daily demand, {1} on {2} ({3} deliveries and {4} "
        "pick-ups); "
        "a truck that finds no free spot brings fewer parcels",
        spots, demand.Spots(), ToString(demand.day), demand.deliveries, demand.pickups);
}

}  // namespace Tollmere
