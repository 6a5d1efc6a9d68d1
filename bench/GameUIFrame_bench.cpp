// One headless frame of the game scene as data/ builds it, after start-up, while the player walks:
// the top bar with its currencies and clock, the on-foot HUD and the tutorial banner are shown; and
// the same with the menu open on its map tab.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "app/GameSceneTypes.h"
#include "game/core/GameManager.h"
#include "game/ui/Screens.h"
#include "game/ui/UIManager.h"
#include "game/ui/framework/UIMasterCanvas.h"
#include "game/ui/framework/UIPanel.h"
#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TaskScheduler.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using VorlGames::VorlUI::Runtime::Scripts::Components::UIPanel;

std::filesystem::path SourceData() {
    if (const char* source = std::getenv("TOLLMERE_SOURCE_DIR")) return std::filesystem::path(source) / "data";
    return std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data";
}

constexpr double kFrame = 1.0 / 50.0;

struct HeadlessGame {
    HeadlessGame() {
        previousSink = Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "tollmere-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        (void)Engine::Storage::PersistentData::SetPath(folder);
        Engine::Storage::Resources::SetRoot(SourceData());
        Engine::Storage::AddressableContent::SetRoot(SourceData());
        Engine::Application::ResetForTests();
    }
    ~HeadlessGame() {
        Engine::Application::ResetForTests();
        Engine::TaskScheduler::Reset();
        std::filesystem::remove_all(folder);
        Engine::Debug::SetSink(previousSink);
    }
    // Loads the scene and plays its start-up through; the controls intro of a first run is completed.
    bool Start() {
        Tollmere::RegisterGameSceneTypes();
        Engine::SceneLoader::RegisterScene("Game");
        if (!Engine::SceneManager::LoadScene("Game")) return false;
        for (int i = 0; i < 600 && !(Tollmere::GameManager::Instance() && Tollmere::GameManager::Instance()->IsInitialized()); ++i)
            Engine::Application::Step(kFrame);
        auto* ui = Tollmere::UIManager::Instance();
        if (!ui || !Tollmere::GameManager::Instance()->IsInitialized()) return false;
        if (UIPanel::IsVisible(ui->controlsTutorialPopup))
            if (auto* intro = ui->mainMasterCanvas->GetPopup<Tollmere::ControlsTutorialPopup>(ui->controlsTutorialPopup)) intro->OnComplete.Raise();
        Steps(1.5);
        return UIPanel::IsVisible(ui->topBar);
    }
    static void Steps(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) Engine::Application::Step(kFrame);
    }

    std::filesystem::path folder;
    Engine::Debug::Sink previousSink;
};

void BM_GameUIFrameWhileWalking(benchmark::State& state) {
    HeadlessGame game;
    if (!game.Start()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) Engine::Application::Step(kFrame);
}
BENCHMARK(BM_GameUIFrameWhileWalking)->Unit(benchmark::kMicrosecond);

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

}  // namespace
