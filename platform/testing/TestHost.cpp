/*
 * Resets the engine's process-wide state around one test and advances its frames by hand. The
 * constructor clears the subsystems first and then points storage at a new temporary folder and
 * the data folder of the source tree. Because that state is global, a counter refuses a second
 * live host.
 */
#include "platform/testing/TestHost.h"

#include "platform/core/TaskScheduler.h"
#include "platform/net/NetworkReachability.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugLines.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/storage/AddressableContent.h"
#include "platform/storage/ApplicationSetup.h"
#include "platform/storage/PersistentData.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Resources.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace Engine::Testing {
namespace {
int liveHosts = 0;
}

TestHost::TestHost(std::string sceneName) {
    // Thrown before the count is raised: a constructor that throws gets no destructor call to
    // lower it again.
    if (liveHosts > 0) throw std::logic_error("TestHost: only one at a time; the engine is one per process");
    ++liveHosts;
    // The stand-in scene is not a load: the first scene a test loads is the first scene.
    Application::ResetForTests(std::move(sceneName));
    Physics::ResetForTests();
    TaskScheduler::Reset();
    Render::Screen::Reset();
    Render::QualitySettings::Reset();
    Net::NetworkReachability::Reset();
    Render::DebugLines::Clear();
    dataFolder_ = std::make_unique<TempFolder>("tollmere-data");
    // Each host is a fresh install: empty persistent folder and preferences, the shipped data/.
    (void)Storage::PersistentData::SetPath(dataFolder_->path());
    Storage::Preferences::Reload();
    // The environment wins so a test binary can be pointed at another checkout.
    const char* source = std::getenv("TOLLMERE_SOURCE_DIR");
    const std::filesystem::path data = std::filesystem::path(source ? source : TOLLMERE_SOURCE_DIR) / "data";
    Storage::Resources::SetRoot(data);
    Storage::AddressableContent::SetRoot(data);
    (void)Storage::ApplicationSetup::SetFolders(data, dataFolder_->path());
}

TestHost::~TestHost() {
    // The temporary folder is a member and is deleted only after this body, so objects torn down
    // here can still reach their files.
    Application::ResetForTests();
    Physics::ResetForTests();
    TaskScheduler::Reset();
    --liveHosts;
}

void TestHost::Step(int frames, float deltaSeconds) {
    for (int i = 0; i < frames; ++i) Application::Step(deltaSeconds);
}

void TestHost::StepSeconds(float seconds, float deltaSeconds) {
    if (deltaSeconds <= 0.0f) return;
    // Rounds up so that the time is covered: 0.11 s at 1/60 s is 6.6, hence 7 frames. The small
    // subtraction absorbs float error, so a quotient of 60.000004 gives 60 frames, not 61.
    Step(static_cast<int>(std::ceil(seconds / deltaSeconds - 1e-4f)), deltaSeconds);
}

bool TestHost::StepUntil(const std::function<bool()>& condition, int maxFrames, float deltaSeconds) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Application::Step(deltaSeconds);
    }
    // One more check, so that a condition met by the last frame counts; with maxFrames 0 this is
    // the only check.
    return condition();
}

void TestHost::LoadScene(std::string name, SceneBuilder builder) {
    SceneManager::LoadScene(std::move(name), std::move(builder));
}

}  // namespace Engine::Testing
