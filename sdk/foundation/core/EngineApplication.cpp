/*
 * Keeps a shared copy of the engine's paths and batch-mode flag behind one mutex, so later reads
 * need no engine call. CacheRuntimeValues fills it through the same setters that callers use to
 * override a value, so a later capture replaces an earlier override. Until a capture or a setter
 * has run, the paths are empty and batch mode reads false.
 */
#include "sdk/foundation/core/EngineApplication.h"

#include "platform/core/Application.h"

#include <mutex>

namespace Vantorin::Engine {
namespace {

struct Values {
    std::mutex mutex;
    bool isBatchMode = false;
    std::string dataPath, persistentDataPath, temporaryCachePath, streamingAssetsPath;
};

Values& Cached() {
    static Values values;
    return values;
}

// The pointer to member lets one locked body serve the path getters. The string is copied before
// the lock is released, so no caller holds a reference into the shared values.
std::string Read(std::string Values::*field) {
    auto& values = Cached();
    std::lock_guard lock(values.mutex);
    return values.*field;
}

void Write(std::string Values::*field, std::string value) {
    auto& values = Cached();
    std::lock_guard lock(values.mutex);
    values.*field = std::move(value);
}

}  // namespace

// The setters lock for themselves and the mutex is not recursive, so it must not be held around
// these calls.
void Application::CacheRuntimeValues() {
    SetIsBatchMode(::Engine::Application::isBatchMode());
    SetDataPath(::Engine::Application::dataPath());
    SetPersistentDataPath(::Engine::Application::persistentDataPath());
    SetTemporaryCachePath(::Engine::Application::temporaryCachePath());
    SetStreamingAssetsPath(::Engine::Application::streamingAssetsPath());
}

bool Application::IsBatchMode() {
    std::lock_guard lock(Cached().mutex);
    return Cached().isBatchMode;
}
void Application::SetIsBatchMode(bool value) {
    std::lock_guard lock(Cached().mutex);
    Cached().isBatchMode = value;
}
std::string Application::DataPath() { return Read(&Values::dataPath); }
void Application::SetDataPath(std::string value) { Write(&Values::dataPath, std::move(value)); }
std::string Application::PersistentDataPath() { return Read(&Values::persistentDataPath); }
void Application::SetPersistentDataPath(std::string value) { Write(&Values::persistentDataPath, std::move(value)); }
std::string Application::TemporaryCachePath() { return Read(&Values::temporaryCachePath); }
void Application::SetTemporaryCachePath(std::string value) { Write(&Values::temporaryCachePath, std::move(value)); }
std::string Application::StreamingAssetsPath() { return Read(&Values::streamingAssetsPath); }
void Application::SetStreamingAssetsPath(std::string value) { Write(&Values::streamingAssetsPath, std::move(value)); }

}  // namespace Vantorin::Engine
