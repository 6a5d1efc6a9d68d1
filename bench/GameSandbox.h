#pragma once
// What the benchmarks that run the game share: the data folder of the source tree, and a quiet
// place to run the game in.
#include <stdlib.h>

#include "platform/core/Application.h"
#include "platform/core/Debug.h"
#include "platform/core/TaskScheduler.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TollmereBench {

inline std::filesystem::path SourceData() {
    if (const char* source = std::getenv("TOLLMERE_SOURCE_DIR")) return std::filesystem::path(source) / "data";
    return std::filesystem::path(TOLLMERE_SOURCE_DIR) / "data";
}

// The game's content read from the source tree and its saves written to a fresh temporary folder,
// with the log silenced so that the figures stay readable; the application and its tasks are reset
// at both ends and the folder removed.
struct GameSandbox {
    GameSandbox() {
        previousSink = Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "tollmere-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        (void)Engine::Storage::PersistentData::SetPath(folder);
        Engine::Storage::Resources::SetRoot(SourceData());
        Engine::Storage::AddressableContent::SetRoot(SourceData());
        Engine::Application::ResetForTests();
    }
    ~GameSandbox() {
        Engine::Application::ResetForTests();
        Engine::TaskScheduler::Reset();
        std::filesystem::remove_all(folder);
        Engine::Debug::SetSink(previousSink);
    }
    GameSandbox(const GameSandbox&) = delete;
    GameSandbox& operator=(const GameSandbox&) = delete;

    std::filesystem::path folder;
    Engine::Debug::Sink previousSink;
};

}  // namespace TollmereBench
