/*
 * Runs the warehouse: it shows the objects of the owned size levels, refills the racks from the
 * save and answers questions about free and used places. Initialize applies the level, loads the
 * racks and then listens for added packages and contract upgrades; Start separately connects the
 * entry and exit triggers. A package put on a rack goes from the rack's event to
 * PackageAddedOnRack, the saved total and the achievement. The spawner at the end is independent
 * and scatters loose packages.
 */
#include "game/world/player/PlayerBase.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameDataSaver.h"
#include "game/core/MyExtensions.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "platform/core/Debug.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Format.h"
#include "platform/scene/Templates.h"

namespace Tollmere {

namespace {
void SetActive(const std::vector<Engine::Ref<Engine::SceneObject>>& objects, bool value) {
    for (const auto& ref : objects)
        if (Engine::SceneObject* object = ref.get()) object->SetActive(value);
}
}  // namespace

// Levels count from 0, so level 0 already owns the first row. With three rows and level 1, rows 0
// and 1 apply their own lists and row 2 applies its not-owned lists.
void PlayerBaseWarehouseLevels::SetLevel(int level) {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const PlayerBaseWarehouseLevel& row = levels[i];
        if (static_cast<int>(i) <= level) {
            SetActive(row.objectsToActiveOnOwn, true);
            SetActive(row.objectsToInactiveOnOwn, false);
        } else {
            SetActive(row.objectsToActiveOnNotOwn, true);
            SetActive(row.objectsToInactiveOnNotOwn, false);
        }
    }
}

int PlayerBaseWarehouseLevels::GetLevelRacksPlacesNumber(int level) const {
    if (level < 0 || level >= static_cast<int>(levels.size())) return 0;
    return levels[static_cast<std::size_t>(level)].numberOfPlaces;
}

void PlayerBase::Initialize() {
    UpgradeContract* warehouse = UpgradesContractsManager::PlayerBaseWarehouseContract();
    // Without a warehouse contract the base is shown at level 0.
    if (auto* levels = warehouseLevels.get()) levels->SetLevel(warehouse ? warehouse->level : 0);
    auto* saver = GameDataSaver::Instance();
    for (const auto& ref : packagesPlacesContainer) {
        PackagesPlacesContainer* rack = ref.get();
        if (!rack) continue;
        // On the first run the racks are filled before the handler is attached, so restoring saved
        // packages does not raise the stocked total.
        if (saver) rack->LoadPackages(saver->GetRackData(rack->GetId()));
        // Removing before adding keeps a single subscription when Initialize runs again; two would
        // count a package twice.
        rack->OnPackageAdded.Remove(this, &PlayerBase::OnPackageAddedOnRack);
        rack->OnPackageAdded.Add(this, &PlayerBase::OnPackageAddedOnRack);
    }
    ContractManager::OnUpgradeUpgradeContract.Remove(this, &PlayerBase::OnUpgradeUpgradeContract);
    ContractManager::OnUpgradeUpgradeContract.Add(this, &PlayerBase::OnUpgradeUpgradeContract);
}

void PlayerBase::Start() {
    // The flag keeps a repeated Start from adding the trigger handlers a second time.
    if (subscribed_) return;
    subscribed_ = true;
    // The casts bring both triggers to their common base so one loop serves them; an unset
    // reference stays null and is skipped.
    for (Trigger* trigger :
         {static_cast<Trigger*>(triggerPlayer.get()), static_cast<Trigger*>(triggerDeliveryCar.get())}) {
        if (!trigger) continue;
        trigger->TriggerEnter.Add(this, &PlayerBase::OnEnterBase);
        trigger->TriggerExit.Add(this, &PlayerBase::OnExitBase);
    }
}

void PlayerBase::OnDestroy() {
    for (Trigger* trigger :
         {static_cast<Trigger*>(triggerPlayer.get()), static_cast<Trigger*>(triggerDeliveryCar.get())}) {
        if (!trigger) continue;
        trigger->TriggerEnter.Remove(this, &PlayerBase::OnEnterBase);
        trigger->TriggerExit.Remove(this, &PlayerBase::OnExitBase);
    }
    // The event belongs to ContractManager and not to this object, so the handler has to be taken
    // off before this object goes away.
    ContractManager::OnUpgradeUpgradeContract.Remove(this, &PlayerBase::OnUpgradeUpgradeContract);
}

void PlayerBase::SetCollidersEnabled(bool value) {
    for (const auto& ref : collidersToSwitchOnPlayerEnterOrExitBase)
        if (Engine::Collider* collider = ref.get()) collider->SetEnabled(value);
}

void PlayerBase::OnPackageAddedOnRack() {
    // Listeners run before the total is raised, so one that reads the stocked count here still
    // sees the value without this package.
    PackageAddedOnRack.Raise();
    if (auto* saver = GameDataSaver::Instance()) {
        saver->IncreaseStockedPackagesCount();
        AchievementsManager::Update(AchievementConsts::Stocking, saver->GetStockedPackagesCount());
    }
}

void PlayerBase::OnUpgradeUpgradeContract(UpgradeContract* contract, float) {
    // Contracts are compared by address, so upgrades of other contracts leave the warehouse as it
    // is.
    if (!contract || contract != UpgradesContractsManager::PlayerBaseWarehouseContract()) return;
    if (auto* levels = warehouseLevels.get()) levels->SetLevel(contract->level);
}

std::vector<PackagesPlacesContainer*> PlayerBase::ActiveRacks() const {
    std::vector<PackagesPlacesContainer*> racks;
    // Racks switched off themselves, or through a parent, take no part in the searches and counts
    // below.
    for (const auto& ref : packagesPlacesContainer)
        if (PackagesPlacesContainer* rack = ref.get(); rack && rack->sceneObject().activeInHierarchy())
            racks.push_back(rack);
    return racks;
}

PackagesPlacesContainer* PlayerBase::GetFirstPackagesPlaceContainerWithFreePlace() const {
    for (PackagesPlacesContainer* rack : ActiveRacks())
        if (rack->GetFirstFreePlace()) return rack;
    return nullptr;
}

int PlayerBase::GetFreePackagesPlacesCount() const {
    int count = 0;
    for (PackagesPlacesContainer* rack : ActiveRacks()) count += rack->GetFreePlacesCount();
    return count;
}

int PlayerBase::GetPackagesOnPlacesCount() const {
    int count = 0;
    for (PackagesPlacesContainer* rack : ActiveRacks())
        for (const std::string& id : rack->GetPackagesIdsOnPackagesSlots())
            if (!id.empty()) ++count;
    return count;
}

std::vector<Package*> PlayerBase::GetPackagesInWarehouseBase() const {
    std::vector<Package*> found;
    const Engine::BoxCollider* box = warehouseTrigger.get();
    if (!box) return found;
    const Engine::Vector3 center = box->transform().position() + box->center();
    // The overlap query takes half extents, so a box 10 units wide is passed as 5.
    const auto colliders =
        Engine::Physics::OverlapBox(center, box->size() * 0.5f, PlayerInteractionController::InteractablesLayerMask);
    std::string names;
    for (std::size_t i = 0; i < colliders.size(); ++i) names += (i ? ", " : "") + colliders[i]->sceneObject().name();
    Engine::Debug::Log(Engine::Format("GetPackagesInWarehouseBase colliders {0}: {1}", colliders.size(), names));
    for (Engine::Collider* collider : colliders)
        if (Package* package = collider->sceneObject().GetComponentInParent<Package>()) found.push_back(package);
    return found;
}

void PackagesSpawner::Start() {
    const Engine::BoxCollider* area = spawnArea.get();
    // The list must not be empty: the index range below would otherwise run from 0 to -1.
    if (!area || packageTemplates.empty()) return;
    const Engine::Bounds bounds = area->bounds();
    for (int i = 0; i < packagesAmount; ++i) {
        const auto& name = packageTemplates[static_cast<std::size_t>(
            MyExtensions::RandomValue(IntRange{0, static_cast<int>(packageTemplates.size()) - 1}))];
        // The offset is added to 'A', so 0 gives 'A' and 2 gives 'C'.
        const char16_t letter = static_cast<char16_t>(u'A' + MyExtensions::RandomValue(IntRange{0, 3}));
        const int number = MyExtensions::RandomValue(IntRange{1, 999});
        // Packages start at the height of the box's top face, with x and z drawn at random within
        // its bounds.
        const Engine::Vector3 position{Engine::Random::Range(bounds.min().x, bounds.max().x), bounds.max().y,
                                       Engine::Random::Range(bounds.min().z, bounds.max().z)};
        Engine::SceneObject* object = Engine::Templates::Instantiate(name, position, Engine::Quaternion::identity());
        // A template that yields no object or has no Package is passed over, and the loop goes on.
        if (Package* package = object ? object->GetComponent<Package>() : nullptr)
            package->SetLetterAndNumber(letter, number);
    }
}

}  // namespace Tollmere
