/*
 * Gives static access to the application's state, most of which lives in the single
 * detail::Runtime that Rt() returns. Frame steps, quitting, focus, pause and shutdown are passed
 * on to that object, which does the work and raises the callbacks. Paths and product values are
 * plain fields on it, while the target frame rate belongs to Time.
 */
#include "platform/core/Application.h"

#include "platform/core/ObjectRuntime.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace Engine {

const char* DevicePlatformName(DevicePlatform platform) {
    switch (platform) {
        case DevicePlatform::Android: return "Android";
        case DevicePlatform::iOS: return "iOS";
        case DevicePlatform::AppleTV: return "tvOS";
        // Desktop leaves the switch and shares the return below with values outside the enum. With
        // no default case, a compiler can warn when a new platform is not handled here.
        case DevicePlatform::Desktop: break;
    }
    return "Desktop";
}
namespace {
detail::Runtime& Rt() { return detail::Runtime::Get(); }
}  // namespace

// Declared here and not in Application.h, which keeps it out of the public interface. The
// signature must match the definition, because only the linker ties the two together.
void ResetFactsForTests();  // ApplicationFacts.cpp

void Application::Step(double realDeltaSeconds) { Rt().Step(realDeltaSeconds); }
bool Application::isInFrame() { return Rt().InFrame(); }

float Application::maximumDeltaTime() { return Rt().maximumDeltaTime; }
void Application::SetMaximumDeltaTime(float seconds) {
    // Zero, negative and NaN limits fail this test and leave the earlier limit in place.
    if (seconds > 0.0f) Rt().maximumDeltaTime = seconds;
}

void Application::Quit() { Rt().Quit(); }
bool Application::isQuitRequested() { return Rt().quitRequested; }
bool Application::isQuitting() { return Rt().quitting; }

Application::HandlerId Application::AddQuittingHandler(std::function<void()> handler) {
    auto& rt = Rt();
    // The counter only moves up here, so the id of a removed handler is not given to a later one.
    HandlerId id = rt.nextHandlerId++;
    rt.quitHandlers.emplace_back(id, std::move(handler));
    return id;
}

void Application::RemoveQuittingHandler(HandlerId id) {
    auto& handlers = Rt().quitHandlers;
    // An id that is unknown or already removed matches nothing and changes nothing. The remaining
    // handlers keep their order.
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [id](const auto& h) { return h.first == id; }),
                   handlers.end());
}

void Application::SetFocus(bool focused) { Rt().RaiseFocus(focused); }
bool Application::isFocused() { return Rt().focused; }
void Application::SetPaused(bool paused) { Rt().RaisePause(paused); }
bool Application::isPaused() { return Rt().paused; }

// The string getters return references to the runtime's own fields, so a held reference shows the
// value of a later Set call. Copy the string to keep the old value.
const std::string& Application::persistentDataPath() { return Rt().persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) { Rt().persistentDataPath = std::move(path); }
const std::string& Application::dataPath() { return Rt().dataPath; }
void Application::SetDataPath(std::string path) { Rt().dataPath = std::move(path); }
const std::string& Application::temporaryCachePath() { return Rt().temporaryCachePath; }
void Application::SetTemporaryCachePath(std::string path) { Rt().temporaryCachePath = std::move(path); }
const std::string& Application::streamingAssetsPath() { return Rt().streamingAssetsPath; }
void Application::SetStreamingAssetsPath(std::string path) { Rt().streamingAssetsPath = std::move(path); }
bool Application::isBatchMode() { return Rt().batchMode; }
void Application::SetBatchMode(bool batchMode) { Rt().batchMode = batchMode; }
DevicePlatform Application::platform() { return Rt().platform; }
void Application::SetPlatform(DevicePlatform platform) { Rt().platform = platform; }
const std::string& Application::identifier() { return Rt().identifier; }
void Application::SetIdentifier(std::string id) { Rt().identifier = std::move(id); }
const std::string& Application::version() { return Rt().version; }
void Application::SetVersion(std::string version) { Rt().version = std::move(version); }
const std::string& Application::productName() { return Rt().productName; }
void Application::SetProductName(std::string name) { Rt().productName = std::move(name); }
int Application::targetFrameRate() { return Time::targetFrameRate(); }
void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps); }

void Application::Shutdown() { Rt().Shutdown(); }
void Application::ResetForTests(std::string standInSceneName) {
    // The runtime goes first: it destroys the scene objects, and their callbacks can still read
    // the facts before those return to their defaults.
    Rt().Reset(std::move(standInSceneName));
    ResetFactsForTests();
}

}  // namespace Engine
