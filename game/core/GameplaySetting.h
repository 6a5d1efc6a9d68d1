#pragma once

#include "studio/common/Singleton.h"

namespace Tollmere {

// Tuning values several managers and screens read: experience per action, the repair money cap and
// the premium prices of conveniences.
class GameplaySetting final : public VorlGames::Common::PersistentSingleton<GameplaySetting> {
public:
    struct ExpValues {
        int ExpForDeliveryToCity = 10;
        int ExpForPickupPackageFromCity = 10;
        int ExpForScanPackage = 1;
        int ExpForShipmentTruckEmpty = 0;
        int ExpForShipmentTruck = 10;
    };
    struct MoneyValues {
        float MoneyMaxRepairVehicle = 50;
    };
    struct PremiumValues {
        int PremiumCostForDeliveryTruckUnloadAutomatically = 5;
        int PremiumCostForDeliveryCarResetPosition = 5;
        int PremiumCostForBuyFuelEmergency = 5;
        int PremiumCostForAutoGPS = 5;
        int PremiumCostForBuyAutoVehicleRepairEmergency = 5;
        int PremiumCostForSummonDeliveryTruck = 10;
    };

    ExpValues Exp;
    MoneyValues Money;
    PremiumValues Premium;
};

}  // namespace Tollmere
