/*
 * Builds a working UI in code, so that a test can open screens and popups through the UIManager
 * and look at what is shown. BuildGameUI registers the component types, empties the framework's
 * static lists, creates one canvas with a child object per view, and points the manager's fields
 * at the same identifiers the views carry. Popups are not created here: the manager gets their
 * identifiers, and ShownPopup later asks the canvas for the live instance. A frame has to run
 * after building before the views have started.
 */
#pragma once

// For tests: the game's main master canvas with every view the facade names, under the shipped
// identifiers, and the facade pointed at them; popups come from the shipped templates. Header only,
// so that only test executables carry it.

#include "game/ui/SceneTypes.h"
#include "game/ui/UIManager.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/framework/SceneTypes.h"
#include "game/ui/framework/UIBackInput.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/ResourceAssets.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneTypes.h"
#include "platform/ui/Text.h"
#include "studio/audio/SceneTypes.h"

#include <string>

namespace Tollmere::Testing {

namespace UIScripts = VorlGames::VorlUI::Runtime::Scripts;

// The framework's static lists outlive a scene; each test starts with them empty.
inline void ClearPanelLists() {
    // Both lists describe the visible panels, so they are emptied together; clearing one alone
    // would leave IsVisible and the panel list free to disagree.
    UIScripts::Components::UIPanel::VisiblePanels.clear();
    UIScripts::Components::UIPanel::VisiblePanelsIdentifiers.clear();
    // A canvas of an earlier scene left in this list could be picked up in place of the one the
    // next test builds.
    UIScripts::Components::UIMasterCanvas::Instances.clear();
}

// Raw pointers into the current scene: they do not own the components and dangle once that scene
// is unloaded, so a test that loads a second scene has to build a new one.
struct GameUI {
    UIManager* ui = nullptr;
    UIScripts::Components::UIMasterCanvas* canvas = nullptr;
    QuickInfoView* quickInfo = nullptr;
    MenuView* menu = nullptr;
    TutorialView* tutorial = nullptr;
    WaitingView* waiting = nullptr;
};

// The name is the asset's file name in the identifiers folder. Panels and popups share that
// folder, and T says which kind is expected.
template <class T>
std::shared_ptr<T> ShippedIdentifier(const std::string& name) {
    return Engine::ResourceAssets::Load<T>("VorlGames/VorlUI/Identifiers/Panels/" + name);
}

// Builds the canvas in the current scene (it starts with the next frame). Views start hidden.
inline GameUI BuildGameUI(UIManager& ui) {
    Engine::UI::RegisterSceneTypes();
    UIScripts::RegisterSceneTypes();
    RegisterGameUISceneTypes();
    VorlGames::VorlAudio::RegisterSceneTypes();  // the templates' button press sound
    // Done before the new canvas exists, since clearing afterwards would remove the new canvas's
    // own entry as well.
    ClearPanelLists();
    using UIScripts::Misc::UIPanelIdentifier;
    using UIScripts::Misc::UIPopupIdentifier;
    GameUI built;
    built.ui = &ui;
    auto& canvasObject = Engine::SceneObject::Create("MainMasterCanvas");
    canvasObject.AddComponent<Engine::UI::Canvas>();
    canvasObject.AddComponent<Engine::UI::GraphicRaycaster>();
    built.canvas = &canvasObject.AddComponent<UIScripts::Components::UIMasterCanvas>();
    // The manager reaches the canvas through this reference, so it is set before any popup is
    // asked for.
    ui.mainMasterCanvas = Engine::Ref<UIScripts::Components::UIMasterCanvas>(built.canvas);
    // Creates one view under the canvas. The pointer argument is not read: it is passed as null
    // and serves only to tell the lambda which view type to add.
    auto view = [&]<class V>(V*, const std::string& name, UIManager::PanelId& field) -> V& {
        auto& object = Engine::SceneObject::Create(name, canvasObject.transform());
        object.AddComponent<Engine::UI::Canvas>();
        object.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& v = object.AddComponent<V>();
        // The manager's field and the view share one identifier object, so showing a panel through
        // the manager finds this view.
        field = ShippedIdentifier<UIPanelIdentifier>(name);
        v._identifier = field;
        // Set after AddComponent but still in time, because the view's Start reads it in the next
        // frame and hides the view at once.
        v._startBehaviour = UIScripts::Enums::UIViewStartBehavior::InstantHide;
        return v;
    };
    using UIScripts::Components::UIView;
    view(static_cast<UIView*>(nullptr), "PlayerMovementInputs", ui.playerMovementInputs);
    view(static_cast<UIView*>(nullptr), "PlayerVehicleInputs", ui.playerVehicleInputs);
    view(static_cast<UIView*>(nullptr), "PlayerActions", ui.playerActions);
    view(static_cast<TopBarView*>(nullptr), "TopBar", ui.topBar);
    built.menu = &view(static_cast<MenuView*>(nullptr), "Menu", ui.menu);
    built.tutorial = &view(static_cast<TutorialView*>(nullptr), "Tutorial", ui.tutorial);
    built.waiting = &view(static_cast<WaitingView*>(nullptr), "WaitingView", ui.waitingView);
    built.quickInfo = &view(static_cast<QuickInfoView*>(nullptr), "QuickInfoView", ui.quickInfoView);
    // The strip's text is read back by QuickInfoText, so the label has to be a real text component
    // under the view.
    built.quickInfo->label = Engine::Ref<Engine::UI::Text>(
        Engine::SceneObject::Create("Label", built.quickInfo->transform()).AddComponent<Engine::UI::Text>());
    ui.menuView = Engine::Ref<MenuView>(built.menu);
    ui.tutorialView = Engine::Ref<TutorialView>(built.tutorial);
    // Pairs each popup field of the manager with its asset name; a popup missing here keeps an
    // empty identifier and cannot be opened in these tests.
    const std::pair<UIManager::PopupId*, const char*> popups[] = {
        {&ui.nightBackground, "NightBackground"},
        {&ui.splashScreen, "SplashScreen"},
        {&ui.controlsTutorialPopup, "ControlsTutorialPopup"},
        {&ui.packagesStoragePopup, "PackagesStoragePopup"},
        {&ui.fuelingPopup, "FuelingPopup"},
        {&ui.settingsPopup, "SettingsPopup"},
        {&ui.dialogPopup, "DialogPopup"},
        {&ui.deliveryTruckShipment, "DeliveryTruckShipment"},
        {&ui.deliveryTruckUnloadAutomatically, "DeliveryTruckUnloadAutomatically"},
        {&ui.upgrade, "Upgrade"},
        {&ui.resetCar, "ResetCar"},
        {&ui.buyFuelEmergency, "BuyFuelEmergency"},
        {&ui.endDay, "EndDay"},
        {&ui.packagesProlongPriority, "PackagesProlongPriority"},
        {&ui.deliveryContractUpgradeBuy, "DeliveryContractUpgradeBuy"},
        {&ui.contextMenu, "ContextMenu"},
        {&ui.buyCarRepairEmergency, "BuyCarRepairEmergency"},
        {&ui.buyCarRepair, "BuyCarRepair"},
        {&ui.buyAutoGpsConfirm, "BuyAutoGpsConfirm"},
        {&ui.buyDeliveryTruckSummon, "BuyDeliveryTruckSummon"},
        {&ui.rateUsPopup, "RateUsPopup"},
        {&ui.deliveryOrdersPopup, "DeliveryOrdersPopup"},
    };
    // Each field is written through its pointer, so the table above can stay constant while the
    // manager changes.
    for (const auto& [field, name] : popups) *field = ShippedIdentifier<UIPopupIdentifier>(name);
    return built;
}

// What the quick-info strip says.
inline std::string QuickInfoText(const GameUI& built) {
    // A missing view or label reads as an empty text, the same as a strip that has been cleared.
    auto* label = built.quickInfo ? built.quickInfo->label.get() : nullptr;
    return label ? label->text : std::string();
}

// The centre of an element's rectangle on the screen; the origin for none or one without a rectangle.
inline Engine::Vector2 ScreenCentreOf(const Engine::Transform* transform) {
    // The cast tells UI elements from plain transforms; a null pointer goes through it too and
    // ends at the origin.
    const auto* rect = dynamic_cast<const Engine::UI::RectTransform*>(transform);
    return rect ? rect->screenRect().center() : Engine::Vector2{};
}

// The live instance of a popup while it shows; none otherwise.
template <class T>
T* ShownPopup(const GameUI& built, const UIManager::PopupId& identifier) {
    // Visibility is asked first, because the canvas may still know an instance that is no longer
    // shown.
    if (!UIScripts::Components::UIPanel::IsVisible(identifier)) return nullptr;
    return built.canvas ? built.canvas->GetPopup<T>(identifier) : nullptr;
}

}  // namespace Tollmere::Testing
