#include "game/ui/SceneTypes.h"

#include "game/ui/FontsAndRightToLeft.h"
#include "game/ui/MenuViewContractScreens.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/ui/OnOffAndRotating.h"
#include "game/ui/framework/UIButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "game/ui/Screens.h"
#include "game/ui/UIManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/framework/PanelFields.h"
#include "platform/render/Sprite.h"
#include "platform/scene/ComponentRegistry.h"
#include "studio/audio/Sound.h"

namespace Tollmere {

namespace {

using Engine::ComponentRegistry;
using VorlGames::VorlUI::Runtime::Scripts::PopupFields;
using VorlGames::VorlUI::Runtime::Scripts::ViewFields;

template <class V>
void RegisterView(const char* name) {
    ComponentRegistry::Register<V>(name, [](auto& f) { ViewFields<V>(f); });
}
template <class P>
void RegisterPopup(const char* name) {
    ComponentRegistry::Register<P>(name, [](auto& f) { PopupFields<P>(f); });
}

void RegisterMenu() {
    ComponentRegistry::Register<MenuView>("MenuView", [](auto& f) {
        ViewFields<MenuView>(f);
        f.Field("toggles", &MenuView::toggles)
            .Field("upgradeContractsScreen", &MenuView::upgradeContractsScreen)
            .Field("deliveryContractsScreen", &MenuView::deliveryContractsScreen)
            .Field("mapScreen", &MenuView::mapScreen)
            .Field("activeTab", &MenuView::activeTab)
            .Operation("OnCloseClick", &MenuView::OnCloseClick);
    });
    ComponentRegistry::Register<MenuToggle>(
        "MenuToggle", [](auto& f) { f.Field("toggle", &MenuToggle::toggle).Field("content", &MenuToggle::content); });
    ComponentRegistry::Register<MenuViewUpgradeContractsScreen>("MenuViewUpgradeContractsScreen", [](auto& f) {
        f.Field("upgradeContractElements", &MenuViewUpgradeContractsScreen::upgradeContractElements);
    });
    ComponentRegistry::Register<MenuViewDeliveryContractsScreen>("MenuViewDeliveryContractsScreen", [](auto& f) {
        f.Field("deliveryContractElements", &MenuViewDeliveryContractsScreen::deliveryContractElements);
    });
    ComponentRegistry::Register<DeliveryContractElementUI>("DeliveryContractElementUI", [](auto& f) {
        using R = DeliveryContractElementUI;
        f.Field("headerLabel", &R::headerLabel)
            .Field("levelLabel", &R::levelLabel)
            .Field("unlockButtonLabel", &R::unlockButtonLabel)
            .Field("unlockButtonPriceLabel", &R::unlockButtonPriceLabel)
            .Field("unlockButton", &R::unlockButton)
            .Field("descriptionLabel", &R::descriptionLabel)
            .Field("smallPackageRewardLabel", &R::smallPackageRewardLabel)
            .Field("mediumPackageRewardLabel", &R::mediumPackageRewardLabel)
            .Field("bigPackageRewardLabel", &R::bigPackageRewardLabel)
            .Field("requiredLevelLabel", &R::requiredLevelLabel)
            .Operation("OnUnlockButtonClick", &R::OnUnlockButtonClick);
    });
    ComponentRegistry::Register<UpgradeContractElementUI>("UpgradeContractElementUI", [](auto& f) {
        using R = UpgradeContractElementUI;
        f.Field("headerLabel", &R::headerLabel)
            .Field("upgradeStatusLabel", &R::upgradeStatusLabel)
            .Field("unlockButtonLabel", &R::unlockButtonLabel)
            .Field("unlockButtonPriceLabel", &R::unlockButtonPriceLabel)
            .Field("unlockButton", &R::unlockButton)
            .Field("descriptionLabel", &R::descriptionLabel)
            .Field("requiredLevelLabel", &R::requiredLevelLabel)
            .Field("iconImage", &R::iconImage)
            .Field("levelsDots", &R::levelsDots)
            .Field("inactivateDotSprite", &R::inactivateDotSprite)
            .Field("activateDotSprite", &R::activateDotSprite)
            .Field("upgradeAtImage", &R::upgradeAtImage)
            .Operation("OnUnlockButtonClick", &R::OnUnlockButtonClick);
    });
}

// A sprite field given as the resource name of a picture ("Sprites/LevelDotActive"); "" for none.
template <class P, class Owner>
auto SpriteField(std::shared_ptr<Engine::Render::Sprite> Owner::*member) {
    return [member](P& popup, const Engine::SceneValue& value, Engine::FieldReader& reader) {
        std::string name;
        if (Engine::SceneFields::ReadValue(value, name, reader)) popup.*member = name.empty() ? nullptr : Engine::Render::Sprite::Load(name);
    };
}

// The fields the two contract purchase popups share, then each one's own.
template <class P>
void PurchasePopupFields(auto& f) {
    PopupFields<P>(f);
    f.Field("headerLabel", &P::headerLabel)
        .Field("descriptionLabel", &P::descriptionLabel)
        .Field("levelsDots", &P::levelsDots)
        .Custom("inactivateDotSprite", SpriteField<P>(&ContractPurchasePopup::inactivateDotSprite))
        .Custom("activateDotSprite", SpriteField<P>(&ContractPurchasePopup::activateDotSprite))
        .Field("unlockButtonLabel", &P::unlockButtonLabel)
        .Field("unlockButton", &P::unlockButton)
        .Field("maxLevelLabel", &P::maxLevelLabel)
        .Field("requiredLevelLabel", &P::requiredLevelLabel)
        .Field("requiredLevelLabelDefaultColor", &P::requiredLevelLabelDefaultColor)
        .Field("requiredLevelLabelWrongColor", &P::requiredLevelLabelWrongColor)
        .Operation("OnUnlockButtonClick", &P::OnUnlockButtonClick)
        .Operation("OnCloseClick", &P::OnCloseClick);
}

void RegisterPurchasePopups() {
    ComponentRegistry::Register<DeliveryContractUpgradeBuyPopup>("DeliveryContractUpgradeBuyPopup", [](auto& f) {
        using P = DeliveryContractUpgradeBuyPopup;
        PurchasePopupFields<P>(f);
        f.Field("smallPackageRewardLabel", &P::smallPackageRewardLabel)
            .Field("mediumPackageRewardLabel", &P::mediumPackageRewardLabel)
            .Field("bigPackageRewardLabel", &P::bigPackageRewardLabel)
            .Field("numberOfPackagesToSendLabel", &P::numberOfPackagesToSendLabel);
    });
    ComponentRegistry::Register<UpgradePopup>("UpgradePopup", [](auto& f) {
        PurchasePopupFields<UpgradePopup>(f);
        f.Field("upgradeStatusLabel", &UpgradePopup::upgradeStatusLabel).Field("iconImage", &UpgradePopup::iconImage);
    });
}

template <class P>
void RegisterPremiumPurchasePopup(const char* name) {
    ComponentRegistry::Register<P>(name, [](auto& f) {
        PopupFields<P>(f);
        f.Field("premiumValueLabel", &P::premiumValueLabel)
            .Operation("OnAcceptClick", &P::OnAcceptClick)
            .Operation("OnCloseClick", &P::OnCloseClick);
    });
}

void RegisterAutoGpsAndSummonPopups() {
    RegisterPremiumPurchasePopup<BuyAutoGPSConfirmPopup>("BuyAutoGPSConfirmPopup");
    RegisterPremiumPurchasePopup<BuyDeliveryTruckSummonPopup>("BuyDeliveryTruckSummonPopup");
}

void RegisterTruckPopups() {
    ComponentRegistry::Register<DeliveryTruckShipmentPopup>("DeliveryTruckShipmentPopup", [](auto& f) {
        using P = DeliveryTruckShipmentPopup;
        PopupFields<P>(f);
        f.Field("anyPackageToShipmentContent", &P::anyPackageToShipmentContent)
            .Field("noPackageToShipmentContent", &P::noPackageToShipmentContent)
            .Field("packagesCountLabel", &P::packagesCountLabel)
            .Field("packagesValueLabel", &P::packagesValueLabel)
            .Field("costLabel", &P::costLabel)
            .Field("rewardLabel", &P::rewardLabel)
            .Field("rewardValueLabel", &P::rewardValueLabel)
            .Field("acceptButton", &P::acceptButton)
            .Field("slider", &P::slider)
            .Field("doubleRewardValueLabel", &P::doubleRewardValueLabel)
            .Field("doubleRewardButtonBg", &P::doubleRewardButtonBg)
            .Field("availableDoubleRewardsLabel", &P::availableDoubleRewardsLabel)
            .Field("doubleRewardButton", &P::doubleRewardButton)
            .Custom("orangeButtonSprite", SpriteField<P>(&P::orangeButtonSprite))
            .Custom("grayButtonSprite", SpriteField<P>(&P::grayButtonSprite))
            .Field("increaseRewardMaxSteps", &P::increaseRewardMaxSteps)
            .Field("increaseRewardStepPercentageValue", &P::increaseRewardStepPercentageValue)
            .Field("increaseRewardStepPremiumCost", &P::increaseRewardStepPremiumCost)
            .Operation("OnAcceptClick", &P::OnAcceptClick)
            .Operation("OnADoubleRewardClick", &P::OnADoubleRewardClick)
            .Operation("OnCloseClick", &P::OnCloseClick);
    });
    ComponentRegistry::Register<DeliveryTruckUnloadAutomaticallyPopup>("DeliveryTruckUnloadAutomaticallyPopup", [](auto& f) {
        using P = DeliveryTruckUnloadAutomaticallyPopup;
        PopupFields<P>(f);
        f.Field("mainLabel", &P::mainLabel)
            .Field("premiumValueLabel", &P::premiumValueLabel)
            .Operation("OnAcceptClick", &P::OnAcceptClick)
            .Operation("OnCloseClick", &P::OnCloseClick);
    });
}

void RegisterScreens() {
    ComponentRegistry::Register<LevelElementUI>("LevelElementUI", [](auto& f) {
        f.Field("levelLabel", &LevelElementUI::levelLabel).Field("expFilledImage", &LevelElementUI::expFilledImage);
    });
    ComponentRegistry::Register<TopBarView>("TopBarView", [](auto& f) {
        ViewFields<TopBarView>(f);
        f.Field("levelElementUI", &TopBarView::levelElementUI)
            .Operation("OnSettingClick", &TopBarView::OnSettingClick)
            .Operation("OnMenuClick", &TopBarView::OnMenuClick)
            .Operation("OnMapClick", &TopBarView::OnMapClick);
    });
    RegisterMenu();
    ComponentRegistry::Register<TutorialView>("TutorialView", [](auto& f) {
        ViewFields<TutorialView>(f);
        f.Field("label", &TutorialView::label)
            .Field("container", &TutorialView::container)
            .Field("containerAndroidXPosition", &TutorialView::containerAndroidXPosition)
            .Field("containerIosXPosition", &TutorialView::containerIosXPosition)
            .Field("onNewObjectiveSound", &TutorialView::onNewObjectiveSound);
    });
    RegisterView<WaitingView>("WaitingView");
    ComponentRegistry::Register<QuickInfoView>("QuickInfoView", [](auto& f) {
        ViewFields<QuickInfoView>(f);
        f.Field("label", &QuickInfoView::label).Field("defaultHideDelay", &QuickInfoView::defaultHideDelay);
    });
    ComponentRegistry::Register<ControlsTutorialPopup>("ControlsTutorialPopup", [](auto& f) {
        PopupFields<ControlsTutorialPopup>(f);
        f.Operation("Complete", &ControlsTutorialPopup::Complete);
    });
    RegisterPopup<PackagesStoragePopup>("PackagesStoragePopup");
    RegisterPopup<FuelingUIPopup>("FuelingUIPopup");
    RegisterTruckPopups();
    RegisterPurchasePopups();
    RegisterPopup<ContextMenuPopup>("ContextMenuPopup");
    RegisterPopup<ResetCarPositionPopup>("ResetCarPositionPopup");
    RegisterPopup<BuyFuelEmergencyPopup>("BuyFuelEmergencyPopup");
    RegisterPopup<BuyCarRepairEmergencyPopup>("BuyCarRepairEmergencyPopup");
    RegisterPopup<BuyCarRepairPopup>("BuyCarRepairPopup");
    RegisterAutoGpsAndSummonPopups();
    RegisterPopup<RateUsPopup>("RateUsPopup");
    RegisterPopup<SettingsPopup>("SettingsPopup");
    ComponentRegistry::Register<EndDayPopup>("EndDayPopup", [](auto& f) {
        PopupFields<EndDayPopup>(f);
        f.Operation("OnAcceptClick", &EndDayPopup::OnAcceptClick);
    });
    RegisterPopup<PackagesProlongPriorityPopup>("PackagesProlongPriorityPopup");
    RegisterPopup<DialogPopup>("DialogPopup");
}

}  // namespace

void RegisterGameUISceneTypes() {
    RegisterScreens();
    ComponentRegistry::Register<UIManager>("UIManager", [](auto& f) {
        f.Field("InitializeOrder", &UIManager::initializeOrder)
            .Field("mainMasterCanvas", &UIManager::mainMasterCanvas)
            .Field("menuView", &UIManager::menuView)
            .Field("tutorialView", &UIManager::tutorialView)
            .Field("playerMovementInputs", &UIManager::playerMovementInputs)
            .Field("playerVehicleInputs", &UIManager::playerVehicleInputs)
            .Field("playerActions", &UIManager::playerActions)
            .Field("topBar", &UIManager::topBar)
            .Field("menu", &UIManager::menu)
            .Field("tutorial", &UIManager::tutorial)
            .Field("quickInfoView", &UIManager::quickInfoView)
            .Field("waitingView", &UIManager::waitingView)
            .Field("nightBackground", &UIManager::nightBackground)
            .Field("splashScreen", &UIManager::splashScreen)
            .Field("controlsTutorialPopup", &UIManager::controlsTutorialPopup)
            .Field("packagesStoragePopup", &UIManager::packagesStoragePopup)
            .Field("fuelingPopup", &UIManager::fuelingPopup)
            .Field("settingsPopup", &UIManager::settingsPopup)
            .Field("dialogPopup", &UIManager::dialogPopup)
            .Field("deliveryTruckShipment", &UIManager::deliveryTruckShipment)
            .Field("deliveryTruckUnloadAutomatically", &UIManager::deliveryTruckUnloadAutomatically)
            .Field("upgrade", &UIManager::upgrade)
            .Field("resetCar", &UIManager::resetCar)
            .Field("buyFuelEmergency", &UIManager::buyFuelEmergency)
            .Field("endDay", &UIManager::endDay)
            .Field("packagesProlongPriority", &UIManager::packagesProlongPriority)
            .Field("deliveryContractUpgradeBuy", &UIManager::deliveryContractUpgradeBuy)
            .Field("contextMenu", &UIManager::contextMenu)
            .Field("buyCarRepairEmergency", &UIManager::buyCarRepairEmergency)
            .Field("buyCarRepair", &UIManager::buyCarRepair)
            .Field("buyAutoGpsConfirm", &UIManager::buyAutoGpsConfirm)
            .Field("buyDeliveryTruckSummon", &UIManager::buyDeliveryTruckSummon)
            .Field("rateUsPopup", &UIManager::rateUsPopup);
    });
    ComponentRegistry::Register<MenuViewMapScreen>("MenuViewMapScreen", [](auto& f) {
        f.Field("minimapRenderer", &MenuViewMapScreen::minimapRenderer)
            .Field("fuelState", &MenuViewMapScreen::fuelState)
            .Field("fuelConsumptionState", &MenuViewMapScreen::fuelConsumptionState)
            .Field("notEnoughFuelWarning", &MenuViewMapScreen::notEnoughFuelWarning)
            .Field("deliveriesLabel", &MenuViewMapScreen::deliveriesLabel)
            .Field("pickupsLabel", &MenuViewMapScreen::pickupsLabel)
            .Field("autoGPSCostLabel", &MenuViewMapScreen::autoGPSCostLabel)
            .Operation("OnAutoGpsClick", &MenuViewMapScreen::OnAutoGpsClick)
            .Operation("OnResetClick", &MenuViewMapScreen::OnResetClick);
    });
    ComponentRegistry::Register<WaitingScreenSystem>("WaitingScreenSystem");
    ComponentRegistry::Register<FontFallbacksManager>("FontFallbacksManager", [](auto& f) {
        f.Field("builtInFallbackFonts", &FontFallbacksManager::builtInFallbackFonts)
            .Field("addressablesFallbackFonts", &FontFallbacksManager::addressablesFallbackFonts);
    });
    ComponentRegistry::Register<OnOffColorChangeUI>("OnOffColorChangeUI", [](auto& f) {
        f.Field("target", &OnOffColorChangeUI::target)
            .Field("getTargetOnAwake", &OnOffColorChangeUI::getTargetOnAwake)
            .Field("offColor", &OnOffColorChangeUI::offColor)
            .Field("onColor", &OnOffColorChangeUI::onColor)
            .Operation("UpdateStateOn", &OnOffColorChangeUI::UpdateStateOn)
            .Operation("UpdateStateOff", &OnOffColorChangeUI::UpdateStateOff);
    });
    // Its sprites are set by code: sprites are not scene assets.
    ComponentRegistry::Register<OnOffSpriteChangeUI>("OnOffSpriteChangeUI", [](auto& f) {
        f.Field("target", &OnOffSpriteChangeUI::target)
            .Field("getTargetOnAwake", &OnOffSpriteChangeUI::getTargetOnAwake)
            .Operation("UpdateStateOn", &OnOffSpriteChangeUI::UpdateStateOn)
            .Operation("UpdateStateOff", &OnOffSpriteChangeUI::UpdateStateOff);
    });
    ComponentRegistry::Register<RotatingObject>("RotatingObject", [](auto& f) { f.Field("rotateSpeed", &RotatingObject::rotateSpeed); });
    ComponentRegistry::Register<TmpToRtlTmpMigratorUI>("TmpToRtlTmpMigratorUI");
    ComponentRegistry::Register<TmpToRtlTmpMigrator3D>("TmpToRtlTmpMigrator3D");
    ComponentRegistry::Register<AnimationScaleUI>(
        "AnimationScaleUI", [](auto& f) { f.Field("scale", &AnimationScaleUI::scale).Field("duration", &AnimationScaleUI::duration); });
}

}  // namespace Tollmere
