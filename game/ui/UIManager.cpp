/*
 * Routes requests for views and popups to the master canvas and keeps the player's input and
 * controls in step with what is on screen. Views pass through SetViewVisible, which acts only on a
 * change, while popups are shown, then filled with their data. Popups that take over the controls
 * pair BlockControls on show with HideAndUnblock on hide, so each such popup must be closed
 * through its own hide method for input to return. The menu also swaps the movement or vehicle
 * controls and the banner ad.
 */
#include "game/ui/UIManager.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Number.h"

namespace Tollmere {

using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
using VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState;

namespace {
void SetPlayerInput(bool value) {
    if (auto* players = PlayerManager::Instance()) players->SetPlayerInputAny(value);
}
// A missing manager or player counts as on foot, so callers need no null check of their own.
bool PlayerInVehicle() {
    auto* players = PlayerManager::Instance();
    PlayerController* player = players ? players->Player() : nullptr;
    return player && player->InVehicle();
}
}  // namespace

void UIManager::Initialize() {
    if (auto* menuScreen = menuView.get()) menuScreen->Prepare();
}

// ---- number formats ----

std::string UIManager::FuelFormat(float value, bool addTag) {
    // Up to two decimals, with trailing zeros dropped: 7.5 gives "7.5" and 7 gives "7". The tag
    // follows after a space.
    std::string text = Engine::Number::ToString(value, "0.##");
    return addTag ? text + " " + FuelTag : text;
}

std::string UIManager::FloatPriceFormat(float value, bool optionalDigits) {
    // With optional digits 2.5 becomes "2.5", otherwise "2.50".
    return Engine::Number::ToString(value, optionalDigits ? "0.##" : "0.00");
}

std::string UIManager::IntPriceFormat(float value) { return Engine::Number::ToString(value, "0"); }

std::string UIManager::MoneyPriceFormat(float value, bool addIcon) {
    std::string text = Engine::Number::ToString(value, "0.00");
    // The icon is a sprite tag inside the string, so it appears as a picture only in a text that
    // parses such tags.
    return addIcon ? text + " <sprite=0>" : text;
}

// Formats the decimal directly, without a detour through float that could change the cents of
// large sums.
std::string UIManager::MoneyPriceFormat(Engine::Decimal value, bool addIcon) {
    std::string text = value.ToString("0.00");
    return addIcon ? text + " <sprite=0>" : text;
}

// ---- views ----

void UIManager::SetViewVisible(UIMasterCanvas* masterCanvas, const PanelId& identifier, bool value, bool instant) {
    if (!masterCanvas) return;
    // The current state is compared with the wanted one, so asking again for a state already
    // reached does not call the canvas. Callers can therefore repeat a request freely.
    const bool visible = UIPanel::IsVisible(identifier);
    if (value && !visible)
        masterCanvas->ShowView(identifier, instant);
    else if (!value && visible)
        masterCanvas->HideView(identifier, instant);
}

void UIManager::SetPlayerMovementInputsVisible(bool value) { SetViewVisible(Canvas(), playerMovementInputs, value); }
void UIManager::SetPlayerVehicleInputsVisible(bool value) { SetViewVisible(Canvas(), playerVehicleInputs, value); }
void UIManager::SetPlayerActionsVisible(bool value) { SetViewVisible(Canvas(), playerActions, value); }

TopBarView* UIManager::SetTopBarVisible(bool value, bool instant) {
    return SetViewVisible<TopBarView>(Canvas(), topBar, value, instant);
}

void UIManager::ShowTutorialObjective(TutorialObjective* objective) {
    // The view is remembered once shown, so later objectives go straight to it while it stays
    // visible. If the show returns nothing, the earlier reference is kept and still receives the
    // objective.
    if (!UIPanel::IsVisible(tutorialView.get())) {
        if (auto* shown = SetViewVisible<TutorialView>(Canvas(), tutorial, true))
            tutorialView = Engine::Ref<TutorialView>(shown);
    }
    if (auto* view = tutorialView.get()) view->SetTutorialObjective(objective);
}

void UIManager::HideTutorialObjective() { SetViewVisible(Canvas(), tutorial, false); }

void UIManager::HideTutorialIfVisible(bool instant) {
    if (UIPanel::IsVisible(tutorialView.get())) SetViewVisible(Canvas(), tutorial, false, instant);
}

void UIManager::ShowQuickInfo(const std::string& text, float hideDelay) {
    QuickInfoView* view = SetViewVisible<QuickInfoView>(Canvas(), quickInfoView, true);
    if (!view) return;
    // Zero and negative delays select the view's own default. This must come before the two uses
    // below: with a default of 3, a call with -1 at time 10 stores a delay of 3 and a hide time of
    // 13. Each further call moves the hide time on from the current moment.
    if (hideDelay <= 0.0f) hideDelay = view->defaultHideDelay;  // -1 included
    view->hideDelay = hideDelay;
    view->SetText(text);
    view->hideTime = Engine::Time::time() + hideDelay;
}

void UIManager::ShowWaitingView(bool instant) {
    // Goes to the canvas without the visibility check that SetViewVisible makes, so every call
    // reaches it.
    if (auto* canvas = Canvas()) canvas->ShowView(waitingView, instant);
}

void UIManager::HideWaitingView(bool instant) {
    if (auto* canvas = Canvas()) canvas->HideView(waitingView, instant);
}

// ---- menu ----

void UIManager::ShowMenuWithTab(int tabIndex) {
    // An open menu only changes tab. The controls, input and banner were already switched when it
    // opened and are not touched again.
    if (UIPanel::IsVisible(menu))
        ShowMenuTab(tabIndex);
    else
        SetMenuVisible(true, tabIndex);
}

void UIManager::ShowMenuTab(int tabIndex) {
    if (auto* view = menuView.get()) view->SetTabActive(tabIndex);
}

// Opening takes the controls away and closing gives them back, hence the negated value below. A
// negative tab index leaves the selected tab as it is.
void UIManager::SetMenuVisible(bool value, int tabIndex) {
    SetViewVisible<MenuView>(Canvas(), menu, value);
    if (tabIndex >= 0)
        if (auto* view = menuView.get()) view->SetTabActive(tabIndex);
    // Only the control set that fits the player's present state is switched; the other one is left
    // alone.
    const bool inVehicle = PlayerInVehicle();
    SetViewVisible(Canvas(), inVehicle ? playerVehicleInputs : playerMovementInputs, !value);
    SetPlayerInput(!value);
    auto* game = GameManager::Instance();
    if (value) {
        SetViewVisible(Canvas(), playerActions, false);
        // The banner is hidden only if it is active, and the closing branch brings it back only
        // for a player in a vehicle and when none is active yet.
        if (game && game->ShowAdBannerInVehicle() && GameManager::BannerAdActive()) game->HideBannerAd();
    } else {
        // The action buttons are not simply shown again on closing, because which of them apply
        // depends on the player's situation; the player manager updates them.
        if (auto* players = PlayerManager::Instance()) players->UpdateActionsUI();
        if (game && game->ShowAdBannerInVehicle() && !GameManager::BannerAdActive() && PlayerInVehicle())
            game->ShowBannerAd();
    }
}

void UIManager::HideMenu() {
    // Without this check, a call with the menu already closed would still turn the player's input
    // on, even while a popup is holding it off.
    if (UIPanel::IsVisible(menu)) SetMenuVisible(false, -1);
}

// ---- popups ----

void UIManager::BlockControls(const UIPopup* shown) {
    // Takes the result of the show. If no popup came up, input stays on, since there would be
    // nothing on screen whose closing could restore it.
    if (shown) SetPlayerInput(false);
}

void UIManager::HidePopupById(const PopupId& identifier) {
    if (auto* canvas = Canvas()) canvas->HidePopup(identifier);
}

// Input is turned on even when there is no canvas to hide the popup, so a failed hide cannot leave
// the player locked.
void UIManager::HideAndUnblock(const PopupId& identifier) {
    HidePopupById(identifier);
    SetPlayerInput(true);
}

void UIManager::HidePopup(UIPopup* popup) {
    if (!popup) return;
    if (auto* canvas = Canvas()) canvas->HidePopup(popup->Identifier());
}

void UIManager::ShowSplashScreen() { ShowPopup<UIPopup>(splashScreen, true); }
void UIManager::HideSplashScreen() { HidePopupById(splashScreen); }

void UIManager::ShowNightBackground(bool instant) { ShowPopup<UIPopup>(nightBackground, instant); }

void UIManager::HideNightBackground(bool instant) {
    if (auto* canvas = Canvas()) canvas->HidePopup(nightBackground, instant);
}

Engine::Routine UIManager::ShowNightBackgroundRoutine() {
    // The popup is held by reference across the waits, because it may go away while the routine is
    // suspended.
    Engine::Ref<UIPopup> popup(ShowPopup<UIPopup>(nightBackground));
    if (!popup) co_return;
    // A popup that has gone also ends the wait; otherwise the routine would never finish.
    auto shown = [popup] { return !popup || popup->Visibility == VisibilityState::Visible; };
    co_await Engine::Tasks::WaitUntilTrue(shown);
    // One more frame passes after the popup is fully visible before the caller continues.
    co_await Engine::Tasks::NextFrame();
}

Engine::Routine UIManager::HideNightBackgroundRoutine() {
    UIMasterCanvas* canvas = Canvas();
    // The canvas returns the popup being hidden. When it returns none, the routine ends at once
    // without waiting a frame.
    Engine::Ref<UIPopup> popup(canvas ? canvas->HidePopup<UIPopup>(nightBackground) : nullptr);
    if (!popup) co_return;
    auto hidden = [popup] { return !popup || popup->Visibility == VisibilityState::NotVisible; };
    co_await Engine::Tasks::WaitUntilTrue(hidden);
    co_await Engine::Tasks::NextFrame();
}

void UIManager::ShowControlsTutorial(std::function<void()> onComplete) {
    auto* popup = ShowPopup<ControlsTutorialPopup>(controlsTutorialPopup);
    // Without a popup the callback is neither stored nor called.
    if (!popup) return;
    controlsTutorialOnComplete_ = std::move(onComplete);
    controlsTutorial_ = Engine::Ref<ControlsTutorialPopup>(popup);
    // Showing the tutorial again before it completes must not add a second handler, or completion
    // would run twice. The newer callback replaces the older one.
    popup->OnComplete.Remove(this, &UIManager::OnControlsTutorialComplete);
    popup->OnComplete.Add(this, &UIManager::OnControlsTutorialComplete);
}

void UIManager::OnControlsTutorialComplete() {
    if (auto* popup = controlsTutorial_.get()) popup->OnComplete.Remove(this, &UIManager::OnControlsTutorialComplete);
    controlsTutorial_ = {};
    // The callback is moved out and the fields are cleared before it runs, so a completion raised
    // from inside it finds nothing left to call.
    auto onComplete = std::move(controlsTutorialOnComplete_);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    controlsTutorialOnComplete_ = nullptr;
    if (onComplete) onComplete();
    // These steps follow the callback, which therefore runs before this method hides the popup and
    // records the tutorial as completed.
    HidePopupById(controlsTutorialPopup);
    GameManager::SetControlsTutorialCompleted();
    AchievementsManager::Report(AchievementConsts::First_Steps, 100);
}

void UIManager::ShowPackagesStorage(PackagesStorage* packagesStorage, std::function<void(Package*)> onTake) {
    auto* popup = ShowPopup<PackagesStoragePopup>(packagesStoragePopup);
    if (!popup) return;
    // No storage shows an empty list, so contents from an earlier show do not remain.
    if (packagesStorage)
        popup->SetPackages(*packagesStorage);
    else
        popup->SetPackages({}, 0);
    Engine::Ref<UIManager> self(this);
    // The hide action goes back through this manager, because hiding the popup alone would not
    // restore input. It checks the reference when called, as the popup may outlive the manager.
    popup->SetHideAction([self] {
        if (auto* ui = self.get()) ui->HidePackagesStorage();
    });
    popup->SetTakeAction(std::move(onTake));
    BlockControls(popup);
}
void UIManager::HidePackagesStorage() { HideAndUnblock(packagesStoragePopup); }

void UIManager::ShowFueling(GasPump* gasPump) {
    // The pattern of the popups that follow: show, fill if there is one, then block. BlockControls
    // accepts null, so it needs no check here.
    auto* popup = ShowPopup<FuelingUIPopup>(fuelingPopup);
    if (popup) popup->SetGasPump(gasPump);
    BlockControls(popup);
}
void UIManager::HideFueling() { HideAndUnblock(fuelingPopup); }

void UIManager::ShowDeliveryTruckShipment(DeliveryTruck* deliveryTruck) {
    auto* popup = ShowPopup<DeliveryTruckShipmentPopup>(deliveryTruckShipment);
    if (popup) popup->SetDeliveryTruck(deliveryTruck);
    BlockControls(popup);
}
void UIManager::HideDeliveryTruckShipment() { HideAndUnblock(deliveryTruckShipment); }

void UIManager::ShowDeliveryTruckUnloadAutomatically(DeliveryTruck* deliveryTruck) {
    auto* popup = ShowPopup<DeliveryTruckUnloadAutomaticallyPopup>(deliveryTruckUnloadAutomatically);
    if (popup) popup->SetDeliveryTruck(deliveryTruck);
    BlockControls(popup);
}
void UIManager::HideDeliveryTruckUnloadAutomatically() { HideAndUnblock(deliveryTruckUnloadAutomatically); }

void UIManager::ShowUpgrade(UpgradeContract* upgradeContract) {
    auto* popup = ShowPopup<UpgradePopup>(upgrade);
    if (popup) popup->SetUpgradeContract(upgradeContract);
    BlockControls(popup);
}
void UIManager::HideUpgradeContract() { HideAndUnblock(upgrade); }

void UIManager::ShowDeliveryContractUpgradeBuy(DeliveryContract* deliveryContract) {
    auto* popup = ShowPopup<DeliveryContractUpgradeBuyPopup>(deliveryContractUpgradeBuy);
    if (popup) popup->SetDeliveryContract(deliveryContract);
    BlockControls(popup);
}
void UIManager::HideDeliveryContractUpgradeBuy() { HideAndUnblock(deliveryContractUpgradeBuy); }

void UIManager::ShowContextMenu(std::vector<ButtonInfo> buttonInfos) {
    auto* popup = ShowPopup<ContextMenuPopup>(contextMenu);
    if (popup) popup->SetButtonsInfo(std::move(buttonInfos));
    BlockControls(popup);
}
void UIManager::HideContextMenu() { HideAndUnblock(contextMenu); }

// From here on the popups leave the player's input as it is, and so their hide methods use
// HidePopupById rather than HideAndUnblock.
void UIManager::ShowResetCar() { ShowPopup<ResetCarPositionPopup>(resetCar); }
void UIManager::HideResetCar() { HidePopupById(resetCar); }

void UIManager::ShowBuyFuelEmergency(int premiumCost) {
    if (auto* popup = ShowPopup<BuyFuelEmergencyPopup>(buyFuelEmergency)) popup->SetPremiumCost(premiumCost);
}
void UIManager::HideBuyFuelEmergency() { HidePopupById(buyFuelEmergency); }

void UIManager::ShowBuyCarRepairEmergency(int premiumCost) {
    if (auto* popup = ShowPopup<BuyCarRepairEmergencyPopup>(buyCarRepairEmergency)) popup->SetPremiumCost(premiumCost);
}

void UIManager::ShowBuyCarRepair() { ShowPopup<BuyCarRepairPopup>(buyCarRepair); }

void UIManager::ShowBuyAutoGpsConfirm(int premiumCost) {
    if (auto* popup = ShowPopup<BuyAutoGPSConfirmPopup>(buyAutoGpsConfirm)) popup->SetPremiumCost(premiumCost);
}

void UIManager::ShowBuyDeliveryTruckSummon(DeliveryTruck* deliveryTruck) {
    if (auto* popup = ShowPopup<BuyDeliveryTruckSummonPopup>(buyDeliveryTruckSummon))
        popup->SetDeliveryTruck(deliveryTruck);
}

void UIManager::ShowRateUsPopup() { ShowPopup<RateUsPopup>(rateUsPopup); }
void UIManager::HideRateUsPopup() { HidePopupById(rateUsPopup); }
void UIManager::ShowSettings() { ShowPopup<SettingsPopup>(settingsPopup); }
void UIManager::HideSettings() { HidePopupById(settingsPopup); }
void UIManager::ShowEndDay() { ShowPopup<EndDayPopup>(endDay); }
void UIManager::HideEndDay() { HidePopupById(endDay); }
void UIManager::ShowPackagesProlongPriority() { ShowPopup<PackagesProlongPriorityPopup>(packagesProlongPriority); }
void UIManager::HidePackagesProlongPriority() { HidePopupById(packagesProlongPriority); }

void UIManager::ShowDialog(std::function<std::string()> titleTextFunc, std::function<std::string()> bodyTextFunc,
                           std::function<std::string()> acceptButtonTextFunc,
                           std::function<std::string()> rejectButtonTextFunc, bool showRejectButton,
                           std::function<void()> acceptAction, std::function<void()> rejectAction) {
    UIMasterCanvas* canvas = Canvas();
    // The dialog renders its texts when its show starts, so it is filled first.
    auto* popup = canvas ? canvas->GetPopup<DialogPopup>(dialogPopup) : nullptr;
    if (!popup) return;
    // All texts and actions are set on each call, so nothing from an earlier dialog carries over.
    // The texts are functions, which lets the dialog ask for the wording when it renders.
    popup->SetTitleText(std::move(titleTextFunc));
    popup->SetGetBodyTextFunc(std::move(bodyTextFunc));
    popup->SetGetAcceptTextFunc(std::move(acceptButtonTextFunc));
    popup->SetGetRejectTextFunc(std::move(rejectButtonTextFunc));
    popup->SetShowRejectButton(showRejectButton);
    popup->SetAcceptAction(std::move(acceptAction));
    popup->SetRejectAction(std::move(rejectAction));
    canvas->ShowPopup(dialogPopup);
}
void UIManager::HideDialog() { HidePopupById(dialogPopup); }

}  // namespace Tollmere
