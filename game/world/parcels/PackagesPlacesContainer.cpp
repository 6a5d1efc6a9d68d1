/*
 * Keeps a rack's saved record in step with its slots and puts parcels back where they were. Start
 * attaches handlers to the slots; from then on a parcel arriving or leaving rewrites the whole
 * record, and an arrival is also passed on to the rack's own listeners. The record is a list of
 * ids in which position means slot number, so both saving and loading depend on the order of
 * packagePlaces. Loading finds parcels through PackagesManager, which must already have them
 * registered.
 */
#include "game/world/parcels/PackagesPlacesContainer.h"

#include "game/core/GameDataSaver.h"
#include "game/world/parcels/PackagesManager.h"
#include "platform/core/Debug.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <cctype>

namespace Tollmere {

// Wires the slots listed at this moment, so packagePlaces has to be filled beforehand. Null
// entries are skipped here and in OnDestroy alike.
void PackagesPlacesContainer::Start() {
    for (auto& slot : packagePlaces) {
        PackagePlace* place = slot.get();
        if (!place) continue;
        place->OnPackageAdded.Add(this, &PackagesPlacesContainer::OnSlotChanged);
        place->OnPackageRemoved.Add(this, &PackagesPlacesContainer::OnSlotChanged);
        // Only arrivals are forwarded; a removal saves the record but raises no event on the rack.
        place->OnPackageAdded.Add(this, &PackagesPlacesContainer::ForwardAdded);
    }
    subscribed_ = true;
}

void PackagesPlacesContainer::OnDestroy() {
    // Without a completed Start there are no handlers to take off. Otherwise they must go, because
    // each holds this rack's address and a slot may outlive it.
    if (!subscribed_) return;
    for (auto& slot : packagePlaces) {
        PackagePlace* place = slot.get();
        if (!place) continue;
        place->OnPackageAdded.Remove(this, &PackagesPlacesContainer::OnSlotChanged);
        place->OnPackageRemoved.Remove(this, &PackagesPlacesContainer::OnSlotChanged);
        place->OnPackageAdded.Remove(this, &PackagesPlacesContainer::ForwardAdded);
    }
}

void PackagesPlacesContainer::OnSlotChanged(Package*) { SaveData(); }
void PackagesPlacesContainer::ForwardAdded(Package*) { OnPackageAdded.Raise(); }

void PackagesPlacesContainer::SaveData() {
    // Sends the full list of slots, not just the change. The id is the key, so two racks must not
    // share one.
    if (auto* saver = GameDataSaver::Instance()) saver->SetRackData(id, ToDatabox());
}

int PackagesPlacesContainer::GetFreePlacesCount() const {
    return static_cast<int>(std::count_if(packagePlaces.begin(), packagePlaces.end(),
                                          [](const auto& slot) { return slot.get() && !slot->HaveAnyPackage(); }));
}

// Uses the same test as GetFreePlacesCount: a missing slot is neither free nor counted.
PackagePlace* PackagesPlacesContainer::GetFirstFreePlace() const {
    for (const auto& slot : packagePlaces)
        if (PackagePlace* place = slot.get(); place && !place->HaveAnyPackage()) return place;
    return nullptr;
}

// Tries one slot only. False means either that no slot is free or that the first free one refused
// the parcel.
bool PackagesPlacesContainer::TryAddPackageToFirstFreePlace(Package& parcel, bool instant) {
    PackagePlace* place = GetFirstFreePlace();
    return place && place->TryAddPackage(parcel, instant);
}

std::vector<std::string> PackagesPlacesContainer::GetPackagesIdsOnPackagesSlots() const {
    std::vector<std::string> ids;
    ids.reserve(packagePlaces.size());
    // A missing slot still adds an empty string, so later ids keep their index. With slots X,
    // missing, Y the list has three entries, and Y's parcel returns to index 2.
    for (const auto& slot : packagePlaces) ids.push_back(slot.get() ? slot->GetPackageId() : std::string());
    return ids;
}

std::shared_ptr<RackDatabox> PackagesPlacesContainer::ToDatabox() const {
    return std::make_shared<RackDatabox>(GetPackagesIdsOnPackagesSlots());
}

void PackagesPlacesContainer::LoadPackages(const std::shared_ptr<RackDatabox>& record) {
    if (!record || !record->PackagesStack || record->PackagesStack->PackagesInside.empty()) return;
    const auto& ids = record->PackagesStack->PackagesInside;
    if (ids.size() > packagePlaces.size())
        Engine::Debug::LogWarning(
            Engine::Format("Rack {0}: its record lists {1} ids for {2} slots; the rest are not placed", id, ids.size(),
                           packagePlaces.size()));
    auto* manager = PackagesManager::Instance();
    for (std::size_t i = 0; i < ids.size() && i < packagePlaces.size(); ++i) {
        const std::string& packageId = ids[i];
        // The test is also true for an empty string, which marks a slot without a parcel. The
        // character is taken as unsigned because isspace is undefined for negative values.
        const bool blank =
            std::all_of(packageId.begin(), packageId.end(), [](unsigned char c) { return std::isspace(c) != 0; });
        if (blank || !manager) continue;
        Package* parcel = manager->FindPackage(packageId);
        PackagePlace* place = packagePlaces[i].get();
        // An id with no registered parcel leaves its slot empty, and the following ids still go to
        // their own slots.
        if (parcel && place) place->TryAddPackage(*parcel, true);
    }
}

void PackagesPlacesContainer::Reset() {
    packagePlaces.clear();
    // The order of the children becomes the slot numbering used in saves, so rearranging them
    // changes where saved parcels reappear.
    for (PackagePlace* place : sceneObject().GetComponentsInChildren<PackagePlace>(true))
        packagePlaces.emplace_back(*place);
}

}  // namespace Tollmere
