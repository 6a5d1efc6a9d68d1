/*
 * Gives the game's UI components, their managers and one settings struct the names by which scene
 * data refers to them, with the fields it may fill and the handlers it may call.
 * RegisterGameUISceneTypes is the entry point; it calls RegisterScreens, which hands groups of
 * types to the other helpers, and every registration ends in the shared ComponentRegistry. A
 * description is a generic lambda that chains Field, Custom and Operation calls on the visitor f,
 * after the common fields if the type is a view or popup. A name is unknown until its registration
 * has run, so this must come before a scene using it is read.
 */
#include "game/ui/SceneTypes.h"

#include "game/ui/DrivingVehicleUIView.h"
#include "game/ui/EmergencyPopups.h"
#include "game/ui/DeliveryOrdersPopup.h"
#include "game/ui/ElementsListUI.h"
#include "game/ui/FontsAndRightToLeft.h"
#include "game/ui/MenuViewContractScreens.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/ui/OnOffAndRotating.h"
#include "game/ui/RenderOnEnable.h"
#include "game/ui/ValueElementsUI.h"
#include "game/core/GameTuning.h"
#include "studio/common/Logger.h"
#include "game/ui/framework/UIButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "game/ui/RateUsManager.h"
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

// For a view that adds nothing to what ViewFields describes; WaitingView is registered this way. A
// view with fields or operations of its own needs a full Register call whose lambda also calls
// ViewFields, as MenuView has. The name is passed as a string and is not derived from V, so the
// two must be kept in step by hand.
template <class V>
void RegisterView(const char* name) {
    ComponentRegistry::Register<V>(name, [](auto& f) { ViewFields<V>(f); });
}
template <class P>
void RegisterPopup(const char* name) {
    ComponentRegistry::Register<P>(name, [](auto& f) { PopupFields<P>(f); });
}

// Covers the menu, its toggles, the two contract screens and the contract rows. MenuViewMapScreen
// is registered in RegisterGameUISceneTypes instead. Only MenuView goes through ViewFields; the
// other types here are described by nothing but their own members.
void RegisterMenu() {
    ComponentRegistry::Register<MenuView>("MenuView", [](auto& f) {
        // f is passed by reference, so what ViewFields describes and what follows end up in one
        // description. Without this call the code would still compile, but MenuView would lose the
        // common view fields.
        ViewFields<MenuView>(f);
        // The string is the agreement with scene data, the member pointer the agreement with the
        // class. Renaming a member stops the build here until the pointer is corrected, while a
        // changed string still compiles and leaves data that uses the old name unmatched. A member
        // must also be accessible from this code for its address to be taken.
        f.Field("toggles", &MenuView::toggles)
            .Field("upgradeContractsScreen", &MenuView::upgradeContractsScreen)
            .Field("deliveryContractsScreen", &MenuView::deliveryContractsScreen)
            .Field("mapScreen", &MenuView::mapScreen)
            .Field("activeTab", &MenuView::activeTab)
            .Operation("OnCloseClick", &MenuView::OnCloseClick);
    });
    // No operation is described for MenuToggle, so a scene cannot call a handler on it by name; it
    // only links a toggle to its content.
    ComponentRegistry::Register<MenuToggle>(
        "MenuToggle", [](auto& f) { f.Field("toggle", &MenuToggle::toggle).Field("content", &MenuToggle::content); });
    ComponentRegistry::Register<MenuViewUpgradeContractsScreen>("MenuViewUpgradeContractsScreen", [](auto& f) {
        f.Field("upgradeContractElements", &MenuViewUpgradeContractsScreen::upgradeContractElements);
    });
    ComponentRegistry::Register<MenuViewDeliveryContractsScreen>("MenuViewDeliveryContractsScreen", [](auto& f) {
        f.Field("deliveryContractElements", &MenuViewDeliveryContractsScreen::deliveryContractElements);
    });
    // The rewards have one label per package size (small, medium, big), so a further size would
    // need both a new member and a new line here.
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
    // The header, description, unlock and required-level names are the same as in
    // DeliveryContractElementUI, but the two descriptions are written separately. A label added to
    // one row is therefore not added to the other.
    ComponentRegistry::Register<UpgradeContractElementUI>("UpgradeContractElementUI", [](auto& f) {
        using R = UpgradeContractElementUI;
        // The dot sprites go through Field here, while the purchase popups use Custom with
        // SpriteField for the same two names. SpriteField accepts only shared_ptr<Sprite> members
        // and reads a resource name; what Field accepts depends on the member's type. Check that
        // type before replacing one form with the other.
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

// A sprite field of an Owner (declared in Owner or in its base) given as the resource name of a picture
// ("Sprites/LevelDotActive"); "" for none.
template <class Owner, class Base>
auto SpriteField(std::shared_ptr<Engine::Render::Sprite> Base::*member) {
    // The member pointer is captured by value because the lambda is returned and outlives this
    // call. The caller names Owner, while Base is deduced from the pointer. In
    // SpriteField<UpgradePopup>(&ContractPurchasePopup::activateDotSprite), Owner is UpgradePopup
    // and Base is the class that declares the member; owner.*member then compiles because a
    // derived object can be used through a base member pointer.
    return [member](Owner& owner, const Engine::SceneValue& value, Engine::FieldReader& reader) {
        std::string name;
        // The member is written only after a successful read, so a failed one leaves the sprite
        // the owner already had. An empty string counts as a successful read and sets the member
        // to null. Any other text goes to Sprite::Load, whose result is stored without a further
        // check.
        if (Engine::SceneFields::ReadValue(value, name, reader))
            owner.*member = name.empty() ? nullptr : Engine::Render::Sprite::Load(name);
    };
}

// The fields the two contract purchase popups share, then each one's own.
template <class P>
void PurchasePopupFields(auto& f) {
    // P must be given explicitly because the argument says nothing about it, while the type of f
    // is deduced, so the function fits whatever visitor the registry passes. Member names are
    // looked up in P: each popup using this must declare or inherit all of them, or the call does
    // not compile. A field added here reaches both popups.
    PopupFields<P>(f);
    // The two sprite members are named through ContractPurchasePopup, so P must be that class or
    // derive from it. With the sprites this chain describes eleven fields and two operations, on
    // top of what PopupFields adds.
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

// Both popups run the shared description first and then add their own labels to the same f.
// DeliveryContractUpgradeBuyPopup adds four to the eleven shared fields and has 15, UpgradePopup
// adds two and has 13, not counting those from PopupFields. The unlock and close operations come
// from the shared part, so they are not repeated below.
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

// Unlike PurchasePopupFields, this does the whole registration, because the popups using it differ
// only in class and name. P needs premiumValueLabel, OnAcceptClick and OnCloseClick. A popup with
// anything more needs a Register call of its own, as BuyFuelEmergencyPopup has for its mainLabel
// and OnWatchClick.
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
    // Class and string are written out separately and nothing compares them. A mismatched pair
    // would compile and tie the name to the wrong popup.
    RegisterPremiumPurchasePopup<BuyAutoGPSConfirmPopup>("BuyAutoGPSConfirmPopup");
    RegisterPremiumPurchasePopup<BuyDeliveryTruckSummonPopup>("BuyDeliveryTruckSummonPopup");
}

// Registers the elements that show a currency amount, the game's day and hour or a localized text.
// RenderOnEnable is here too: it redraws an IRender found on its own object each time it is
// enabled.
void RegisterValueElements() {
    // "money" or "premium": the game's own currency assets, so the element tracks what gameplay changes.
    ComponentRegistry::Register<GameCurrencyElementUI>("GameCurrencyElementUI", [](auto& f) {
        using E = GameCurrencyElementUI;
        // Custom is needed because the scene gives a word while the member holds one of the
        // currency assets from GameTuning. The lambda translates one into the other each time such
        // a value is read, and calls LoadCurrencies each time as well.
        f.Custom("trackedCurrencyType",
                 [](E& element, const Engine::SceneValue& v, Engine::FieldReader& r) {
                     std::string name;
                     // On a failed read trackedCurrencyType keeps its value, and the error message
                     // below is not logged.
                     if (!Engine::SceneFields::ReadValue(v, name, r)) return;
                     auto assets = GameTuning::LoadCurrencies();
                     // The match is exact and case-sensitive: "money" takes the first branch and
                     // "premium" the second, while "Money" or an empty string ends in the error
                     // branch. So does every name when LoadCurrencies gives null, because both
                     // conditions test assets before reading through it. The error branch does not
                     // write the member.
                     if (assets && name == "money")
                         element.trackedCurrencyType = assets->money;
                     else if (assets && name == "premium")
                         element.trackedCurrencyType = assets->premium;
                     else
                         VorlGames::Common::Logger::LogError("GameCurrencyElementUI: no currency named \"" + name +
                                                             "\"; the element shows nothing");
                 })
            .Field("nameLabel", &E::nameLabel)
            .Field("amountLabel", &E::amountLabel)
            .Field("image", &E::image)
            .Field("defaultAmountLabelColor", &E::defaultAmountLabelColor)
            .Field("showChange", &E::showChange)
            .Field("showChangeHideDelay", &E::showChangeHideDelay)
            .Field("showChangeLabel", &E::showChangeLabel)
            .Field("showAmountLabelColorChange", &E::showAmountLabelColorChange)
            .Field("showAmountLabelColorChangeDuration", &E::showAmountLabelColorChangeDuration)
            .Field("showAmountLabelColorChangeOnIncrease", &E::showAmountLabelColorChangeOnIncrease)
            .Field("showAmountLabelColorChangeOnDecrease", &E::showAmountLabelColorChangeOnDecrease);
    });
    ComponentRegistry::Register<GameDateTimeElementUI>("GameDateTimeElementUI", [](auto& f) {
        f.Field("dayLabel", &GameDateTimeElementUI::dayLabel).Field("hourLabel", &GameDateTimeElementUI::hourLabel);
    });
    ComponentRegistry::Register<LocalizedLabelUI>("LocalizedLabelUI", [](auto& f) {
        f.Field("label", &LocalizedLabelUI::label).Field("localizationKey", &LocalizedLabelUI::localizationKey);
    });
    // No description is passed because a scene has nothing to set. iRender and done are public,
    // but CustomOnEnable fills them on its first run. Were done already true by then, the
    // GetComponent lookup would be skipped, iRender would stay empty and nothing would be drawn.
    ComponentRegistry::Register<RenderOnEnable>("RenderOnEnable");
}

// Covers the car popups, the fuel and damage gauges, the package counts and the driving view. The
// four popups look alike but differ in what a scene can wire: the two emergency popups have
// OnWatchClick, the other two do not, and BuyCarRepairPopup has valueLabel where the rest have
// premiumValueLabel.
void RegisterDriving() {
    ComponentRegistry::Register<ResetCarPositionPopup>("ResetCarPositionPopup", [](auto& f) {
        PopupFields<ResetCarPositionPopup>(f);
        f.Field("mainLabel", &ResetCarPositionPopup::mainLabel)
            .Field("premiumValueLabel", &ResetCarPositionPopup::premiumValueLabel)
            .Operation("OnAcceptClick", &ResetCarPositionPopup::OnAcceptClick)
            .Operation("OnCloseClick", &ResetCarPositionPopup::OnCloseClick);
    });
    ComponentRegistry::Register<BuyFuelEmergencyPopup>("BuyFuelEmergencyPopup", [](auto& f) {
        PopupFields<BuyFuelEmergencyPopup>(f);
        f.Field("mainLabel", &BuyFuelEmergencyPopup::mainLabel)
            .Field("premiumValueLabel", &BuyFuelEmergencyPopup::premiumValueLabel)
            .Operation("OnAcceptClick", &BuyFuelEmergencyPopup::OnAcceptClick)
            .Operation("OnWatchClick", &BuyFuelEmergencyPopup::OnWatchClick)
            .Operation("OnCloseClick", &BuyFuelEmergencyPopup::OnCloseClick);
    });
    // Unlike BuyFuelEmergencyPopup, this one describes no mainLabel, so scene data copied from
    // there needs that entry removed.
    ComponentRegistry::Register<BuyCarRepairEmergencyPopup>("BuyCarRepairEmergencyPopup", [](auto& f) {
        PopupFields<BuyCarRepairEmergencyPopup>(f);
        f.Field("premiumValueLabel", &BuyCarRepairEmergencyPopup::premiumValueLabel)
            .Operation("OnAcceptClick", &BuyCarRepairEmergencyPopup::OnAcceptClick)
            .Operation("OnWatchClick", &BuyCarRepairEmergencyPopup::OnWatchClick)
            .Operation("OnCloseClick", &BuyCarRepairEmergencyPopup::OnCloseClick);
    });
    ComponentRegistry::Register<BuyCarRepairPopup>("BuyCarRepairPopup", [](auto& f) {
        PopupFields<BuyCarRepairPopup>(f);
        f.Field("valueLabel", &BuyCarRepairPopup::valueLabel)
            .Operation("OnAcceptClick", &BuyCarRepairPopup::OnAcceptClick)
            .Operation("OnCloseClick", &BuyCarRepairPopup::OnCloseClick);
    });
    // Sprites are set by code: sprites are not scene assets.
    ComponentRegistry::Register<VehicleFuelElementUI>("VehicleFuelElementUI", [](auto& f) {
        f.Field("fillRatioImage", &VehicleFuelElementUI::fillRatioImage)
            .Field("fillRatioText", &VehicleFuelElementUI::fillRatioText)
            .Field("fuelUpWarning", &VehicleFuelElementUI::fuelUpWarning)
            .Field("showFuelUpWarningRatio", &VehicleFuelElementUI::showFuelUpWarningRatio);
    });
    // Built like the fuel gauge but with other names: warning and showWarningRatio here,
    // fuelUpWarning and showFuelUpWarningRatio there. Entries copied from one gauge to the other
    // have to be renamed.
    ComponentRegistry::Register<VehicleDamageElementUI>("VehicleDamageElementUI", [](auto& f) {
        f.Field("fillRatioImage", &VehicleDamageElementUI::fillRatioImage)
            .Field("fillRatioText", &VehicleDamageElementUI::fillRatioText)
            .Field("warning", &VehicleDamageElementUI::warning)
            .Field("showWarningRatio", &VehicleDamageElementUI::showWarningRatio);
    });
    ComponentRegistry::Register<DeliveryCarPackagesStatus>("DeliveryCarPackagesStatus", [](auto& f) {
        f.Field("capacity", &DeliveryCarPackagesStatus::capacity)
            .Field("deliveries", &DeliveryCarPackagesStatus::deliveries)
            .Field("pickups", &DeliveryCarPackagesStatus::pickups);
    });
    // Forward and Brake have separate Down and Up operations, so a button for either needs both
    // wired. Left and Right have no such pair and share ResetTurn. The handler that goes with
    // damageButton is called OnRepairButtonClick, so its name cannot be derived from the field.
    ComponentRegistry::Register<DrivingVehicleUIView>("DrivingVehicleUIView", [](auto& f) {
        using V = DrivingVehicleUIView;
        ViewFields<V>(f);
        // The panel has two sets of anchored position and size, one default and one for an active
        // banner; a layout change usually concerns both. Fuel and damage each have a button, a
        // highlight and a label, but there is a single set of highlight threshold, pulsing speed
        // and target alpha rather than one per button.
        f.Field("minimapRenderer", &V::minimapRenderer)
            .Field("vehicleFuel", &V::vehicleFuel)
            .Field("vehicleDamage", &V::vehicleDamage)
            .Field("deliveryCarPackagesStatus", &V::deliveryCarPackagesStatus)
            .Field("panelRectTransform", &V::panelRectTransform)
            .Field("defaultPanelRectTransformAnchoredPosition", &V::defaultPanelRectTransformAnchoredPosition)
            .Field("defaultPanelRectTransformSizeDelta", &V::defaultPanelRectTransformSizeDelta)
            .Field("bannerActivePanelRectTransformAnchoredPosition", &V::bannerActivePanelRectTransformAnchoredPosition)
            .Field("bannerActivePanelRectTransformSizeDelta", &V::bannerActivePanelRectTransformSizeDelta)
            .Field("fuelButton", &V::fuelButton)
            .Field("fuelButtonHighlight", &V::fuelButtonHighlight)
            .Field("fuelButtonLabel", &V::fuelButtonLabel)
            .Field("damageButton", &V::damageButton)
            .Field("damageButtonHighlight", &V::damageButtonHighlight)
            .Field("damageButtonLabel", &V::damageButtonLabel)
            .Field("resetCarPositionButton", &V::resetCarPositionButton)
            .Field("highlightThreshold", &V::highlightThreshold)
            .Field("highlightPulsingSpeed", &V::highlightPulsingSpeed)
            .Field("highlightTargetAlpha", &V::highlightTargetAlpha)
            .Operation("ForwardDown", &V::ForwardDown)
            .Operation("ForwardUp", &V::ForwardUp)
            .Operation("BrakeDown", &V::BrakeDown)
            .Operation("BrakeUp", &V::BrakeUp)
            .Operation("Left", &V::Left)
            .Operation("Right", &V::Right)
            .Operation("ResetTurn", &V::ResetTurn)
            .Operation("GetOut", &V::GetOut)
            .Operation("OnMinimapClick", &V::OnMinimapClick)
            .Operation("OnFuelButtonClick", &V::OnFuelButtonClick)
            .Operation("OnRepairButtonClick", &V::OnRepairButtonClick)
            .Operation("OnResetCarPositionClick", &V::OnResetCarPositionClick)
            .Operation("EditorControl", &V::EditorControl);
    });
}

void RegisterTruckPopups() {
    // OnADoubleRewardClick has this spelling both in the class and in the string. A scene has to
    // use exactly the same one, and correcting the string alone would cut off scenes already wired
    // to it.
    ComponentRegistry::Register<DeliveryTruckShipmentPopup>("DeliveryTruckShipmentPopup", [](auto& f) {
        using P = DeliveryTruckShipmentPopup;
        PopupFields<P>(f);
        // The step count, percentage and premium cost of the reward increase are read from the
        // scene, so they can be tuned without a rebuild. No limits are given for them here. The
        // two button sprites are resource names, read through SpriteField.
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
    // The description has the same four entries as ResetCarPositionPopup: two labels, accept and
    // close. RegisterPremiumPurchasePopup does not fit because it knows no mainLabel.
    ComponentRegistry::Register<DeliveryTruckUnloadAutomaticallyPopup>(
        "DeliveryTruckUnloadAutomaticallyPopup", [](auto& f) {
            using P = DeliveryTruckUnloadAutomaticallyPopup;
            PopupFields<P>(f);
            f.Field("mainLabel", &P::mainLabel)
                .Field("premiumValueLabel", &P::premiumValueLabel)
                .Operation("OnAcceptClick", &P::OnAcceptClick)
                .Operation("OnCloseClick", &P::OnCloseClick);
        });
}

// The parcel and order lists and their rows.
void RegisterLists() {
    // Both lists take a prefab, a container, a column count and a cell step; size is described for
    // this one only. The row classes, PackageElementUI and DeliveryOrderElementUI, are registered
    // separately below, because a list's description does not include the fields of its rows.
    ComponentRegistry::Register<PackagesListUI>("PackagesListUI", [](auto& f) {
        f.Field("elementPrefab", &PackagesListUI::elementPrefab)
            .Field("container", &PackagesListUI::container)
            .Field("columns", &PackagesListUI::columns)
            .Field("cellStep", &PackagesListUI::cellStep)
            .Field("size", &PackagesListUI::size);
    });
    ComponentRegistry::Register<DeliveryOrdersListUI>("DeliveryOrdersListUI", [](auto& f) {
        f.Field("elementPrefab", &DeliveryOrdersListUI::elementPrefab)
            .Field("container", &DeliveryOrdersListUI::container)
            .Field("columns", &DeliveryOrdersListUI::columns)
            .Field("cellStep", &DeliveryOrdersListUI::cellStep);
    });
    // Five pictures arrive as resource names through SpriteField: two backgrounds, for delivery
    // and pickup, and three icons, one per package size. An entry of "" sets that sprite to null
    // instead of keeping a default. The ribbon colours are plain values and go through Field.
    ComponentRegistry::Register<PackageElementUI>("PackageElementUI", [](auto& f) {
        using R = PackageElementUI;
        f.Field("filledContainer", &R::filledContainer)
            .Field("emptyContainer", &R::emptyContainer)
            .Field("nameLabel", &R::nameLabel)
            .Field("packageImage", &R::packageImage)
            .Field("backgroundImage", &R::backgroundImage)
            .Field("button", &R::button)
            .Field("ribbonImage", &R::ribbonImage)
            .Field("ribbonInfo", &R::ribbonInfo)
            .Custom("backgroundDeliverySprite", SpriteField<R>(&R::backgroundDeliverySprite))
            .Custom("backgroundPickupSprite", SpriteField<R>(&R::backgroundPickupSprite))
            .Custom("bigPackageIcon", SpriteField<R>(&R::bigPackageIcon))
            .Custom("mediumPackageIcon", SpriteField<R>(&R::mediumPackageIcon))
            .Custom("smallPackageIcon", SpriteField<R>(&R::smallPackageIcon))
            .Field("ribbonPriorityColor", &R::ribbonPriorityColor)
            .Field("ribbonDelayedColor", &R::ribbonDelayedColor)
            .Operation("OnTakeButtonClick", &R::OnTakeButtonClick);
    });
    // The description consists of six labels and no operation, so a scene can wire no click to
    // this row, unlike PackageElementUI with its OnTakeButtonClick.
    ComponentRegistry::Register<DeliveryOrderElementUI>("DeliveryOrderElementUI", [](auto& f) {
        using R = DeliveryOrderElementUI;
        f.Field("nameLabel", &R::nameLabel)
            .Field("orderTypeLabel", &R::orderTypeLabel)
            .Field("destinationLabel", &R::destinationLabel)
            .Field("baseRewardLabel", &R::baseRewardLabel)
            .Field("extraRewardLabel", &R::extraRewardLabel)
            .Field("expireDayLabel", &R::expireDayLabel);
    });
}

// Registers most views and popups directly and calls the group helpers in between. Each type is
// registered once across all of them, so look through the helpers before adding one: contract rows
// are in RegisterMenu, gauges in RegisterDriving and list rows in RegisterLists.
void RegisterScreens() {
    RegisterValueElements();
    ComponentRegistry::Register<LevelElementUI>("LevelElementUI", [](auto& f) {
        f.Field("levelLabel", &LevelElementUI::levelLabel).Field("expFilledImage", &LevelElementUI::expFilledImage);
    });
    ComponentRegistry::Register<TopBarView>("TopBarView", [](auto& f) {
        ViewFields<TopBarView>(f);
        f.Field("currencyElements", &TopBarView::currencyElements)
            .Field("levelElementUI", &TopBarView::levelElementUI)
            .Operation("OnSettingClick", &TopBarView::OnSettingClick)
            .Operation("OnMenuClick", &TopBarView::OnMenuClick)
            .Operation("OnMapClick", &TopBarView::OnMapClick);
    });
    RegisterMenu();
    // The Android and iOS x positions are both described whatever the platform, so one scene can
    // carry both values and the choice between them is not made here.
    ComponentRegistry::Register<TutorialView>("TutorialView", [](auto& f) {
        ViewFields<TutorialView>(f);
        f.Field("label", &TutorialView::label)
            .Field("punchLabelForce", &TutorialView::punchLabelForce)
            .Field("punchLabelDuration", &TutorialView::punchLabelDuration)
            .Field("punchLabelVibrato", &TutorialView::punchLabelVibrato)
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
    // Apart from what PopupFields may add, there is no operation to wire. The scene supplies the
    // two screens with their checkmarks, and the distance, rotation duration and display time as
    // values.
    ComponentRegistry::Register<ControlsTutorialPopup>("ControlsTutorialPopup", [](auto& f) {
        using P = ControlsTutorialPopup;
        PopupFields<P>(f);
        f.Field("moveScreen", &P::moveScreen)
            .Field("moveCheckmark", &P::moveCheckmark)
            .Field("dragScreen", &P::dragScreen)
            .Field("dragCheckmark", &P::dragCheckmark)
            .Field("displayTimeAfterFinished", &P::displayTimeAfterFinished)
            .Field("requiredMoveDistance", &P::requiredMoveDistance)
            .Field("requiredRotationDuration", &P::requiredRotationDuration);
    });
    ComponentRegistry::Register<PackagesStoragePopup>("PackagesStoragePopup", [](auto& f) {
        PopupFields<PackagesStoragePopup>(f);
        f.Field("header", &PackagesStoragePopup::header)
            .Field("deliveries", &PackagesStoragePopup::deliveries)
            .Field("pickups", &PackagesStoragePopup::pickups)
            .Field("packagesList", &PackagesStoragePopup::packagesList)
            .Operation("OnCloseClick", &PackagesStoragePopup::OnCloseClick);
    });
    ComponentRegistry::Register<DeliveryOrdersPopup>("DeliveryOrdersPopup", [](auto& f) {
        PopupFields<DeliveryOrdersPopup>(f);
        f.Field("deliveryOrdersList", &DeliveryOrdersPopup::deliveryOrdersList)
            .Operation("OnCloseClick", &DeliveryOrdersPopup::OnCloseClick);
    });
    // Two prices have a second label whose name ends in Real: fuelPriceLabel and
    // sliderPriceValueLabel. Each of the four is bound to its own member, and as the names are so
    // close, a label wired to the wrong one is easy to overlook.
    ComponentRegistry::Register<FuelingUIPopup>("FuelingUIPopup", [](auto& f) {
        using P = FuelingUIPopup;
        PopupFields<P>(f);
        f.Field("carFuelStatusLabel", &P::carFuelStatusLabel)
            .Field("maxToFuelLabel", &P::maxToFuelLabel)
            .Field("fuelPriceLabel", &P::fuelPriceLabel)
            .Field("fuelPriceLabelReal", &P::fuelPriceLabelReal)
            .Field("sliderMinToFuelLabel", &P::sliderMinToFuelLabel)
            .Field("sliderMaxToFuelLabel", &P::sliderMaxToFuelLabel)
            .Field("sliderValueLabel", &P::sliderValueLabel)
            .Field("sliderPriceValueLabel", &P::sliderPriceValueLabel)
            .Field("sliderPriceValueLabelReal", &P::sliderPriceValueLabelReal)
            .Field("slider", &P::slider)
            .Field("discountRatioLabel", &P::discountRatioLabel)
            .Field("discountedPriceLabel", &P::discountedPriceLabel)
            .Field("discountButtonBg", &P::discountButtonBg)
            .Field("availableDiscountsLabel", &P::availableDiscountsLabel)
            .Custom("orangeButtonSprite", SpriteField<P>(&P::orangeButtonSprite))
            .Custom("grayButtonSprite", SpriteField<P>(&P::grayButtonSprite))
            .Field("minToFuel", &P::minToFuel)
            .Operation("OnAcceptClick", &P::OnAcceptClick)
            .Operation("OnAdDiscountClick", &P::OnAdDiscountClick)
            .Operation("OnCloseClick", &P::OnCloseClick);
    });
    RegisterTruckPopups();
    RegisterPurchasePopups();
    ComponentRegistry::Register<ContextMenuPopup>("ContextMenuPopup", [](auto& f) {
        PopupFields<ContextMenuPopup>(f);
        f.Field("buttons", &ContextMenuPopup::buttons)
            .Field("buttonsTexts", &ContextMenuPopup::buttonsTexts)
            .Operation("OnCloseClick", &ContextMenuPopup::OnCloseClick);
    });
    RegisterDriving();
    RegisterAutoGpsAndSummonPopups();
    // The toggles, the slider and the language buttons are given as references, and only closing
    // and privacy are operations. A scene therefore cannot attach a handler of this class to a
    // toggle by name.
    ComponentRegistry::Register<SettingsPopup>("SettingsPopup", [](auto& f) {
        using P = SettingsPopup;
        PopupFields<P>(f);
        f.Field("musicToggle", &P::musicToggle)
            .Field("soundsToggle", &P::soundsToggle)
            .Field("lowGraphicToggle", &P::lowGraphicToggle)
            .Field("rotationSensitivitySlider", &P::rotationSensitivitySlider)
            .Field("previousLanguageButton", &P::previousLanguageButton)
            .Field("nextLanguageButton", &P::nextLanguageButton)
            .Field("languageChange", &P::languageChange)
            .Field("languageText", &P::languageText)
            .Operation("OnCloseClick", &P::OnCloseClick)
            .Operation("OnPrivacyClick", &P::OnPrivacyClick);
    });
    // The class lives in the localization namespace but is registered under its short name,
    // without any fields. SettingsPopup has a languageChange field of its own to fill.
    ComponentRegistry::Register<VorlGames::VorlLocalization::Runtime::Components::LanguageChange>("LanguageChange");
    // Show and SwitchTo work on these three references and skip an empty one, so a scene may leave
    // a screen out. SwitchTo is private and cannot be offered as an operation; buttons reach it
    // through OnLikeClick and OnDontLikeClick.
    ComponentRegistry::Register<RateUsPopup>("RateUsPopup", [](auto& f) {
        PopupFields<RateUsPopup>(f);
        f.Field("primaryScreen", &RateUsPopup::primaryScreen)
            .Field("dislikeScreen", &RateUsPopup::dislikeScreen)
            .Field("likeScreen", &RateUsPopup::likeScreen)
            .Operation("OnLikeClick", &RateUsPopup::OnLikeClick)
            .Operation("OnDontLikeClick", &RateUsPopup::OnDontLikeClick)
            .Operation("OnRateUsClick", &RateUsPopup::OnRateUsClick)
            .Operation("OnFeedbackClick", &RateUsPopup::OnFeedbackClick)
            .Operation("OnCloseClick", &RateUsPopup::OnCloseClick);
    });
    // RegisterStruct is used because RateUsSettings is plain data with no component base;
    // RateUsManager holds it through a shared_ptr. Its own initialisers give 5, 20 and 10, and
    // these fields let the scene replace them. The strings begin with a capital because the
    // members do.
    ComponentRegistry::RegisterStruct<RateUsSettings>("RateUsSettings", [](auto& f) {
        f.Field("FirstAppearanceDeliveriesInterval", &RateUsSettings::FirstAppearanceDeliveriesInterval)
            .Field("AfterFeedbackDeliveriesInterval", &RateUsSettings::AfterFeedbackDeliveriesInterval)
            .Field("StandardDeliveriesInterval", &RateUsSettings::StandardDeliveriesInterval);
    });
    // Only the settings and the mail recipient come from the scene. The manager's click methods
    // are not offered as operations: buttons call RateUsPopup, which forwards to the manager and
    // then also switches the screen or closes. Wiring a button straight to the manager would lose
    // that second step.
    ComponentRegistry::Register<RateUsManager>("RateUsManager", [](auto& f) {
        f.Field("settings", &RateUsManager::settings).Field("supportEmail", &RateUsManager::supportEmail);
    });
    ComponentRegistry::Register<EndDayPopup>("EndDayPopup", [](auto& f) {
        PopupFields<EndDayPopup>(f);
        // The popup has no fields of its own, so the chain starts with an operation.
        // PackagesProlongPriorityPopup below has the same form.
        f.Operation("OnAcceptClick", &EndDayPopup::OnAcceptClick).Operation("OnCloseClick", &EndDayPopup::OnCloseClick);
    });
    ComponentRegistry::Register<PackagesProlongPriorityPopup>("PackagesProlongPriorityPopup", [](auto& f) {
        PopupFields<PackagesProlongPriorityPopup>(f);
        f.Operation("OnAcceptClick", &PackagesProlongPriorityPopup::OnAcceptClick)
            .Operation("OnCloseClick", &PackagesProlongPriorityPopup::OnCloseClick);
    });
    // Both buttons are fields, and no click handler is described here, unlike in most of the
    // popups above. showRejectButton is a value of its own, separate from the reference to the
    // button.
    ComponentRegistry::Register<DialogPopup>("DialogPopup", [](auto& f) {
        PopupFields<DialogPopup>(f);
        f.Field("titleLabel", &DialogPopup::titleLabel)
            .Field("bodyLabel", &DialogPopup::bodyLabel)
            .Field("acceptButton", &DialogPopup::acceptButton)
            .Field("acceptButtonLabel", &DialogPopup::acceptButtonLabel)
            .Field("rejectButton", &DialogPopup::rejectButton)
            .Field("rejectButtonLabel", &DialogPopup::rejectButtonLabel)
            .Field("showRejectButton", &DialogPopup::showRejectButton);
    });
    RegisterLists();
}

}  // namespace

// The only function here that other code can call, since the helpers are in an unnamed namespace.
// It does not remember having run, so a second call would register every name again. One call at
// start-up, before the first scene is read, is what the code is laid out for.
void RegisterGameUISceneTypes() {
    RegisterScreens();
    // A popup added to UIManager needs two registrations: its own class, so that the scene can
    // contain it, and a Field line here, so that the scene can hand it to the manager.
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
            .Field("rateUsPopup", &UIManager::rateUsPopup)
            .Field("deliveryOrdersPopup", &UIManager::deliveryOrdersPopup);
    });
    // Part of the menu, although it is registered here and not in RegisterMenu. Watch the
    // capitals: the label is autoGPSCostLabel while the operation is OnAutoGpsClick.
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
    // On and off are two operations rather than one with a flag, so each can be wired to an event
    // of its own. The target can be given directly, and getTargetOnAwake is a separate setting
    // beside it.
    ComponentRegistry::Register<OnOffColorChangeUI>("OnOffColorChangeUI", [](auto& f) {
        f.Field("target", &OnOffColorChangeUI::target)
            .Field("getTargetOnAwake", &OnOffColorChangeUI::getTargetOnAwake)
            .Field("offColor", &OnOffColorChangeUI::offColor)
            .Field("onColor", &OnOffColorChangeUI::onColor)
            .Operation("UpdateStateOn", &OnOffColorChangeUI::UpdateStateOn)
            .Operation("UpdateStateOff", &OnOffColorChangeUI::UpdateStateOff);
    });
    // Has the same entries as OnOffColorChangeUI, except that the two states are pictures. They
    // are resource names and so need Custom with SpriteField, where "" for offSprite stores null
    // instead of leaving the member as it was.
    ComponentRegistry::Register<OnOffSpriteChangeUI>("OnOffSpriteChangeUI", [](auto& f) {
        f.Field("target", &OnOffSpriteChangeUI::target)
            .Field("getTargetOnAwake", &OnOffSpriteChangeUI::getTargetOnAwake)
            .Custom("onSprite", SpriteField<OnOffSpriteChangeUI>(&OnOffSpriteChangeUI::onSprite))
            .Custom("offSprite", SpriteField<OnOffSpriteChangeUI>(&OnOffSpriteChangeUI::offSprite))
            .Operation("UpdateStateOn", &OnOffSpriteChangeUI::UpdateStateOn)
            .Operation("UpdateStateOff", &OnOffSpriteChangeUI::UpdateStateOff);
    });
    ComponentRegistry::Register<RotatingObject>("RotatingObject",
                                                [](auto& f) { f.Field("rotateSpeed", &RotatingObject::rotateSpeed); });
    // The two migrators are registered by name alone, so a scene can place them but has nothing to
    // set on them.
    ComponentRegistry::Register<TmpToRtlTmpMigratorUI>("TmpToRtlTmpMigratorUI");
    ComponentRegistry::Register<TmpToRtlTmpMigrator3D>("TmpToRtlTmpMigrator3D");
    ComponentRegistry::Register<AnimationScaleUI>("AnimationScaleUI", [](auto& f) {
        f.Field("scale", &AnimationScaleUI::scale).Field("duration", &AnimationScaleUI::duration);
    });
}

}  // namespace Tollmere
