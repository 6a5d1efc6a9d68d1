/*
 * Declares the player's base, the table of its warehouse levels and a spawner for loose packages.
 * The base reads its level from the warehouse contract and hands it to the level table, which
 * switches scene objects; the racks and triggers report back through events. Scene references may
 * be unset, so the getters that return pointers can return null.
 */
#pragma once

#include "game/core/GameInitializables.h"
#include "game/world/minimap/GameMinimapItem.h"
#include "game/world/parcels/PackagesPlacesContainer.h"
#include "game/world/interaction/Trigger.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/physics/BoxCollider.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tollmere {

class PlayerBaseTrucksMoveSequence;
class UpgradeContract;

// What one warehouse-size level switches, owned or not.
struct PlayerBaseWarehouseLevel {
    // Reported by GetLevelRacksPlacesNumber for this row alone; it is not summed with the rows
    // before it.
    std::int32_t numberOfPlaces = 0;
    // The two OnOwn lists are applied while the level is owned, the two OnNotOwn lists while it is
    // not. Applying one pair does not undo the other, so an object that must change back has to be
    // listed in both.
    std::vector<Engine::Ref<Engine::SceneObject>> objectsToActiveOnOwn;
    std::vector<Engine::Ref<Engine::SceneObject>> objectsToInactiveOnOwn;
    std::vector<Engine::Ref<Engine::SceneObject>> objectsToActiveOnNotOwn;
    std::vector<Engine::Ref<Engine::SceneObject>> objectsToInactiveOnNotOwn;
};

class PlayerBaseWarehouseLevels : public Engine::SceneBehaviour {
public:
    // The index in this table is the level number, so the order of the rows matters.
    std::vector<PlayerBaseWarehouseLevel> levels;

    // Levels up to `level` are owned; later levels' lists win for an object listed twice.
    void SetLevel(int level);
    // 0 for a level beyond the table.
    int GetLevelRacksPlacesNumber(int level) const;
};

// The player's warehouse: its racks, its levels and the parcels inside it.
class PlayerBase : public VorlGames::Common::Singleton<PlayerBase>,
                   public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    // Scene settings.
    Engine::Ref<Tollmere::GameMinimapItem> gameMinimapItem;
    Engine::Ref<Engine::Minimap::MinimapItem> minimapItem;
    Engine::Ref<TriggerPlayer> triggerPlayer;
    Engine::Ref<TriggerDeliveryCar> triggerDeliveryCar;
    // Switched off when a trigger reports an entry and on again at an exit.
    std::vector<Engine::Ref<Engine::Collider>> collidersToSwitchOnPlayerEnterOrExitBase;
    std::vector<Engine::Ref<PackagesPlacesContainer>> packagesPlacesContainer;
    Engine::Ref<PlayerBaseWarehouseLevels> warehouseLevels;
    // Bounds the search of GetPackagesInWarehouseBase, which finds nothing when this is unset.
    Engine::Ref<Engine::BoxCollider> warehouseTrigger;
    Engine::Ref<Tollmere::PlayerBaseTrucksMoveSequence> playerBaseLeaveTruckSequence;
    Engine::Ref<Tollmere::PlayerBaseTrucksMoveSequence> playerBaseEnterTruckSequence;

    // Static, so listeners can subscribe without a PlayerBase instance, and their subscriptions
    // outlast one.
    static inline Engine::Event<> PackageAddedOnRack;

    int InitializeOrder() const override { return GameInitializables::DEFAULT; }
    void Initialize() override;

    PlayerBaseWarehouseLevels* WarehouseLevels() const { return warehouseLevels.get(); }
    Tollmere::GameMinimapItem* GameMinimapItem() const { return gameMinimapItem.get(); }
    Engine::Minimap::MinimapItem* MinimapItem() const { return minimapItem.get(); }
    Tollmere::PlayerBaseTrucksMoveSequence* PlayerBaseLeaveTruckSequence() const {
        return playerBaseLeaveTruckSequence.get();
    }
    Tollmere::PlayerBaseTrucksMoveSequence* PlayerBaseEnterTruckSequence() const {
        return playerBaseEnterTruckSequence.get();
    }

    std::vector<Package*> GetPackagesInWarehouseBase() const;
    // Takes the first match in the order of packagesPlacesContainer; null means that no active
    // rack has room.
    PackagesPlacesContainer* GetFirstPackagesPlaceContainerWithFreePlace() const;
    int GetFreePackagesPlacesCount() const;
    int GetPackagesOnPlacesCount() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnPackageAddedOnRack();
    void OnUpgradeUpgradeContract(UpgradeContract* contract, float price);
    void OnEnterBase(Engine::Collider&) { SetCollidersEnabled(false); }
    void OnExitBase(Engine::Collider&) { SetCollidersEnabled(true); }
    void SetCollidersEnabled(bool value);
    std::vector<PackagesPlacesContainer*> ActiveRacks() const;
    // Set by the first Start and not cleared in OnDestroy.
    bool subscribed_ = false;
};

// Scatters parcels without orders over a box when its object starts.
class PackagesSpawner : public Engine::SceneBehaviour {
public:
    std::int32_t packagesAmount = 0;
    Engine::Ref<Engine::BoxCollider> spawnArea;
    std::vector<std::string> packageTemplates;

protected:
    void Start() override;
};

}  // namespace Tollmere
