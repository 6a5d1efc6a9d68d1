/*
 * Lets the player put down, take and scan parcels at a place holding one parcel or a pile.
 * CanInteract chooses the hint and the answer from the tool in hand, and Interact then passes the
 * move to the player controller or scans. Adding records the parcel first and animates it
 * afterwards, so a place counts as occupied while the parcel is still on its way. The pile keeps
 * its own list, ordered from bottom to top, and adds limits on count and size.
 */
#include "game/world/parcels/PackagePlace.h"

#include "game/core/GameDataSaver.h"
#include "studio/localization/GameText.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerTool.h"

#include <algorithm>

namespace Tollmere {

namespace {

PlayerController* CurrentPlayer() {
    auto* manager = PlayerManager::Instance();
    return manager ? manager->Player() : nullptr;
}

// No player, or a player without a tool, counts as not using the tool.
template <class Tool>
bool UsingTool(const PlayerController* player) {
    return player && dynamic_cast<Tool*>(player->CurrentTool()) != nullptr;
}

// Null means either empty hands or something carried that is not a parcel. Code that needs empty
// hands must ask for the grabbed object itself.
Package* CarriedPackage() { return dynamic_cast<Package*>(PlayerGrabbingController::CurrentGrabbedObject()); }

}  // namespace

// ---- single place ----

void PackagePlace::AddPackage(Package& parcel) {
    package = Engine::Ref<Package>(parcel);
    // The link back to the place is set before the event, so listeners find both sides joined.
    parcel.PackagePlace = Engine::Ref<PackagePlace>(this);
    OnPackageAdded.Raise(&parcel);
    UpdateNoPackageGhostActive();
}

void PackagePlace::RemovePackage(Package& parcel) {
    // A parcel that is not the one held here keeps its own link and raises no event. For the held
    // one both links are cut before listeners hear of it.
    if (package.get() == &parcel) {
        parcel.PackagePlace.Reset();
        package.Reset();
        OnPackageRemoved.Raise(&parcel);
    }
    UpdateNoPackageGhostActive();
}

void PackagePlace::UpdateNoPackageGhostActive() {
    if (auto* ghost = noPackageGhost.get()) ghost->SetActive(!HaveAnyPackage());
}

bool PackagePlace::TryAddPackage(Package& parcel, bool instant) {
    // Only occupancy is tested here. The letter and type restrictions belong to CanAddPackage,
    // which Interact asks beforehand.
    if (HaveAnyPackage()) return false;
    AddPackage(parcel);
    Engine::Transform* point = packagePoint.get();
    MovePackageToPoint(parcel, point ? *point : transform(), instant);
    return true;
}

// With its own interaction, physics and collider off, a stored parcel is handled through the
// place. Losing the rigidbody as well is a setting of the place.
void PackagePlace::PreparePackage(Package& parcel) {
    parcel.SetInteractionEnabled(false);
    parcel.SetPhysicsEnabled(false);
    if (destroyPackageRigidbodyOnAdd) parcel.DestroyRigidbody();
    parcel.SetColliderEnabled(false);
}

void PackagePlace::MovePackageToPoint(Package& parcel, Engine::Transform& point, bool instant) {
    PreparePackage(parcel);
    Engine::Ref<PackagePlace> self(this);
    Engine::Ref<Package> moved(parcel);
    // The animation may outlast the place or the parcel, so the callback holds Refs and raises the
    // event only if both still exist.
    parcel.SetParentAndResetPositionWithAnim(point, instant, [self, moved] {
        if (self && moved) self->OnPackageAddedAnimationCompleted.Raise(self.get(), moved.get());
    });
}

void PackagePlace::MovePackageToPosition(Package& parcel, const Engine::Vector3& position,
                                         const Engine::Quaternion& rotation, bool instant) {
    PreparePackage(parcel);
    Engine::Transform* point = packagePoint.get();
    // The parcel becomes a sibling of the point, not its child, because its target is a world pose
    // that may lie well above the point.
    parcel.SetParent(point ? point->parent() : transform().parent());
    Engine::Ref<PackagePlace> self(this);
    Engine::Ref<Package> moved(parcel);
    parcel.MoveWorldPositionAndRotation(position, rotation, instant, [self, moved] {
        if (self && moved) self->OnPackageAddedAnimationCompleted.Raise(self.get(), moved.get());
    });
}

// On false the output is null, so it is overwritten either way.
bool PackagePlace::TryRemovePackage(Package*& parcel) {
    parcel = package.get();
    if (!parcel) return false;
    RemovePackage(*parcel);
    return true;
}

// With letters A and C listed, a B parcel is refused; an empty list with the restriction on
// refuses every letter. A parcel without an order fails the type restriction.
bool PackagePlace::PassesRestrictions(const Package& parcel) const {
    if (restrictPackageLetter && std::find(restrictedPackageLetters.begin(), restrictedPackageLetters.end(),
                                           parcel.Letter) == restrictedPackageLetters.end())
        return false;
    if (restrictPackageType && (!parcel.DeliveryOrder || parcel.DeliveryOrder->Type != restrictedPackageType))
        return false;
    return true;
}

bool PackagePlace::CanAddPackage(Package* parcel) const {
    return !HaveAnyPackage() && parcel && PassesRestrictions(*parcel);
}

std::string PackagePlace::GetPackageId() const {
    const Package* held = package.get();
    return held ? held->Id : std::string();
}

bool PackagePlace::CanInteract(InteractionInfo& info) {
    PlayerController* player = CurrentPlayer();
    if (UsingTool<HandsPlayerTool>(player)) {
        Package* top = GetTopPackage();
        // An unscanned parcel on top blocks the hands completely, for putting as well as taking. A
        // parcel without an order is exempt, as there is nothing to scan for.
        if (top && top->DeliveryOrder && !top->IsScanned()) {
            info = InteractionInfo::DefaultCannotInteract;
            return false;
        }
        // The hint is filled in even when the answer is false. Carrying something that is not a
        // parcel gives the put text together with a refusal.
        if (Grabbable* carried = PlayerGrabbingController::CurrentGrabbedObject()) {
            info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_PUT"));
            auto* parcel = dynamic_cast<Package*>(carried);
            return !blockPlayerAddingPackage && parcel && canInteract && CanAddPackage(parcel);
        }
        info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_GET"));
        return !blockPlayerGettingPackage && HaveAnyPackage() && canInteract;
    }
    if (UsingTool<PackageScannerTool>(player)) {
        info = InteractionInfo::CanInteractInfo(GameText::Localize("UI_SCAN"));
        Package* top = GetTopPackage();
        return top && !top->IsScanned() && canInteract;
    }
    info = InteractionInfo::DefaultCannotInteract;
    return false;
}

bool PackagePlace::ShouldShowCantInteractInfo(InteractionInfo& info) {
    // This is the case CanInteract turns down without a text, narrowed to empty hands, so the
    // player learns that the scanner is needed.
    if (UsingTool<HandsPlayerTool>(CurrentPlayer()) && !PlayerGrabbingController::CurrentGrabbedObject()) {
        Package* top = GetTopPackage();
        if (top && top->DeliveryOrder && !top->IsScanned()) {
            info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_USE_SCANNER_TO_GRAB_PACKAGE"));
            return true;
        }
    }
    return false;
}

void PackagePlace::Interact() {
    PlayerController* player = CurrentPlayer();
    if (!player) return;
    if (UsingTool<HandsPlayerTool>(player)) {
        if (Package* carried = CarriedPackage(); carried && CanAddPackage(carried))
            player->PutPackageOnPackagePlace(*carried, *this);
        else if (!PlayerGrabbingController::CurrentGrabbedObject() && !blockPlayerGettingPackage && HaveAnyPackage())
            player->GetPackageFromPackagePlace(*this);
    } else if (UsingTool<PackageScannerTool>(player)) {
        ScanTopPackage();
    }
}

void PackagePlace::ScanTopPackage() {
    PlayerController* player = CurrentPlayer();
    Package* top = GetTopPackage();
    if (!player || !top || blockPlayerGettingPackage) return;
    const GameDataSaver* saver = GameDataSaver::Instance();
    // The count is read before this scan, so 0 means this is the first parcel. Without a saver it
    // is -1, which matches neither rule below and leaves the due day alone.
    const int scanned = saver ? saver->GetScannedPackagesCount() : -1;
    const int today = CurrentGameDay();
    auto makeDue = [top](int day) {
        if (top->DeliveryOrder && top->DeliveryOrder->ExpireDay != day)
            if (auto* manager = PackagesManager::Instance()) manager->SwapExpireDayForPackages(top, day);
    };
    // The first scanned parcel is made due today and the second not due today. On day 3, a first
    // parcel due on day 5 is moved to day 3, and a second one due on day 3 is moved to day 4.
    if (scanned == 0 && !top->IsPriority())
        makeDue(today);
    else if (scanned == 1 && top->IsPriority())
        makeDue(today + 1);
    // The calls below may change what lies here, so the parcel is remembered through a Ref and
    // taken only if it still exists and is still on top.
    Engine::Ref<Package> scannedPackage(*top);
    player->ScanPackage(*top);
    player->SetTool<HandsPlayerTool>();
    if (scannedPackage && GetTopPackage() == scannedPackage.get()) player->GetPackageFromPackagePlace(*this);
    player->SetAutoResetToolTo<PackageScannerTool>();
}

// ---- pile ----

int PackagePlaceStack::Count() const {
    // Entries whose parcel no longer exists stay in the list but are not counted, so the list's
    // size can be larger than this number.
    return static_cast<int>(
        std::count_if(packages.begin(), packages.end(), [](const auto& p) { return p.get() != nullptr; }));
}

std::vector<Package*> PackagePlaceStack::GetPackages() const {
    std::vector<Package*> out;
    for (const auto& p : packages)
        if (Package* parcel = p.get()) out.push_back(parcel);
    return out;
}

// The last living entry is the top one, which is why the order of the list must be kept.
Package* PackagePlaceStack::GetTopPackage() const {
    auto all = GetPackages();
    return all.empty() ? nullptr : all.back();
}

// An empty pile accepts a parcel of any size; otherwise only the top parcel decides, not those
// below it.
bool PackagePlaceStack::MayLieOnTop(const Package& parcel) const {
    const Package* top = GetTopPackage();
    return !top || top->AllowPackageOnIt(parcel);
}

bool PackagePlaceStack::CanAddPackage(Package* parcel) const {
    return Count() < maxPackagesCount && parcel && PassesRestrictions(*parcel) && MayLieOnTop(*parcel);
}

Engine::Vector3 PackagePlaceStack::NextPosition() const {
    Package* top = GetTopPackage();
    if (!top) {
        const Engine::Transform* point = packagePoint.get();
        return point ? point->position() : transform().position();
    }
    const Engine::Bounds bounds = top->GetBounds(true);
    // The centre is used as an offset from the parcel's position. A top parcel at height 1.0 with
    // centre 0.25 and half height 0.25 puts the next one at 1.5. Sideways the new parcel follows
    // the top one, not the point.
    return top->transform().position() + Engine::Vector3(0.0f, bounds.center.y + bounds.extents.y, 0.0f);
}

bool PackagePlaceStack::TryAddPackage(Package& parcel, bool instant) {
    if (!CanAddPackage(&parcel)) return false;
    // The position has to be worked out before AddPackage, since afterwards the new parcel would
    // itself be the top and be measured against itself.
    const Engine::Vector3 position = NextPosition();
    const Engine::Transform* point = packagePoint.get();
    const Engine::Quaternion rotation = point ? point->rotation() : transform().rotation();
    AddPackage(parcel);
    MovePackageToPosition(parcel, position, rotation, instant);
    OnPackageAdded.Raise(&parcel);
    PackagesChanged.Raise();
    return true;
}

// Unlike the single place, the pile raises no event here; TryAddPackage does so once the move has
// been started.
void PackagePlaceStack::AddPackage(Package& parcel) {
    packages.emplace_back(parcel);
    UpdateNoPackageGhostActive();
}

void PackagePlaceStack::RemovePackage(Package& parcel) {
    if (RemovePackageForce(parcel)) {
        OnPackageRemoved.Raise(&parcel);
        PackagesChanged.Raise();
    }
    UpdateNoPackageGhostActive();
}

// Searches the whole pile, not just the top, and keeps the order of the rest. It raises no event
// and leaves the ghost as it is; RemovePackage adds both.
bool PackagePlaceStack::RemovePackageForce(Package& parcel) {
    auto it = std::find_if(packages.begin(), packages.end(), [&](const auto& p) { return p.get() == &parcel; });
    if (it == packages.end()) return false;
    packages.erase(it);
    return true;
}

bool PackagePlaceStack::TryRemovePackage(Package*& parcel) {
    parcel = GetTopPackage();
    if (!parcel) return false;
    RemovePackage(*parcel);
    return true;
}

void PackagePlaceStack::UpdateNoPackageGhostActive() {
    if (auto* ghost = noPackageGhost.get()) ghost->SetActive(Count() == 0);
}

std::vector<std::string> PackagePlaceStack::GetPackagesIdsOnPackagesSlots() const {
    std::vector<std::string> ids;
    for (Package* parcel : GetPackages())
        if (static_cast<int>(ids.size()) < maxPackagesCount) ids.push_back(parcel->Id);
    // The result has one entry per slot, padded with empty strings: a limit of 4 with A1 and B2
    // gives A1, B2 and two empty ones. A negative limit is raised to 0, as it would turn into a
    // huge size when cast.
    ids.resize(static_cast<std::size_t>(std::max(maxPackagesCount, 0)));
    return ids;
}

bool PackagePlaceStack::ShouldShowCantInteractInfo(InteractionInfo& info) {
    if (Package* carried = CarriedPackage()) {
        // Fullness is tested before size, so a full pile reports that it is full even when the
        // carried parcel is also too big for the top one.
        if (Count() >= maxPackagesCount) {
            info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CANT_PLACE_MORE_PACKAGES"));
            return true;
        }
        if (!MayLieOnTop(*carried)) {
            info = InteractionInfo::CannotInteractInfo(GameText::Localize("UI_CANT_PLACE_LARGER_PACKAGE_ON_SMALLER"));
            return true;
        }
    }
    return PackagePlace::ShouldShowCantInteractInfo(info);
}

}  // namespace Tollmere
