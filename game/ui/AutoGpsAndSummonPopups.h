#pragma once

#include "game/ui/framework/UIPopup.h"
#include "platform/core/Ref.h"

namespace Engine::UI {
class Text;
}

namespace Tollmere {

class DeliveryTruck;

// A confirmation that buys one thing for premium currency: its price label follows the language
// while the popup shows.
class PremiumPurchaseConfirmPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene setting.
    Engine::Ref<Engine::UI::Text> premiumValueLabel;
    int premiumCost = 0;

    void Render();
    // Hides through the facade; these popups leave the player's controls alone.
    void OnCloseClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
};

// Buys a planned tour through the van's deliveries and the city's pick-ups.
class BuyAutoGPSConfirmPopup : public PremiumPurchaseConfirmPopup {
public:
    void SetPremiumCost(int value);
    // Pays only for a tour that was planned; with too little premium it closes with the wrong-payment
    // sound, and with nothing to route to it stays open and takes nothing.
    void OnAcceptClick();
};

// Brings a contract's truck today, on a day it would not come, for a premium price read from the
// tuning at every opening.
class BuyDeliveryTruckSummonPopup : public PremiumPurchaseConfirmPopup {
public:
    Engine::Ref<DeliveryTruck> deliveryTruck;

    void SetDeliveryTruck(DeliveryTruck* truck);
    // Closes on both outcomes; paid, the truck's summon sequence starts.
    void OnAcceptClick();

protected:
    void OnShowEnumeratorStart() override;
};

}  // namespace Tollmere
