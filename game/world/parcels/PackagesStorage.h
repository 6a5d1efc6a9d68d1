#pragma once

#include "game/world/interaction/Interactable.h"
#include "game/world/parcels/Package.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBehaviour.h"

#include <optional>
#include <vector>

namespace Tollmere {

// Something a carried parcel can be given to.
class IPackageInput {
public:
    virtual ~IPackageInput() = default;
    virtual Engine::Transform* PackageInputPoint() = 0;
    virtual bool TryAddPackage(Package& parcel) = 0;
    virtual void AddPackageAnim(Package& parcel) = 0;
};

// Something a parcel can be taken from.
class IPackageOutput {
public:
    virtual ~IPackageOutput() = default;
    virtual bool TryRemovePackage(Package& parcel) = 0;
};

// A closed container in which parcels are hidden (the van's cargo space, a truck's pick-up hold).
class PackagesStorage : public Engine::SceneBehaviour, public IPackageInput, public IPackageOutput {
public:
    // Scene settings.
    int maxStorage = 5;
    Engine::Ref<Engine::Transform> intoPoint;
    // A truck's pick-up hold: what lies in it is shipped with the truck, so the day change spares it.
    bool keepsPackagesOverNight = false;

    std::vector<Engine::Ref<Package>> packages;
    Engine::Event<Package*> PackageAdded;
    Engine::Event<Package*> PackageRemoved;

    Engine::Transform* PackageInputPoint() override { return intoPoint.get(); }
    bool TryAddPackage(Package& parcel) override { return TryAddPackage(parcel, false); }
    bool TryRemovePackage(Package& parcel) override { return TryRemovePackage(parcel, false); }
    void AddPackageAnim(Package& parcel) override;
    virtual void AddPackagesInstant(const std::vector<Package*>& parcels);

    bool TryAddPackage(Package& parcel, bool silent);
    bool TryRemovePackage(Package& parcel, bool silent);
    bool TryPopPackage(Package*& parcel, bool silent);
    std::vector<Package*> RemovePackagesInstant();

    std::vector<Package*> GetPackages() const;
    int GetPackagesInsideCount() const { return static_cast<int>(GetPackages().size()); }
    int GetMaxStorage() const { return maxStorage; }
    void SetMaxStorage(int value) { maxStorage = value; }
    bool Contains(const Package& parcel) const;
    bool IsFull() const { return GetPackagesInsideCount() == maxStorage; }
    bool IsEmpty() const { return GetPackagesInsideCount() == 0; }
    bool CanAddPackage(const Package& parcel) const {
        return GetPackagesInsideCount() < maxStorage || Contains(parcel);
    }
};

// Opens a storage's window, or takes the carried parcel into it.
class PackagesStorageInteractable : public Interactable {
public:
    // Scene settings.
    bool canOpenStorage = false;
    Engine::Ref<Tollmere::PackagesStorage> packagesStorage;
    bool restrictPackagesType = false;
    std::optional<DeliveryOrderType> restrictedPackagesType;
    bool restrictPackagesIdLetter = false;
    std::optional<char16_t> restrictedPackagesIdLetter;

    Tollmere::PackagesStorage* PackagesStorage() const { return packagesStorage.get(); }
    void SetCanOpenStorage(bool value) { canOpenStorage = value; }
    void SetRestrictPackagesType(bool restrict, std::optional<DeliveryOrderType> type) {
        restrictPackagesType = restrict;
        restrictedPackagesType = type;
    }
    void SetRestrictPackagesIdLetter(bool restrict, std::optional<char16_t> letter) {
        restrictPackagesIdLetter = restrict;
        restrictedPackagesIdLetter = letter;
    }
    bool CanPutInPackage(const Package& parcel) const;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
};

// The van's cargo capacity per upgrade level.
class PackagesStorageCapacityLevels : public Engine::SceneBehaviour {
public:
    std::vector<int> levels{0};

    // A level beyond the table reads as its last entry (and is reported); an empty table as 0.
    int GetCapacity(int level) const;
    int LevelCount() const { return static_cast<int>(levels.size()); }
};

}  // namespace Tollmere
