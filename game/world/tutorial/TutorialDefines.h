#pragma once

#include <string_view>

namespace Tollmere {

// The keys other systems ask the tutorial about, and the position of each step in the objective
// list: the list is authored in this order, and the achievement catch-up compares steps with these.
struct TutorialDefines {
    static constexpr std::string_view ScanFirstPackage = "UI_TUTORIAL_2";
    static constexpr std::string_view ScanSecondPackage = "UI_TUTORIAL_4";
    static constexpr std::string_view LoadPackagesIntoDeliveryTruck = "UI_TUTORIAL_12";

    static constexpr int GoToPackagesStepIndex = 0;
    static constexpr int GetScannerToHandIndex = 1;
    static constexpr int ScanFirstPackageStepIndex = 2;
    static constexpr int PutPackageToVanStepIndex = 3;
    static constexpr int ScanSecondPackageStepIndex = 4;
    static constexpr int PutPackageToWarehouseStepIndex = 5;
    static constexpr int UnloadDeliveryTruckStepIndex = 6;
    static constexpr int GoToVanStepIndex = 7;
    static constexpr int OpenMinimapStepIndex = 8;
    static constexpr int SetDeliveryGPSTrackingStepIndex = 9;
    static constexpr int DeliverFirstPackageStepIndex = 10;
    static constexpr int DeliverMorePackagesStepIndex = 11;
    static constexpr int RefuelTheVanStepIndex = 12;
    static constexpr int SetPickupGPSTrackingStepIndex = 13;
    static constexpr int PickupPackagesStepIndex = 14;
    static constexpr int LoadPackagesIntoDeliveryTruckStepIndex = 15;
    static constexpr int ShipDeliveryTruckStepIndex = 16;
    static constexpr int GoSleepStepIndex = 17;
    static constexpr int GetPackagesFromWarehouseToVanStepIndex = 18;
    static constexpr int BuyMovingSpeedUpgradeStepIndex = 19;
    static constexpr int BuyFuelSizeUpgradeStepIndex = 20;
    static constexpr int BuyNextDeliveryContractStepIndex = 21;
    static constexpr int BuyWarehouseSizeUpgradeStepIndex = 22;
    static constexpr int BuyVanCapacityUpgradeStepIndex = 23;
};

}  // namespace Tollmere
