#pragma once

#include "game/core/GameInitializables.h"
#include "game/ui/ContextMenuPopup.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "game/ui/TutorialView.h"
#include "platform/core/Routine.h"
#include "studio/common/IInitializable.h"
#include "studio/common/Singleton.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VorlGames::VorlUI::Runtime::Scripts {
namespace Misc { class UIPanelIdentifier; }
namespace Components { class UIMasterCanvas; }
}  // namespace VorlGames::VorlUI::Runtime::Scripts

namespace Tollmere {

class DeliveryContract;
class DeliveryTruck;
class GasPump;
class Package;
class PackagesStorage;
class TutorialObjective;
class UpgradeContract;

// The game's single entry to its screens. Until the master canvas and its panels exist, the facade
// keeps the visibility of the panels the start-up uses, so the flow can run and be observed.
class UIManager : public VorlGames::Common::Singleton<UIManager>, public VorlGames::VorlMisc::Initialization::IInitializable {
public:
    int initializeOrder = GameInitializables::UI_MANAGER;
    int InitializeOrder() const override { return initializeOrder; }
    void Initialize() override;

    // Prices in the invariant culture, dropped digits rounded half away from zero: "0" for whole
    // amounts, "0.##" or "0.00" for money.
    static std::string IntPriceFormat(float value);
    static std::string FloatPriceFormat(float value, bool optionalDigits);

    // The splash popup: shown at once, hidden with its animation.
    void ShowSplashScreen();
    void HideSplashScreen();
    void SetTopBarVisible(bool value, bool instant = false);
    // Shows the controls intro; when the player completes it, onComplete runs, the popup hides, the
    // intro is marked completed and its achievement reported.
    void ShowControlsTutorial(std::function<void()> onComplete);

    bool IsSplashScreenVisible() const { return splashScreenVisible; }
    bool IsTopBarVisible() const { return topBarVisible; }
    bool IsControlsTutorialVisible() const { return controlsTutorialVisible; }
    // What the controls-intro popup does when the player completes it.
    void CompleteControlsTutorial();

    // The master canvas and the views the player code shows and hides.
    std::string mainMasterCanvas = "MainMasterCanvas";
    std::string playerMovementInputs = "PlayerMovementInputs";
    std::string playerVehicleInputs = "PlayerVehicleInputs";
    std::string playerActions = "PlayerActions";
    // The on-foot controls view (joystick, look-around area, tool buttons), animated.
    void SetPlayerMovementInputsVisible(bool value) { SetViewVisible(mainMasterCanvas, playerMovementInputs, value, false); }
    // Shows a hidden view or hides a visible one; otherwise nothing.
    void SetViewVisible(const std::string& canvas, const std::string& viewId, bool visible, bool instant);
    bool IsViewVisible(const std::string& viewId) const { return visibleViews.count(viewId) != 0; }
    // A delay not above 0 means the view's own.
    void ShowQuickInfo(const std::string& text, float hideDelay);
    bool IsQuickInfoVisible() const;
    const std::string& QuickInfoText() const { return quickInfoText; }
    // The end-of-day popup; its accept hides it and ends the day.
    void ShowEndDay() { endDayVisible = true; }
    bool IsEndDayVisible() const { return endDayVisible; }
    void AcceptEndDay();

    // The night screen: the routine ends once it is fully shown; hiding animates unless instant.
    float nightBackgroundShowDuration = 0.5f;  // real seconds
    Engine::Task<> ShowNightBackgroundRoutine();

    // The driving and refuelling popups, by name in the order they opened: "Fueling",
    // "BuyFuelEmergency", "BuyCarRepairEmergency", "BuyCarRepair".
    void ShowFueling(GasPump* pump);
    // What the refuelling window does when it closes; after a purchase the pump rests 2 s.
    void CloseFueling(bool afterPurchase);
    void ShowBuyFuelEmergency(float price);
    void ShowBuyCarRepairEmergency(float price);
    void ShowBuyCarRepair();
    const std::vector<std::string>& OpenedPopups() const { return openedPopups; }
    float LastOfferPrice() const { return lastOfferPrice; }
    void ClearOpenedPopups() { openedPopups.clear(); }


    float quickInfoDefaultDelay = 3.0f;

    // The waiting screen, animated unless instant; a show repeats the show even while visible.
    std::shared_ptr<VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier> waitingView;
    void ShowWaitingView(bool instant);
    void HideWaitingView(bool instant);
    // The first master canvas that is still alive, or none.
    static VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas* MainCanvas();

    // The storage window: lists the parcels and the capacity; a take runs onTake with the parcel.
    // Player input is off while it is open.
    void ShowPackagesStorage(PackagesStorage* storage, std::function<void(Package*)> onTake);
    void HidePackagesStorage();
    bool IsPackagesStorageVisible() const { return packagesStorage != nullptr; }
    PackagesStorage* ShownPackagesStorage() const { return packagesStorage; }
    // What a tap on a listed parcel does.
    void TakeFromPackagesStorage(Package* package);
    // The buy popups of a delivery contract and of an upgrade.
    void ShowDeliveryContractUpgradeBuy(DeliveryContract* contract) { shownDeliveryContract = contract; }
    void ShowUpgrade(UpgradeContract* contract) { shownUpgrade = contract; }
    DeliveryContract* ShownDeliveryContract() const { return shownDeliveryContract; }
    UpgradeContract* ShownUpgrade() const { return shownUpgrade; }

    // The trucks' menu and popups; the menu and the three truck popups switch player input off while open.
    void ShowContextMenu(std::vector<ContextMenuPopup::ButtonInfo> buttons);
    void HideContextMenu();
    const std::vector<ContextMenuPopup::ButtonInfo>& ContextMenuButtons() const { return contextMenuButtons; }
    bool IsContextMenuVisible() const { return contextMenuVisible; }
    void ShowDeliveryTruckShipment(DeliveryTruck* truck);
    void ShowDeliveryTruckUnloadAutomatically(DeliveryTruck* truck);
    void ShowBuyDeliveryTruckSummon(DeliveryTruck* truck) { shownTruckSummon = truck; }
    DeliveryTruck* ShownDeliveryTruckShipment() const { return shownTruckShipment; }
    DeliveryTruck* ShownDeliveryTruckUnloadAutomatically() const { return shownTruckUnload; }
    DeliveryTruck* ShownBuyDeliveryTruckSummon() const { return shownTruckSummon; }
    void HideNightBackground(bool instant = false);
    bool IsNightBackgroundVisible() const { return nightBackgroundVisible; }

    // The tutorial banner: shown when hidden, then handed the objective, which it renders at once.
    std::string tutorial = "Tutorial";
    TutorialView tutorialView;
    void ShowTutorialObjective(TutorialObjective* objective);
    void HideTutorialObjective() { SetViewVisible(mainMasterCanvas, tutorial, false, false); }
    bool IsTutorialObjectiveVisible() const { return IsViewVisible(tutorial); }
    void HideTutorialIfVisible(bool instant) {
        if (IsTutorialObjectiveVisible()) SetViewVisible(mainMasterCanvas, tutorial, false, instant);
    }

private:
    // The shown objective's text follows the language.
    void RenderTutorialObjective();

    std::vector<ContextMenuPopup::ButtonInfo> contextMenuButtons;
    bool contextMenuVisible = false;
    DeliveryTruck* shownTruckShipment = nullptr;
    DeliveryTruck* shownTruckUnload = nullptr;
    DeliveryTruck* shownTruckSummon = nullptr;
    bool nightBackgroundVisible = false;
    std::set<std::string> visibleViews;
    PackagesStorage* packagesStorage = nullptr;
    std::function<void(Package*)> packagesStorageTake;
    DeliveryContract* shownDeliveryContract = nullptr;
    UpgradeContract* shownUpgrade = nullptr;
    std::string quickInfoText;
    float quickInfoHideTime = -1.0f;
    bool endDayVisible = false;
    std::vector<std::string> openedPopups;
    float lastOfferPrice = 0.0f;
    Engine::Ref<GasPump> fuelingPump;
    bool splashScreenVisible = false;
    bool topBarVisible = false;
    bool controlsTutorialVisible = false;
    std::function<void()> controlsTutorialComplete;
};

}  // namespace Tollmere
