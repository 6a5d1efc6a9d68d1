// The UI facade, the menu's map and contract screens, waiting and quick info, fonts and right-to-left texts.

#include "game/core/GameCurrencies.h"
#include "game/core/GameCurrency.h"
#include "game/core/GameCurrencyManager.h"
#include "game/core/GameManager.h"
#include "studio/localization/GameText.h"
#include "game/core/GameplaySetting.h"
#include "game/ui/FontsAndRightToLeft.h"
#include "game/ui/MenuViewContractScreens.h"
#include "game/ui/MenuViewMapScreen.h"
#include "game/ui/OnOffAndRotating.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/minimap/MinimapManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/Application.h"
#include "platform/minimap/MinimapCamera.h"
#include "platform/minimap/MinimapRoute.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicles/CarController.h"
#include "game/ui/UIManager.h"
#include "game/ui/testing/GameUIFixture.h"
#include "game/ui/framework/UIButton.h"
#include "game/ui/WaitingAndQuickInfo.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanelIdentifier.h"
#include "game/world/contracts/ContractManager.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/tutorial/TutorialObjective.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/Decimal.h"
#include "platform/storage/Preferences.h"
#include "platform/testing/LogCapture.h"
#include "platform/testing/TestHost.h"
#include "platform/text/FontFallbacks.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

namespace {

using namespace Tollmere;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIMasterCanvas;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
using VorlGames::VorlUI::Runtime::Scripts::Enums::VisibilityState;
using VorlGames::VorlUI::Runtime::Scripts::Misc::UIPanelIdentifier;

// Builds a single view on a bare canvas, without the rest of the game's UI. Visible panels and
// canvases are kept in static lists that outlive a test, so they are emptied on both sides of it;
// a leftover entry would point at objects of a host that is gone.
class WaitingAndQuickInfoTest : public ::testing::Test {
protected:
    WaitingAndQuickInfoTest() { Reset(); }
    ~WaitingAndQuickInfoTest() override {
        // The quick info test stops time, and a failed assertion could leave it stopped for the
        // tests that follow. This body runs before the members are destroyed, so the lists are
        // emptied while the host still lives.
        Engine::Time::SetTimeScale(1.0f);
        Reset();
    }
    static void Reset() {
        UIPanel::VisiblePanels.clear();
        UIPanel::VisiblePanelsIdentifiers.clear();
        UIMasterCanvas::Instances.clear();
    }

    template <class View>
    View& Build() {
        // The scope holds Awake back until the function returns. The view therefore wakes with its
        // identifier, and the manager with its canvas and waitingView, although those are assigned
        // after AddComponent.
        Engine::ObjectBuildScope scope;
        auto& canvasObject = host_.CreateObject("Canvas");
        canvasObject.AddComponent<Engine::UI::Canvas>();
        canvasObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& canvas = canvasObject.AddComponent<UIMasterCanvas>();
        auto& viewObject = Engine::SceneObject::Create("View", canvasObject.transform());
        viewObject.AddComponent<Engine::UI::Canvas>();
        viewObject.AddComponent<Engine::UI::GraphicRaycaster>();
        auto& view = viewObject.AddComponent<View>();
        view._identifier = identifier_;
        auto& managerObject = host_.CreateObject("UI");
        manager_ = &managerObject.AddComponent<UIManager>();
        // The identifier goes into waitingView whatever View is. That serves the waiting screen,
        // which is reached through the manager; the quick info test calls its view directly and
        // does not depend on this field.
        manager_->waitingView = identifier_;
        manager_->mainMasterCanvas = Engine::Ref<UIMasterCanvas>(canvas);
        return view;
    }

    Engine::Testing::TestHost host_;
    std::shared_ptr<UIPanelIdentifier> identifier_ = std::make_shared<UIPanelIdentifier>();
    UIManager* manager_ = nullptr;
};

// Holders are told apart by address and kept as a set, not as a number. The steps of 120 frames
// are two seconds, which leaves a show or hide time to finish before its end state is checked.
TEST_F(WaitingAndQuickInfoTest, TheWaitingScreenStaysWhileAnyHolderHoldsIt) {
    auto& view = Build<WaitingView>();
    auto& system = host_.CreateObject("Waiting").AddComponent<WaitingScreenSystem>();
    // Hidden at once and asserted, because the next check, that a stranger's hide changes nothing,
    // would say little from an unknown starting state.
    view.Hide(true);
    host_.Step();
    ASSERT_EQ(view.Visibility, VisibilityState::NotVisible);
    int a = 0, b = 0, stranger = 0;

    system.Hide(&stranger);  // holds nothing: nothing happens
    host_.Step(60);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);

    system.Show(&a);
    system.Show(&b);
    host_.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    // Two holders are in at this point. A plain counter would fall from 2 to 0 with the stranger's
    // hide and a's hide, and the screen would vanish while b still needs it.
    system.Hide(&stranger);
    system.Hide(&a);
    host_.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&b);
    host_.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);

    // One holder twice: one hide by it is enough.
    system.Show(&a);
    // A counter would stand at 2 here and still at 1 after the single hide below, leaving the
    // screen up for good.
    system.Show(&a);
    host_.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    system.Hide(&a);
    host_.Step(120);
    EXPECT_EQ(view.Visibility, VisibilityState::NotVisible);
}

// Frames last a sixtieth of a second here, so the counts below translate into time directly. The
// delay is measured in scaled time, which means that a paused game also pauses the countdown.
TEST_F(WaitingAndQuickInfoTest, QuickInfoHidesAfterItsDelayOfScaledTime) {
    auto& view = Build<QuickInfoView>();
    EXPECT_FLOAT_EQ(view.hideDelay, view.defaultHideDelay);
    // Placed visible and never shown: its hide time has passed, so it hides on its first frame.
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    host_.Step();
    EXPECT_EQ(view.Visibility, VisibilityState::Hiding);
    host_.Step(120);
    ASSERT_EQ(view.Visibility, VisibilityState::NotVisible);

    // Delay, hide time and show are set by hand in this order, as the view is used without the
    // manager. The hide time from before has passed already, and a view shown with it would go
    // away at once.
    view.SetHideDelay(1.0f);
    view.SetHideTime();
    view.Show(true);
    host_.Step(30);  // half a second
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(0.0f);
    // Five real seconds at scale zero add nothing to the countdown, which still stands at half a
    // second of one.
    host_.Step(300);
    EXPECT_EQ(view.Visibility, VisibilityState::Visible);
    Engine::Time::SetTimeScale(1.0f);
    // Forty more frames bring the scaled time to about 1.17 seconds, past the delay of one. The
    // check is for not visible any longer, since the view may be part of the way through its hide.
    host_.Step(40);
    EXPECT_NE(view.Visibility, VisibilityState::Visible);
}

TEST_F(WaitingAndQuickInfoTest, ThePulseStartsFromOneAndRestartsAfterDisabling) {
    auto& object = host_.CreateObject("Pulse");
    // Switched off before the component is added, so the pulse does not start with its default
    // scale and duration. It begins when the object is switched on below, with both settings in
    // place.
    object.SetActive(false);
    auto& pulse = object.AddComponent<AnimationScaleUI>();
    pulse.scale = 2.0f;
    pulse.duration = 1.0f;
    // A scale that is neither the start nor the peak of the pulse, so that the reading of 1 after
    // enabling proves a reset.
    object.transform().SetLocalScale(Engine::Vector3(5, 5, 5));
    object.SetActive(true);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
    // Sixty frames are the one second of duration, which takes the scale from 1 to its peak of 2.
    // The way back takes as long again, so a full cycle lasts two seconds.
    host_.Step(60);  // one half cycle
    EXPECT_NEAR(object.transform().localScale().x, 2.0f, 0.05f);
    host_.Step(30);  // on the way back
    const float back = object.transform().localScale().x;
    EXPECT_GT(back, 1.0f);
    EXPECT_LT(back, 2.0f);
    // This makes 230 frames, or about 3.83 seconds: 1.83 into the second cycle and close to its
    // end. The scale is still above 1, whereas a pulse that stopped after one cycle would rest at
    // exactly 1.
    host_.Step(140);  // never ends
    EXPECT_GT(object.transform().localScale().x, 1.0f);

    object.SetActive(false);
    // Disabling freezes the scale where it is and does not put it back; the reset to 1 belongs to
    // the next enabling. Thirty frames of standing still tell a stopped pulse from a slow one.
    const float held = object.transform().localScale().x;
    host_.Step(30);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, held);
    object.SetActive(true);
    EXPECT_FLOAT_EQ(object.transform().localScale().x, 1.0f);
}

}  // namespace

// ---- the facade ----

namespace {

using Tollmere::Testing::GameUI;
using VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup;
using VorlGames::VorlUI::Runtime::Scripts::Misc::UIPopupIdentifier;

// Prices and litres use a point as decimal mark in whatever culture is current. The empty name
// selects the invariant culture; German writes a comma, so a formatter that followed the current
// culture would give 12,5 in the second round.
TEST(UIManagerFormats, NumbersAreInvariantWhateverTheCulture) {
    const auto& saved = Engine::CultureInfo::CurrentCulture();
    for (const char* culture : {"", "de-DE"}) {
        SCOPED_TRACE(culture);
        Engine::CultureInfo::SetCurrentCulture(*culture ? Engine::CultureInfo::GetCultureInfo(culture)
                                                        : Engine::CultureInfo::InvariantCulture());
        EXPECT_EQ(UIManager::FuelFormat(12.5f), "12.5 <sprite=2>");
        // Passing false leaves out the sprite tag, and a whole number of litres is written without
        // decimals.
        EXPECT_EQ(UIManager::FuelFormat(3, false), "3");
        EXPECT_EQ(UIManager::FloatPriceFormat(2, false), "2.00");
        // The flag decides about trailing zeros: 2.5 stays 2.5 with true, while the line above
        // keeps two decimals with false and gives 2.00.
        EXPECT_EQ(UIManager::FloatPriceFormat(2.5f, true), "2.5");
        EXPECT_EQ(UIManager::MoneyPriceFormat(1234.5f), "1234.50 <sprite=0>");
        EXPECT_EQ(UIManager::MoneyPriceFormat(Engine::Decimal::FromFloat(1234.5f)), "1234.50 <sprite=0>");
        // 0.125 is exact in binary, so this is a true tie. It rounds up to 0.13, where rounding to
        // even would give 0.12; the next line does the same for whole numbers, with 2.5 becoming 3
        // and not 2.
        EXPECT_EQ(UIManager::MoneyPriceFormat(0.125f, false), "0.13");
        EXPECT_EQ(UIManager::IntPriceFormat(2.5f), "3");
    }
    Engine::CultureInfo::SetCurrentCulture(saved);
}

// The facade on the game's canvas, started, with every view hidden.
class UIManagerTest : public ::testing::Test {
protected:
    UIManagerTest() {
        {
            // The inner block ends the scope before the first frame. Objects therefore wake with
            // the whole UI wired together, and the step that follows runs their start.
            Engine::ObjectBuildScope scope;
            auto& object = host_.CreateObject("UIManager");
            ui_ = &object.AddComponent<UIManager>();
            built_ = Tollmere::Testing::BuildGameUI(*ui_);
        }
        host_.Step();
    }
    ~UIManagerTest() override {
        Engine::Time::SetTimeScale(1.0f);
        Tollmere::Testing::ClearPanelLists();
    }

    // Members are built in this order and destroyed in reverse, so the capture already listens
    // when the host is made and still listens while it is taken down. Moving it below the host
    // would lose those messages.
    Engine::Testing::LogCapture log_;
    Engine::Testing::TestHost host_;
    UIManager* ui_ = nullptr;
    GameUI built_;
};

// Two overloads with different rules. The plain one compares the wanted state with the present one
// and does nothing when they match; the typed one returns the view and starts its show again even
// when it is visible.
TEST_F(UIManagerTest, SetViewVisibleMovesOnlyAViewThatIsNotAlreadyThereAndTheTypedOneAlwaysRestarts) {
    auto& menu = *built_.menu;
    int shows = 0, hides = 0;
    menu.OnShowStart.Add([&] { ++shows; });
    menu.OnHideStart.Add([&] { ++hides; });
    // The fixture leaves the menu hidden, so a hide event here would mean that the state had not
    // been looked at first.
    UIManager::SetViewVisible(built_.canvas, ui_->menu, false);
    EXPECT_EQ(hides, 0) << "hidden already";
    UIManager::SetViewVisible(built_.canvas, ui_->menu, true);
    UIManager::SetViewVisible(built_.canvas, ui_->menu, true);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(UIManager::SetViewVisible<MenuView>(built_.canvas, ui_->menu, true), &menu);
    EXPECT_EQ(shows, 2) << "the typed operation restarts a visible view's show";
    UIManager::SetViewVisible(built_.canvas, ui_->menu, false);
    // The second hide comes while the first may still be running, as no frame passes between them,
    // and must not raise the event again.
    UIManager::SetViewVisible(built_.canvas, ui_->menu, false);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(UIManagerTest, InitializePreparesTheMenuOnceAndTheTabsFollowTheMenusState) {
    EXPECT_EQ(ui_->InitializeOrder(), 10000);
    // The fixture has already run a frame, so a count of 1 also says that neither waking nor
    // starting prepared the menu beforehand.
    ui_->Initialize();
    EXPECT_EQ(built_.menu->PreparedCount(), 1);

    ui_->ShowMenuUpgrades();
    EXPECT_TRUE(UIPanel::IsVisible(ui_->menu));
    EXPECT_EQ(built_.menu->ActiveTab(), 0);
    int shows = 0;
    built_.menu->OnShowStart.Add([&] { ++shows; });
    ui_->ShowMap();  // open: only the tab changes
    EXPECT_EQ(built_.menu->ActiveTab(), 2);
    EXPECT_EQ(shows, 0);
    // The number is passed on as it is, without being clamped: -1 is stored as the active tab.
    ui_->ShowMenuTab(-1);
    EXPECT_EQ(built_.menu->ActiveTab(), -1);
    // No frame passes before the check, so IsVisible has to answer no as soon as the hide has been
    // asked for.
    ui_->HideMenu();
    EXPECT_FALSE(UIPanel::IsVisible(ui_->menu));
}

// The map tab on the game's canvas: a minimap manager with two route slots and a map camera looking
// down on the origin, a 200 px map, a van with a 40-litre tank holding 10 and a premium currency.
class MapScreenTest : public UIManagerTest {
protected:
    MapScreenTest() {
        // The premium currency is a static shared by the whole program. It is kept here and put
        // back in the destructor, so later tests do not find this one's currency.
        previousPremium_ = GameCurrencies::PremiumCurrency;
        auto premium = std::make_shared<MyGameCurrencyType>();
        // The Int format and the icon tag together give the price text that the showing test
        // expects, a whole number followed by <sprite=1>.
        premium->currencyFormat = CurrencyFormat::Int;
        premium->textIconTag = "<sprite=1>";
        GameCurrencies::PremiumCurrency = premium;

        auto& minimapObject = host_.CreateObject("Minimap");
        minimap_ = &minimapObject.AddComponent<MinimapManager>();
        // Three route objects are made, yet the tapping test counts on the third chosen point
        // being turned away. Change this number only together with that test.
        for (int i = 0; i < 3; ++i)
            minimap_->minimapRoutes.emplace_back(Engine::SceneObject::Create("Route", minimapObject.transform())
                                                     .AddComponent<Engine::Minimap::MinimapRoute>());
        cameraObject_ = &Engine::SceneObject::Create("FullScreenCamera", minimapObject.transform());
        auto& camera = cameraObject_->AddComponent<Engine::Render::Camera>();
        camera.orthographic = true;
        // Half the visible height, so the camera sees 100 by 100 units. On the 200 pixel map that
        // is 2 pixels a unit with the origin at (100, 100): a marker 10 right and 10 forward is
        // tapped at (120, 120), one 30 to the left at (40, 100).
        camera.orthographicSize = 50;
        camera.SetAspect(1.0f);
        cameraObject_->transform().SetPositionAndRotation({0, 100, 0}, Engine::Quaternion::Euler(90, 0, 0));
        minimap_->fullScreenMinimapCamera =
            Engine::Ref<Engine::Minimap::MinimapCamera>(cameraObject_->AddComponent<Engine::Minimap::MinimapCamera>());
        // Comes after the routes and the camera have been assigned, since it is the manager's
        // set-up step and works on those fields.
        minimap_->Initialize();

        auto& vanObject = host_.CreateObject("Van");
        van_ = &vanObject.AddComponent<DeliveryCarVehicle>();
        auto& controller = vanObject.AddComponent<Engine::Vehicles::CarController>();
        // Ten of forty litres puts the fuel level at 0.25, the figure behind the fill amount and
        // the band in the tests below.
        controller.fuelTankCapacity = 40.0f;
        controller.fuelTank = 10.0f;
        van_->SetCarController(&controller);
        host_.CreateObject("Vehicles").AddComponent<VehiclesManager>().deliveryCarVehicle = Engine::Ref<Vehicle>(*van_);

        auto& screenObject = Engine::SceneObject::Create("Map", built_.menu->transform());
        screen_ = &screenObject.AddComponent<MenuViewMapScreen>();
        renderer_ = &screenObject.AddComponent<Engine::Minimap::MinimapRenderer>();
        renderer_->viewRect = Engine::Rect(0, 0, 200, 200);
        screen_->minimapRenderer = Engine::Ref<Engine::Minimap::MinimapRenderer>(*renderer_);
        screen_->fuelState = Engine::Ref<Engine::UI::Image>(
            Engine::SceneObject::Create("Fuel", screenObject.transform()).AddComponent<Engine::UI::Image>());
        // The band is placed by its anchors, so the object needs a RectTransform from the start.
        // Creating it that way is also what makes the cast below valid.
        auto& bandObject =
            Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Band", &screenObject.transform());
        band_ = static_cast<Engine::UI::RectTransform*>(&bandObject.transform());
        // Uneven vertical anchors, so a screen that rewrote them while moving the band sideways
        // would be noticed.
        band_->SetAnchorMin({0.5f, 0.2f});
        band_->SetAnchorMax({0.5f, 0.8f});
        screen_->fuelConsumptionState = Engine::Ref<Engine::UI::Image>(bandObject.AddComponent<Engine::UI::Image>());
        warning_ = &Engine::SceneObject::Create("Warning", screenObject.transform());
        screen_->notEnoughFuelWarning = Engine::Ref<Engine::SceneObject>(*warning_);
        auto label = [&](const char* name) {
            return Engine::Ref<Engine::UI::Text>(
                Engine::SceneObject::Create(name, screenObject.transform()).AddComponent<Engine::UI::Text>());
        };
        screen_->deliveriesLabel = label("Deliveries");
        screen_->pickupsLabel = label("Pickups");
        screen_->autoGPSCostLabel = label("AutoGpsCost");
        // Runs last, when renderer, labels and images are in place, as the menu would do it for a
        // tab that is fully set up.
        screen_->Prepare();
    }
    ~MapScreenTest() override { GameCurrencies::PremiumCurrency = previousPremium_; }

    // A marker on the map, 10 units right and 10 forward of the centre, or 30 left.
    GameMinimapItem& Marker(GameMinimapItemTypes type, bool clickable, Engine::Vector3 at) {
        auto& object = host_.CreateObject("Marker");
        object.transform().SetPosition(at);
        auto& item = object.AddComponent<GameMinimapItem>();
        item.type = type;
        item.minimapItemIsClickable = clickable;
        return item;
    }
    void ShowMapTab() {
        // The menu in this fixture has no toggles and does not know this screen as its map tab, so
        // OnShow is called by hand after the menu is made visible.
        UIManager::SetViewVisible(built_.canvas, ui_->menu, true);
        screen_->OnShow();
    }
    std::string Text(const Engine::Ref<Engine::UI::Text>& label) const { return label ? label->text : std::string(); }

    std::shared_ptr<const MyGameCurrencyType> previousPremium_;
    MinimapManager* minimap_ = nullptr;
    Engine::SceneObject* cameraObject_ = nullptr;
    DeliveryCarVehicle* van_ = nullptr;
    MenuViewMapScreen* screen_ = nullptr;
    Engine::Minimap::MinimapRenderer* renderer_ = nullptr;
    Engine::UI::RectTransform* band_ = nullptr;
    Engine::SceneObject* warning_ = nullptr;
};

// Fuel and need are shares of the tank, clamped to 0 to 1. The band starts at fuel minus need, not
// below 0, and ends 0.1 past the fuel level, not above 1. With 30 of 40 held and 10 needed that is
// 0.75 - 0.25 = 0.5 up to 0.85.
TEST(MapScreenFuelBand, TheBandRunsFromWhatTheRoutesLeaveToJustPastTheFuelLevel) {
    struct Case {
        float fuel, capacity, usage;
        float expectFuel, expectNeed, expectMin, expectMax;
        bool warning;
    };
    // The warning comes when the need reaches the fuel, not only when it exceeds it. That is why
    // an empty tank without routes warns, and why 10 litres held for 10 needed does too.
    const Case cases[] = {
        {10, 40, 0, 0.25f, 0, 0.25f, 0.35f, false},  // no routes
        {0, 40, 0, 0, 0, 0, 0.1f, true},             // empty tank, nothing needed: not enough
        {10, 40, 12, 0.25f, 0.3f, 0, 0.35f, true},   // more needed than held
        {30, 40, 10, 0.75f, 0.25f, 0.5f, 0.85f, false},
        {40, 40, 80, 1, 1, 0, 1, true},              // both clamped
        {10, 40, 10, 0.25f, 0.25f, 0, 0.35f, true},  // exactly all of it
        {10, 0, 5, 0, 0, 0, 0.1f, true},             // no tank reads empty
    };
    for (const Case& c : cases) {
        const auto band = MenuViewMapScreen::ComputeFuelBand(c.fuel, c.capacity, c.usage);
        SCOPED_TRACE(testing::Message() << c.fuel << " of " << c.capacity << ", need " << c.usage);
        EXPECT_FLOAT_EQ(band.fuel, c.expectFuel);
        EXPECT_FLOAT_EQ(band.need, c.expectNeed);
        // The ends come from float sums such as 0.25 + 0.1, so a small tolerance is used in place
        // of an exact match.
        EXPECT_NEAR(band.minX, c.expectMin, 1e-6f);
        EXPECT_NEAR(band.maxX, c.expectMax, 1e-6f);
        EXPECT_EQ(band.notEnoughFuel, c.warning);
    }
}

TEST_F(MapScreenTest, ShowingRendersTheBandCountsAndPriceAndRaisesShownWithTheMapCameraOn) {
    // The fixture does not assign the renderer's camera itself; finding it here shows that the
    // set-up calls joined the two.
    EXPECT_EQ(renderer_->mapCamera.get(), cameraObject_->GetComponent<Engine::Render::Camera>());
    EXPECT_FALSE(cameraObject_->activeSelf());
    int shown = 0;
    bool cameraOnAtShown = false;
    // The camera's state is read inside the handler, because a check after ShowMapTab could not
    // tell whether the camera went on before or after the event.
    auto token = MenuViewMapScreen::Shown.Add([&] {
        ++shown;
        cameraOnAtShown = cameraObject_->activeSelf();
    });
    ShowMapTab();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(cameraOnAtShown);
    EXPECT_FLOAT_EQ(screen_->fuelState->fillAmount(), 0.25f);
    EXPECT_NEAR(band_->anchorMin().x, 0.25f, 1e-6f);
    EXPECT_NEAR(band_->anchorMax().x, 0.35f, 1e-6f);
    EXPECT_FLOAT_EQ(band_->anchorMin().y, 0.2f) << "the vertical anchors stay";
    EXPECT_FLOAT_EQ(band_->anchorMax().y, 0.8f);
    EXPECT_FALSE(warning_->activeSelf());
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 0");
    EXPECT_EQ(Text(screen_->pickupsLabel), "UI_PICKUPS 0");
    EXPECT_EQ(Text(screen_->autoGPSCostLabel), "5 <sprite=1>");

    van_->SetFuelAmount(0.0f);
    // Shown again without a hide in between. The event is raised once more, and the band is
    // computed from the fuel held now, so the warning appears.
    screen_->OnShow();  // every showing raises it
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(warning_->activeSelf()) << "an empty tank with no routes is not enough";
    // The event is static and the handler refers to locals of this test, so leaving it subscribed
    // would let a later showing write into a dead stack frame.
    MenuViewMapScreen::Shown.Remove(token);
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// Taps go through the renderer in map pixels, so the test covers the way from a pixel to a marker
// as well as the choice itself. At 2 pixels a unit around (100, 100), the markers lie at (120,
// 120), (40, 100), (100, 40) and (160, 160).
TEST_F(MapScreenTest, TappingClickablePointsTogglesThemOnTheRouteAndTheCountsFollow) {
    GameMinimapItem& delivery = Marker(GameMinimapItemTypes::Delivery, true, {10, 0, 10});
    GameMinimapItem& pickup = Marker(GameMinimapItemTypes::Pickup, true, {-30, 0, 0});
    GameMinimapItem& third = Marker(GameMinimapItemTypes::Delivery, true, {0, 0, -30});
    Marker(GameMinimapItemTypes::Home, false, {30, 0, 30});
    ShowMapTab();

    renderer_->HandleClick({120, 120});
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 1");
    renderer_->HandleClick({40, 100});
    EXPECT_EQ(Text(screen_->pickupsLabel), "UI_PICKUPS 1");
    // Destinations stand in the order in which they were tapped, which the comparison with a
    // vector checks along with the contents.
    EXPECT_EQ(minimap_->RouteDestinations(), (std::vector<GameMinimapItem*>{&delivery, &pickup}));

    // The tap is refused without pushing out an earlier choice, and the delivery count stays at 1
    // although the marker is a delivery.
    renderer_->HandleClick({100, 40});  // all route slots used
    EXPECT_EQ(minimap_->RouteDestinations().size(), 2u);
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 1");
    renderer_->HandleClick({160, 160});  // a point that is not clickable
    renderer_->HandleClick({170, 40});   // empty map
    EXPECT_EQ(minimap_->RouteDestinations().size(), 2u);

    // A second tap on a chosen point takes it off and frees its slot. The point that was refused
    // before now fits, and joins behind the pickup that moved to the front.
    renderer_->HandleClick({120, 120});  // a chosen point leaves
    EXPECT_EQ(minimap_->RouteDestinations(), (std::vector<GameMinimapItem*>{&pickup}));
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 0");
    renderer_->HandleClick({100, 40});
    EXPECT_EQ(minimap_->RouteDestinations(), (std::vector<GameMinimapItem*>{&pickup, &third}));
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 1");

    // Clears the routes and, with no further call from the test, both counts on the screen.
    screen_->OnResetClick();
    EXPECT_TRUE(minimap_->RouteDestinations().empty());
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 0");
    EXPECT_EQ(Text(screen_->pickupsLabel), "UI_PICKUPS 0");
}

TEST_F(MapScreenTest, HidingTheMenuHidesTheTabAndItsSubscriptionsGo) {
    GameMinimapItem& delivery = Marker(GameMinimapItemTypes::Delivery, true, {10, 0, 10});
    // Hiding has to be harmless without a showing before it, when there is no subscription to end
    // and the camera is off already.
    screen_->OnHide();  // as for a tab that was never shown
    EXPECT_FALSE(cameraObject_->activeSelf());
    ui_->ShowMap();
    screen_->OnShow();  // what the menu does for its active tab
    EXPECT_TRUE(cameraObject_->activeSelf());
    // The test does not call OnHide here. The camera going off shows that the screen follows the
    // menu's own hide.
    ui_->HideMenu();
    EXPECT_FALSE(cameraObject_->activeSelf());
    // Goes to the manager directly, past the hidden screen. The point does join the routes, as the
    // count of 1 after the next showing proves, but the label must not move meanwhile.
    minimap_->OnRouteDestinationMinimapClick(&delivery);
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 0") << "no longer follows the routes";
    // A language change would make a listening screen write its labels anew, with a count of 1.
    // The 0 that remains shows that this subscription has ended too.
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 0");

    ui_->ShowMap();
    screen_->OnShow();
    EXPECT_EQ(Text(screen_->deliveriesLabel), "UI_DELIVERIES 1");
    // The tab is hidden first and the menu after it, so the screen may be told twice; the second
    // time must change nothing.
    screen_->OnHide();
    ui_->HideMenu();
    EXPECT_FALSE(cameraObject_->activeSelf());
}

TEST_F(MapScreenTest, TheAutoGpsButtonOffersThePlannerForItsPremiumPrice) {
    screen_->OnAutoGpsClick();
    auto* popup = Tollmere::Testing::ShownPopup<BuyAutoGPSConfirmPopup>(built_, ui_->buyAutoGpsConfirm);
    ASSERT_NE(popup, nullptr);
    // Compared with the default of the settings struct, not with a number, so a new default price
    // does not break this test.
    EXPECT_EQ(popup->premiumCost, GameplaySetting::PremiumValues{}.PremiumCostForAutoGPS);
}

// A tab screen that writes down what it hears.
class RecordingTabScreen : public Engine::Behaviour, public IMenuViewScreen {
public:
    std::vector<std::string> heard;
    void Prepare() override { heard.push_back("prepare"); }
    void OnShow() override { heard.push_back("show"); }
    void OnHide() override { heard.push_back("hide"); }
};

// The menu with its three toggles in tab order, empty contract screens and a recording map tab.
class MenuViewTest : public UIManagerTest {
protected:
    MenuViewTest() {
        auto& menuObject = built_.menu->sceneObject();
        auto& tabsRow = Engine::SceneObject::Create("Tabs", menuObject.transform());
        // The loop index is the tab number used by ShowMenuTab: 0 for the upgrade contracts, 1 for
        // the delivery contracts, 2 for the map. The toggles go into the menu's list in that same
        // order, and swapping two would open the wrong content.
        for (int i = 0; i < 3; ++i) {
            auto& toggleObject = Engine::SceneObject::Create("Tab" + std::to_string(i), tabsRow.transform());
            engineToggles_[i] = &toggleObject.AddComponent<Engine::UI::Toggle>();
            contents_[i] = &Engine::SceneObject::Create("Content" + std::to_string(i), menuObject.transform());
            auto& menuToggle = toggleObject.AddComponent<MenuToggle>();
            menuToggle.toggle = Engine::Ref<Engine::UI::Toggle>(engineToggles_[i]);
            menuToggle.content = Engine::Ref<Engine::SceneObject>(contents_[i]);
            built_.menu->toggles.emplace_back(&menuToggle);
        }
        built_.menu->upgradeContractsScreen =
            Engine::Ref<MenuViewUpgradeContractsScreen>(&contents_[0]->AddComponent<MenuViewUpgradeContractsScreen>());
        built_.menu->deliveryContractsScreen = Engine::Ref<MenuViewDeliveryContractsScreen>(
            &contents_[1]->AddComponent<MenuViewDeliveryContractsScreen>());
        map_ = &contents_[2]->AddComponent<RecordingTabScreen>();
        // Held as a plain component, so the menu has to find the screen interface on it; this is
        // why the recorder is both a behaviour and a screen.
        built_.menu->mapScreen = Engine::Ref<Engine::Component>(map_);
        // Comes after toggles and screens are wired, because it prepares the menu and through it
        // the screens. The recorder's first entry, prepare, stems from this call.
        ui_->Initialize();
    }

    // Which toggles are on and which contents show, as "on/shown" per tab.
    std::string Tabs() const {
        // Two digits a tab, first the toggle and then its content, with a space after each pair.
        // The text "00 00 11 " thus says that the third tab alone is on and shown.
        std::string state;
        for (int i = 0; i < 3; ++i)
            state +=
                std::string(engineToggles_[i]->isOn() ? "1" : "0") + (contents_[i]->activeSelf() ? "1" : "0") + " ";
        return state;
    }

    Engine::UI::Toggle* engineToggles_[3] = {};
    Engine::SceneObject* contents_[3] = {};
    RecordingTabScreen* map_ = nullptr;
};

TEST_F(MenuViewTest, TheMenuOpensOnTheTabAskedForAndKeepsItForTheNextOpening) {
    // Compares the whole list, so a second prepare or an early show would be caught as well.
    EXPECT_EQ(map_->heard, std::vector<std::string>{"prepare"});
    ui_->ShowMap();
    EXPECT_EQ(Tabs(), "00 00 11 ");
    EXPECT_EQ(built_.menu->ActiveTab(), 2);
    EXPECT_EQ(map_->heard.back(), "show");

    // A tab that changes state hears it from its toggle, then from the direct call.
    map_->heard.clear();
    ui_->ShowMenuTab(1);
    EXPECT_EQ(Tabs(), "00 11 00 ");
    EXPECT_EQ(map_->heard, (std::vector<std::string>{"hide", "hide"}));
    map_->heard.clear();
    ui_->ShowMenuTab(2);
    EXPECT_EQ(map_->heard, (std::vector<std::string>{"show", "show"}));

    // A tab the player picks is shown through its toggle and leaves activeTab alone.
    map_->heard.clear();
    // The fixture makes no toggle group that would switch the old tab off, so both halves of a
    // player's tap are done by hand.
    engineToggles_[2]->SetIsOn(false);
    engineToggles_[0]->SetIsOn(true);
    // One entry here against two above: a tap reaches the screen through its toggle alone, without
    // the direct call that ShowMenuTab adds.
    EXPECT_EQ(map_->heard, std::vector<std::string>{"hide"});
    EXPECT_TRUE(contents_[0]->activeSelf());
    EXPECT_EQ(built_.menu->ActiveTab(), 2);

    // From here on the tab asked for is 1. Closing and reopening without a number must return to
    // it, and not to tab 0, which the player had picked in between.
    ui_->ShowMenuTab(1);
    ui_->HideMenu();
    ui_->ShowMenuWithTab();
    EXPECT_TRUE(UIPanel::IsVisible(ui_->menu));
    EXPECT_EQ(Tabs(), "00 11 00 ") << "the tab last asked for";
    built_.menu->OnCloseClick();
    EXPECT_FALSE(UIPanel::IsVisible(ui_->menu));
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// Contract rows on their own objects, with a money currency to pay in.
class ContractRowsTest : public UIManagerTest {
protected:
    ContractRowsTest() {
        money_->textIconTag = "<sprite=0>";
        auto& currencyObject = host_.CreateObject("Currencies");
        auto& registry = currencyObject.AddComponent<VorlGames::VorlGameResources::GameCurrencyManager>();
        currencies_ = &currencyObject.AddComponent<GameCurrencies>();
        currencies_->moneyCurrency = money_;
        currencies_->Initialize();  // without a save it only publishes the currency types
        // The wallet is registered under the same type object that the rows and tests use, since
        // Set and GetAmount look the money up by that pointer. It starts empty.
        registry.RegisterCurrency(std::make_unique<VorlGames::VorlGameResources::GameCurrency<float>>(money_, 0.0f));
        host_.CreateObject("ContractManager").AddComponent<ContractManager>();
        upgrades_ = &host_.CreateObject("Upgrades").AddComponent<UpgradesContractsManager>();
        host_.Step();
    }

    template <class R>
    Engine::Ref<R> Child(Engine::SceneObject& parent, const std::string& name) {
        // A child object for each part, because rows hide a label by switching its object off.
        // Labels sharing one object would vanish together.
        return Engine::Ref<R>(&Engine::SceneObject::Create(name, parent.transform()).template AddComponent<R>());
    }

    DeliveryContractElementUI& DeliveryRow(const std::string& name) {
        auto& object = host_.CreateObject(name);
        auto& row = object.AddComponent<DeliveryContractElementUI>();
        // Walks over the addresses of the label fields, so a new label of the row is wired by
        // adding it to this list.
        for (auto* label : {&row.headerLabel, &row.levelLabel, &row.unlockButtonLabel, &row.unlockButtonPriceLabel,
                            &row.descriptionLabel, &row.smallPackageRewardLabel, &row.mediumPackageRewardLabel,
                            &row.bigPackageRewardLabel, &row.requiredLevelLabel})
            *label = Child<Engine::UI::Text>(object, "Label");
        row.unlockButton = Child<Tollmere::Testing::UIScripts::Components::UIButton>(object, "Button");
        return row;
    }

    UpgradeContractElementUI& UpgradeRow(int dots) {
        auto& object = host_.CreateObject("UpgradeRow");
        auto& row = object.AddComponent<UpgradeContractElementUI>();
        for (auto* label : {&row.headerLabel, &row.upgradeStatusLabel, &row.unlockButtonLabel,
                            &row.unlockButtonPriceLabel, &row.descriptionLabel, &row.requiredLevelLabel})
            *label = Child<Engine::UI::Text>(object, "Label");
        row.unlockButton = Child<Tollmere::Testing::UIScripts::Components::UIButton>(object, "Button");
        row.iconImage = Child<Engine::UI::Image>(object, "Icon");
        row.upgradeAtImage = Child<Engine::UI::Image>(object, "At");
        for (int i = 0; i < dots; ++i) row.levelsDots.push_back(Child<Engine::UI::Image>(object, "Dot"));
        // Two separate sprite objects: the dot checks compare pointers, and could not tell lit
        // from unlit with one shared sprite.
        row.activateDotSprite = std::make_shared<Engine::Render::Sprite>();
        row.inactivateDotSprite = std::make_shared<Engine::Render::Sprite>();
        return row;
    }

    // Levels of (price, minimum player level).
    std::shared_ptr<DeliveryContract> Delivery(std::vector<std::pair<float, int>> rows, bool unlocked, int level) {
        auto contract = std::make_shared<DeliveryContract>();
        contract->id = "C";
        contract->truckName = "Truck C";
        contract->isUnlocked = unlocked;
        contract->level = level;
        for (const auto& [price, minLevel] : rows) {
            DeliveryContractLevel row;
            row.buyPrice = price;
            row.minPlayerLevel = minLevel;
            // The rewards are the same at each level, so the reward labels read alike in the cases
            // below whichever level a row looks at.
            row.PackageBaseRewardPerSize.Set(PackageSize::Small, 10);
            row.PackageBaseRewardPerSize.Set(PackageSize::Medium, 12);
            row.PackageBaseRewardPerSize.Set(PackageSize::Big, 15);
            contract->levels.push_back(row);
        }
        return contract;
    }

    static std::string TextOf(const Engine::Ref<Engine::UI::Text>& label) { return label->text; }
    // Asks the label's own object, so it tells a hidden label from one that is merely empty.
    static bool Shown(const Engine::Ref<Engine::UI::Text>& label) { return label->sceneObject().activeSelf(); }

    std::shared_ptr<MyGameCurrencyType> money_ = std::make_shared<MyGameCurrencyType>();
    GameCurrencies* currencies_ = nullptr;
    UpgradesContractsManager* upgrades_ = nullptr;
};

// Stored levels count from 0 and displayed ones from 1. A locked contract offers level 0 itself:
// price 50, and minimum level 4 written as 5. An unlocked one at level 0 reads 1/3 and offers the
// next entry: price 100, and 6 written as 7.
TEST_F(ContractRowsTest, ADeliveryRowReadsItsLockLevelAndPrices) {
    struct Case {
        const char* name;
        bool unlocked;
        int level;
        const char *levelText, *buttonText, *price, *required;
    } cases[] = {
        {"locked", false, 0, "UI_LOCKED", "UI_UNLOCK", "50 <sprite=0>", "UI_REQUIRED_LEVEL 5"},
        {"upgradable", true, 0, "UI_LEVEL 1/3", "UI_UPGRADE", "100 <sprite=0>", "UI_REQUIRED_LEVEL 7"},
        {"last level", true, 2, "UI_LEVEL 3/3", "UI_MAX_LEVEL", nullptr, "UI_MAX_LEVEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& row = DeliveryRow(c.name);
        row.SetDeliveryContract(Delivery({{50, 4}, {100, 6}, {200, 8}}, c.unlocked, c.level));
        EXPECT_EQ(TextOf(row.headerLabel), "UI_DELIVERY_CONTRACT Truck C");
        EXPECT_EQ(TextOf(row.levelLabel), c.levelText);
        EXPECT_EQ(TextOf(row.unlockButtonLabel), c.buttonText);
        EXPECT_EQ(row.unlockButton->interactable(), c.price != nullptr);
        EXPECT_EQ(Shown(row.unlockButtonPriceLabel), c.price != nullptr);
        // Comparing a string with a null C string is undefined, so the text is read only where a
        // price is expected.
        if (c.price) {
            EXPECT_EQ(TextOf(row.unlockButtonPriceLabel), c.price);
        }
        EXPECT_EQ(TextOf(row.requiredLevelLabel), c.required);
        EXPECT_EQ(TextOf(row.smallPackageRewardLabel), "10 <sprite=0>");
        EXPECT_EQ(TextOf(row.bigPackageRewardLabel), "15 <sprite=0>");
    }
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(ContractRowsTest, AnUpgradeRowShowsOneDotPerLevelAndHidesTheRequiredLevelAtTheLast) {
    auto contract = std::make_shared<UpgradeContract>();
    contract->id = "fuel";
    contract->upgradeLocalizedString = "UI_FUEL_TANK";
    contract->iconSprite = std::make_shared<Engine::Render::Sprite>();
    // Four levels against six dots in the row: the last two dots have no level to stand for and
    // must be hidden.
    for (int i = 0; i < 4; ++i) contract->levels.push_back({});
    // With the contract at level 1 the next entry is number 2, so its minimum of 3 is the one
    // displayed, as 4. The other entries keep their defaults and would show a different number.
    contract->levels[2].minPlayerLevel = 3;
    contract->isUnlocked = true;
    contract->level = 1;
    upgrades_->deliveryCarFuelTankContract = contract;
    auto& row = UpgradeRow(6);
    row.SetUpgradeContract(contract);
    EXPECT_EQ(TextOf(row.upgradeStatusLabel), "UI_FUEL_TANK 0");
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.levelsDots[i]->sceneObject().activeSelf(), i < 4);
        // Dots up to and including the current level are lit, here 0 and 1. The hidden dots carry
        // the unlit sprite too.
        EXPECT_EQ(row.levelsDots[i]->sprite, i <= 1 ? row.activateDotSprite : row.inactivateDotSprite);
    }
    EXPECT_EQ(row.iconImage->sprite, contract->iconSprite);
    EXPECT_EQ(TextOf(row.requiredLevelLabel), "UI_REQUIRED_LEVEL 4");
    EXPECT_EQ(TextOf(row.unlockButtonLabel), "UI_UPGRADE");

    // Number 3 is the last of four levels. The field is changed behind the row's back, so Render
    // is called by hand. This row then hides its required level label, whereas a delivery row
    // writes UI_MAX_LEVEL in it.
    contract->level = 3;
    row.Render();
    EXPECT_FALSE(Shown(row.requiredLevelLabel));
    EXPECT_EQ(TextOf(row.unlockButtonLabel), "UI_MAX_LEVEL");
    EXPECT_FALSE(row.unlockButton->interactable());
    EXPECT_FALSE(Shown(row.unlockButtonPriceLabel));
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

TEST_F(ContractRowsTest, ATapBuysOnlyWithEnoughCurrencyAndTheRowFollowsTheLanguage) {
    auto& row = DeliveryRow("Row");
    auto contract = Delivery({{50, 0}, {100, 0}}, false, 0);
    row.SetDeliveryContract(contract);
    // Below the price of 50: the tap must neither unlock the contract nor take part of the money.
    currencies_->Set(money_.get(), 20);
    row.OnUnlockButtonClick();
    EXPECT_FALSE(contract->IsUnlocked());
    EXPECT_EQ(TextOf(row.levelLabel), "UI_LOCKED");
    EXPECT_DOUBLE_EQ(currencies_->GetAmount(money_.get()), 20);

    // Enough for the first price: 70 - 50 leaves 20. The purchase unlocks the contract and leaves
    // it at stored level 0, shown as 1/2.
    currencies_->Set(money_.get(), 70);
    row.OnUnlockButtonClick();
    EXPECT_TRUE(contract->IsUnlocked());
    EXPECT_EQ(TextOf(row.levelLabel), "UI_LEVEL 1/2");
    EXPECT_DOUBLE_EQ(currencies_->GetAmount(money_.get()), 20);

    // The lookup is shared by the whole program, so the old one is kept and put back at the end.
    // The angle brackets mark a text that went through the new lookup; up to here keys were shown
    // as they are.
    auto previous = GameText::SetLookup([](std::string_view key) { return "<" + std::string(key) + ">"; });
    // Replacing the lookup rewrites nothing by itself. The row renders again on this event,
    // without a call from the test.
    GameText::LanguageChanged.Raise();
    EXPECT_EQ(TextOf(row.levelLabel), "<UI_LEVEL> 1/2");
    GameText::SetLookup(previous);
}

TEST_F(ContractRowsTest, AScreenWithTooFewRowsSaysSoOnceAndFillsTheRowsItHas) {
    auto& screenObject = host_.CreateObject("DeliveryScreen");
    auto& screen = screenObject.AddComponent<MenuViewDeliveryContractsScreen>();
    auto& first = DeliveryRow("First");
    auto& second = DeliveryRow("Second");
    screen.deliveryContractElements = {Engine::Ref<DeliveryContractElementUI>(&first),
                                       Engine::Ref<DeliveryContractElementUI>(&second)};
    // One contract more than there are rows, so the screen has to fill the two in order and leave
    // the third contract out.
    std::vector<std::shared_ptr<DeliveryContract>> contracts = {
        Delivery({{0, 0}}, true, 0), Delivery({{0, 0}}, true, 0), Delivery({{0, 0}}, true, 0)};
    screen.SetDeliveryContracts(contracts);
    EXPECT_EQ(first.deliveryContract, contracts[0]);
    EXPECT_EQ(second.deliveryContract, contracts[1]);
    // One message for the whole call, naming the screen's object and both counts, so that the
    // misconfigured object can be found from the log.
    ASSERT_EQ(log_.Count(Engine::LogType::Error), 1) << log_.Text();
    EXPECT_NE(log_.Text().find("MenuViewDeliveryContractsScreen 'DeliveryScreen': 3 contracts but only 2 rows"),
              std::string::npos)
        << log_.Text();

    // Rows beyond the contracts stay empty.
    auto& spare = DeliveryRow("Spare");
    screen.deliveryContractElements.emplace_back(&spare);
    // The opposite mismatch is allowed: the spare row gets no contract and its label stays blank,
    // and the error count from before does not rise.
    screen.SetDeliveryContracts({contracts[0]});
    EXPECT_EQ(spare.deliveryContract, nullptr);
    EXPECT_EQ(TextOf(spare.headerLabel), "");
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 1);
}

// An objective that waits for nothing; only the banner reads it.
class BannerObjective : public TutorialObjective {
public:
    void SetActive() override {}
    void SetInactive() override {}

protected:
    std::string_view KindName() const override { return "BannerObjective"; }
};

// Counts the starts of the show to tell a new show from a change of content. The first call has to
// show the banner; the second finds it visible and only swaps the objective, so the entrance does
// not play again.
TEST_F(UIManagerTest, ATutorialObjectiveOnAVisibleTutorialOnlyReplacesTheObjective) {
    auto* first = &host_.CreateObject("First").AddComponent<BannerObjective>();
    auto* second = &host_.CreateObject("Second").AddComponent<BannerObjective>();
    int shows = 0;
    built_.tutorial->OnShowStart.Add([&] { ++shows; });
    ui_->ShowTutorialObjective(first);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(built_.tutorial->Objective(), first);
    ui_->ShowTutorialObjective(second);
    EXPECT_EQ(shows, 1) << "not restarted";
    EXPECT_EQ(built_.tutorial->Objective(), second);
    // True asks for a hide without animation, so the end state is there before any frame has run.
    ui_->HideTutorialIfVisible(true);
    EXPECT_FALSE(UIPanel::IsVisible(ui_->tutorial));
    EXPECT_EQ(built_.tutorial->Visibility, VisibilityState::NotVisible) << "instantly";
}

TEST_F(UIManagerTest, TheTutorialBannerWritesItsLabelAndTakesThePlatformsXOnAndroidAndIPhoneOnly) {
    auto& containerObject =
        Engine::SceneObject::CreateWithTransform<Engine::UI::RectTransform>("Container", &built_.tutorial->transform());
    auto& container = static_cast<Engine::UI::RectTransform&>(containerObject.transform());
    // Neither x nor y matches a platform value. The x of 5 must survive on the desktop, and the y
    // of -160 must survive on all three platforms.
    container.SetAnchoredPosition({5, -160});
    built_.tutorial->container = Engine::Ref<Engine::UI::RectTransform>(container);
    built_.tutorial->label = Engine::Ref<Engine::UI::Text>(
        Engine::SceneObject::Create("Label", containerObject.transform()).AddComponent<Engine::UI::Text>());
    built_.tutorial->containerAndroidXPosition = 40;
    built_.tutorial->containerIosXPosition = 80;
    auto* objective = &host_.CreateObject("Objective").AddComponent<BannerObjective>();
    objective->descriptionLocalizedString = {"Tutorial", "UI_TUTORIAL_1"};
    // With an empty description the label check below would compare two empty texts and pass
    // without the banner having written anything.
    ASSERT_FALSE(objective->GetDescription().empty());
    const struct {
        Engine::DevicePlatform platform;
        float x;
    } cases[] = {
        {Engine::DevicePlatform::Desktop, 5}, {Engine::DevicePlatform::Android, 40}, {Engine::DevicePlatform::iOS, 80}};
    for (const auto& c : cases) {
        // Put back for each round, so that an x left by the platform before can't pass for the one
        // expected now.
        container.SetAnchoredPosition({5, -160});
        Engine::Application::SetPlatform(c.platform);
        ui_->ShowTutorialObjective(objective);
        EXPECT_EQ(container.anchoredPosition(), Engine::Vector2(c.x, -160)) << static_cast<int>(c.platform);
        EXPECT_EQ(built_.tutorial->label->text, objective->GetDescription());
        // Hidden at once, so the next round starts from a hidden banner; a visible one would
        // merely have its objective replaced.
        ui_->HideTutorialIfVisible(true);
    }
    // The platform is a global setting, and tests after this one expect the desktop.
    Engine::Application::SetPlatform(Engine::DevicePlatform::Desktop);
    // Without an objective the label is empty.
    built_.tutorial->SetTutorialObjective(nullptr);
    EXPECT_EQ(built_.tutorial->label->text, "");
}

TEST_F(UIManagerTest, OnOffLooksTakeTheirObjectsGraphicOnAwakeAndTheRotatingObjectTurnsByScaledTime) {
    auto& object = host_.CreateObject("Look");
    auto& image = object.AddComponent<Engine::UI::Image>();
    auto& colour = object.AddComponent<OnOffColorChangeUI>();
    // Awake has run by the time the settings are made here, so set them on a second object.
    auto& asked = host_.CreateObject("Asked");
    auto& askedImage = asked.AddComponent<Engine::UI::Image>();
    {
        // Awake waits for the end of this block, by which time getTargetOnAwake is true. Without
        // the scope it would run inside AddComponent, see the default and leave the target empty,
        // as it does for the first object.
        Engine::ObjectBuildScope scope;
        auto& c = asked.AddComponent<OnOffColorChangeUI>();
        c.getTargetOnAwake = true;
        c.onColor = Engine::Color(0, 1, 0, 1);
        c.offColor = Engine::Color(1, 0, 0, 1);
        auto& sp = asked.AddComponent<OnOffSpriteChangeUI>();
        sp.getTargetOnAwake = true;
        sp.onSprite = Engine::Render::Sprite::Create("on");
        sp.offSprite = Engine::Render::Sprite::Create("off");
    }
    auto* askedColour = asked.GetComponent<OnOffColorChangeUI>();
    auto* askedSprite = asked.GetComponent<OnOffSpriteChangeUI>();
    // Both components sit on the object that carries the image, and both have to find that same
    // image as their target.
    EXPECT_EQ(askedColour->target.get(), &askedImage);
    EXPECT_EQ(askedSprite->target.get(), &askedImage);
    EXPECT_EQ(colour.target.get(), nullptr) << "not asked";
    askedColour->UpdateState(true);
    askedSprite->UpdateState(true);
    EXPECT_EQ(askedImage.color, Engine::Color(0, 1, 0, 1));
    // Reads the sprite in effect, not the image's sprite field, so the check holds for what would
    // be drawn.
    EXPECT_EQ(askedImage.activeSprite()->name, "on");
    askedColour->UpdateStateOff();
    askedSprite->UpdateStateOff();
    EXPECT_EQ(askedImage.color, Engine::Color(1, 0, 0, 1));
    EXPECT_EQ(askedImage.activeSprite()->name, "off");
    colour.UpdateState(true);  // without a target: nothing
    EXPECT_EQ(image.color, Engine::Color::white());

    auto& spinner = host_.CreateObject("Spinner").AddComponent<RotatingObject>();
    spinner.rotateSpeed = {0, 90, 0};
    Engine::Time::SetTimeScale(0.5f);
    // One frame runs before the first reading, so the start of the object is not part of the
    // measured turn.
    host_.Step(1, 0.02f);
    const float before = spinner.transform().localEulerAngles().y;
    host_.Step(10, 0.02f);
    Engine::Time::SetTimeScale(1.0f);
    // Ten frames of 0.02 seconds are 0.2 seconds, halved by the time scale: 90 degrees a second
    // turn it by 9 degrees. Unscaled time would give 18.
    EXPECT_NEAR(spinner.transform().localEulerAngles().y - before, 90.0f * 0.5f * 0.2f, 0.01f);
}

TEST_F(UIManagerTest, QuickInfoTakesTheDefaultDelayUnlessAPositiveOneIsGivenAndANewMessageRestartsIt) {
    built_.quickInfo->defaultHideDelay = 3.0f;
    // Zero and negative delays count as not given, so each falls back to the default of 3 seconds
    // and none hides the message at once.
    for (float given : {-1.0f, 0.0f, -5.0f}) {
        ui_->ShowQuickInfo("hello", given);
        EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, 3.0f) << given;
    }
    ui_->ShowQuickInfo("default");
    EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, 3.0f);
    ui_->ShowQuickInfo("first", 1.0f);
    EXPECT_FLOAT_EQ(built_.quickInfo->hideDelay, 1.0f);
    EXPECT_EQ(Tollmere::Testing::QuickInfoText(built_), "first");
    // By the second check 1.6 seconds have passed since the first message but 0.8 since the
    // second. The view can still be visible only if the new message started the delay afresh.
    host_.StepSeconds(0.8f);
    ui_->ShowQuickInfo("second", 1.0f);
    EXPECT_EQ(Tollmere::Testing::QuickInfoText(built_), "second");
    host_.StepSeconds(0.8f);
    EXPECT_EQ(built_.quickInfo->Visibility, VisibilityState::Visible) << "the timer restarted";
    Engine::Time::SetTimeScale(0.0f);
    host_.StepSeconds(5.0f);
    EXPECT_EQ(built_.quickInfo->Visibility, VisibilityState::Visible) << "scaled time stands still";
    Engine::Time::SetTimeScale(1.0f);
    // Adds to the 0.8 seconds counted before the pause and makes 1.1, past the delay of one
    // second. The five seconds at scale zero have added nothing.
    host_.StepSeconds(0.3f);
    EXPECT_NE(built_.quickInfo->Visibility, VisibilityState::Visible);
}

TEST_F(UIManagerTest, TheSplashShowsAtOnceAndTheDialogIsFilledBeforeItsShow) {
    ui_->ShowSplashScreen();
    auto* splash = built_.canvas->GetPopup(ui_->splashScreen);
    ASSERT_NE(splash, nullptr);
    // No frame has run since the call, so the splash skips its show animation. Its hide is
    // animated, which is why the state after HideSplashScreen is Hiding.
    EXPECT_EQ(splash->Visibility, VisibilityState::Visible) << "instantly";
    ui_->HideSplashScreen();
    EXPECT_EQ(splash->Visibility, VisibilityState::Hiding);

    auto* dialog = built_.canvas->GetPopup<DialogPopup>(ui_->dialogPopup);
    ASSERT_NE(dialog, nullptr);
    std::string titleAtShow;
    // Starts as the opposite of what the call passes, so the later false must have come from the
    // dialog.
    bool rejectAtShow = true;
    // Reads the dialog at the very start of its show. Texts and the button flag have to be in
    // place by then, or the first frame would present those of the dialog before.
    dialog->OnShowStart.Add([&] {
        titleAtShow = dialog->getTitleTextFunc ? dialog->getTitleTextFunc() : "";
        rejectAtShow = dialog->showRejectButton;
    });
    int accepted = 0, rejected = 0;
    ui_->ShowDialog([] { return std::string("T"); }, [] { return std::string("B"); }, [] { return std::string("A"); },
                    [] { return std::string("R"); }, false, [&] { ++accepted; }, [&] { ++rejected; });
    EXPECT_EQ(titleAtShow, "T");
    EXPECT_FALSE(rejectAtShow);
    EXPECT_EQ(dialog->getBodyTextFunc(), "B");
    EXPECT_EQ(dialog->getAcceptTextFunc(), "A");
    EXPECT_EQ(dialog->getRejectTextFunc(), "R");
    // Calls the stored callbacks directly, not the buttons. They reach the caller and leave the
    // dialog open; closing it takes HideDialog.
    dialog->onAcceptClick();
    dialog->onRejectClick();
    EXPECT_EQ(accepted + rejected, 2);
    EXPECT_TRUE(UIPanel::IsVisible(ui_->dialogPopup));
    ui_->HideDialog();
    EXPECT_FALSE(UIPanel::IsVisible(ui_->dialogPopup));
    EXPECT_EQ(log_.Count(Engine::LogType::Error), 0) << log_.Text();
}

// The same button leads two ways. With a parcel due today it opens the offer to prolong and keeps
// the end of day window; once nothing is due, the second tap closes the window.
TEST_F(UIManagerTest, TheEndOfDayAcceptOffersToProlongParcelsDueTodayFirst) {
    auto& packages = host_.CreateObject("Packages").AddComponent<PackagesManager>();
    auto& due = host_.CreateObject("Parcel").AddComponent<Package>();
    DeliveryOrder order;
    order.ExpireDay = 0;  // without a clock today is day 0
    due.SetDeliveryOrder(order);
    packages.packages.emplace_back(due);
    ui_->ShowEndDay();
    auto* endDay = built_.canvas->GetPopup<EndDayPopup>(ui_->endDay);
    ASSERT_NE(endDay, nullptr);
    endDay->OnAcceptClick();
    EXPECT_TRUE(UIPanel::IsVisible(ui_->packagesProlongPriority));
    EXPECT_TRUE(UIPanel::IsVisible(ui_->endDay)) << "the day goes on until the player chooses";
    ui_->HidePackagesProlongPriority();
    // Stands in for the player having dealt with the parcel, so the next tap finds nothing due.
    packages.packages.clear();
    endDay->OnAcceptClick();
    EXPECT_FALSE(UIPanel::IsVisible(ui_->packagesProlongPriority));
    EXPECT_FALSE(UIPanel::IsVisible(ui_->endDay));
}

TEST_F(UIManagerTest, TheNightBackgroundRoutinesEndAFrameAfterThePopupArrived) {
    // Showing comes first because the hide needs a background that is there; the second round
    // starts from what the first one left.
    for (bool show : {true, false}) {
        SCOPED_TRACE(show ? "show" : "hide");
        Engine::RoutineHandle routine =
            ui_->StartRoutine(show ? ui_->ShowNightBackgroundRoutine() : ui_->HideNightBackgroundRoutine());
        auto* night = built_.canvas->GetPopup(ui_->nightBackground);
        ASSERT_NE(night, nullptr);
        const VisibilityState target = show ? VisibilityState::Visible : VisibilityState::NotVisible;
        std::int64_t arrivedAt = -1, endedAt = -1;
        // The limit of 120 frames turns a routine that never ends into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 120 && endedAt < 0; ++i) {
            host_.Step();
            if (arrivedAt < 0 && night->Visibility == target) arrivedAt = Engine::Time::frameCount();
            if (!routine.IsRunning()) endedAt = Engine::Time::frameCount();
        }
        ASSERT_GE(arrivedAt, 0);
        // Exactly one frame later: ending in the frame of arrival would let the caller go on too
        // early, and ending later would add a wait.
        EXPECT_EQ(endedAt, arrivedAt + 1);
    }
}

TEST_F(UIManagerTest, TheControlsIntroRunsTheCallbackThenHidesThenStoresItsCompletion) {
    // Both flags begin with the value that would fail, so a callback that did not run could not
    // pass for one that saw the right state.
    bool shownInCallback = false, storedInCallback = true;
    int calls = 0;
    ui_->ShowControlsTutorial([&] {
        ++calls;
        shownInCallback = UIPanel::IsVisible(ui_->controlsTutorialPopup);
        storedInCallback = GameManager::IsControlsTutorialCompleted();
    });
    auto* intro = built_.canvas->GetPopup<ControlsTutorialPopup>(ui_->controlsTutorialPopup);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(UIPanel::IsVisible(ui_->controlsTutorialPopup));
    // Stands for the player finishing the intro. The callback runs while the popup is still
    // visible and the completion not yet stored; hiding and storing follow within this same call.
    intro->OnComplete.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shownInCallback);
    EXPECT_FALSE(storedInCallback);
    EXPECT_FALSE(UIPanel::IsVisible(ui_->controlsTutorialPopup));
    EXPECT_EQ(Engine::Storage::Preferences::GetInt(std::string(GameManager::ControlsTutorialCompletedKey), 0), 1);
    intro->OnComplete.Raise();  // answered once
    EXPECT_EQ(calls, 1);
}

}  // namespace

// ---- fonts and right-to-left texts ----

namespace {

using Engine::Text::Font;
using Engine::Text::FontFallbacks;

std::vector<std::string> FallbackNames() {
    std::vector<std::string> names;
    // Empty entries are written as none, so a hole in the list shows up in a comparison and does
    // not crash the helper.
    for (const auto& font : FontFallbacks::List()) names.push_back(font ? font->name() : "none");
    return names;
}

// A built-in fallback and one left by an earlier run in the global list; the shipped fonts as content.
class FontFallbacksTest : public ::testing::Test {
protected:
    FontFallbacksTest() {
        builtIn_ = Font::LoadResource("LegacyRuntime.ttf");
        stale_ = Font::LoadResource("Fonts/Lohit-Devanagari.ttf");
        // The list is global, so the fixture sets its contents outright and clears it afterwards.
        // The stale font stands in it as if left behind, to show that the manager drops what is
        // not among its built-ins.
        FontFallbacks::List() = {builtIn_, stale_};
    }
    ~FontFallbacksTest() override { FontFallbacks::List().clear(); }
    FontFallbacksManager& Manager(std::vector<std::string> keys) {
        auto& manager = host_.CreateObject("Fonts").AddComponent<FontFallbacksManager>();
        // Names carry no file extension here, and they decide which entries of the existing list
        // may stay. The fields are set after AddComponent but before the next frame, in which the
        // manager starts to load.
        manager.builtInFallbackFonts = {"LegacyRuntime"};
        manager.addressablesFallbackFonts = std::move(keys);
        return manager;
    }

    Engine::Testing::TestHost host_;
    std::shared_ptr<Font> builtIn_, stale_;
};

TEST_F(FontFallbacksTest, TheListHoldsTheBuiltInsThenTheLoadedFontsInKeyOrderAndAMissingKeyIsSkipped) {
    Engine::Testing::LogCapture log;
    // The middle key has no font behind it and must not stop the one after it. LegacyRuntime is a
    // built-in and a key at once, so it appears twice in the result: duplicates are not removed.
    Manager({"Fonts/Lohit-Devanagari", "Fonts/NoSuchFont", "LegacyRuntime"});
    host_.Step(10);
    EXPECT_EQ(FallbackNames(), (std::vector<std::string>{"LegacyRuntime", "Lohit-Devanagari", "LegacyRuntime"}));
    EXPECT_EQ(FontFallbacks::List()[0], builtIn_);
    // The names are equal, so the objects are compared: the entry has to be a newly loaded font,
    // not the old one kept because of its name.
    EXPECT_NE(FontFallbacks::List()[1], stale_) << "the earlier run's font went; a fresh one was loaded";
    // The loaded font gives the script the main font lacks.
    EXPECT_FALSE(builtIn_->HasCharacter(U'\u0915'));
    EXPECT_EQ(FontFallbacks::FindFor(U'\u0915'), FontFallbacks::List()[1].get());
    EXPECT_EQ(log.Count(Engine::LogType::Error), 0) << log.Text();
}

TEST_F(FontFallbacksTest, NoKeysLeaveTheBuiltInsAndQuittingMidLoadStopsIt) {
    Manager({});
    host_.Step(5);
    EXPECT_EQ(FallbackNames(), std::vector<std::string>{"LegacyRuntime"});

    // The stale font is put back so that destroying the manager has something to remove.
    FontFallbacks::List() = {builtIn_, stale_};
    Engine::Object::DestroyAtOnce(&FontFallbacksManager::Instance()->sceneObject());
    EXPECT_EQ(FallbackNames(), std::vector<std::string>{"LegacyRuntime"}) << "cleaned up when destroyed";
    Manager({"Fonts/Lohit-Devanagari", "LegacyRuntime"});
    host_.Step();  // started: the first load is under way
    // Quits while the load is under way. The ten frames after it give a load that was not stopped
    // the chance to add its font, which would show in the list.
    host_.Quit();
    host_.Step(10);
    EXPECT_EQ(FallbackNames(), std::vector<std::string>{"LegacyRuntime"});
}

// One row for each kind of text; the name becomes the ending of the test's name, so it must
// consist of letters, digits or underscores.
struct MigratorCase {
    const char* name;
    bool threeD;
};

class MigratorTest : public ::testing::TestWithParam<MigratorCase> {
protected:
    Engine::Testing::TestHost host_;
};

// Gives the copied fields values unlike one another, so that a field left out or swapped with its
// neighbour is noticed. The text is four Hebrew letters in reading order followed by a sprite tag.
template <class T>
void Fill(T& text) {
    text.text = "\u05E9\u05DC\u05D5\u05DD <sprite=0>";
    text.color = Engine::Color(1, 0, 0, 1);
    text.fontSize = 30;
    text.alignment = Engine::UI::TextAlignment::BottomRight;
    text.enableAutoSizing = true;
    text.fontSizeMin = 11;
    text.fontSizeMax = 44;
    text.font = Font::LoadResource("LegacyRuntime.ttf");
    text.fontStyle = Engine::UI::FontStyles::Italic;
    text.raycastTarget = false;
    text.raycastPadding = Engine::Vector4(1, 2, 3, 4);
    text.margin = Engine::Vector4(5, 6, 7, 8);
    text.lineSpacing = 1;
    text.characterSpacing = 2;
    text.wordSpacing = 3;
    text.paragraphSpacing = 4;
    text.spriteAsset = std::make_shared<Engine::UI::TextSpriteAsset>();
    text.styleSheet = std::make_shared<Engine::UI::TextStyleSheet>();
}

// Runs the same checks for the UI and the world kind. From is the plain text, To the right-to-left
// one and Migrator the component that replaces the first with the second. A migrator without a
// text refuses and stays; one with a text does its work once and removes itself.
template <class From, class To, class Migrator>
void CheckMigration(Engine::Testing::TestHost& host) {
    auto& bare = host.CreateObject("Bare");
    auto& idle = bare.AddComponent<Migrator>();
    EXPECT_FALSE(idle.TryMigrate()) << "no text";
    EXPECT_NE(bare.GetComponent<Migrator>(), nullptr) << "and it stays";

    auto& object = host.CreateObject("Label");
    From& original = object.AddComponent<From>();
    Fill(original);
    // Copied out before the migration, since the original text is removed by it and the reference
    // to it must not be used afterwards.
    const auto font = original.font;
    const auto sprites = original.spriteAsset;
    const auto styles = original.styleSheet;
    auto& migrator = object.AddComponent<Migrator>();
    EXPECT_TRUE(migrator.TryMigrate());
    EXPECT_EQ(object.GetComponent<Migrator>(), nullptr);
    To* migrated = object.GetComponent<To>();
    ASSERT_NE(migrated, nullptr);
    // The new text counts as a From as well, so a count of 1 means that the old one is gone and
    // not that the new one is missing.
    EXPECT_EQ(object.GetComponents<From>().size(), 1u) << "the right-to-left text is the only text";
    EXPECT_EQ(migrated->text, "\u05E9\u05DC\u05D5\u05DD <sprite=0>");
    EXPECT_EQ(migrated->color, Engine::Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(migrated->fontSize, 30);
    EXPECT_EQ(migrated->alignment, Engine::UI::TextAlignment::BottomRight);
    EXPECT_TRUE(migrated->enableAutoSizing);
    EXPECT_FLOAT_EQ(migrated->fontSizeMin, 11);
    EXPECT_FLOAT_EQ(migrated->fontSizeMax, 44);
    EXPECT_EQ(migrated->font, font);
    EXPECT_EQ(migrated->fontStyle, Engine::UI::FontStyles::Italic);
    EXPECT_FALSE(migrated->raycastTarget);
    EXPECT_EQ(migrated->raycastPadding, Engine::Vector4(1, 2, 3, 4));
    EXPECT_EQ(migrated->margin, Engine::Vector4(5, 6, 7, 8));
    // Packs four spacings into one number, a digit each: 1, 2, 3 and 4 give 1234. Two values
    // swapped would still add up to the same sum but give another number here.
    EXPECT_EQ(migrated->lineSpacing * 1000 + migrated->characterSpacing * 100 + migrated->wordSpacing * 10 +
                  migrated->paragraphSpacing,
              1234);
    EXPECT_EQ(migrated->spriteAsset, sprites);
    EXPECT_EQ(migrated->styleSheet, styles);
    // The stored text keeps its reading order; reversing happens for display only. The letters
    // come out back to front, while the sprite tag moves to the left in one piece, as a reversed
    // tag would no longer be recognised.
    EXPECT_EQ(migrated->DisplayText(), "<sprite=0> \u05DD\u05D5\u05DC\u05E9");
}

TEST_P(MigratorTest, KeepsEveryFieldRemovesItselfAndRefusesWithoutAText) {
    // The kind is a type, fixed at compile time, so the run-time parameter has to choose between
    // two instantiations.
    if (GetParam().threeD)
        CheckMigration<Engine::UI::Text3D, Engine::UI::RightToLeftText3D, TmpToRtlTmpMigrator3D>(host_);
    else
        CheckMigration<Engine::UI::Text, Engine::UI::RightToLeftText, TmpToRtlTmpMigratorUI>(host_);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MigratorTest, ::testing::Values(MigratorCase{"UI", false}, MigratorCase{"World", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
