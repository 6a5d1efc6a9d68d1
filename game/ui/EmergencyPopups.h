#pragma once

#include "game/ui/framework/UIPopup.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace Tollmere {

// The van ran dry: an emergency refill for premium currency or for a rewarded ad. Every outcome
// closes it; its texts follow the language at the price it was opened with.
class BuyFuelEmergencyPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Text> mainLabel;
    Engine::Ref<Engine::UI::Text> premiumValueLabel;

    int premiumCost = 0;

    // Stores the price and renders.
    void SetPremiumCost(int value);
    void Render();
    void OnAcceptClick();
    void OnWatchClick();
    void OnCloseClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
};

// The van is wrecked: a repair for premium currency or for a rewarded ad.
class BuyCarRepairEmergencyPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene setting.
    Engine::Ref<Engine::UI::Text> premiumValueLabel;

    int premiumCost = 0;

    void SetPremiumCost(int value);
    void Render();
    void OnAcceptClick();
    void OnWatchClick();
    void OnCloseClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
};

// The mechanic's repair for money, priced by the van's damage when the popup opens.
class BuyCarRepairPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene setting.
    Engine::Ref<Engine::UI::Text> valueLabel;

    float moneyCost = 0.0f;

    void Render();
    void OnAcceptClick();
    void OnCloseClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
};

// Puts the van back on the road beside its route. It shows a premium price but charges nothing.
class ResetCarPositionPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Text> mainLabel;
    Engine::Ref<Engine::UI::Text> premiumValueLabel;

    void Render();
    void OnAcceptClick();
    void OnCloseClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;
};

}  // namespace Tollmere
