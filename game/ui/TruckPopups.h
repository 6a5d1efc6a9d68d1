#pragma once

#include "game/ui/framework/UIPopup.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <memory>

namespace Tollmere {

class DeliveryTruck;

// Offers to ship what a delivery truck's pick-up hold carries: the reward may be raised in premium
// steps on the slider, or doubled by a rewarded ad a few times a day. Opened by UIManager, which also
// hides it; the values are fixed at opening and change only through the slider.
class DeliveryTruckShipmentPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene settings.
    Engine::Ref<Engine::SceneObject> anyPackageToShipmentContent;
    Engine::Ref<Engine::SceneObject> noPackageToShipmentContent;
    Engine::Ref<Engine::UI::Text> packagesCountLabel;
    Engine::Ref<Engine::UI::Text> packagesValueLabel;
    Engine::Ref<Engine::UI::Text> costLabel;
    Engine::Ref<Engine::UI::Text> rewardLabel;
    Engine::Ref<Engine::UI::Text> rewardValueLabel;
    Engine::Ref<Engine::UI::RectTransform> acceptButton;
    Engine::Ref<Engine::UI::Slider> slider;
    Engine::Ref<Engine::UI::Text> doubleRewardValueLabel;
    Engine::Ref<Engine::UI::Image> doubleRewardButtonBg;
    Engine::Ref<Engine::UI::Text> availableDoubleRewardsLabel;
    Engine::Ref<Engine::SceneObject> doubleRewardButton;
    std::shared_ptr<Engine::Render::Sprite> orangeButtonSprite;
    std::shared_ptr<Engine::Render::Sprite> grayButtonSprite;
    int increaseRewardMaxSteps = 5;
    int increaseRewardStepPercentageValue = 5;
    int increaseRewardStepPremiumCost = 1;

    Engine::Ref<DeliveryTruck> deliveryTruck;
    bool anyPackageToShipment = false;
    int packagesCount = 0;
    float packagesValue = 0;
    float minRewardValue = 0;
    float rewardValue = 0;
    int increaseRewardPremiumCost = 0;
    int increaseStep = 0;

    void SetDeliveryTruck(DeliveryTruck* truck);
    void OnAcceptClick();
    void OnADoubleRewardClick();
    void OnCloseClick();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;

private:
    void OnSliderValueChanged(float value);
    void RenderAllTexts();
    void RenderSliderTexts();
    // Pays the chosen steps and ships the reward, doubled after a rewarded ad; short of premium it
    // only hides.
    void PayAndShip(bool doubled);
    void Ship(float reward, int count);
    static void Hide();
};

// Offers, for a premium price, to move the parcels on a truck's unload piles into the free rack places
// of the warehouse at once.
class DeliveryTruckUnloadAutomaticallyPopup : public VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup {
public:
    // Scene settings.
    Engine::Ref<Engine::UI::Text> mainLabel;
    Engine::Ref<Engine::UI::Text> premiumValueLabel;

    Engine::Ref<DeliveryTruck> deliveryTruck;

    void SetDeliveryTruck(DeliveryTruck* truck);
    void OnAcceptClick();
    void OnCloseClick();
    // The tuning's price, read at every use.
    static int Price();

protected:
    void OnShowEnumeratorStart() override;
    void OnHideEnumeratorStart() override;

private:
    void RenderTexts();
    static void Hide();
};

}  // namespace Tollmere
