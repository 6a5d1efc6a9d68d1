/*
 * Moves the player and the delivery van to a new place, and picks the nearest point for putting
 * back a stuck player or vehicle. The FastTravelTo overloads wrap a MovePlayerOrVehicleTo call in
 * a closure and pass it to Travel, which runs it on the spot or has FastTravelRoutine run it
 * behind the night screen. The reset lists stand apart from this: FillResetPoints rebuilds them,
 * and GetBestPoint searches whatever they hold at that moment.
 */
#include "game/world/city/FastTravelManager.h"

#include "game/ui/UIManager.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"

namespace Tollmere {

namespace {
PlayerController* Player() {
    auto* manager = PlayerManager::Instance();
    return manager ? manager->Player() : nullptr;
}

void SetPlayerFree(bool value) {
    if (PlayerController* player = Player()) player->SetControlsEnabled(value);
}
}  // namespace

// With instant set, the move is done by the time this returns; otherwise it may still be pending,
// so callers must not count on the new position yet.
void FastTravelManager::Travel(std::function<void()> move, bool instant) {
    if (instant) {
        move();
        return;
    }
    StartRoutine(FastTravelRoutine(std::move(move)));
}

void FastTravelManager::FastTravelTo(const Engine::Vector3& position, const Engine::Quaternion& rotation,
                                     bool withVehicle, bool instant) {
    // The closure can run well after this call returns, so it asks a Ref whether the manager still
    // exists, and it captures position and rotation by value.
    Engine::Ref<FastTravelManager> self(this);
    Travel(
        [self, position, rotation, withVehicle] {
            if (FastTravelManager* manager = self.get())
                manager->MovePlayerOrVehicleTo(position, rotation, withVehicle);
        },
        instant);
}

void FastTravelManager::FastTravelTo(FastTravelPoint& point, bool withVehicle, bool instant) {
    // The member keeps the latest destination, while the closure holds its own Ref, so a later
    // call cannot redirect a move that is already waiting.
    fastTravelPoint = Engine::Ref<FastTravelPoint>(point);
    Engine::Ref<FastTravelManager> self(this);
    Engine::Ref<FastTravelPoint> target(point);
    Travel(
        [self, target, withVehicle] {
            FastTravelManager* manager = self.get();
            if (FastTravelPoint* p = target.get(); manager && p) manager->MovePlayerOrVehicleTo(*p, withVehicle);
        },
        instant);
}

void FastTravelManager::FastTravelTo(const Engine::Vector3& position, bool withVehicle, bool instant) {
    FastTravelTo(position, Engine::Quaternion::identity(), withVehicle, instant);
}

// The action is taken by value so that the coroutine owns it across its waits.
Engine::Routine FastTravelManager::FastTravelRoutine(std::function<void()> moveAction) {
    SetPlayerFree(false);
    if (auto* ui = UIManager::Instance()) co_await ui->ShowNightBackgroundRoutine();
    Engine::Time::SetTimeScale(0.0f);
    if (moveAction) moveAction();
    // Real time: scaled time stands still meanwhile.
    co_await Engine::Tasks::WaitRealSeconds(1.0);
    Engine::Time::SetTimeScale(1.0f);
    if (auto* ui = UIManager::Instance()) ui->HideNightBackground(false);
    SetPlayerFree(true);
}

void FastTravelManager::MovePlayerOrVehicleTo(const Engine::Vector3& position, const Engine::Quaternion& rotation,
                                              bool withVehicle) {
    PlayerController* player = Player();
    auto* vehicles = VehiclesManager::Instance();
    DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    // A player already in the van travels by the van's move alone, and withVehicle is not
    // consulted.
    if (player && player->InVehicleDeliveryCar()) {
        if (van) vehicles->MoveVehicleTo(*van, position, rotation);
        return;
    }
    if (!withVehicle) {
        if (player) player->MoveToPosition(position, false);
        return;
    }
    // The van goes first, so it already stands at the destination when the player enters it.
    // Without a van the player still arrives, on foot.
    if (van) vehicles->MoveVehicleTo(*van, position, rotation);
    if (!player) return;
    player->MoveToPosition(position, false);
    if (van) player->EnterToVehicle(*van);
}

void FastTravelManager::MovePlayerOrVehicleTo(FastTravelPoint& point, bool withVehicle) {
    PlayerController* player = Player();
    auto* vehicles = VehiclesManager::Instance();
    DeliveryCarVehicle* van = vehicles ? vehicles->GetDeliveryCar() : nullptr;
    Engine::Transform* vehiclePoint = point.vehiclePoint.get();
    if (player && player->InVehicleDeliveryCar()) {
        if (van && vehiclePoint) vehicles->MoveVehicleTo(*van, *vehiclePoint);
        return;
    }
    // Van and player have separate spots here, and the player is not seated in the van. A spot
    // that is not set leaves its own traveller where it was.
    if (withVehicle && van && vehiclePoint) vehicles->MoveVehicleTo(*van, *vehiclePoint);
    if (Engine::Transform* playerPoint = point.playerPoint.get(); player && playerPoint)
        player->MoveToPoint(*playerPoint, false);
}

bool FastTravelManager::CanUseFastTravel() const {
    PlayerController* player = Player();
    if (!player) return false;
    // Being in a vehicle settles the answer before the carried object is looked at, so a grabbed
    // object does not block travel in the van.
    if (player->InVehicle()) return player->InVehicleDeliveryCar();
    return !player->HaveGrabbedObject();
}

Engine::Transform* ResetStuckedPlayerManager::GetBestPoint(const Engine::Vector3& from, ResetPointTypes type) const {
    const auto& points = type == ResetPointTypes::Vehicle ? vehicleResetPoints : playerResetPoints;
    Engine::Transform* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& ref : points) {
        ResetPoint* point = ref.get();
        if (!point) continue;
        const float distance = Engine::Vector3::Distance(from, point->transform().position());
        // Strictly nearer only: among equals the first listed stays.
        if (!best || distance < bestDistance) {
            best = &point->transform();
            bestDistance = distance;
        }
    }
    return best;
}

void ResetStuckedPlayerManager::FillResetPoints() {
    // Clearing first lets this be called again without listing points twice.
    playerResetPoints.clear();
    vehicleResetPoints.clear();
    for (ResetPoint* point : GetComponentsInChildren<ResetPoint>(true)) {
        if (point->Type == ResetPointTypes::Vehicle)
            vehicleResetPoints.emplace_back(point);
        else
            playerResetPoints.emplace_back(point);
    }
}

}  // namespace Tollmere
