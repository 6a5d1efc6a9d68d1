/*
 * Simulates the OpenRTB fullscreen activity and banner by turning their calls into timed listener
 * events. The activity is reached through a starter registered with SimulatedDevice, the banner
 * through static methods; both queue events under their class name. The listener is looked up when
 * an event runs on the platform thread, so it may be set after the show but must be there by
 * delivery. One mutex-guarded state holds the listeners and the automatic switch.
 */
#include "platform/android/OpenRtbWebViewClasses.h"

#include "platform/android/PlatformThread.h"
#include "platform/android/ScriptedFailures.h"
#include "platform/android/SimulatedDevice.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace Engine::Android {

namespace {

using Views = SimulatedOpenRtbWebViews;

struct WebViewState {
    std::mutex mutex;
    ScriptedFailures failures;
    std::map<std::string, std::shared_ptr<SimulatedObject>> listeners;
    bool automaticEvents = true;
};

WebViewState& State() {
    static WebViewState state;
    return state;
}

void ThrowIfScriptedToFail(const std::string& className, const std::string& method) {
    State().failures.ThrowIfScripted(className, method);
}

// Locks the state's mutex, so it must not be called with that mutex held.
bool AutomaticEvents() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.automaticEvents;
}

void RegisterMethod(const std::string& className, const std::string& method, std::initializer_list<JavaKind> kinds,
                    std::function<void(const std::vector<JavaValue>&)> work) {
    State().failures.RegisterCheckedStatic(className, method, kinds, std::move(work));
}

void KeepListener(const std::string& className, const std::vector<JavaValue>& args) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.listeners[className] = args[0].AsObject();
}

// A start does not pass through RegisterMethod, so the scripted failure is checked here, under the
// method name "startActivity". The check comes first, so a failing start queues no events. The
// intent's extras are not read.
void StartActivity(const SimulatedIntent&) {
    ThrowIfScriptedToFail(Views::ActivityClassName, "startActivity");
    if (!AutomaticEvents()) return;
    Views::QueueEvent(Views::ActivityClassName, "shown", {}, 1);
    // This and "close" fall due in the same frame. Delays due together run in the order they were
    // added and the worker queue is first in, first out, so the reward arrives before the close.
    Views::QueueEvent(Views::ActivityClassName, "reward_earned", {}, Views::CloseAfterFrames);
    Views::QueueEvent(Views::ActivityClassName, "close", {}, Views::CloseAfterFrames);
}

}  // namespace

void SimulatedOpenRtbWebViews::SetAutomaticEvents(bool enabled) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.automaticEvents = enabled;
}

void SimulatedOpenRtbWebViews::SetFailure(const std::string& className, const std::string& method,
                                          std::string message) {
    State().failures.Set(className, method, std::move(message));
}

void SimulatedOpenRtbWebViews::QueueEvent(const std::string& className, std::string eventType, std::string data,
                                          int afterFrames) {
    PlatformThread::Post(
        [className, eventType = std::move(eventType), data = std::move(data)] {
            // Copied under the lock and invoked outside it, so the listener can call back into
            // these classes without a deadlock.
            std::shared_ptr<SimulatedObject> listener;
            {
                auto& state = State();
                std::lock_guard lock(state.mutex);
                if (const auto found = state.listeners.find(className); found != state.listeners.end())
                    listener = found->second;
            }
            if (listener) listener->Invoke(ListenerMethod, {eventType, data});
        },
        afterFrames);
}

// Events already queued stay queued; they are dropped at delivery if the class has no listener by
// then.
void SimulatedOpenRtbWebViews::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.failures.Clear();
    state.listeners.clear();
    state.automaticEvents = true;
}

namespace detail {

void InstallOpenRtbWebViewClasses() {
    Views::Reset();
    RegisterMethod(Views::ActivityClassName, "setAdListener", {JavaKind::Object},
                   [](const std::vector<JavaValue>& args) { KeepListener(Views::ActivityClassName, args); });
    // Ties an intent for this class name to StartActivity.
    SimulatedDevice::SetActivityStarter(Views::ActivityClassName, StartActivity);

    const std::string banner = Views::BannerClassName;
    RegisterMethod(banner, "setAdListener", {JavaKind::Object},
                   [banner](const std::vector<JavaValue>& args) { KeepListener(banner, args); });
    RegisterMethod(banner, "showBanner",
                   {JavaKind::String, JavaKind::String, JavaKind::Int, JavaKind::Int, JavaKind::Boolean},
                   [banner](const std::vector<JavaValue>&) {
                       // The arguments have no effect on the event: a banner is reported as shown
                       // whatever its url or size.
                       if (AutomaticEvents()) Views::QueueEvent(banner, "shown", {}, 1);
                   });
    RegisterMethod(banner, "hideBanner", {}, [](const std::vector<JavaValue>&) {});
    // Neither hiding nor destroying a banner queues an event or removes its listener.
    RegisterMethod(banner, "destroyBanner", {}, [](const std::vector<JavaValue>&) {});
}

}  // namespace detail

}  // namespace Engine::Android
