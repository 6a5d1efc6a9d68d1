/*
 * Connects text names with data members of the truck types, so that scene data can fill those
 * members by name. A single function does the whole job: for one type after another it hands the
 * component registry a callback, and the callback lists name and member pointer pairs on the
 * collector it receives. The usable things (truck, ghost truck, driver) run a common callback
 * first and then add what is their own. The strings are the contract with scene data, so renaming
 * a member in C++ leaves existing scenes working as long as its string stays the same.
 */
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/SceneTypes.h"
#include "platform/scene/ComponentRegistry.h"
#include "studio/audio/Sound.h"

namespace Tollmere {

// The compiler checks the member pointers but not the strings: a misspelt name still builds and is
// noticed when a scene uses the right one. A new member that scenes should set needs its own Field
// line here.
void RegisterTruckSceneTypes() {
    using Engine::ComponentRegistry;
    // Captures nothing and is copied into the three callbacks below, so those callbacks hold no
    // reference to this function's locals once it has returned.
    auto usable = [](auto& f) {
        f.Field("changeToInteractableLayerOnStart", &Interactable::changeToInteractableLayerOnStart)
            .Field("ignoreOutline", &Interactable::ignoreOutline)
            .Field("toOutline", &Interactable::toOutline)
            .Field("canInteract", &Interactable::canInteract);
    };
    // Goes through RegisterStruct, unlike the components below: a value of this type is written
    // inside a field of its owner and is not added to a scene object by itself.
    ComponentRegistry::RegisterStruct<ShipmentSettings>("ShipmentSettings", [](auto& f) {
        f.Field("MaxDailyAdDoubleRewards", &ShipmentSettings::MaxDailyAdDoubleRewards);
    });
    ComponentRegistry::Register<DeliveryTruckInteractable>("DeliveryTruckInteractable", [usable](auto& f) {
        usable(f);
        f.Field("deliveryTruck", &DeliveryTruckInteractable::deliveryTruck);
    });
    ComponentRegistry::Register<DeliveryTruckGhostInteractable>("DeliveryTruckGhostInteractable", [usable](auto& f) {
        usable(f);
        f.Field("deliveryTruck", &DeliveryTruckGhostInteractable::deliveryTruck);
    });
    // The driver collects fields from three levels: the interaction fields through usable, the Npc
    // ones, and its own, written with D. The prefix shows where a member is declared.
    ComponentRegistry::Register<DeliveryTruckDriverNpc>("DeliveryTruckDriverNpc", [usable](auto& f) {
        using D = DeliveryTruckDriverNpc;
        usable(f);
        f.Field("playerTrigger", &Npc::playerTrigger)
            .Field("npcModel", &Npc::npcModel)
            .Field("moveSpeed", &Npc::moveSpeed)
            .Field("defaultPoint", &D::defaultPoint)
            .Field("deliveryTruck", &D::deliveryTruck)
            .Field("lookAtPlayerNpc", &D::lookAtPlayerNpc)
            .Field("exitPoint", &D::exitPoint);
    });
    // Moving parts come as a pivot with a closed and an open pose. The doors have angles alone,
    // the elevator a position as well, so a further pose value belongs here as a close and open
    // pair.
    ComponentRegistry::Register<DeliveryTruck>("DeliveryTruck", [](auto& f) {
        using T = DeliveryTruck;
        f.Field("deliveryContract", &T::deliveryContract)
            .Field("truckInteractable", &T::truckInteractable)
            .Field("activeInfoText", &T::activeInfoText)
            .Field("packagesStacks", &T::packagesStacks)
            .Field("pickUpPackagesStorage", &T::pickUpPackagesStorage)
            .Field("pickUpPackagesStorageInteractable", &T::pickUpPackagesStorageInteractable)
            .Field("fillStorageStates", &T::fillStorageStates)
            .Field("leftDoorPivot", &T::leftDoorPivot)
            .Field("leftDoorCloseLocalEulerAngles", &T::leftDoorCloseLocalEulerAngles)
            .Field("leftDoorOpenLocalEulerAngles", &T::leftDoorOpenLocalEulerAngles)
            .Field("rightDoorPivot", &T::rightDoorPivot)
            .Field("rightDoorCloseLocalEulerAngles", &T::rightDoorCloseLocalEulerAngles)
            .Field("rightDoorOpenLocalEulerAngles", &T::rightDoorOpenLocalEulerAngles)
            .Field("elevatorPivot", &T::elevatorPivot)
            .Field("elevatorCloseLocalPosition", &T::elevatorCloseLocalPosition)
            .Field("elevatorOpenLocalPosition", &T::elevatorOpenLocalPosition)
            .Field("elevatorCloseLocalEulerAngles", &T::elevatorCloseLocalEulerAngles)
            .Field("elevatorOpenLocalEulerAngles", &T::elevatorOpenLocalEulerAngles)
            .Field("openCloseAnimDuration", &T::openCloseAnimDuration)
            .Field("shipmentSound", &T::shipmentSound)
            .Field("activeTruckObject", &T::activeTruckObject)
            .Field("ghostTruckObject", &T::ghostTruckObject)
            .Field("nameLabels", &T::nameLabels)
            .Field("boardBeforeContractSeller", &T::boardBeforeContractSeller)
            .Field("contractSellerNpc", &T::contractSellerNpc)
            .Field("deliveryTruckDriverNpc", &T::deliveryTruckDriverNpc);
    });
    // realTrucksContainer and trucksContainer are separate references despite their similar names;
    // swapping the strings would build without complaint.
    ComponentRegistry::Register<PlayerBaseTrucksMoveSequence>("PlayerBaseTrucksMoveSequence", [](auto& f) {
        using S = PlayerBaseTrucksMoveSequence;
        f.Field("camera", &S::camera)
            .Field("realTrucksContainer", &S::realTrucksContainer)
            .Field("trucksContainer", &S::trucksContainer)
            .Field("trucksStartPosition", &S::trucksStartPosition)
            .Field("trucksEndPosition", &S::trucksEndPosition)
            .Field("trucksMoveDuration", &S::trucksMoveDuration)
            .Field("moveTrucksEase", &S::moveTrucksEase)
            .Field("trucks", &S::trucks);
    });
    ComponentRegistry::Register<DeliveryTrucksManager>("DeliveryTrucksManager", [](auto& f) {
        f.Field("deliveryTrucks", &DeliveryTrucksManager::deliveryTrucks)
            .Field("shipmentSettings", &DeliveryTrucksManager::shipmentSettings);
    });
}

}  // namespace Tollmere
