#pragma once

// Code that includes this header names the engine layer as ::Engine: inside Vantorin, Engine means
// the SDK's own namespace below.

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneBehaviour.h"
#include "sdk/foundation/core/CoreService.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Vantorin::Engine {

// A callback with an identity: copies are the same callback, so one scheduled with InvokeAfter can be
// cancelled through any copy.
class DelayedCallback {
public:
    DelayedCallback() = default;
    DelayedCallback(std::function<void()> callback)
        : callback_(callback ? std::make_shared<const std::function<void()>>(std::move(callback)) : nullptr) {}

    explicit operator bool() const { return callback_ != nullptr; }
    void operator()() const {
        if (callback_) (*callback_)();
    }
    bool operator==(const DelayedCallback& other) const { return callback_ == other.callback_; }

private:
    std::shared_ptr<const std::function<void()>> callback_;
};

// The engine's frame loop for services that are not scene objects: per-frame ticks, pause, focus and
// quit notifications, delayed calls and routines, all run by one hidden scene component.
class IEngineBehaviourHostService : public virtual ICoreService {
public:
    // The events live on the host component: subscribing before the service started throws.
    virtual ::Engine::Event<>& Update() = 0;
    virtual ::Engine::Event<>& LateUpdate() = 0;
    virtual ::Engine::Event<bool>& ApplicationPause() = 0;
    virtual ::Engine::Event<bool>& ApplicationFocus() = 0;
    virtual ::Engine::Event<>& ApplicationQuit() = 0;
    virtual ::Engine::Event<>& Disable() = 0;

    // Calls back once `time` seconds of real (or scaled game) time have passed, never in the frame of
    // the call; a negative time never fires, 0 fires in the next frame. Scheduling the same callback
    // again replaces the routine that CancelInvokeAfter stops.
    virtual void InvokeAfterRealtime(DelayedCallback callback, float time) = 0;
    virtual void InvokeAfter(DelayedCallback callback, float time) = 0;
    virtual void CancelInvokeAfter(DelayedCallback callback) = 0;

    // Runs a routine on the host component; none while the service is not running.
    virtual ::Engine::RoutineHandle StartCoroutine(::Engine::Routine routine) = 0;
    // Runs it and, once it has finished (not when stopped), calls back with its handle; returns the
    // handle of the wrapper that waits for it.
    virtual ::Engine::RoutineHandle StartCoroutine(::Engine::Routine routine,
                                                   std::function<void(::Engine::RoutineHandle)> callback) = 0;
    // Takes either handle: stops the routine and the wrapper that waits for it.
    virtual void StopCoroutine(::Engine::RoutineHandle routine) = 0;
};

// The hidden component behind the host service. Each frame: Update handlers, then the main-thread
// queue; LateUpdate handlers later in the frame.
class HostEngineBehaviour : public ::Engine::SceneBehaviour {
public:
    ::Engine::Event<> UpdateEvent;
    ::Engine::Event<> LateUpdateEvent;
    ::Engine::Event<bool> ApplicationPauseEvent;
    ::Engine::Event<bool> ApplicationFocusEvent;
    ::Engine::Event<> ApplicationQuitEvent;
    ::Engine::Event<> DisableEvent;

protected:
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;
    void OnDisable() override;
};

class EngineBehaviourHostService : public CoreService, public virtual IEngineBehaviourHostService {
public:
    static constexpr const char* HostObjectName = "EngineBehaviourHost";

    EngineBehaviourHostService();
    ~EngineBehaviourHostService() override;

    ::Engine::Event<>& Update() override;
    ::Engine::Event<>& LateUpdate() override;
    ::Engine::Event<bool>& ApplicationPause() override;
    ::Engine::Event<bool>& ApplicationFocus() override;
    ::Engine::Event<>& ApplicationQuit() override;
    ::Engine::Event<>& Disable() override;

    void InvokeAfterRealtime(DelayedCallback callback, float time) override;
    void InvokeAfter(DelayedCallback callback, float time) override;
    void CancelInvokeAfter(DelayedCallback callback) override;

    ::Engine::RoutineHandle StartCoroutine(::Engine::Routine routine) override;
    ::Engine::RoutineHandle StartCoroutine(::Engine::Routine routine,
                                           std::function<void(::Engine::RoutineHandle)> callback) override;
    void StopCoroutine(::Engine::RoutineHandle routine) override;

    // The host component while the service runs.
    HostEngineBehaviour* Behaviour() const { return state_->behaviour.get(); }
    // Whether any host service runs; safe to read from any thread.
    static bool AnyRunning() { return runningCount.load() > 0; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    // What the routines reach back into; they hold it weakly, so a dropped service is never touched.
    struct State {
        ::Engine::Ref<HostEngineBehaviour> behaviour;
        // Caller's routine -> the wrapper that waits for it.
        std::vector<std::pair<::Engine::RoutineHandle, ::Engine::RoutineHandle>> callbackCoroutinesMap;
        // Scheduled callback -> the wrapper of its waiting routine.
        std::vector<std::pair<DelayedCallback, ::Engine::RoutineHandle>> invokeAfterCallbackMap;
    };

    static ::Engine::RoutineHandle StartOn(State& state, ::Engine::Routine routine);
    static ::Engine::Routine CallbackWrapper(std::weak_ptr<State> weak, ::Engine::Routine routine,
                                             std::function<void(::Engine::RoutineHandle)> callback,
                                             std::shared_ptr<::Engine::RoutineHandle> started);
    void Schedule(DelayedCallback callback, float time, bool realtime);
    HostEngineBehaviour& RunningBehaviour() const;

    std::shared_ptr<State> state_;
    bool counted_ = false;
    static inline std::atomic<int> runningCount{0};
};

}  // namespace Vantorin::Engine
