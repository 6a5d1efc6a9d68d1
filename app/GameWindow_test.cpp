// The game scene in the window on SDL's offscreen driver, played with SDL events as a person would.

#include "app/GameSceneTypes.h"
#include "game/core/GameManager.h"
#include "game/ui/DeliveryOrdersPopup.h"
#include "game/ui/FuelingUIPopup.h"
#include "game/ui/MenuView.h"
#include "game/ui/Screens.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/contracts/DeliveryContractsManager.h"
#include "game/world/trucks/DeliveryTruck.h"
#include "game/world/trucks/DeliveryTrucksManager.h"
#include "game/world/vehicles/GasStation.h"
#include "game/world/parcels/PackagesManager.h"
#include "game/world/parcels/PackagesStorage.h"
#include "game/world/contracts/UpgradesContractsManager.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/PlayerToolsButtons.h"
#include "game/ui/testing/AuthoredGameScene.h"
#include "game/world/interaction/Door.h"
#include "game/world/interaction/Grabbable.h"
#include "game/world/parcels/Package.h"
#include "game/world/player/PlayerCameraController.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerToolsController.h"
#include "game/world/player/PlayerGrabbingController.h"
#include "game/world/player/PlayerInteractionController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/player/PlayerMovementController.h"
#include "platform/core/FloatMath.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"
#include "platform/testing/GoldenPicture.h"
#include "platform/testing/TestHost.h"
#include "platform/input/PointerEvents.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollPanel.h"
#include "platform/window/DesktopWindow.h"
#include "game/ui/SimpleCheatsFoldout.h"
#include "platform/ui/DocumentComponent.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/tester/overlay/OutputPanel.h"
#include "sdk/tester/overlay/TesterGUIDocumentHandler.h"
#include "sdk/tester/overlay/TesterGUILauncherService.h"
#include "sdk/tester/overlay/TesterGUIService.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tollmere {
namespace {

struct GameWindow : ::testing::Test {
    int width = 640, height = 360;  // small to draw fast
    bool completeIntro = true;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = Engine::Window::DesktopWindow::Open({width, height, "Tollmere test", false}, &error);
        ASSERT_NE(window, nullptr) << error;
        RegisterGameSceneTypes();
        // What an earlier game scene of this process left in the player's shared state.
        PlayerInteractionController::CurrentActions.clear();
        PlayerInteractionController::DefaultOutlineSetting.reset();
        PlayerMovementController::moveSpeedLevelSource = nullptr;
        Engine::SceneLoader::RegisterScene("Game");
        ASSERT_TRUE(Engine::SceneManager::LoadScene("Game"));
        for (int i = 0; i < 600 && !(GameManager::Instance() && GameManager::Instance()->IsInitialized()); ++i) frame();
        ASSERT_NE(PlayerManager::Instance(), nullptr);
        player = PlayerManager::Instance()->Player();
        ASSERT_NE(player, nullptr);
        // A first run opens with the controls intro; the tests start from where it leaves the player,
        // so it is passed over as done rather than walked and turned through.
        if (completeIntro && !GameManager::IsControlsTutorialCompleted()) {
            auto* intro = Engine::Object::FindFirstComponent<ControlsTutorialPopup>();
            ASSERT_NE(intro, nullptr);
            intro->OnComplete.Raise();
            frame(2);
            ASSERT_TRUE(GameManager::IsControlsTutorialCompleted());
        }
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            window->PumpEvents();
            host.Step(1, 0.02f);
            window->Render();
            window->Present();
        }
    }
    // The centre of a UI element, in window points from the top left.
    std::pair<int, int> WindowPointOf(const char* path) {
        Engine::SceneObject* go = Engine::SceneObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        auto* rt = go ? dynamic_cast<Engine::UI::RectTransform*>(&go->transform()) : nullptr;
        if (!rt) return {0, 0};
        const Engine::Vector2 c = rt->screenRect().center();
        return {static_cast<int>(c.x), height - static_cast<int>(c.y)};
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Press, move to (x + dx, y + dy) in steps, hold there for `hold` frames, release.
    void Drag(int x, int y, int dx, int dy, int hold) {
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        frame();
        for (int i = 1; i <= 5; ++i) {
            Mouse(SDL_MOUSEMOTION, x + dx * i / 5, y + dy * i / 5);
            frame();
        }
        frame(hold);
        Mouse(SDL_MOUSEBUTTONUP, x + dx, y + dy);
        frame(5);
    }

    Engine::Testing::TestHost host;
    std::unique_ptr<Engine::Window::DesktopWindow> window;
    PlayerController* player = nullptr;
};

TEST_F(GameWindow, DraggingTheStickWalksAndDraggingTheLookAreaTurnsThePlayer) {
    const Engine::Vector3 start = player->transform().position();
    const Engine::Vector3 forward = player->transform().forward();
    // The floating stick lies over the lower left; dragging up walks forward.
    const auto [sx, sy] = WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/Joystick");
    Drag(sx, sy, 0, -40, 25);
    const Engine::Vector3 moved = player->transform().position() - start;
    EXPECT_GT(Engine::Vector3::Dot(moved, forward), 0.3f);

    // A sideways drag over the look area turns the player about the vertical.
    const float heading = player->transform().eulerAngles().y;
    const auto [rx, ry] = WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/RotationArea");
    Drag(rx, ry, 80, 0, 2);
    const float turned = std::fabs(std::remainder(player->transform().eulerAngles().y - heading, 360.0f));
    EXPECT_GT(turned, 2.0f);
}

TEST_F(GameWindow, WalkingToABoxAndTappingItsButtonPutsItInTheHand) {
    auto* box = Engine::SceneObject::Find("World/Base/Warehouse/Boxes/Box1")->GetComponent<Grabbable>();
    ASSERT_NE(box, nullptr);
    auto key = [&](SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    auto walk = [&](int frames) {
        key(SDLK_w, true);
        frame(frames);
        key(SDLK_w, false);
        frame(2);
    };
    auto tap = [&](std::pair<int, int> at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at.first, at.second);
        frame();
        Mouse(SDL_MOUSEBUTTONUP, at.first, at.second);
        frame(2);
    };
    const auto look = WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/RotationArea");
    walk(150);  // up to the warehouse door
    tap(look);  // a tap on the look area opens it
    frame(35);
    walk(60);  // into the hall, up to the first box
    // Look down at it, then tap the label's button.
    const Engine::Vector3 toBox = box->transform().position() - player->cameraController->transform().position();
    const float pitch = std::atan2(-toBox.y, toBox.z) * Engine::FloatMath::Rad2Deg;
    auto* movement = player->MovementController();
    const float pixels = pitch / (movement->rotationSpeed * movement->rotationSensitivity);
    // Down the screen is down the window; the offscreen window's points are its pixels.
    Drag(look.first, look.second, 0, static_cast<int>(std::lround(pixels)), 0);
    Engine::SceneObject* panel = Engine::SceneObject::Find("/MainMasterCanvas/HUD/InteractionInfo/Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    tap(WindowPointOf("/MainMasterCanvas/HUD/InteractionInfo/Panel"));
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), box);
}

TEST_F(GameWindow, HoldingWWalksThePlayerForward) {
    const Engine::Vector3 start = player->transform().position();
    const Engine::Vector3 forward = player->transform().forward();

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_w;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    frame(25);  // half a second
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    frame(5);

    const Engine::Vector3 moved = player->transform().position() - start;
    EXPECT_GT(Engine::Vector3::Dot(moved, forward), 0.5f);
    EXPECT_LT(std::abs(Engine::Vector3::Dot(moved, player->transform().right())), 0.1f);
    // Let go: it stands.
    const Engine::Vector3 stopped = player->transform().position();
    frame(10);
    EXPECT_LT((player->transform().position() - stopped).magnitude(), 0.01f);
}

// The walking HUD as drawn at the window's default size and at a wide phone's: the icons, the
// crosshair and the controls intro where a player finds them.
struct GameWindowAtDefaultSize : GameWindow {
    GameWindowAtDefaultSize() { width = 1280, height = 720; }
};
struct GameWindowAtPhoneSize : GameWindow {
    GameWindowAtPhoneSize() { width = 2400, height = 1080; }
};

void ExpectTheWalkingHudMatches(GameWindow& test, const char* golden) {
    ASSERT_NE(PlayerManager::Instance()->ToolsUI.get(), nullptr);
    PlayerManager::Instance()->ToolsUI->ShowTools();
    test.frame(40);  // the top bar's and HUD's show animations have played
    EXPECT_TRUE(Engine::Testing::MatchesGolden(test.window->ReadPixels(), golden));
}

TEST_F(GameWindowAtDefaultSize, TheWalkingHudMatchesItsGoldenPicture) {
    ExpectTheWalkingHudMatches(*this, "WalkingHud1280x720");
}

TEST_F(GameWindowAtPhoneSize, TheWalkingHudMatchesItsGoldenPicture) {
    ExpectTheWalkingHudMatches(*this, "WalkingHud2400x1080");
}

TEST_F(GameWindow, EscapeClosesTheMenuAndTheFuellingPopupAsTheirCloseButtonsDoAndThePlayerWalksAfter) {
    auto key = [&](SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    auto escape = [&] {
        key(SDLK_ESCAPE, true);
        frame();
        key(SDLK_ESCAPE, false);
        frame(40);
    };
    frame(40);
    const auto menuButton = WindowPointOf("/MainMasterCanvas/TopBar/MenuButton");
    Mouse(SDL_MOUSEBUTTONDOWN, menuButton.first, menuButton.second);
    frame();
    Mouse(SDL_MOUSEBUTTONUP, menuButton.first, menuButton.second);
    frame(40);
    auto* menu = Engine::Object::FindFirstComponent<MenuView>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsVisible());
    escape();
    EXPECT_FALSE(menu->IsVisible());

    auto* pump = Engine::Object::FindFirstComponent<GasPump>();
    ASSERT_NE(pump, nullptr);
    UIManager::Instance()->ShowFueling(pump);
    frame(40);
    auto* fueling = Engine::Object::FindFirstComponent<FuelingUIPopup>();
    ASSERT_NE(fueling, nullptr);
    ASSERT_TRUE(fueling->IsVisible());
    escape();
    EXPECT_FALSE(fueling->IsVisible());

    // The controls are the player's again.
    const Engine::Vector3 start = player->transform().position();
    key(SDLK_w, true);
    frame(25);
    key(SDLK_w, false);
    frame(2);
    EXPECT_GT(Engine::Vector3::Dot(player->transform().position() - start, player->transform().forward()), 0.3f);
}

TEST_F(GameWindow, EscapeHidesThePopupOnTopOfTheBackKeyStack) {
    ASSERT_NE(UIManager::Instance(), nullptr);
    UIManager::Instance()->ShowSettings();
    frame(40);  // its show animation has played
    auto* settings = Engine::Object::FindFirstComponent<SettingsPopup>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->IsVisible());
    const auto identifier = settings->Identifier();  // the popup is destroyed a second after it hides

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    frame();
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    frame(40);
    EXPECT_FALSE(VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel::IsVisible(identifier));
}

// Every control of a screen, at a window size: wholly inside the window, and a press at its centre
// reaches that control (the first control found from the topmost hit up its parents) and no other.
bool IsControl(const Engine::SceneObject& go) {
    for (int i = 0; i < go.componentCount(); ++i) {
        Engine::Component* c = go.GetComponentAt(i);
        if (dynamic_cast<Engine::Input::IPointerDownHandler*>(c) ||
            dynamic_cast<Engine::Input::IPointerClickHandler*>(c) || dynamic_cast<Engine::Input::IBeginDragHandler*>(c))
            return true;
    }
    return false;
}
const Engine::SceneObject* ControlAt(const Engine::Vector2& point) {
    for (Engine::Transform* t = Engine::Input::PointerEvents::Raycast(point)
                                    ? &Engine::Input::PointerEvents::Raycast(point)->transform()
                                    : nullptr;
         t; t = t->parent())
        if (IsControl(t->sceneObject())) return &t->sceneObject();
    return nullptr;
}
// Returns how many controls were checked.
// Only the controls below `roots` are the screen's (a popup covers the HUD beneath it on purpose).
// A control that a scroll panel cuts is skipped: it is checked where the scrolling brings it whole into
// view; `seen`, when given, collects every control checked.
int ExpectControlsReachable(const std::string& screen, float width, float height,
                            std::vector<const Engine::Transform*> roots,
                            std::set<const Engine::SceneObject*>* seen = nullptr) {
    int checked = 0;
    auto under = [&](const Engine::Transform& t) {
        for (const Engine::Transform* p = &t; p; p = p->parent())
            if (std::find(roots.begin(), roots.end(), p) != roots.end()) return true;
        return false;
    };
    for (Engine::UI::Graphic* g : Engine::Object::FindAllComponents<Engine::UI::Graphic>()) {
        if (!g->raycastTarget || !g->IsDrawn() || g->effectiveAlpha() <= 0.0f || !IsControl(g->sceneObject())) continue;
        if (!under(g->transform())) continue;
        // A control whose raycaster is off takes no press (a panel drawn while it hides).
        auto* canvas = Engine::UI::Canvas::Of(g->transform());
        auto* raycaster = canvas ? canvas->sceneObject().GetComponent<Engine::UI::GraphicRaycaster>() : nullptr;
        if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
        const Engine::Rect r = g->rectTransform()->screenRect();
        if (auto clip = Engine::UI::ScrollPanel::ClipOf(g->transform());
            clip && !(r.xMin() >= clip->xMin() - 0.5f && r.yMin() >= clip->yMin() - 0.5f &&
                      r.xMax() <= clip->xMax() + 0.5f && r.yMax() <= clip->yMax() + 0.5f))
            continue;
        const std::string name = screen + ": " + g->sceneObject().name();
        ++checked;
        if (seen) seen->insert(&g->sceneObject());
        EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= width + 0.5f && r.yMax() <= height + 0.5f)
            << name << " lies outside the window: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_EQ(ControlAt(r.center()), &g->sceneObject())
            << name << ": a press at its centre reaches "
            << (ControlAt(r.center()) ? ControlAt(r.center())->name() : "nothing");
    }
    return checked;
}

struct GameLayout : GameWindow {
    // Frames without drawing, at the size being checked.
    void Steps(int count) {
        for (int i = 0; i < count; ++i) host.Step(1, 0.02f);
    }
};

TEST_F(GameLayout, EveryControlOfEveryScreenIsInsideTheWindowAndTakesThePressAtItsCentre) {
    using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
    UIManager* ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    auto* canvas = ui->mainMasterCanvas.get();
    // The tool buttons too, which come once the tools are shown.
    ASSERT_NE(PlayerManager::Instance()->ToolsUI.get(), nullptr);
    PlayerManager::Instance()->ToolsUI->ShowTools();
    Steps(40);
    const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}, {2400, 1080}, {2560, 1440}, {1024, 768}};
    auto* pump = Engine::Object::FindFirstComponent<GasPump>();
    ASSERT_NE(pump, nullptr);
    // The popup shown last, for those the manager has no hide of their own for.
    auto topPopup = []() -> VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup* {
        for (auto it = UIPanel::VisiblePanels.rbegin(); it != UIPanel::VisiblePanels.rend(); ++it)
            if (auto* popup = dynamic_cast<VorlGames::VorlUI::Runtime::Scripts::Components::UIPopup*>(it->get()))
                return popup;
        return nullptr;
    };
    auto hideTop = [ui, topPopup] {
        if (auto* popup = topPopup()) ui->HidePopup(popup);
    };
    auto at = [](const char* path) -> const Engine::Transform* {
        auto* go = Engine::SceneObject::Find(path);
        return go ? &go->transform() : nullptr;
    };
    const auto* topBar = at("/MainMasterCanvas/TopBar");
    ASSERT_NE(topBar, nullptr);
    struct PopupCase {
        const char* name;
        std::function<void()> show, hide;
    };
    std::vector<PopupCase> popups = {
        {"settings", [ui] { ui->ShowSettings(); }, [ui] { ui->HideSettings(); }},
        {"fuelling", [ui, pump] { ui->ShowFueling(pump); }, [ui] { ui->HideFueling(); }},
        {"reset car", [ui] { ui->ShowResetCar(); }, [ui] { ui->HideResetCar(); }},
        {"fuel emergency", [ui] { ui->ShowBuyFuelEmergency(5); }, [ui] { ui->HideBuyFuelEmergency(); }},
        {"repair emergency", [ui] { ui->ShowBuyCarRepairEmergency(5); }, hideTop},
        {"repair", [ui] { ui->ShowBuyCarRepair(); }, hideTop},
        {"auto GPS", [ui] { ui->ShowBuyAutoGpsConfirm(5); }, hideTop},
        {"rate us", [ui] { ui->ShowRateUsPopup(); }, [ui] { ui->HideRateUsPopup(); }},
        {"end of day", [ui] { ui->ShowEndDay(); }, [ui] { ui->HideEndDay(); }},
        {"prolong priority", [ui] { ui->ShowPackagesProlongPriority(); }, [ui] { ui->HidePackagesProlongPriority(); }},
        {"dialog", [ui] { ui->ShowDialog(); }, [ui] { ui->HideDialog(); }},
    };
    // The popups that show world objects, each with what the player meets them with: a van's load, a
    // truck's hold and piles, a contract of each kind, a context menu's two buttons, the day's orders.
    ASSERT_FALSE(DeliveryTrucksManager::Instance()->Trucks().empty());
    DeliveryTruck* truck = DeliveryTrucksManager::Instance()->Trucks().front();
    DeliveryCarVehicle* van = VehiclesManager::Instance()->GetDeliveryCar();
    ASSERT_NE(van, nullptr);
    ASSERT_NE(truck->pickUpPackagesStorage.get(), nullptr);
    const std::vector<Package*> parcels = truck->GetPackagesOnStacks();
    ASSERT_GE(parcels.size(), 2u);
    van->PackagesStorage()->AddPackagesInstant(
        {parcels.begin(), parcels.begin() + std::min<std::size_t>(parcels.size(), 3)});
    truck->pickUpPackagesStorage->AddPackagesInstant({parcels.back()});
    ASSERT_FALSE(truck->GetPackagesInside().empty());
    const auto upgradeContract = UpgradesContractsManager::Instance()->GetAllContracts().front();
    const auto deliveryContract = DeliveryContractsManager::Instance()->GetAllContracts().back();
    std::vector<DeliveryOrder> orders;
    for (Package* parcel : PackagesManager::Instance()->GetPackages())
        if (parcel->DeliveryOrder) orders.push_back(*parcel->DeliveryOrder);
    ASSERT_FALSE(orders.empty());
    auto* masterCanvas = ui->mainMasterCanvas.get();
    const std::vector<PopupCase> worldPopups = {
        {"storage", [ui, van] { ui->ShowPackagesStorage(van->PackagesStorage(), [](Package*) {}); },
         [ui] { ui->HidePackagesStorage(); }},
        {"shipment", [ui, truck] { ui->ShowDeliveryTruckShipment(truck); }, [ui] { ui->HideDeliveryTruckShipment(); }},
        {"unload", [ui, truck] { ui->ShowDeliveryTruckUnloadAutomatically(truck); },
         [ui] { ui->HideDeliveryTruckUnloadAutomatically(); }},
        {"upgrade", [ui, upgradeContract] { ui->ShowUpgrade(upgradeContract.get()); },
         [ui] { ui->HideUpgradeContract(); }},
        {"contract buy", [ui, deliveryContract] { ui->ShowDeliveryContractUpgradeBuy(deliveryContract.get()); },
         [ui] { ui->HideDeliveryContractUpgradeBuy(); }},
        {"context menu",
         [ui] {
             ui->ShowContextMenu({{"UI_SHIP_TRUCK", [] {}}, {"UI_UPGRADE_CONTRACT", [] {}}});
         },
         [ui] { ui->HideContextMenu(); }},
        {"summon", [ui, truck] { ui->ShowBuyDeliveryTruckSummon(truck); }, hideTop},
        {"orders",
         [ui, masterCanvas, orders] {
             if (auto* popup = masterCanvas->ShowPopup<DeliveryOrdersPopup>(ui->deliveryOrdersPopup))
                 popup->SetDeliveryOrders(orders);
         },
         hideTop},
    };
    popups.insert(popups.end(), worldPopups.begin(), worldPopups.end());
    for (const auto& [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        Engine::Render::Screen::SetResolution(w, h);
        Steps(2);
        EXPECT_GT(ExpectControlsReachable("walking HUD and top bar at " + size, static_cast<float>(w),
                                          static_cast<float>(h), {at("/MainMasterCanvas/HUD"), topBar}),
                  3);

        ui->SetPlayerMovementInputsVisible(false);
        ui->SetPlayerActionsVisible(false);
        ui->SetPlayerVehicleInputsVisible(true);
        Steps(40);
        EXPECT_GT(ExpectControlsReachable("driving HUD at " + size, static_cast<float>(w), static_cast<float>(h),
                                          {at("/MainMasterCanvas/PlayerVehicleInputs"), topBar}),
                  4);
        ui->SetPlayerVehicleInputsVisible(false);
        ui->SetPlayerMovementInputsVisible(true);
        ui->SetPlayerActionsVisible(true);
        Steps(40);

        for (int tab = 0; tab < 3; ++tab) {
            ui->ShowMenuWithTab(tab);
            Steps(40);
            const std::string screen = "menu tab " + std::to_string(tab) + " at " + size;
            EXPECT_GT(ExpectControlsReachable(screen, static_cast<float>(w), static_cast<float>(h),
                                              {at("/MainMasterCanvas/Menu")}),
                      3);
            // Every row's buttons, reached by dragging the list through its whole length.
            int lists = 0;
            for (auto* list : Engine::Object::FindAllComponents<Engine::UI::ScrollPanel>()) {
                if (!list->isActiveAndEnabled() || !list->content) continue;
                ++lists;
                std::set<const Engine::SceneObject*> seen;
                for (int step = 0; step <= 10; ++step) {
                    list->SetScrollOffset(list->maxScrollOffset() * static_cast<float>(step) / 10.0f);
                    Steps(1);
                    ExpectControlsReachable(screen + " scrolled", static_cast<float>(w), static_cast<float>(h),
                                            {&list->transform()}, &seen);
                }
                list->SetScrollOffset(0);
                int rowControls = 0;
                for (auto* g : list->content->sceneObject().GetComponentsInChildren<Engine::UI::Graphic>()) {
                    if (!g->raycastTarget || !g->IsDrawn() || g->effectiveAlpha() <= 0.0f ||
                        !IsControl(g->sceneObject()))
                        continue;
                    ++rowControls;
                    EXPECT_TRUE(seen.count(&g->sceneObject()))
                        << screen << ": " << g->sceneObject().name() << " is never reached";
                }
                EXPECT_GT(rowControls, 0) << screen;
            }
            EXPECT_EQ(lists, tab < 2 ? 1 : 0) << screen << ": the upgrade and contract tabs are lists";
        }
        ui->HideMenu();
        Steps(60);

        for (const PopupCase& popup : popups) {
            popup.show();
            Steps(40);
            auto* shown = topPopup();
            ASSERT_NE(shown, nullptr) << popup.name;
            EXPECT_GT(ExpectControlsReachable(std::string(popup.name) + " at " + size, static_cast<float>(w),
                                              static_cast<float>(h), {&shown->transform()}),
                      0);
            popup.hide();
            Steps(80);
        }
    }
    (void)canvas;
}

// The window's default size, played by window events alone from the first start.
struct GameWindowFirstRun : GameWindow {
    GameWindowFirstRun() { width = 1280, height = 720, completeIntro = false; }
    // Press, then move by (dx, dy) every frame for `frames` frames, then release.
    void Sweep(std::pair<int, int> from, int dx, int dy, int frames) {
        Mouse(SDL_MOUSEBUTTONDOWN, from.first, from.second);
        frame();
        int x = from.first, y = from.second;
        for (int i = 0; i < frames; ++i) {
            x += dx, y += dy;
            Mouse(SDL_MOUSEMOTION, x, y);
            frame();
        }
        Mouse(SDL_MOUSEBUTTONUP, x, y);
        frame(3);
    }
    void Key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Tap(std::pair<int, int> at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at.first, at.second);
        frame();
        Mouse(SDL_MOUSEBUTTONUP, at.first, at.second);
        frame(2);
    }
    // Drags of the look area, none longer than a third of the window, until the view's centre points at `target`.
    void LookAt(const Engine::Vector3& target) {
        const auto area = WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/RotationArea");
        const Engine::Vector2 by = Testing::LookAroundDragTowards(*player, target);
        const float longest = std::max(std::abs(by.x), std::abs(by.y));
        if (longest < 1.0f) return;
        const int drags = static_cast<int>(std::ceil(longest / (width / 3.0f)));
        // Held past the time a tap may take, so that no drag reads as a tap on what is in view; the
        // screen counts up, the window's points down.
        for (int i = 0; i < drags; ++i)
            Drag(area.first, area.second, static_cast<int>(std::lround(by.x / drags)),
                 -static_cast<int>(std::lround(by.y / drags)), 10);
    }
    static float Flat(const Engine::Vector3& v) { return std::hypot(v.x, v.z); }
    // Turned level towards a point of the ground, then W held until it is within reach, a few legs at most.
    ::testing::AssertionResult WalkTo(const Engine::Vector3& target, float within = 0.5f) {
        for (int leg = 0; leg < 4; ++leg) {
            const Engine::Vector3 at = player->transform().position();
            if (Flat(target - at) < within) return ::testing::AssertionSuccess();
            const Engine::Vector3 eye = player->cameraController->transform().position();
            LookAt({target.x, eye.y, target.z});
            Key(SDLK_w, true);
            for (int i = 0; i < 400 && Flat(target - player->transform().position()) >= within; ++i) frame();
            Key(SDLK_w, false);
            frame(3);
        }
        const Engine::Vector3 at = player->transform().position();
        if (Flat(target - at) < within) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "walking to " << target.x << ", " << target.z << " stopped at " << at.x << ", " << at.z;
    }
};

TEST_F(GameWindowFirstRun,
       TheControlsIntroIsFinishedByDraggingTheScannerTakenByItsButtonAndAParcelScannedIntoTheHands) {
    frame(40);
    ASSERT_FALSE(GameManager::IsControlsTutorialCompleted());
    auto* intro = Engine::Object::FindFirstComponent<ControlsTutorialPopup>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->IsVisible());
    // The stick: pressed in the lower left and pushed up, held there while the player walks a metre.
    const auto stick = WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/Joystick");
    Mouse(SDL_MOUSEBUTTONDOWN, stick.first, stick.second);
    frame();
    for (int i = 1; i <= 5; ++i) {
        Mouse(SDL_MOUSEMOTION, stick.first, stick.second - 12 * i);
        frame();
    }
    frame(60);
    Mouse(SDL_MOUSEBUTTONUP, stick.first, stick.second - 60);
    frame(3);
    // The look area: a steady sideways drag for half a second.
    Sweep(WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/RotationArea"), 3, 0, 25);
    frame(60);
    ASSERT_TRUE(GameManager::IsControlsTutorialCompleted());

    // The tutorial's next step asks for the scanner and shows the tool buttons.
    frame(100);
    auto* scannerButton = Engine::SceneObject::Find("/MainMasterCanvas/HUD/PlayerMovementInputs/ToolsButtons/Scanner");
    ASSERT_NE(scannerButton, nullptr);
    ASSERT_TRUE(scannerButton->activeInHierarchy());
    const auto scanner = WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/ToolsButtons/Scanner");
    EXPECT_TRUE(scanner.first > 0 && scanner.first < width && scanner.second > 0 && scanner.second < height);
    Mouse(SDL_MOUSEBUTTONDOWN, scanner.first, scanner.second);
    frame();
    Mouse(SDL_MOUSEBUTTONUP, scanner.first, scanner.second);
    frame(5);
    auto* tools = player->toolsController.get();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(tools->CurrentTool(), nullptr);
    ASSERT_EQ(tools->CurrentTool()->ID(), "scanner");

    // Through the warehouse door to the first truck's dock by the keys, turning by drags of the look
    // area; the scanner on the top parcel of its piles, by a press on the label, scans it into the hands.
    auto* door = Engine::SceneObject::Find("World/Base/Warehouse/WarehouseDoor")->GetComponent<Door>();
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(WalkTo({0, 0, 8.5f}));  // within reach of the door
    if (!door->open) {
        LookAt({0, player->cameraController->transform().position().y, 12.5f});  // level, at the doorway's middle
        frame(2);
        ASSERT_EQ(player->interactionController->currentFocused.get(), door);
        Tap(WindowPointOf("/MainMasterCanvas/HUD/PlayerMovementInputs/RotationArea"));
        frame(35);
    }
    ASSERT_TRUE(WalkTo({0, 0, 12.5f}));
    ASSERT_TRUE(WalkTo({12, 0, 16}));
    ASSERT_TRUE(WalkTo({16.6f, 0, 16}));
    DeliveryTruck* truck = DeliveryTrucksManager::Instance()->Trucks().front();
    Package* parcel = nullptr;
    for (const auto& pile : truck->GetPackagesStacks())
        if (!parcel && pile.get()) parcel = pile->GetTopPackage();
    ASSERT_NE(parcel, nullptr);
    ASSERT_FALSE(parcel->IsScanned());
    LookAt(parcel->transform().position() + Engine::Vector3(0, 0.2f, 0));
    frame(2);
    ASSERT_NE(player->interactionController->currentFocused.get(), nullptr);  // the parcel, or the pile it tops
    Engine::SceneObject* label = Engine::SceneObject::Find("/MainMasterCanvas/HUD/InteractionInfo/Panel");
    ASSERT_NE(label, nullptr);
    Tap(WindowPointOf("/MainMasterCanvas/HUD/InteractionInfo/Panel"));
    frame(25);
    EXPECT_TRUE(parcel->IsScanned());
    EXPECT_EQ(PlayerGrabbingController::CurrentGrabbedObject(), parcel);
}

// Whether each element's rectangle shows it over the scene: the frame against the same frame drawn without it.
void ExpectSeenOverTheScene(Engine::Window::DesktopWindow& window, std::initializer_list<const char*> paths) {
    window.Render();
    const Engine::Render::Texture2D shown = window.ReadPixels();
    std::vector<Engine::SceneObject*> hidden;
    std::vector<Engine::Rect> rects;
    for (const char* path : paths) {
        Engine::SceneObject* go = Engine::SceneObject::Find(path);
        ASSERT_NE(go, nullptr) << path << " is not shown";
        rects.push_back(dynamic_cast<Engine::UI::RectTransform&>(go->transform()).screenRect());
        go->SetActive(false);
        hidden.push_back(go);
    }
    window.Render();
    const Engine::Render::Texture2D behind = window.ReadPixels();
    for (Engine::SceneObject* go : hidden) go->SetActive(true);
    size_t i = 0;
    for (const char* path : paths) {
        const Engine::Rect& r = rects[i++];
        int inside = 0, differing = 0;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(shown.height(), static_cast<int>(r.y + r.height));
             ++y)
            for (int x = std::max(0, static_cast<int>(r.x));
                 x < std::min(shown.width(), static_cast<int>(r.x + r.width)); ++x) {
                const Engine::Color32 a = shown.GetPixel(x, y), b = behind.GetPixel(x, y);
                ++inside;
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++differing;
            }
        ASSERT_GT(inside, 0) << path << " lies off the screen";
        EXPECT_GT(differing, inside / 10) << path << " is not seen over the scene";
    }
}

// The size the game's screens are laid out for, so every control lies on the screen (slower to draw).
struct GameWindowAtLayoutSize : GameWindow {
    GameWindowAtLayoutSize() { width = 1920, height = 1080; }
};

TEST_F(GameWindowAtLayoutSize, AfterStartUpTheTopBarAndTheOnFootHudAreDrawnOverTheWarehouse) {
    frame(40);  // the top bar's and HUD's show animations have played
    ExpectSeenOverTheScene(
        *window, {"/MainMasterCanvas/TopBar/Level", "/MainMasterCanvas/TopBar/SettingsButton",
                  "/MainMasterCanvas/TopBar/MenuButton", "/MainMasterCanvas/HUD/PlayerMovementInputs/JumpButton"});
    // The tool buttons come when the tools are shown; the tool in hand has none.
    ASSERT_NE(PlayerManager::Instance()->ToolsUI.get(), nullptr);
    PlayerManager::Instance()->ToolsUI->ShowTools();
    frame(2);
    ExpectSeenOverTheScene(*window, {"/MainMasterCanvas/HUD/PlayerMovementInputs/ToolsButtons/Scanner"});
}

// The menu's map tab at the window's default size, opened by the top bar's map button: the city from
// above with the player's marker, over the menu's background and under the tab's labels and buttons.
TEST_F(GameWindowAtDefaultSize, TheMenusMapTabShowsTheMapAndMatchesItsGoldenPicture) {
    frame(40);
    const auto button = WindowPointOf("/MainMasterCanvas/TopBar/MapButton");
    Mouse(SDL_MOUSEBUTTONDOWN, button.first, button.second);
    frame();
    Mouse(SDL_MOUSEBUTTONUP, button.first, button.second);
    frame(40);  // the menu's fade has played
    auto* menu = UIManager::Instance()->GetMenuView();
    ASSERT_TRUE(menu && menu->IsVisible());
    ASSERT_EQ(menu->ActiveTab(), 2);
    EXPECT_TRUE(Engine::Testing::MatchesGolden(window->ReadPixels(), "MenuMapTab1280x720"));
}

// ---- the tester overlay over the game ----

// The game in the window with the SDK as the app starts it, the overlay and its launcher included.
struct GameWindowWithOverlay : GameWindowAtDefaultSize {
    void SetUp() override {
        Vantorin::TesterGUI::RegisterTesterGuiTypes();
        RegisterGameTesterPanels();
        GameWindowAtDefaultSize::SetUp();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 300 && !(Overlay() && Overlay()->IsInitialized()); ++i) frame();
        ASSERT_NE(Overlay(), nullptr);
        frame(240);  // the remote switch has answered (it waits at most 3.5 s)
    }
    static std::shared_ptr<Vantorin::TesterGUI::TesterGUIService> Overlay() {
        return Vantorin::Core::GetService<Vantorin::TesterGUI::TesterGUIService>();
    }
    // The centre of an overlay element, in window points.
    std::pair<int, int> OverlayPointOf(const char* name) {
        auto* document = Vantorin::TesterGUI::TesterGUIDocumentHandler::Instance().Doc();
        auto* element = document->rootVisualElement()->FindByName(name);
        EXPECT_NE(element, nullptr) << name;
        if (!element) return {0, 0};
        const float scale = document->panel().scale;
        const Engine::Vector2 c = element->layout().center();
        return {static_cast<int>(c.x * scale), static_cast<int>(c.y * scale)};
    }
    void Click(std::pair<int, int> at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at.first, at.second);
        frame();
        Mouse(SDL_MOUSEBUTTONUP, at.first, at.second);
        frame(5);
    }
};

TEST_F(GameWindowWithOverlay, TheCornerDragOpensTheOverlayWhichTakesEveryPressAndClosesByItsButton) {
    // Round the corners clockwise from the top left, in one drag.
    const std::vector<std::pair<int, int>> corners = {{40, 40}, {1240, 40}, {1240, 680}, {40, 680}, {40, 40}};
    Mouse(SDL_MOUSEBUTTONDOWN, corners[0].first, corners[0].second);
    frame(2);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        Mouse(SDL_MOUSEMOTION, corners[i].first, corners[i].second);
        frame(2);
    }
    Mouse(SDL_MOUSEBUTTONUP, 40, 40);
    frame(2);
    ASSERT_TRUE(Overlay()->IsVisible());
    // The console's lines are of the moment: the picture is taken without them.
    Overlay()->Console()->SetIsVisible(false);
    frame(40);  // the status line has faded
    EXPECT_TRUE(Engine::Testing::MatchesGolden(window->ReadPixels(), "TesterOverlay1280x720"));

    // The game's menu button lies under the overlay: a press there is the overlay's.
    {
        auto* before = Engine::Object::FindFirstComponent<MenuView>();
        ASSERT_TRUE(before == nullptr || !before->IsVisible()) << "the menu opened during the drag";
    }
    Click(WindowPointOf("/MainMasterCanvas/TopBar/MenuButton"));
    frame(40);
    auto* menu = Engine::Object::FindFirstComponent<MenuView>();
    EXPECT_TRUE(menu == nullptr || !menu->IsVisible());

    Click(OverlayPointOf("CloseButton"));
    EXPECT_FALSE(Overlay()->IsVisible());
    EXPECT_FALSE(Vantorin::TesterGUI::TesterGUIDocumentHandler::Instance().IsShowing());
}

}  // namespace
}  // namespace Tollmere
