// Frames drawn into an offscreen window at 1280 x 720 on the software rasteriser: the game scene as
// data/ builds it with its UI over it, and a crowded one (as many boxes as a stocked warehouse, with lamps).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "app/GameSceneTypes.h"
#include "bench/GameSandbox.h"
#include "game/core/GameManager.h"
#include "game/ui/Screens.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanel.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/window/DesktopWindow.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UiRenderer.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct OffscreenGame {
    OffscreenGame() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = Engine::Window::DesktopWindow::Open({1280, 720, "Tollmere benchmark", false}, &error);
    }
    void LoadGameScene() {
        Tollmere::RegisterGameSceneTypes();
        Engine::SceneLoader::RegisterScene("Game");
        Engine::SceneManager::LoadScene("Game");
    }
    // One frame as the app runs it, waited for until the pixels are done.
    void Frame() {
        window->PumpEvents();
        Engine::Application::Step(1.0 / 60.0);
        window->Render();
        window->Present();
        window->WaitUntilDrawn();
    }
    void Run(benchmark::State& state) {
        for (int i = 0; i < 30; ++i) Frame();  // start-up and the first uploads stay out of the figures
        for (auto _ : state) Frame();
        const auto& counts = window->renderer().lastFrame();
        state.counters["objects"] = counts.objects;
        state.counters["drawCalls"] = counts.drawCalls;
        state.counters["uploads"] = counts.uploads;
        // The canvases' and the GUI pass's, which are drawn over the scene in every frame.
        state.counters["uiDrawCalls"] = window->uiRenderer().drawCalls();
    }

    std::string error;
    // Before the sandbox: the window closes once the sandbox has ended the game, and opens after it is set up.
    std::unique_ptr<Engine::Window::DesktopWindow> window;
    TollmereBench::GameSandbox sandbox;
};

void BM_GameSceneFrameOffscreen1280x720(benchmark::State& state) {
    OffscreenGame game;
    if (!game.window) {
        state.SkipWithError(("no offscreen window: " + game.error).c_str());
        return;
    }
    game.LoadGameScene();
    game.Run(state);
}
BENCHMARK(BM_GameSceneFrameOffscreen1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The walking HUD (top bar, on-foot controls, tutorial banner) over the game scene after start-up,
// with the controls intro done: the CPU column is the main thread's own time per frame (the
// software rasteriser's threads are not counted), the figure the window's frame rate rests on.
void BM_WalkingHudFrameMainThreadCpu1280x720(benchmark::State& state) {
    OffscreenGame game;
    if (!game.window) {
        state.SkipWithError(("no offscreen window: " + game.error).c_str());
        return;
    }
    game.LoadGameScene();
    for (int i = 0;
         i < 600 && !(Tollmere::GameManager::Instance() && Tollmere::GameManager::Instance()->IsInitialized()); ++i)
        game.Frame();
    auto* ui = Tollmere::UIManager::Instance();
    if (!ui || !Tollmere::GameManager::Instance()->IsInitialized()) {
        state.SkipWithError("the game did not start");
        return;
    }
    using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;
    if (UIPanel::IsVisible(ui->controlsTutorialPopup))
        if (auto* intro = ui->mainMasterCanvas->GetPopup<Tollmere::ControlsTutorialPopup>(ui->controlsTutorialPopup))
            intro->OnComplete.Raise();
    game.Run(state);
    if (!UIPanel::IsVisible(ui->topBar)) state.SkipWithError("the walking HUD is not shown");
}
BENCHMARK(BM_WalkingHudFrameMainThreadCpu1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 1,200 boxes on racks in 20 rows, a floor, the sun and 8 lamps, seen from a player's height; a
// tenth of the boxes move every frame, so their instance data goes up again.
void BM_CrowdedSceneFrameOffscreen1280x720(benchmark::State& state) {
    OffscreenGame game;
    if (!game.window) {
        state.SkipWithError(("no offscreen window: " + game.error).c_str());
        return;
    }
    using namespace Engine;
    auto& eye = SceneObject::Create("Eye");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0, 1.7f, -14});
    eye.transform().LookAt(Vector3(0, 1, 10));
    eye.AddComponent<Render::Camera>();
    SceneObject::Create("Sun").AddComponent<Render::Light>().transform().SetRotation(Quaternion::Euler(50, -30, 0));
    auto& floor = SceneObject::Create("Floor");
    floor.transform().SetLocalScale({60, 1, 60});
    floor.AddComponent<Render::MeshRenderer>().shape = Render::MeshShape::Plane;
    for (int i = 0; i < 8; ++i) {
        auto& lamp = SceneObject::Create("Lamp");
        lamp.transform().SetPosition({-12.0f + 8.0f * (i % 4), 4, -4.0f + 12.0f * static_cast<float>(i / 4)});
        auto& light = lamp.AddComponent<Render::Light>();
        light.type = Render::LightType::Point;
        light.range = 10;
    }
    std::vector<Transform*> moving;
    for (int i = 0; i < 1200; ++i) {
        auto& box = SceneObject::Create("Parcel");
        box.transform().SetPosition({-19.0f + 2.0f * static_cast<float>(i % 20),
                                     0.3f + 0.6f * static_cast<float>((i / 20) % 6),
                                     2.0f * static_cast<float>(i / 120)});
        box.transform().SetLocalScale({0.8f, 0.5f, 0.6f});
        auto& r = box.AddComponent<Render::MeshRenderer>();
        r.SetSharedMaterial(Render::Material::Create("Parcel"));
        r.sharedMaterial()->SetMainColor(Color(0.6f + 0.0003f * static_cast<float>(i), 0.45f, 0.3f, 1));
        if (i % 10 == 0) moving.push_back(&box.transform());
    }
    float t = 0;
    for (int i = 0; i < 30; ++i) game.Frame();
    for (auto _ : state) {
        t += 0.016f;
        for (Transform* m : moving) m->SetRotation(Quaternion::Euler(0, t * 90.0f, 0));
        game.Frame();
    }
    const auto& counts = game.window->renderer().lastFrame();
    state.counters["objects"] = counts.objects;
    state.counters["drawCalls"] = counts.drawCalls;
}
BENCHMARK(BM_CrowdedSceneFrameOffscreen1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
