#pragma once

#include "game/ui/ControlsTutorialPopup.h"
#include "game/ui/MenuView.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/TopBarView.h"
#include "game/ui/TutorialView.h"
#include "game/ui/framework/UIPopup.h"
#include "game/ui/framework/UIView.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "game/world/Package.h"

#include <functional>
#include <string>
#include <vector>

// The screens the facade opens, with only what the facade hands them; each screen's own behaviour
// is added where it is built.
namespace Tollmere {

class DeliveryContract;
class DeliveryTruck;
class GasPump;
class TutorialObjective;
class UpgradeContract;


}  // namespace Tollmere
#include "game/ui/PackagesStoragePopup.h"
namespace Tollmere {

class FuelingUIPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Raised after each paid refill.
    static inline Engine::Event<> OnRefuelComplete;
    Engine::Ref<GasPump> clickedGasPump;

    // Closes the window; after a purchase the pump rests a moment, so its "enough fuel" hint does not
    // show at once.
    void HidePopup(bool setCooldown);
};

class DeliveryTruckShipmentPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    void SetDeliveryTruck(DeliveryTruck* truck) { deliveryTruck = truck; }
    DeliveryTruck* deliveryTruck = nullptr;
};

class DeliveryTruckUnloadAutomaticallyPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    void SetDeliveryTruck(DeliveryTruck* truck) { deliveryTruck = truck; }
    DeliveryTruck* deliveryTruck = nullptr;
};

}  // namespace Tollmere
#include "game/ui/PurchasePopups.h"
namespace Tollmere {

}  // namespace Tollmere
#include "game/ui/DialogPopups.h"
namespace Tollmere {

// Popups whose data are their premium cost.
class PremiumCostPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    void SetPremiumCost(int value) { premiumCost = value; }
    int premiumCost = 0;
};
class BuyFuelEmergencyPopup : public PremiumCostPopup {};
class BuyCarRepairEmergencyPopup : public PremiumCostPopup {};

}  // namespace Tollmere
#include "game/ui/AutoGpsAndSummonPopups.h"
namespace Tollmere {

class ResetCarPositionPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {};
class BuyCarRepairPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {};
class RateUsPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {};
}  // namespace Tollmere
#include "game/ui/EndDayPopups.h"
namespace Tollmere {


}  // namespace Tollmere
