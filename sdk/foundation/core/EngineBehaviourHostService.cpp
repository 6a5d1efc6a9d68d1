/*
 * Gives code outside the scene a frame loop through one scene object whose component raises events
 * and runs routines. A delayed call becomes two routines: WaitFor, and a CallbackWrapper that
 * awaits it. callbackCoroutinesMap pairs the two, and invokeAfterCallbackMap leads from a callback
 * to its wrapper, which is how CancelInvokeAfter reaches both through StopCoroutine. Before
 * InitializeService has run, starting a routine yields an empty handle, while asking for an event
 * throws.
 */
#include "sdk/foundation/core/EngineBehaviourHostService.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Vantorin::Engine {
namespace {

// Adds each frame's share of `time` and ends on the first step that finds the whole reached, so the
// end always comes in a later frame than the start.
::Engine::Routine WaitFor(float time, bool realtime) {
    // With time 1 and frames of 0.25 seconds the passes reach 0.25, 0.5, 0.75 and 1, and the loop
    // ends after the fourth wait. With time 0 the first pass completes the progress, yet the wait
    // below still runs once.
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (time == 0.0f)
            progress = 1.0f;  // also while the game clock stands still
        else
            progress += (realtime ? ::Engine::Time::unscaledDeltaTime() : ::Engine::Time::deltaTime()) / time;
        co_await ::Engine::Tasks::NextFrame();
    }
}

// Logs a std::exception and returns normally, so the caller goes on to its next step; anything
// else thrown passes through.
template <class Handler>
void RaiseGuarded(const char* what, Handler&& raise) {
    try {
        raise();
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception in a {0} handler of the engine behaviour host:\n{1}", std::string(what),
                         std::string(e.what()));
    }
}

}  // namespace

void HostEngineBehaviour::Update() {
    // Guarded so that a handler's std::exception does not keep the queued callbacks below from
    // running this frame.
    RaiseGuarded("Update", [this] { UpdateEvent.Raise(); });
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

void HostEngineBehaviour::LateUpdate() { LateUpdateEvent.Raise(); }
void HostEngineBehaviour::OnApplicationPause(bool paused) { ApplicationPauseEvent.Raise(paused); }
void HostEngineBehaviour::OnApplicationFocus(bool hasFocus) { ApplicationFocusEvent.Raise(hasFocus); }
void HostEngineBehaviour::OnApplicationQuit() { ApplicationQuitEvent.Raise(); }
void HostEngineBehaviour::OnDisable() { DisableEvent.Raise(); }

EngineBehaviourHostService::EngineBehaviourHostService() : state_(std::make_shared<State>()) {
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

EngineBehaviourHostService::~EngineBehaviourHostService() {
    // counted_ is still set only when DeinitializeService has not run since the last start, so
    // each start is taken off the count once.
    if (counted_) --runningCount;
    // A service dropped without being stopped (a failed start) takes its host object along.
    if (HostEngineBehaviour* behaviour = state_->behaviour.get()) {
        behaviour->StopAllRoutines();
        ::Engine::Object::Destroy(behaviour->sceneObject());
    }
}

void EngineBehaviourHostService::InitializeService() {
    auto& host = ::Engine::SceneObject::Create(HostObjectName);
    state_->behaviour = &host.AddComponent<HostEngineBehaviour>();
    ::Engine::Object::KeepAcrossSceneLoads(host);
    // The flag limits a service to one unit of runningCount, even if it is initialized again
    // without being stopped.
    if (!counted_) ++runningCount;
    counted_ = true;
}

void EngineBehaviourHostService::DeinitializeService() {
    HostEngineBehaviour* behaviour = state_->behaviour.get();
    // The count drops before the null check, so a service whose host is already gone also stops
    // counting as running.
    if (counted_) --runningCount;
    counted_ = false;
    if (!behaviour) return;
    behaviour->StopAllRoutines();
    state_->callbackCoroutinesMap.clear();
    ::Engine::Object::Destroy(behaviour->sceneObject());
}

HostEngineBehaviour& EngineBehaviourHostService::RunningBehaviour() const {
    HostEngineBehaviour* behaviour = state_->behaviour.get();
    if (!behaviour) throw std::logic_error("The engine behaviour host is not running: start its service first.");
    return *behaviour;
}

::Engine::Event<>& EngineBehaviourHostService::Update() { return RunningBehaviour().UpdateEvent; }
::Engine::Event<>& EngineBehaviourHostService::LateUpdate() { return RunningBehaviour().LateUpdateEvent; }
::Engine::Event<bool>& EngineBehaviourHostService::ApplicationPause() {
    return RunningBehaviour().ApplicationPauseEvent;
}
::Engine::Event<bool>& EngineBehaviourHostService::ApplicationFocus() {
    return RunningBehaviour().ApplicationFocusEvent;
}
::Engine::Event<>& EngineBehaviourHostService::ApplicationQuit() { return RunningBehaviour().ApplicationQuitEvent; }
::Engine::Event<>& EngineBehaviourHostService::Disable() { return RunningBehaviour().DisableEvent; }

void EngineBehaviourHostService::InvokeAfterRealtime(DelayedCallback callback, float time) {
    Schedule(std::move(callback), time, true);
}

void EngineBehaviourHostService::InvokeAfter(DelayedCallback callback, float time) {
    Schedule(std::move(callback), time, false);
}

void EngineBehaviourHostService::Schedule(DelayedCallback callback, float time, bool realtime) {
    if (!callback) return;
    std::weak_ptr<State> weak = state_;
    // The routine outlives this call and captures State weakly, since a strong reference would
    // keep it alive after the service is dropped. The entry goes before the callback runs, so a
    // callback that schedules itself again keeps its new entry.
    auto completion = [weak, callback](::Engine::RoutineHandle) {
        if (auto shared = weak.lock())
            std::erase_if(shared->invokeAfterCallbackMap, [&](const auto& entry) { return entry.first == callback; });
        callback();
    };
    const ::Engine::RoutineHandle wrapper = StartCoroutine(WaitFor(time, realtime), std::move(completion));
    if (!wrapper.IsRunning()) return;
    auto& map = state_->invokeAfterCallbackMap;
    const auto existing =
        std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == callback; });
    if (existing != map.end())
        existing->second = wrapper;
    else
        map.emplace_back(callback, wrapper);
}

void EngineBehaviourHostService::CancelInvokeAfter(DelayedCallback callback) {
    auto& map = state_->invokeAfterCallbackMap;
    const auto entry = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == callback; });
    if (!callback || entry == map.end()) {
        Log::Warning("Could not find delegate. Impossible to cancel invokation.");
        return;
    }
    // The handle is copied out because erasing invalidates the iterator. It belongs to the
    // wrapper, and StopCoroutine finds the wait paired with it.
    const ::Engine::RoutineHandle routine = entry->second;
    map.erase(entry);
    StopCoroutine(routine);
}

::Engine::RoutineHandle EngineBehaviourHostService::StartOn(State& state, ::Engine::Routine routine) {
    HostEngineBehaviour* behaviour = state.behaviour.get();
    if (!behaviour) return {};
    try {
        return behaviour->StartRoutine(std::move(routine));
    } catch (const ::Engine::DestroyedObjectError&) {
        return {};
    }
}

::Engine::RoutineHandle EngineBehaviourHostService::StartCoroutine(::Engine::Routine routine) {
    return StartOn(*state_, std::move(routine));
}

::Engine::Routine EngineBehaviourHostService::CallbackWrapper(std::weak_ptr<State> weak, ::Engine::Routine routine,
                                                              std::function<void(::Engine::RoutineHandle)> callback,
                                                              std::shared_ptr<::Engine::RoutineHandle> started) {
    ::Engine::RoutineHandle inner;
    // The lock lasts only for this statement, so State is not kept alive during the wait. The
    // handle is published through started before the first suspension, because StartCoroutine
    // reads it once the wrapper's first step is over.
    if (auto shared = weak.lock()) inner = StartOn(*shared, std::move(routine));
    *started = inner;
    if (inner.IsValid()) {
        try {
            co_await inner;
        } catch (...) {
            // Stopped or failed (already logged): it did not finish, so nobody is called back.
            co_return;
        }
    }
    if (callback) callback(inner);
    // State is locked afresh because the callback may have dropped the service. If everything
    // ended in the first step, there is no entry yet and nothing is erased.
    if (auto shared = weak.lock())
        std::erase_if(shared->callbackCoroutinesMap, [&](const auto& entry) { return entry.first == inner; });
}

::Engine::RoutineHandle EngineBehaviourHostService::StartCoroutine(
    ::Engine::Routine routine, std::function<void(::Engine::RoutineHandle)> callback) {
    if (!state_->behaviour) return {};
    auto started = std::make_shared<::Engine::RoutineHandle>();
    const ::Engine::RoutineHandle wrapper =
        StartOn(*state_, CallbackWrapper(state_, std::move(routine), std::move(callback), started));
    // A routine that ended within its first step has already called back and needs no entry.
    if (wrapper.IsRunning()) {
        auto& map = state_->callbackCoroutinesMap;
        // StopCoroutine takes the first match, so an older entry under the same handle would hide
        // the new one.
        std::erase_if(map, [&](const auto& entry) { return entry.first == *started; });
        map.emplace_back(*started, wrapper);
    }
    return wrapper;
}

void EngineBehaviourHostService::StopCoroutine(::Engine::RoutineHandle routine) {
    HostEngineBehaviour* behaviour = state_->behaviour.get();
    if (!behaviour || !routine.IsValid()) return;
    auto& map = state_->callbackCoroutinesMap;
    const auto entry =
        std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == routine || e.second == routine; });
    if (entry != map.end()) {
        // Copied by value, since the erase destroys the pair. The wrapper is stopped before the
        // routine it awaits, so it is no longer waiting when that one ends.
        const auto [inner, wrapper] = *entry;
        map.erase(entry);
        behaviour->StopRoutine(wrapper);
        behaviour->StopRoutine(inner);
    }
    // Reaches routines started without a callback, which have no entry; for a paired one this
    // repeats a stop already requested.
    behaviour->StopRoutine(routine);
}

}  // namespace Vantorin::Engine
