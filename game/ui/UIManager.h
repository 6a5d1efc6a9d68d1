#pragma once

#include "game/core/GameInitializables.h"
#include "game/ui/Screens.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPopupIdentifier.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/runtime/Decimal.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tollmere {

class PackagesStorage;
class QuickInfoView;

// The game's single entry to its screens: each operation shows or hides a panel of the main master
// canvas, hands a popup its data and, for the popups that take over the screen, switches the
// player's controls off until the matching hide. Main thread only.
class UIManager : public VorlGames::Common::Singleton<UIManager>,
                  public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    using UIMasterCanvas = VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas;
    using UIPopup = VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup;
    using PanelId = std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier>;
    using PopupId = std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPopupIdentifier>;

    int initializeOrder = GameInitializables::UI_MANAGER;
    int InitializeOrder() const override { return initializeOrder; }
    // Prepares the menu's tab screens.
    void Initialize() override;

    // ---- scene settings ----
    Engine::Ref<UIMasterCanvas> mainMasterCanvas;
    Engine::Ref<MenuView> menuView;
    Engine::Ref<TutorialView> tutorialView;
    PanelId playerMovementInputs, playerVehicleInputs, playerActions, topBar, menu, tutorial, quickInfoView,
        waitingView;
    PopupId nightBackground, splashScreen, controlsTutorialPopup, packagesStoragePopup, fuelingPopup, settingsPopup,
        dialogPopup, deliveryTruckShipment, deliveryTruckUnloadAutomatically, upgrade, resetCar, buyFuelEmergency,
        endDay, packagesProlongPriority, deliveryContractUpgradeBuy, contextMenu, buyCarRepairEmergency, buyCarRepair,
        buyAutoGpsConfirm, buyDeliveryTruckSummon, rateUsPopup;
    // Shown by no operation: for a screen that wants to list orders.
    PopupId deliveryOrdersPopup;

    MenuView* GetMenuView() const { return menuView.get(); }
    TutorialView* GetTutorialView() const { return tutorialView.get(); }

    // ---- number formats: invariant culture, dropped digits rounded half away from zero ----
    static inline const std::string FuelTag = "<sprite=2>";
    static std::string FuelFormat(float value, bool addTag = true);
    static std::string FloatPriceFormat(float value, bool optionalDigits);
    static std::string IntPriceFormat(float value);
    static std::string MoneyPriceFormat(float value, bool addIcon = true);
    static std::string MoneyPriceFormat(Engine::Decimal value, bool addIcon = true);

    // ---- views ----
    // Shows a hidden view or hides a visible one; otherwise nothing.
    static void SetViewVisible(UIMasterCanvas* masterCanvas, const PanelId& identifier, bool value,
                               bool instant = false);
    template <class T>
    static T* ShowView(UIMasterCanvas* masterCanvas, const PanelId& identifier, bool instant = false) {
        return masterCanvas ? masterCanvas->ShowView<T>(identifier, instant) : nullptr;
    }
    template <class T>
    static T* HideView(UIMasterCanvas* masterCanvas, const PanelId& identifier, bool instant = false) {
        return masterCanvas ? masterCanvas->HideView<T>(identifier, instant) : nullptr;
    }
    // No visibility check: showing a visible view restarts its show.
    template <class T>
    static T* SetViewVisible(UIMasterCanvas* masterCanvas, const PanelId& identifier, bool value,
                             bool instant = false) {
        return value ? ShowView<T>(masterCanvas, identifier, instant) : HideView<T>(masterCanvas, identifier, instant);
    }
    void SetPlayerMovementInputsVisible(bool value);
    void SetPlayerVehicleInputsVisible(bool value);
    void SetPlayerActionsVisible(bool value);
    TopBarView* SetTopBarVisible(bool value, bool instant = false);
    void ShowTutorialObjective(TutorialObjective* objective);
    void HideTutorialObjective();
    void HideTutorialIfVisible(bool instant);
    // A delay of -1 or not above 0 means the view's default.
    void ShowQuickInfo(const std::string& text, float hideDelay = -1.0f);
    void ShowWaitingView(bool instant = false);
    void HideWaitingView(bool instant = false);

    // ---- menu: tab 0 upgrade contracts, 1 delivery contracts, 2 map ----
    void ShowMenuWithTab(int tabIndex = -1);
    void ShowMenuUpgrades() { ShowMenuWithTab(0); }
    void ShowMenuNavigation() { ShowMenuWithTab(2); }
    void ShowMap() { ShowMenuWithTab(2); }
    void ShowMenuTab(int tabIndex);
    void SetMenuVisible(bool value, int tabIndex = -1);
    void HideMenu();

    // ---- popups ----
    void ShowSplashScreen();
    void HideSplashScreen();
    void ShowNightBackground(bool instant = false);
    void HideNightBackground(bool instant = false);
    // Each ends one frame after the popup reached Visible (NotVisible).
    Engine::Routine ShowNightBackgroundRoutine();
    Engine::Routine HideNightBackgroundRoutine();
    // When the player completes the intro: onComplete runs, the popup hides, the intro is stored as
    // completed and its achievement reported.
    void ShowControlsTutorial(std::function<void()> onComplete);
    void ShowPackagesStorage(PackagesStorage* packagesStorage, std::function<void(Package*)> onTake);
    void HidePackagesStorage();
    void ShowFueling(GasPump* gasPump);
    void HideFueling();
    void ShowDeliveryTruckShipment(DeliveryTruck* deliveryTruck);
    void HideDeliveryTruckShipment();
    void ShowDeliveryTruckUnloadAutomatically(DeliveryTruck* deliveryTruck);
    void HideDeliveryTruckUnloadAutomatically();
    void ShowUpgrade(UpgradeContract* upgradeContract);
    void HideUpgradeContract();
    void ShowDeliveryContractUpgradeBuy(DeliveryContract* deliveryContract);
    void HideDeliveryContractUpgradeBuy();
    void ShowContextMenu(std::vector<ButtonInfo> buttonInfos);
    void HideContextMenu();
    void ShowResetCar();
    void HideResetCar();
    void ShowBuyFuelEmergency(int premiumCost);
    void HideBuyFuelEmergency();
    void ShowBuyCarRepairEmergency(int premiumCost);
    void ShowBuyCarRepair();
    void ShowBuyAutoGpsConfirm(int premiumCost);
    void ShowBuyDeliveryTruckSummon(DeliveryTruck* deliveryTruck);
    void ShowRateUsPopup();
    void HideRateUsPopup();
    void ShowSettings();
    void HideSettings();
    void ShowEndDay();
    void HideEndDay();
    void ShowPackagesProlongPriority();
    void HidePackagesProlongPriority();
    void ShowDialog(std::function<std::string()> titleTextFunc = nullptr,
                    std::function<std::string()> bodyTextFunc = nullptr,
                    std::function<std::string()> acceptButtonTextFunc = nullptr,
                    std::function<std::string()> rejectButtonTextFunc = nullptr, bool showRejectButton = true,
                    std::function<void()> acceptAction = nullptr, std::function<void()> rejectAction = nullptr);
    void HideDialog();
    // Hides any popup by its own identifier, animated.
    void HidePopup(UIPopup* popup);

private:
    UIMasterCanvas* Canvas() const { return mainMasterCanvas.get(); }
    // The typed show of a popup; none when the canvas cannot produce it (it logs why).
    template <class T>
    T* ShowPopup(const PopupId& identifier, bool instant = false) {
        UIMasterCanvas* canvas = Canvas();
        return canvas ? canvas->ShowPopup<T>(identifier, instant) : nullptr;
    }
    void HidePopupById(const PopupId& identifier);
    // Controls off only when the popup came: a missing one would never be hidden to switch them back.
    static void BlockControls(const UIPopup* shown);
    void HideAndUnblock(const PopupId& identifier);
    void OnControlsTutorialComplete();

    std::function<void()> controlsTutorialOnComplete_;
    Engine::Ref<ControlsTutorialPopup> controlsTutorial_;
};

}  // namespace Tollmere
