/*
 * Stores the forklift's load whenever its stack changes, puts it back from saved ids, and shows
 * the driver figure while the player is in. Init subscribes to the stack's change event, whose
 * handler hands the saver a new record of the ids on the slots. LoadData goes the other way,
 * turning ids back into packages.
 */
#include "game/world/vehicles/ForkliftVehicle.h"

#include "game/core/GameDataSaver.h"
#include "game/world/parcels/PackagePlace.h"
#include "game/world/parcels/PackagesManager.h"

namespace Tollmere {

namespace {
void SetSeatVisible(const Engine::Ref<Engine::SceneObject>& figure, bool visible) {
    if (Engine::SceneObject* object = figure.get()) object->SetActive(visible);
}
}  // namespace

void ForkliftVehicle::Init() {
    Vehicle::Init();
    SetSeatVisible(npcOnSeat, false);
    // The flag keeps a repeated Init from subscribing twice and tells OnDestroy whether there is a
    // handler to remove.
    if (PackagePlaceStack* stack = packagePlaceStack.get(); stack && !stackSubscribed_) {
        stack->PackagesChanged.Add(this, &ForkliftVehicle::PackagesStackOnPackagesChanged);
        stackSubscribed_ = true;
    }
}

void ForkliftVehicle::OnDestroy() {
    Vehicle::OnDestroy();
    if (stackSubscribed_)
        if (PackagePlaceStack* stack = packagePlaceStack.get())
            stack->PackagesChanged.Remove(this, &ForkliftVehicle::PackagesStackOnPackagesChanged);
}

void ForkliftVehicle::Enter() {
    // The base call raises OnEnter before it returns, so listeners run while the driver figure is
    // still hidden.
    Vehicle::Enter();
    SetSeatVisible(npcOnSeat, true);
}

void ForkliftVehicle::Exit() {
    Vehicle::Exit();
    SetSeatVisible(npcOnSeat, false);
}

void ForkliftVehicle::SetPackages(const std::vector<Package*>& packages) {
    if (PackagePlaceStack* stack = packagePlaceStack.get())
        for (Package* package : packages)
            if (package) stack->TryAddPackage(*package, true);
}

void ForkliftVehicle::LoadData(const std::shared_ptr<ForkliftDatabox>& forkliftData) {
    PackagePlaceStack* stack = packagePlaceStack.get();
    const PackagesManager* packages = PackagesManager::Instance();
    if (!stack || !packages || !forkliftData || !forkliftData->PackagesStack ||
        forkliftData->PackagesStack->PackagesInside.empty())
        return;
    // An id that the manager no longer finds is skipped, and the remaining packages still load.
    for (const std::string& id : forkliftData->PackagesStack->PackagesInside)
        if (Package* package = packages->FindPackage(id)) stack->TryAddPackage(*package, true);
}

void ForkliftVehicle::PackagesStackOnPackagesChanged() {
    PackagePlaceStack* stack = packagePlaceStack.get();
    if (!stack) return;
    // The whole list of ids is written each time rather than the single change, so an emptied
    // stack is stored as empty.
    if (auto* saver = GameDataSaver::Instance())
        saver->SetForkliftData(std::make_shared<ForkliftDatabox>(stack->GetPackagesIdsOnPackagesSlots()));
}

}  // namespace Tollmere
