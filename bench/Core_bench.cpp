// The main-thread cost of the SDK's start: the first use of Core loads the shipped configuration and
// starts the foundation's services (the per-frame host and the input service).

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/storage/Resources.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// A persistent folder of its own, so that no stored configuration patch of a player's run is read.
std::filesystem::path BenchFolder() {
    const auto folder = std::filesystem::temp_directory_path() / ("tollmere-core-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_CoreStartWithFoundationServices(benchmark::State& state) {
    const auto folder = BenchFolder();
    // The lines are still made, only not printed.
    const auto previousSink = Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
    Engine::Storage::Resources::SetRoot(std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data");
    for (auto _ : state) {
        state.PauseTiming();
        Vantorin::Core::ResetForTests();
        Vantorin::ConfigTools::ResetConfigCache();
        Engine::Application::ResetForTests();
        Engine::Application::SetPersistentDataPath(folder.string());
        Vantorin::Engine::Application::CacheRuntimeValues();
        Vantorin::Utility::ThreadUtility::SetMainThreadId();
        state.ResumeTiming();

        // The first use: configuration, discovery, ordering and every service's start.
        if (!Vantorin::Core::IsInitialized()) throw std::runtime_error("the SDK did not start");
    }
    Vantorin::Core::ResetForTests();
    Engine::Application::ResetForTests();
    Engine::Debug::SetSink(previousSink);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CoreStartWithFoundationServices)->Unit(benchmark::kMicrosecond);

}  // namespace
