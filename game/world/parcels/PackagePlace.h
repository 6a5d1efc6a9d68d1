/*
 * Declares two kinds of parcel holder: a place that tracks one parcel through a single reference,
 * and a pile that tracks several in a vector. Code that works with a place goes through virtual
 * queries for emptiness, room and the top parcel, so the same calls serve both kinds. The pile
 * replaces those queries with ones based on its count, because the single-reference versions would
 * report it full after one parcel. Restrictions and player blocks are plain state that scene
 * settings or the setters fill in.
 */
#pragma once

#include "game/world/interaction/GrabbedObjectTarget.h"
#include "game/world/parcels/Package.h"
#include "platform/core/Event.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace Tollmere {

// One visible slot for one parcel (a rack shelf slot). The player puts, takes or scans parcels here.
class PackagePlace : public GrabbedObjectTarget {
public:
    // Scene settings.
    Engine::Ref<Engine::Transform> packagePoint;
    Engine::Ref<Engine::SceneObject> noPackageGhost;
    bool restrictPackageLetter = false;
    std::vector<char16_t> restrictedPackageLetters;
    bool restrictPackageType = false;
    DeliveryOrderType restrictedPackageType = DeliveryOrderType::DeliveryToCity;
    bool destroyPackageRigidbodyOnAdd = false;
    bool blockPlayerAddingPackage = false;
    bool blockPlayerGettingPackage = false;

    Engine::Ref<Package> package;
    Engine::Event<Package*> OnPackageAdded;
    // Passes the place along with the parcel, so one handler can listen to several places and
    // still tell them apart.
    Engine::Event<PackagePlace*, Package*> OnPackageAddedAnimationCompleted;
    Engine::Event<Package*> OnPackageRemoved;

    void Interact() override;
    bool CanInteract(InteractionInfo& info) override;
    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;

    virtual void AddPackage(Package& parcel);
    virtual void RemovePackage(Package& parcel);
    virtual void UpdateNoPackageGhostActive();
    virtual bool HaveAnyPackage() const { return package.get() != nullptr; }
    virtual bool TryAddPackage(Package& parcel, bool instant);
    virtual void MovePackageToPosition(Package& parcel, const Engine::Vector3& position,
                                       const Engine::Quaternion& rotation, bool instant);
    virtual void MovePackageToPoint(Package& parcel, Engine::Transform& point, bool instant);
    virtual bool TryRemovePackage(Package*& parcel);
    virtual bool CanAddPackage(Package* parcel) const;
    // Has the same answer as HavePlaceForPackage here: one parcel fills the place, so room means
    // that the reference is null.
    virtual bool CanAddAnyPackage() const { return !HaveAnyPackage(); }
    virtual Package* GetTopPackage() const { return package.get(); }
    virtual bool HavePlaceForPackage() const { return !HaveAnyPackage(); }

    std::string GetPackageId() const;
    // Flag and list are replaced together. Calling it with false still overwrites the stored
    // letters, so an earlier list is gone when the restriction is switched on again.
    void SetRestrictPackageLetter(bool restrict, std::vector<char16_t> letters) {
        restrictPackageLetter = restrict;
        restrictedPackageLetters = std::move(letters);
    }
    // The type is stored even when restrict is false, replacing the one from the scene.
    void SetRestrictPackageType(bool restrict, DeliveryOrderType type) {
        restrictPackageType = restrict;
        restrictedPackageType = type;
    }
    void SetBlockPlayerAddPackage(bool value) { blockPlayerAddingPackage = value; }
    void SetBlockPlayerGetPackage(bool value) { blockPlayerGettingPackage = value; }

protected:
    bool PassesRestrictions(const Package& parcel) const;
    void PreparePackage(Package& parcel);

private:
    // The scanner on the top parcel: its first two scans settle which parcel is due today.
    void ScanTopPackage();
};

// A slot that holds a vertical pile (a truck's unload pile, the forklift's forks), bottom first.
class PackagePlaceStack : public PackagePlace {
public:
    // Scene setting.
    int maxPackagesCount = 3;

    std::vector<Engine::Ref<Package>> packages;
    Engine::Event<> PackagesChanged;

    bool ShouldShowCantInteractInfo(InteractionInfo& info) override;
    void AddPackage(Package& parcel) override;
    void RemovePackage(Package& parcel) override;
    void UpdateNoPackageGhostActive() override;
    bool HaveAnyPackage() const override { return Count() > 0; }
    bool TryAddPackage(Package& parcel, bool instant) override;
    bool TryRemovePackage(Package*& parcel) override;
    bool CanAddPackage(Package* parcel) const override;
    // With the default of 3, a pile of two reports room and a pile of three does not. Lowering the
    // limit below the present count removes nothing; the pile just reports no room until enough
    // parcels leave.
    bool CanAddAnyPackage() const override { return Count() < maxPackagesCount; }
    Package* GetTopPackage() const override;
    bool HavePlaceForPackage() const override { return Count() < maxPackagesCount; }

    // Not virtual and absent from the base class, so the caller needs the pile type itself.
    bool RemovePackageForce(Package& parcel);
    std::vector<Package*> GetPackages() const;
    // Exactly maxPackagesCount ids, bottom first, empty above the top.
    std::vector<std::string> GetPackagesIdsOnPackagesSlots() const;
    int Count() const;

private:
    bool MayLieOnTop(const Package& parcel) const;
    Engine::Vector3 NextPosition() const;
};

}  // namespace Tollmere
