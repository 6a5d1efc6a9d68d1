#pragma once

#include "game/world/vehicles/Vehicle.h"

#include <memory>
#include <vector>

namespace Tollmere {

class Package;
class PackagePlaceStack;
struct ForkliftDatabox;

// The warehouse forklift: a vehicle with a fork stack that is stored at every change and a driver
// figure shown while the player drives.
class ForkliftVehicle final : public Vehicle {
public:
    // Scene settings.
    Engine::Ref<PackagePlaceStack> packagePlaceStack;
    Engine::Ref<Engine::SceneObject> npcOnSeat;

    void Init() override;
    void Enter() override;
    void Exit() override;
    PackagePlaceStack* GetPackagesStack() const { return packagePlaceStack.get(); }
    void SetPackages(const std::vector<Package*>& packages);
    void LoadData(const std::shared_ptr<ForkliftDatabox>& forkliftData);
    void PackagesStackOnPackagesChanged();

protected:
    void OnDestroy() override;

private:
    bool stackSubscribed_ = false;
};

}  // namespace Tollmere
