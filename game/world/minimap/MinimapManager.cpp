/*
 * Keeps an ordered list of destination markers and rebuilds a chain of route objects from it, the
 * first leg starting at the player and each later one at the stop before. Map clicks, restored
 * save keys and the automatic planner all go through OnRouteDestinationMinimapClick, which toggles
 * a marker, rebuilds the legs and raises the events. SaveData turns the list into keys, and
 * Initialize resolves them again through TryParseTarget. The distance, the fuel estimate and the
 * return to the route read the active legs, not the destination list.
 */
#include "game/world/minimap/MinimapManager.h"

#include "game/core/GameDataSaver.h"
#include "game/core/GameManager.h"
#include "game/world/city/CityManager.h"
#include "game/world/minimap/MinimapRouteServices.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerBase.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/vehicles/Vehicle.h"
#include "platform/core/Debug.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace Tollmere {

namespace {
using Engine::Format;
using Engine::Minimap::MinimapRoute;
using Engine::Vector3;

PlayerController* CurrentPlayer() {
    PlayerManager* players = PlayerManager::Instance();
    return players ? players->Player() : nullptr;
}

// Where the player is on the map: the player's marker, or the player itself.
Engine::Transform* PlayerPositionObject() {
    PlayerController* player = CurrentPlayer();
    if (!player) return nullptr;
    if (GameMinimapItem* item = player->GameMinimapItem()) return &item->transform();
    return &player->transform();
}

// The part of `key` after the first `prefix.size() + 1` characters; none when the key is that short.
bool TailAfterPrefix(const std::string& key, std::string_view prefix, std::string& tail) {
    // The extra character is the separator. "Upgrade" has 7 characters, so "Upgrade_abc" is cut at
    // 8 and leaves "abc"; "Upgrade" alone fails, and "Upgrade_" succeeds with an empty tail.
    const std::size_t cut = prefix.size() + 1;
    if (key.size() < cut) return false;
    tail = key.substr(cut);
    return true;
}

// A parcel and the customer spot it goes to or comes from, as the planner sees them.
struct PlannedParcel {
    Package* package;
    GameMinimapItem* item;
    bool delivery;
};

GameMinimapItem* EnabledPointItem(const Package& package) {
    const CityManager* city = CityManager::Instance();
    if (!city || !package.DeliveryOrder) return nullptr;
    NpcCityPoint* point = city->GetPoint(package.DeliveryOrder->CityPointId);
    GameMinimapItem* item = point ? point->GetGameMinimapItem() : nullptr;
    // A parcel whose marker is disabled counts as having no marker, which keeps it out of the
    // automatic plan.
    return item && item->enabled() ? item : nullptr;
}

std::string Describe(const std::vector<PlannedParcel>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int point = list[i].package->DeliveryOrder ? list[i].package->DeliveryOrder->CityPointId : 0;
        out += (i ? ", " : "") + Format("id: {0}, citypoint: {1}", list[i].package->Id, point);
    }
    return out;
}
}  // namespace

IMinimapRouteServices* MinimapManager::RouteServices() {
    // The scene is searched on each call and nothing is cached, so callers must test for null each
    // time.
    return Engine::Object::FindFirstComponent<IMinimapRouteServices>();
}

void MinimapManager::Initialize() {
    // The restore below replays clicks, and a click toggles. Destinations left from an earlier
    // call would be taken out by it instead of being added.
    routeDestinations.clear();
    activeMinimapRoutes.clear();
    if (auto* camera = fullScreenMinimapCamera.get()) camera->sceneObject().SetActive(false);

    std::vector<GameMinimapItem*> restored;
    if (GameDataSaver* saver = GameDataSaver::Instance())
        if (auto keys = saver->GetMinimapRouteTargets())
            for (const std::string& key : *keys)
                if (GameMinimapItem* item = TryParseTarget(key)) restored.push_back(item);
    // Replaying in saved order rebuilds the same chain under the usual length limit. Keys that
    // resolve to nothing, including the empty key of a None or Player marker, were dropped above.
    for (GameMinimapItem* item : restored) OnRouteDestinationMinimapClick(item);

    // The flag keeps a repeated Initialize from subscribing twice. It stays false while there is
    // no game manager, so a later call can still subscribe.
    if (GameManager* game = GameManager::Instance(); game && !subscribed_) {
        game->AfterLostFocus.Add(this, &MinimapManager::SaveData);
        subscribed_ = true;
    }
    // Only an unfinished objective needs a callback, here and in the two blocks below. Each
    // callback looks up its manager or service when it fires, so that object need not exist yet.
    if (TutorialObjective* objective = minTutorialStepToShowPickupPoints.get(); objective && !objective->Completed())
        objective->AddOnCompleteOnce(this, [] {
            if (PackagesManager* packages = PackagesManager::Instance()) packages->UpdatePickupPointsOnMinimapVisible();
        });
    if (TutorialObjective* objective = minTutorialStepToShowGasStationPoint.get(); objective && !objective->Completed())
        objective->AddOnCompleteOnce(this, [] {
            if (IMinimapRouteServices* services = RouteServices()) services->UpdateGasStationMinimapPointActive();
        });
    if (TutorialObjective* objective = minTutorialStepToShowUpgradesPoints.get(); objective && !objective->Completed())
        objective->AddOnCompleteOnce(this, [] {
            if (UpgradesContractsManager* upgrades = UpgradesContractsManager::Instance())
                upgrades->UpdateUpgradesMinimapPointsActive();
        });
}

void MinimapManager::OnDestroy() {
    if (GameManager* game = GameManager::Instance()) game->AfterLostFocus.Remove(this, &MinimapManager::SaveData);
}

std::vector<GameMinimapItem*> MinimapManager::RouteDestinations() const {
    std::vector<GameMinimapItem*> out;
    // Destroyed destinations are skipped but stay in the stored list until UpdateRoutes removes
    // them, so indices in the result can differ from those in routeDestinations.
    for (const auto& item : routeDestinations)
        if (GameMinimapItem* i = item.get()) out.push_back(i);
    return out;
}

GameMinimapItem* MinimapManager::TryParseTarget(const std::string& key) const {
    if (key == MinimapItem_Home) {
        const PlayerBase* base = PlayerBase::Instance();
        return base ? base->GameMinimapItem() : nullptr;
    }
    if (key == MinimapItem_GasStation) {
        IMinimapRouteServices* services = RouteServices();
        return services ? services->GetGasStationMinimapItem() : nullptr;
    }
    std::string tail;
    if (key.find(MinimapItem_Upgrade) != std::string::npos) {
        if (!TailAfterPrefix(key, MinimapItem_Upgrade, tail)) return nullptr;
        const UpgradesContractsManager* upgrades = UpgradesContractsManager::Instance();
        auto contract = upgrades ? upgrades->GetContract(tail) : nullptr;
        return contract ? contract->GetGameMinimapItem() : nullptr;
    }
    if (key.find(MinimapItem_NpcPoint) != std::string::npos) {
        if (!TailAfterPrefix(key, MinimapItem_NpcPoint, tail)) return nullptr;
        int id = 0;
        const char* end = tail.data() + tail.size();
        auto [last, error] = std::from_chars(tail.data(), end, id);
        // The whole tail must be a number that fits an int: "NpcPoint_12" gives 12, while
        // "NpcPoint_12a" or a number too large resolves to nothing.
        if (error != std::errc() || last != end || tail.empty()) return nullptr;
        const CityManager* city = CityManager::Instance();
        NpcCityPoint* point = city ? city->GetPoint(id) : nullptr;
        return point ? point->GetGameMinimapItem() : nullptr;
    }
    return nullptr;
}

bool MinimapManager::OnRouteDestinationMinimapClick(GameMinimapItem* item) {
    if (!item) return false;
    auto it = std::find_if(routeDestinations.begin(), routeDestinations.end(),
                           [item](const auto& i) { return i.get() == item; });
    if (it != routeDestinations.end()) {
        // Removal works even when the chain is full. Later stops move up one leg when the routes
        // are rebuilt.
        routeDestinations.erase(it);
    } else {
        // The chain holds at most one destination fewer than there are route objects. With 5
        // routes, a fourth stop passes because 3 + 1 is below 5, and a fifth is refused because 4
        // + 1 is not.
        if (static_cast<int>(routeDestinations.size()) + 1 >= static_cast<int>(minimapRoutes.size())) return false;
        routeDestinations.emplace_back(item);
    }
    // The legs are rebuilt before the events go out, so subscribers already see the new chain.
    UpdateRoutes();
    RoutesChanged.Raise();
    MapItemClicked.Raise(item);
    return true;
}

bool MinimapManager::RemoveRouteMinimapItem(GameMinimapItem* item) {
    if (!item) return false;
    auto it = std::find_if(routeDestinations.begin(), routeDestinations.end(),
                           [item](const auto& i) { return i.get() == item; });
    // The click toggles, so without this test removing a marker that is not in the chain would add
    // it.
    if (it == routeDestinations.end()) return false;
    return OnRouteDestinationMinimapClick(item);
}

void MinimapManager::StopActiveRoutes() {
    for (const auto& route : activeMinimapRoutes)
        if (MinimapRoute* r = route.get()) {
            r->StopRoute();
            // Clearing both end points also marks the route as free, since AddRoute takes only a
            // route that has neither.
            r->SetPoints(nullptr, nullptr);
        }
    activeMinimapRoutes.clear();
}

void MinimapManager::UpdateRoutes() {
    StopActiveRoutes();
    // Destinations destroyed since they were chosen leave the chain.
    std::erase_if(routeDestinations, [](const auto& item) { return item.get() == nullptr; });
    // Without a player this is null, and the first leg gets no start point.
    Engine::Transform* start = PlayerPositionObject();
    for (std::size_t i = 0; i < routeDestinations.size() && i < minimapRoutes.size(); ++i) {
        MinimapRoute* route = minimapRoutes[i].get();
        // An empty slot drops its leg without moving the start. With destinations A and B and slot
        // 0 empty, A gets no leg and route 1 runs from the player to B.
        if (!route) continue;
        Engine::Transform* destination = &routeDestinations[i]->transform();
        route->SetPoints(start, destination);
        route->StartRoute();
        activeMinimapRoutes.emplace_back(route);
        // Chains the legs: for A and B, route 0 runs from the player to A and route 1 from A to B.
        start = destination;
    }
}

void MinimapManager::ClearRoutes() {
    routeDestinations.clear();
    StopActiveRoutes();
    // Raised even when the chain was already empty. MapItemClicked is not raised, since no single
    // marker was chosen.
    RoutesChanged.Raise();
}

void MinimapManager::AddRoute(Engine::Transform* start, Engine::Transform* destination) {
    for (const auto& route : minimapRoutes) {
        MinimapRoute* r = route.get();
        // A route with even one end point set counts as taken. If none is free, the call does
        // nothing.
        if (!r || r->startPoint() || r->destinationPoint()) continue;
        r->SetPoints(start, destination);
        // This route does not join activeMinimapRoutes, so the distance total leaves it out and
        // StopActiveRoutes does not stop it.
        r->StartRoute();
        return;
    }
}

void MinimapManager::SaveData() {
    GameDataSaver* saver = GameDataSaver::Instance();
    if (!saver) return;
    std::vector<std::string> keys;
    for (GameMinimapItem* item : RouteDestinations()) keys.push_back(item->GetSaveData());
    saver->SetMinimapRouteTargets(std::move(keys));
}

float MinimapManager::GetAllRoutesDistance() const {
    float total = 0.0f;
    for (const auto& route : activeMinimapRoutes)
        if (const MinimapRoute* r = route.get())
            if (const Engine::Minimap::Route* current = r->currentRoute()) total += current->length;
    // A leg that has no current route adds nothing, so the total covers just the legs that have
    // one.
    return total;
}

float MinimapManager::GetAllRoutesEstimatedFuelUsage() const {
    // With the default of 185, a total of 370 gives 2 litres. The setting must be above zero for
    // the result to mean anything.
    return GetAllRoutesDistance() / estimatedDriveDistanceForOneFuelLitre;
}

void MinimapManager::OnFullScreenMinimapShow() {
    if (auto* camera = fullScreenMinimapCamera.get()) camera->sceneObject().SetActive(true);
    FullScreenMinimapVisiblilityChanged.Raise(true);
}

void MinimapManager::OnFullScreenMinimapHide() {
    if (auto* camera = fullScreenMinimapCamera.get()) camera->sceneObject().SetActive(false);
    FullScreenMinimapVisiblilityChanged.Raise(false);
}

void MinimapManager::SetRoutesLineWidth(float width) {
    // Covers the idle routes as well as the active ones, so a route started later already has the
    // right width.
    for (const auto& route : minimapRoutes)
        if (MinimapRoute* r = route.get()) r->lineWidth = width;
}

void MinimapManager::SetDefaultMinimapRouteLineWidth() { SetRoutesLineWidth(defaultMinimapRouteLineWidth); }
void MinimapManager::SetFullscreenMinimapRouteLineWidth() { SetRoutesLineWidth(onFullscreenMinimapRouteLineWidth); }

void MinimapManager::AddMinimapItemToHighlight(GameMinimapItem* item) {
    Engine::Minimap::MinimapRenderer* renderer = minimapRenderer.get();
    if (!item || !renderer || renderer->IsHighlighted(*item)) return;
    renderer->AddHighlight(*item);
    // Taking the highlight off later does not undo this: the marker keeps turning with the player
    // until something else sets its alignment.
    item->SetPlayerAlignTo();
}

void MinimapManager::RemoveMinimapItemOfHighlight(GameMinimapItem* item) {
    Engine::Minimap::MinimapRenderer* renderer = minimapRenderer.get();
    if (item && renderer && renderer->IsHighlighted(*item)) renderer->RemoveHighlight(*item);
}

bool MinimapManager::AutoGpsPerform() {
    // Exceptions end here and become a log entry and a false result. The old chain is cleared at
    // the start of planning, so a failed plan does not bring it back.
    try {
        return PlanAutoGps();
    } catch (const std::exception& error) {
        Engine::Debug::LogError(error.what());
    } catch (...) {
        Engine::Debug::LogError("MinimapManager: auto GPS failed");
    }
    return false;
}

bool MinimapManager::PlanAutoGps() {
    // Planning is greedy: from the player's position it keeps choosing the nearest usable stop by
    // straight-line distance, not by road length. The order is therefore not necessarily the
    // shortest overall.
    ClearRoutes();
    IMinimapRouteServices* services = RouteServices();
    // Without a storage both load and capacity stay 0. There are then no deliveries and no room
    // for pickups, so the plan ends empty and returns false.
    PackagesStorage* hold = services ? services->GetDeliveryCarPackagesStorage() : nullptr;
    int load = hold ? hold->GetPackagesInsideCount() : 0;
    const int capacity = hold ? hold->GetMaxStorage() : 0;

    std::vector<PlannedParcel> deliveries, pickups;
    if (hold)
        for (Package* package : hold->GetPackages()) {
            const auto& order = package->DeliveryOrder;
            // Of the parcels aboard, just city deliveries still waiting to be delivered count as
            // stops. The others still take up room, because load starts from the full count.
            if (!order || order->Type != DeliveryOrderType::DeliveryToCity ||
                order->State != DeliveryOrderState::WaitToBeDelivery)
                continue;
            if (GameMinimapItem* item = EnabledPointItem(*package)) deliveries.push_back({package, item, true});
        }
    if (const PackagesManager* packages = PackagesManager::Instance())
        for (Package* package : packages->GetActivePickupPackagesInCity())
            if (GameMinimapItem* item = EnabledPointItem(*package)) pickups.push_back({package, item, false});

    Engine::Debug::Log(Format("start storage state: {0}/{1}", load, capacity));
    Engine::Debug::Log("deliveries: " + Describe(deliveries) + "\npickups: " + Describe(pickups));

    std::vector<GameMinimapItem*> stops;
    std::vector<std::string> notes;
    if (deliveries.empty() && pickups.empty()) {
        Engine::Debug::Log("break here 10");
    } else {
        Engine::Transform* start = PlayerPositionObject();
        Vector3 position = start ? start->position() : Vector3();
        // The same limit as in OnRouteDestinationMinimapClick, so the clicks at the end are not
        // refused for length. With no route objects it is -1 and the loop stops on its first pass.
        const int maxStops = static_cast<int>(minimapRoutes.size()) - 1;
        for (int pass = 0;; ++pass) {
            Engine::Debug::Log(Format("while begin counter {0}", pass));
            if (static_cast<int>(stops.size()) >= maxStops) {
                Engine::Debug::Log("break here 1");
                break;
            }
            // Pickups compete only while there is room. With 2 of 2 places taken, a delivery 300
            // away is chosen before a pickup 50 away; that lowers the load to 1, and the next pass
            // may take the pickup.
            const bool room = !pickups.empty() && load < capacity;
            std::vector<PlannedParcel> candidates = deliveries;
            if (room) candidates.insert(candidates.end(), pickups.begin(), pickups.end());
            if (candidates.empty()) {
                Engine::Debug::Log("break here 3");
                break;
            }
            std::vector<std::pair<PlannedParcel, float>> ranked;
            // Two parcels can share one customer spot, which must appear only once: the final
            // clicks toggle, so a repeated marker would remove itself from the chain.
            for (const PlannedParcel& candidate : candidates)
                if (std::find(stops.begin(), stops.end(), candidate.item) == stops.end())
                    ranked.emplace_back(candidate, Vector3::Distance(position, candidate.item->transform().position()));
            // The sort is stable, so at equal distance deliveries come before pickups and each
            // group keeps its order.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
            std::string distances;
            for (std::size_t i = 0; i < ranked.size(); ++i)
                distances += (i ? ", " : "") + Format("{0} - {1}", ranked[i].first.package->Id, ranked[i].second);
            Engine::Debug::Log(distances);
            // Reached when the parcels left all belong to spots already in the plan.
            if (ranked.empty()) break;
            const PlannedParcel chosen = ranked.front().first;
            stops.push_back(chosen.item);
            auto& list = chosen.delivery ? deliveries : pickups;
            // The search always finds an entry, because the candidates were copied from these two
            // lists in this same pass.
            list.erase(std::find_if(list.begin(), list.end(),
                                    [&](const PlannedParcel& p) { return p.package == chosen.package; }));
            if (chosen.delivery) {
                --load;
                notes.push_back("Package delivery " + chosen.package->Id);
            } else {
                ++load;
                notes.push_back("Package pickup " + chosen.package->Id);
            }
            // The next pass measures from this stop, as if the player had already driven there.
            position = chosen.item->transform().position();
            Engine::Debug::Log(Format("while end counter {0}", pass));
        }
    }
    // Nothing was planned, but the previous chain has been cleared all the same.
    if (stops.empty()) return false;
    Engine::Debug::Log(Format("end storage state: {0}/{1}", load, capacity));
    std::string selected = Format("Selected route with {0} items\n", static_cast<int>(stops.size()));
    for (std::size_t i = 0; i < notes.size(); ++i) selected += (i ? "\n" : "") + notes[i];
    Engine::Debug::Log(selected);
    // Each click rebuilds the legs and raises the events, so a plan with three stops notifies
    // subscribers three times.
    for (GameMinimapItem* stop : stops) OnRouteDestinationMinimapClick(stop);
    return true;
}

void MinimapManager::MovePlayerToClosestRoutePosition() {
    PlayerController* player = CurrentPlayer();
    IMinimapRouteServices* services = RouteServices();
    if (!player || !services) return;
    const bool withCar = player->InVehicleDeliveryCar();
    const bool instant = !withCar;

    // With no active leg there is no route to return to, so the services are asked for a reset
    // point near the vehicle, or near the player on foot. If they find none, nobody is moved.
    if (activeMinimapRoutes.empty()) {
        Vehicle* vehicle = player->ActiveVehicle();
        const Vector3 from = vehicle ? vehicle->transform().position() : player->transform().position();
        Vector3 position;
        Engine::Quaternion rotation;
        if (!services->GetBestResetPoint(from, vehicle != nullptr, position, rotation)) return;
        services->FastTravelTo(position, rotation, withCar, instant);
        return;
    }

    const Vector3 playerPosition = player->transform().position();
    bool found = false;
    Vector3 first, second;
    float nearest = 0.0f;
    for (const auto& route : activeMinimapRoutes) {
        const MinimapRoute* r = route.get();
        const Engine::Minimap::Route* current = r ? r->currentRoute() : nullptr;
        Vector3 p1, p2;
        // The second point becomes the landing place and the third gives the direction to face. A
        // leg with fewer than four points leaves both at their defaults and is skipped below.
        if (current && current->points.size() >= 4) {
            p1 = current->points[1];
            p2 = current->points[2];
        }
        if (p1 == Vector3() && p2 == Vector3()) continue;
        // Nearness is judged by each leg's second point, not by the closest spot along its line.
        const float distance = Vector3::Distance(playerPosition, p1);
        if (!found || distance < nearest) {
            found = true;
            nearest = distance;
            first = p1;
            second = p2;
        }
    }
    if (!found) return;
    // The ray starts at height 100 and goes straight down to find the ground. If it hits nothing,
    // this height stays the target.
    const Vector3 above{first.x, 100.0f, first.z};
    Vector3 target = above;
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(above, Vector3(0, -1, 0), hit))
        target = {hit.point.x, std::clamp(hit.point.y + 1.0f, -1000.0f, maxPlayerYPositionOnBackToRoute), hit.point.z};
    Vector3 heading = second - above;
    // The start of this vector is at height 100, so without dropping the vertical part the player
    // or vehicle would be tilted downwards.
    heading.y = 0.0f;
    services->FastTravelTo(target, Engine::Quaternion::LookRotation(heading), withCar, instant);
}

}  // namespace Tollmere
