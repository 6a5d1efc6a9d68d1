// One headless frame of the game scene as data/ builds it, after start-up, while the player walks by
// the keyboard, and while the van drives at full throttle:
// the top bar with its currencies and clock, the on-foot HUD and the tutorial banner are shown; and
// the same with the menu open on its map tab. Also the scene's load alone, and its physics step.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/GameSceneTypes.h"
#include "bench/GameSandbox.h"
#include "game/core/GameManager.h"
#include "game/ui/Screens.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanel.h"
#include "platform/core/Application.h"
#include "game/world/vehicles/DeliveryCarVehicle.h"
#include "game/world/player/PlayerController.h"
#include "game/world/player/PlayerManager.h"
#include "game/world/vehicles/Vehicle.h"
#include "game/world/vehicles/VehiclesManager.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputInjection.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneLoader.h"

namespace {

using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

constexpr double kFrame = 1.0 / 50.0;

struct HeadlessGame {
    // Loads the scene and plays its start-up through; the controls intro of a first run is completed.
    bool Start() {
        Tollmere::RegisterGameSceneTypes();
        Engine::SceneLoader::RegisterScene("Game");
        if (!Engine::SceneManager::LoadScene("Game")) return false;
        for (int i = 0;
             i < 600 && !(Tollmere::GameManager::Instance() && Tollmere::GameManager::Instance()->IsInitialized()); ++i)
            Engine::Application::Step(kFrame);
        auto* ui = Tollmere::UIManager::Instance();
        if (!ui || !Tollmere::GameManager::Instance()->IsInitialized()) return false;
        if (UIPanel::IsVisible(ui->controlsTutorialPopup))
            if (auto* intro =
                    ui->mainMasterCanvas->GetPopup<Tollmere::ControlsTutorialPopup>(ui->controlsTutorialPopup))
                intro->OnComplete.Raise();
        Steps(1.5);
        return UIPanel::IsVisible(ui->topBar);
    }
    static void Steps(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) Engine::Application::Step(kFrame);
    }

    TollmereBench::GameSandbox sandbox;
};

// The player walks by the keyboard, forwards and back in the yard, a second and a half each way.
void BM_GameUIFrameWhileWalking(benchmark::State& state) {
    HeadlessGame game;
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const Engine::Vector3 start = Tollmere::PlayerManager::Instance()->Player()->transform().position();
    int frame = 0;
    const char* held = nullptr;
    for (auto _ : state) {
        const char* key = (frame++ / 75) % 2 == 0 ? "w" : "s";
        if (key != held) {
            if (held) Engine::Input::InputInjection::Key(held, false);
            Engine::Input::InputInjection::Key(key, true);
            held = key;
        }
        Engine::Application::Step(kFrame);
    }
    Engine::Input::InputInjection::Key(held ? held : "w", false);
    const Engine::Vector3 at = Tollmere::PlayerManager::Instance()->Player()->transform().position();
    if (frame > 200 && (at - start).magnitude() < 0.01f) state.SkipWithError("the player did not walk");
}
BENCHMARK(BM_GameUIFrameWhileWalking)->Unit(benchmark::kMicrosecond);

// In the van, the throttle held full (the record the driving screen writes while its pedal is down),
// and the van put back at its spawn every five seconds, so it keeps driving across the yard.
void BM_GameUIFrameWhileDrivingTheVan(benchmark::State& state) {
    HeadlessGame game;
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    auto* van = Tollmere::VehiclesManager::Instance()->GetDeliveryCar();
    if (!van) {
        state.SkipWithError("no van");
        return;
    }
    Tollmere::PlayerManager::Instance()->EnterVehicle(*van);
    HeadlessGame::Steps(1.0);
    const Engine::Vector3 spawn = van->transform().position();
    const Engine::Quaternion heading = van->transform().rotation();
    Engine::Vehicles::CarInputs pedalDown;
    pedalDown.throttleInput = 1.0f;
    float farthest = 0.0f;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 250 == 0) {
            state.PauseTiming();
            Tollmere::PlayerVehicleController::SetInputs({});
            Tollmere::VehiclesManager::Instance()->MoveVehicleTo(*van, spawn, heading);
            Engine::Application::Step(kFrame);
            state.ResumeTiming();
        }
        Tollmere::PlayerVehicleController::SetInputs(pedalDown);
        Engine::Application::Step(kFrame);
        farthest = std::max(farthest, (van->transform().position() - spawn).magnitude());
    }
    Tollmere::PlayerVehicleController::SetInputs({});
    if (frame > 200 && farthest < 1.0f) state.SkipWithError("the van did not drive");
}
BENCHMARK(BM_GameUIFrameWhileDrivingTheVan)->Unit(benchmark::kMicrosecond);

void BM_GameUIFrameWithTheMapTabOpen(benchmark::State& state) {
    HeadlessGame game;
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    auto* ui = Tollmere::UIManager::Instance();
    ui->ShowMenuNavigation();
    HeadlessGame::Steps(0.5);
    if (!UIPanel::IsVisible(ui->menu)) {
        state.SkipWithError("the menu did not open");
        return;
    }
    for (auto _ : state) Engine::Application::Step(kFrame);
}
BENCHMARK(BM_GameUIFrameWithTheMapTabOpen)->Unit(benchmark::kMicrosecond);

// Building the scene's objects from data/, without its start-up.
void BM_GameSceneLoad(benchmark::State& state) {
    TollmereBench::GameSandbox sandbox;
    Tollmere::RegisterGameSceneTypes();
    for (auto _ : state) {
        state.PauseTiming();
        Engine::Application::ResetForTests();
        Engine::SceneLoader::RegisterScene("Game");
        state.ResumeTiming();
        if (!Engine::SceneManager::LoadScene("Game")) {
            state.SkipWithError("the scene did not load");
            return;
        }
    }
}
BENCHMARK(BM_GameSceneLoad)->Unit(benchmark::kMillisecond);

// One fixed physics step of the started game scene, contacts and triggers told to their handlers.
void BM_GameScenePhysicsStep(benchmark::State& state) {
    HeadlessGame game;
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) Engine::Physics::Simulate(0.02f);
}
BENCHMARK(BM_GameScenePhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
