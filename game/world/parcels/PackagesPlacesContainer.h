#pragma once

#include "game/core/SaveRecords.h"
#include "game/world/parcels/PackagePlace.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

// A rack: single-parcel slots in order, saved under its id on every change.
class PackagesPlacesContainer : public Engine::SceneBehaviour {
public:
    // Scene settings.
    int id = 0;
    std::vector<Engine::Ref<PackagePlace>> packagePlaces;

    Engine::Event<> OnPackageAdded;

    int GetId() const { return id; }
    int GetFreePlacesCount() const;
    PackagePlace* GetFirstFreePlace() const;
    bool TryAddPackageToFirstFreePlace(Package& parcel, bool instant);
    std::vector<std::string> GetPackagesIdsOnPackagesSlots() const;
    std::shared_ptr<RackDatabox> ToDatabox() const;
    // Ids beyond the slots are ignored.
    void LoadPackages(const std::shared_ptr<RackDatabox>& record);
    // The slots found among the children, in order.
    void Reset();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnSlotChanged(Package* parcel);
    void ForwardAdded(Package* parcel);
    void SaveData();

    bool subscribed_ = false;
};

}  // namespace Tollmere
