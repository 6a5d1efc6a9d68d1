/*
 * Registers the Java static methods that stand in for the event SDK, together with the switches
 * that decide how they answer. The switches write one mutex-guarded state, and the handlers read
 * it each time they are called, so a change affects later calls without registering anything
 * again. Installing ends with a reset, so switches must be set after InstallTikTokClasses, not
 * before it.
 */
#include "platform/android/TikTokClasses.h"

#include "platform/android/AndroidBridge.h"
#include "platform/android/PlatformThread.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace Engine::Android {

namespace {

struct TikTokState {
    std::mutex mutex;
    std::optional<std::pair<int, std::string>> initializationFailure;
    int answerDelay = 1;
    std::string trackCustomEventFailure;
};

TikTokState& State() {
    static TikTokState state;
    return state;
}

// Runs the change under the mutex and returns its result by value, so no reference into the state
// leaves the lock. The mutex is not recursive: a change must not call Locked or one of the setters
// again, or the thread would block on itself.
template <class Change>
auto Locked(Change&& change) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return change(state);
}

// The handler keeps the method pointer, not a copy of its text, so the name must outlive the
// registration; the string literals passed below do.
void RegisterNoArguments(const char* className, const char* method) {
    SimulatedClasses::RegisterStatic(className, method, [method](const std::vector<JavaValue>& args) {
        ExpectArguments(method, args, {});
        return JavaValue();
    });
}

}  // namespace

void SimulatedTikTok::FailInitialization(int code, std::string message) {
    Locked([&](TikTokState& state) { state.initializationFailure = std::pair{code, std::move(message)}; });
}

void SimulatedTikTok::SucceedInitialization() {
    Locked([](TikTokState& state) { state.initializationFailure.reset(); });
}

void SimulatedTikTok::SetAnswerDelay(int frames) {
    // A negative count becomes 0, so -3 asks for no delay.
    Locked([&](TikTokState& state) { state.answerDelay = std::max(0, frames); });
}

void SimulatedTikTok::SetTrackCustomEventFailure(std::string message) {
    Locked([&](TikTokState& state) { state.trackCustomEventFailure = std::move(message); });
}

void SimulatedTikTok::Reset() {
    Locked([](TikTokState& state) {
        state.initializationFailure.reset();
        state.answerDelay = 1;
        state.trackCustomEventFailure.clear();
    });
}

namespace detail {

void InstallTikTokClasses() {
    const char* manager = SimulatedTikTok::SdkManagerClassName;
    SimulatedClasses::RegisterStatic(manager, "createTikTokConfig", [](const std::vector<JavaValue>& args) {
        ExpectArguments("createTikTokConfig", args,
                        {JavaKind::String, JavaKind::String, JavaKind::String, JavaKind::Boolean});
        return JavaValue();
    });
    SimulatedClasses::RegisterStatic(manager, "initializeSdk", [](const std::vector<JavaValue>& args) {
        ExpectArguments("initializeSdk", args, {JavaKind::Object});
        auto listener = args[0].AsObject();
        // Failure and delay are copied under one lock, so they belong to the same moment, and the
        // lock is released before the listener call is queued. The outcome is settled here: a
        // later switch does not change an answer already handed over.
        auto [failure, delay] = Locked([](TikTokState& state) {
            return std::pair{state.initializationFailure, state.answerDelay};
        });
        // Without a listener there is nobody to tell, so even a configured failure passes
        // unnoticed.
        if (!listener) return JavaValue();
        if (failure)
            PlatformThread::CallListener(listener, "OnSDKInitializeFailed",
                                         {JavaValue(failure->first), JavaValue(failure->second)}, delay);
        else
            PlatformThread::CallListener(listener, "OnSDKInitializeSucceeded", {}, delay);
        return JavaValue();
    });
    RegisterNoArguments(manager, "startTrack");
    RegisterNoArguments(manager, "disableTrack");
    RegisterNoArguments(manager, "logout");
    SimulatedClasses::RegisterStatic(manager, "identify", [](const std::vector<JavaValue>& args) {
        ExpectArguments("identify", args, {JavaKind::String});
        return JavaValue();
    });

    const char* tracker = SimulatedTikTok::EventTrackerClassName;
    SimulatedClasses::RegisterStatic(tracker, "trackCustomEvent", [](const std::vector<JavaValue>& args) {
        ExpectArguments("trackCustomEvent", args, {JavaKind::String, JavaKind::String, JavaKind::Object});
        // A null map is accepted, while any other object must carry exactly this class name. This
        // comes before the configured failure, so a wrong map gives ClassCastException even when
        // both apply.
        if (const auto map = args[2].AsObject(); map && map->className != "java.util.HashMap")
            throw JavaException("java.lang.ClassCastException",
                                map->className + " cannot be cast to java.util.HashMap");
        // The message is copied out so that the exception is thrown with the mutex already
        // released.
        const auto failure = Locked([](TikTokState& state) { return state.trackCustomEventFailure; });
        if (!failure.empty()) throw JavaException("java.lang.RuntimeException", failure);
        return JavaValue();
    });
    SimulatedClasses::RegisterStatic(tracker, "trackStandardEvent", [](const std::vector<JavaValue>& args) {
        ExpectArguments("trackStandardEvent", args, {JavaKind::String, JavaKind::String});
        return JavaValue();
    });
    // The listener interface exists in the app.
    SimulatedClasses::RegisterConstructor(SimulatedTikTok::ListenerInterface, nullptr);
    SimulatedTikTok::Reset();
}

}  // namespace detail

}  // namespace Engine::Android
