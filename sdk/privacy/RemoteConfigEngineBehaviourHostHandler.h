#pragma once

#include "platform/core/SceneBehaviour.h"

#include <functional>
#include <string>

namespace Vantorin::Firebase {

// Runs the remote config's pending hand-overs each frame until the SDK's per-frame host takes over.
class RemoteConfigEngineBehaviourHost : public ::Engine::SceneBehaviour {
public:
    // Any thread: runs in this host's next frame.
    static void SetCallback(std::function<void()> callback, std::string name);

protected:
    void Update() override;
};

// Moves the remote config's platform answers to the main thread. Once the SDK's per-frame host
// service is initialised that host runs them (ThreadUtility); before that, a scene object of our own,
// made before the first scene loads, runs them each frame. The first hand-over through the SDK's host
// runs what the fallback still holds, in order, and destroys it. Callbacks may come from any thread;
// none is lost or run twice.
class RemoteConfigEngineBehaviourHostHandler {
public:
    static constexpr const char* HostObjectName = "RemoteConfigEngineBehaviourHost";

    // `name` says what runs, for the engine console while the fallback runs it.
    static void InvokeOnMainThread(std::function<void()> callback, std::string name = {});
    // Called before the first scene loads: makes the fallback object, once. Throws
    // "Failed to create RemoteConfigEngineBehaviourHost." with the cause nested.
    static void CreateRemoteConfigEngineBehaviourHost();
    // Registers the call above with the engine's before-first-scene hook (nothing once the first scene
    // has loaded). Registering again replaces the earlier hook.
    static void RegisterLoadHook();
    // Whether the fallback object exists.
    static bool HasFallbackHost();
    // For tests: back to the state at process start (the fallback object is left to the test host).
    static void ResetForTests();

private:
    friend class RemoteConfigEngineBehaviourHost;
    static void RunPending();
    static void HandOver();
};

}  // namespace Vantorin::Firebase
