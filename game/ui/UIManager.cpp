#include "game/ui/UIManager.h"

#include "game/core/AchievementsManager.h"
#include "game/core/GameManager.h"
#include "game/world/GasStation.h"
#include "game/core/GameText.h"
#include "game/world/PlayerManager.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Number.h"

namespace Tollmere {

// The menu's tab screens are prepared here once the menu view exists.
void UIManager::Initialize() {}

std::string UIManager::IntPriceFormat(float value) { return Engine::Number::ToString(value, "0"); }

std::string UIManager::FloatPriceFormat(float value, bool optionalDigits) {
    return Engine::Number::ToString(value, optionalDigits ? "0.##" : "0.00");
}

void UIManager::ShowPackagesStorage(PackagesStorage* storage, std::function<void(Package*)> onTake) {
    packagesStorage = storage;
    packagesStorageTake = std::move(onTake);
    if (auto* players = PlayerManager::Instance()) players->SetPlayerInputAny(false);
}

void UIManager::HidePackagesStorage() {
    if (!packagesStorage) return;
    packagesStorage = nullptr;
    packagesStorageTake = nullptr;
    if (auto* players = PlayerManager::Instance()) players->SetPlayerInputAny(true);
}

void UIManager::TakeFromPackagesStorage(Package* package) {
    // The handler may close the window, which drops it: run a copy.
    if (auto take = packagesStorageTake) take(package);
}

VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas* UIManager::MainCanvas() {
    for (const auto& canvas : VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas::Instances)
        if (canvas) return canvas.get();
    return nullptr;
}

void UIManager::ShowWaitingView(bool instant) {
    if (auto* canvas = MainCanvas()) canvas->ShowView(waitingView, instant);
}

void UIManager::HideWaitingView(bool instant) {
    if (auto* canvas = MainCanvas()) canvas->HideView(waitingView, instant);
}

void UIManager::ShowSplashScreen() { splashScreenVisible = true; }
void UIManager::HideSplashScreen() { splashScreenVisible = false; }
void UIManager::SetTopBarVisible(bool value, bool instant) {
    (void)instant;
    topBarVisible = value;
}

void UIManager::ShowControlsTutorial(std::function<void()> onComplete) {
    controlsTutorialVisible = true;
    controlsTutorialComplete = std::move(onComplete);
}

void UIManager::CompleteControlsTutorial() {
    if (!controlsTutorialVisible) return;
    auto onComplete = std::move(controlsTutorialComplete);
    controlsTutorialComplete = nullptr;
    if (onComplete) onComplete();
    controlsTutorialVisible = false;
    GameManager::SetControlsTutorialCompleted();
    if (auto* achievements = AchievementsManager::Instance()) achievements->ReportAchievement(AchievementConsts::First_Steps, 100);
}

void UIManager::SetViewVisible(const std::string& canvas, const std::string& viewId, bool visible, bool instant) {
    (void)canvas;
    (void)instant;
    if (visible)
        visibleViews.insert(viewId);
    else
        visibleViews.erase(viewId);
}

void UIManager::ShowTutorialObjective(TutorialObjective* objective) {
    if (!IsTutorialObjectiveVisible()) SetViewVisible(mainMasterCanvas, tutorial, true, false);
    tutorialView.SetTutorialObjective(objective);
    GameText::LanguageChanged.Remove(this, &UIManager::RenderTutorialObjective);
    GameText::LanguageChanged.Add(this, &UIManager::RenderTutorialObjective);
}

void UIManager::RenderTutorialObjective() {
    if (IsTutorialObjectiveVisible()) tutorialView.Render();
}

void UIManager::ShowQuickInfo(const std::string& text, float hideDelay) {
    quickInfoText = text;
    quickInfoHideTime = Engine::Time::time() + (hideDelay > 0.0f ? hideDelay : quickInfoDefaultDelay);
}

bool UIManager::IsQuickInfoVisible() const { return quickInfoHideTime >= 0.0f && Engine::Time::time() < quickInfoHideTime; }

namespace {
void SetPlayerInput(bool value) {
    if (auto* players = PlayerManager::Instance()) players->SetPlayerInputAny(value);
}
}  // namespace

void UIManager::ShowContextMenu(std::vector<ContextMenuPopup::ButtonInfo> buttons) {
    contextMenuButtons = std::move(buttons);
    contextMenuVisible = true;
    SetPlayerInput(false);
}

void UIManager::HideContextMenu() {
    if (!contextMenuVisible) return;
    contextMenuVisible = false;
    SetPlayerInput(true);
}

void UIManager::ShowDeliveryTruckShipment(DeliveryTruck* truck) {
    shownTruckShipment = truck;
    SetPlayerInput(false);
}

void UIManager::ShowDeliveryTruckUnloadAutomatically(DeliveryTruck* truck) {
    shownTruckUnload = truck;
    SetPlayerInput(false);
}

void UIManager::AcceptEndDay() {
    endDayVisible = false;
    if (auto* game = GameManager::Instance()) game->EndDay();
}

Engine::Task<> UIManager::ShowNightBackgroundRoutine() {
    nightBackgroundVisible = true;
    // Real time: the fast travel fades in with the game paused.
    co_await Engine::Tasks::WaitRealSeconds(nightBackgroundShowDuration);
}

void UIManager::HideNightBackground(bool instant) {
    (void)instant;
    nightBackgroundVisible = false;
}

void UIManager::ShowFueling(GasPump* pump) {
    fuelingPump = Engine::Ref<GasPump>(pump);
    openedPopups.push_back("Fueling");
}

void UIManager::CloseFueling(bool afterPurchase) {
    if (GasPump* pump = fuelingPump.get(); pump && afterPurchase) pump->SetInteractionCooldown(2.0f);
    fuelingPump = {};
}

void UIManager::ShowBuyFuelEmergency(float price) {
    lastOfferPrice = price;
    openedPopups.push_back("BuyFuelEmergency");
}

void UIManager::ShowBuyCarRepairEmergency(float price) {
    lastOfferPrice = price;
    openedPopups.push_back("BuyCarRepairEmergency");
}

void UIManager::ShowBuyCarRepair() { openedPopups.push_back("BuyCarRepair"); }

}  // namespace Tollmere
