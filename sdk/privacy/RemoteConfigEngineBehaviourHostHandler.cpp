#include "sdk/privacy/RemoteConfigEngineBehaviourHostHandler.h"

#include "platform/core/Debug.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Vantorin::Firebase {

namespace {

struct Pending {
    std::function<void()> callback;
    std::string name;
};

struct HandOverState {
    std::mutex mutex;
    std::vector<Pending> pending;
    // Set once the SDK's host has taken over; from then on every hand-over goes through it.
    std::atomic<bool> handedOver{false};
    // Main thread only.
    ::Engine::Ref<RemoteConfigEngineBehaviourHost> host;
    bool hostCreated = false;
    ::Engine::SceneManager::LoadHookId loadHook = 0;
};

HandOverState& State() {
    // Never destroyed: platform threads may still hand over while the process exits.
    static auto* state = new HandOverState;
    return *state;
}

bool SdkHostRuns() {
    // Core belongs to the main thread; platform threads read the host's own running count.
    if (!Utility::ThreadUtility::IsMainThread()) return Engine::EngineBehaviourHostService::AnyRunning();
    const auto host = Core::GetService<Engine::IEngineBehaviourHostService>();
    return host && host->IsInitialized();
}

}  // namespace

// ---- the fallback component ----

void RemoteConfigEngineBehaviourHost::SetCallback(std::function<void()> callback, std::string name) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.pending.push_back({std::move(callback), std::move(name)});
}

void RemoteConfigEngineBehaviourHost::Update() { RemoteConfigEngineBehaviourHostHandler::RunPending(); }

// ---- the handler ----

void RemoteConfigEngineBehaviourHostHandler::RunPending() {
    std::vector<Pending> batch;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        batch.swap(state.pending);
    }
    for (auto& entry : batch) {
        if (!entry.name.empty()) ::Engine::Debug::Log(std::string(HostObjectName) + ": " + entry.name);
        try {
            entry.callback();
        } catch (const std::exception& e) {
            Log::ErrorFormat("{0}: exception in {1}: {2}", std::string(HostObjectName), entry.name,
                             std::string(e.what()));
        }
    }
}

void RemoteConfigEngineBehaviourHostHandler::HandOver() {
    RunPending();
    auto& state = State();
    if (auto* host = state.host.get()) ::Engine::Object::Destroy(host->sceneObject());
    state.host = nullptr;
}

void RemoteConfigEngineBehaviourHostHandler::InvokeOnMainThread(std::function<void()> callback, std::string name) {
    if (!callback) return;
    auto& state = State();
    if (!state.handedOver.load() && SdkHostRuns()) {
        bool expected = false;
        // What the fallback still holds came first, so it runs first.
        if (state.handedOver.compare_exchange_strong(expected, true))
            Utility::ThreadUtility::ExecuteOnMainThread(&HandOver);
    }
    if (state.handedOver.load()) {
        Utility::ThreadUtility::ExecuteOnMainThread(std::move(callback));
        return;
    }
    RemoteConfigEngineBehaviourHost::SetCallback(std::move(callback), std::move(name));
    // The SDK's host may have taken over while this was added: let it run what was left behind.
    if (state.handedOver.load()) Utility::ThreadUtility::ExecuteOnMainThread(&RunPending);
}

void RemoteConfigEngineBehaviourHostHandler::CreateRemoteConfigEngineBehaviourHost() {
    auto& state = State();
    if (state.hostCreated || state.handedOver.load()) return;
    try {
        auto& object = ::Engine::SceneObject::Create(HostObjectName);
        state.host = &object.AddComponent<RemoteConfigEngineBehaviourHost>();
        ::Engine::Object::KeepAcrossSceneLoads(object);
        state.hostCreated = true;
    } catch (const std::exception&) {
        std::throw_with_nested(std::runtime_error("Failed to create RemoteConfigEngineBehaviourHost."));
    }
}

void RemoteConfigEngineBehaviourHostHandler::RegisterLoadHook() {
    using ::Engine::SceneManager;
    auto& state = State();
    SceneManager::RemoveLoadHook(state.loadHook);
    state.loadHook = 0;
    // Too late for the hook: whoever starts the remote config after the first scene makes the host.
    if (SceneManager::isFirstSceneLoaded()) return;
    state.loadHook = SceneManager::AddLoadHook(::Engine::LoadHookPoint::BeforeFirstScene,
                                               [] { CreateRemoteConfigEngineBehaviourHost(); });
}

bool RemoteConfigEngineBehaviourHostHandler::HasFallbackHost() { return State().host.get() != nullptr; }

void RemoteConfigEngineBehaviourHostHandler::ResetForTests() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.pending.clear();
    }
    state.handedOver = false;
    state.host = nullptr;
    state.hostCreated = false;
    ::Engine::SceneManager::RemoveLoadHook(state.loadHook);
    state.loadHook = 0;
}

}  // namespace Vantorin::Firebase
