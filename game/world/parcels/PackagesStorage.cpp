/*
 * Implements hidden parcel containers, the table of their capacities and the interaction by which
 * the player opens or fills one. The container itself only keeps a list and announces changes;
 * moving a parcel out of sight is a separate step, and the instant routine does both. The
 * interactable decides from what the player carries: empty hands can open the window, a suitable
 * parcel can be put in, and for the rest a reason may be shown. CanInteract and Interact use the
 * same conditions and have to be changed together.
 */
#include "game/world/parcels/PackagesStorage.h"

#include "game/ui/UIManager.h"
#include "game/world/contracts/DeliveryContract.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"
#include "studio/localization/GameText.h"

#include <algorithm>

namespace Tollmere {

// Leaves out references whose parcel is gone, so counts and fullness built on it ignore them. The
// result is a copy, which allows removal while walking it.
std::vector<Package*> PackagesStorage::GetPackages() const {
    std::vector<Package*> out;
    for (const auto& p : packages)
        if (Package* parcel = p.get()) out.push_back(parcel);
    return out;
}

bool PackagesStorage::Contains(const Package& parcel) const {
    // Compares addresses, not ids, so this asks about the very same object.
    return std::any_of(packages.begin(), packages.end(), [&](const auto& p) { return p.get() == &parcel; });
}

// Refuses only a parcel already inside. The limit maxStorage is not consulted, so a caller that
// must respect it checks beforehand, as CanPutInPackage does.
bool PackagesStorage::TryAddPackage(Package& parcel, bool silent) {
    if (Contains(parcel)) return false;
    packages.emplace_back(parcel);
    if (!silent) PackageAdded.Raise(&parcel);
    return true;
}

// The entry is erased before the event is raised, so handlers that ask for the count see the new
// one. The parcel itself is not moved or shown here.
bool PackagesStorage::TryRemovePackage(Package& parcel, bool silent) {
    auto it = std::find_if(packages.begin(), packages.end(), [&](const auto& p) { return p.get() == &parcel; });
    if (it == packages.end()) return false;
    packages.erase(it);
    if (!silent) PackageRemoved.Raise(&parcel);
    return true;
}

bool PackagesStorage::TryPopPackage(Package*& parcel, bool silent) {
    // The last parcel added leaves first: after adding A, B and C, the first call yields C. When
    // there is none, the output pointer is set to null.
    auto all = GetPackages();
    parcel = all.empty() ? nullptr : all.back();
    if (!parcel) return false;
    TryRemovePackage(*parcel, silent);
    return true;
}

// Moves and hides the parcel but does not list it; TryAddPackage does that part. Without an
// intoPoint the storage's own position is used.
void PackagesStorage::AddPackageAnim(Package& parcel) {
    Engine::Transform* point = intoPoint.get();
    parcel.MoveToPointAndHide(point ? *point : transform(), false);
}

void PackagesStorage::AddPackagesInstant(const std::vector<Package*>& parcels) {
    Engine::Transform* point = intoPoint.get();
    for (Package* parcel : parcels)
        if (parcel && TryAddPackage(*parcel, false)) parcel->MoveToPointAndHide(point ? *point : transform(), true);
}

std::vector<Package*> PackagesStorage::RemovePackagesInstant() {
    auto removed = GetPackages();
    // Walks the copy, since each removal erases from the real list; each one also raises its own
    // event.
    for (Package* parcel : removed) TryRemovePackage(*parcel, false);
    return removed;
}

int PackagesStorageCapacityLevels::GetCapacity(int level) const {
    // This test must come first, because front() and back() below are undefined on an empty table.
    // With levels 5, 8 and 12, level 3 gives 12 and level -1 gives 5.
    if (levels.empty()) return 0;
    if (level < 0 || level >= LevelCount()) {
        Engine::Debug::LogError(Engine::Format("PackagesStorageCapacityLevels: no capacity for level {0}; {1} levels",
                                               level, LevelCount()));
        return level < 0 ? levels.front() : levels.back();
    }
    return levels[static_cast<std::size_t>(level)];
}

bool PackagesStorageInteractable::CanPutInPackage(const Package& parcel) const {
    const Tollmere::PackagesStorage* storage = packagesStorage.get();
    if (!storage || storage->IsFull()) return false;
    // A restriction that is switched on without a value refuses every parcel, and so does a type
    // restriction for a parcel that has no order.
    if (restrictPackagesType &&
        (!restrictedPackagesType || !parcel.DeliveryOrder || parcel.DeliveryOrder->Type != *restrictedPackagesType))
        return false;
    if (restrictPackagesIdLetter && (!restrictedPackagesIdLetter || *restrictedPackagesIdLetter != parcel.Letter))
        return false;
    return true;
}

namespace {
PlayerController* CurrentPlayer() {
    auto* manager = PlayerManager::Instance();
    return manager ? manager->Player() : nullptr;
}
}  // namespace

bool PackagesStorageInteractable::CanInteract(InteractionInfo& info) {
    Grabbable* carried = PlayerGrabbingController::CurrentGrabbedObject();
    auto* parcel = dynamic_cast<Package*>(carried);
    // Tests the carried object rather than the parcel: someone holding a different item has a null
    // parcel here but still must not open the window.
    if (canOpenStorage && !carried) {
        info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_OPEN"));
        return true;
    }
    if (parcel && CanPutInPackage(*parcel)) {
        info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_PUT_IN"));
        return true;
    }
    info = InteractionInfo::DefaultCannotInteract;
    return false;
}

bool PackagesStorageInteractable::ShouldShowCantInteractInfo(InteractionInfo& info) {
    const Tollmere::PackagesStorage* storage = packagesStorage.get();
    // Fullness is reported first and whatever the player holds; the later messages need a parcel
    // with an order.
    if (storage && storage->IsFull()) {
        info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_STORAGE_IS_FULL"));
        return true;
    }
    auto* parcel = dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject());
    if (!parcel || !parcel->DeliveryOrder) return false;
    auto contract = parcel->GetDeliveryContract();
    // Without a contract the name is empty and the message is still shown.
    const std::string truckName = contract ? contract->GetTruckName() : std::string();
    // A parcel picked up in the city belongs in some truck, so the hint is that this is the wrong
    // one; a parcel for the city gets the hint to deliver it there.
    const char* key = parcel->DeliveryOrder->Type == DeliveryOrderType::PickupFromCity
                          ? "UI_WRONG_DELIVERY_TRUCK_INFO"
                          : "UI_DELIVER_PACKAGE_IN_THE_CITY";
    info = InteractionInfo::CannotInteractInfo(GameText::LocalizeParams(key, {truckName}));
    return true;
}

void PackagesStorageInteractable::Interact() {
    PlayerController* player = CurrentPlayer();
    Tollmere::PackagesStorage* storage = packagesStorage.get();
    if (!player || !storage) return;
    Grabbable* carried = PlayerGrabbingController::CurrentGrabbedObject();
    auto* parcel = dynamic_cast<Package*>(carried);
    if (canOpenStorage && !carried) {
        auto* ui = UIManager::Instance();
        if (!ui) return;
        // The window may stay open longer than the storage exists, so the callback keeps a
        // reference it can test instead of a plain pointer.
        Engine::Ref<Tollmere::PackagesStorage> storageRef(*storage);
        ui->ShowPackagesStorage(storage, [storageRef](Package* taken) {
            // Player and window are looked up again when the choice is made, as either may have
            // gone by then. The window is closed even if nothing was taken.
            auto* manager = PlayerManager::Instance();
            PlayerController* taker = manager ? manager->Player() : nullptr;
            if (taker && storageRef && taken) taker->TryGetPackageFrom(*storageRef, *taken);
            if (auto* view = UIManager::Instance()) view->HidePackagesStorage();
        });
    } else if (parcel && CanPutInPackage(*parcel)) {
        // Passes no arguments: the player works from its own carried parcel and focused storage.
        player->TryPutInCurrentGrabbedPackageToCurrentFocusedPackagesStorage();
    }
}

}  // namespace Tollmere
