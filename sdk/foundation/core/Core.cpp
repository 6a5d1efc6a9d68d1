/*
 * Keeps the SDK's run-time state in one static object and drives start, stop and lookup through
 * it. Most public calls first go through EnsureStarted, which once registers the load hooks and
 * may begin an automatic start. CoreInitializer does the actual starting and stopping and reaches
 * the typed slots through callbacks built here, while the accessors read those same slots. A start
 * raises its event, loads the local configuration and ends in success or failure; Deinitialize
 * first lets the state service shut down, whereas ShutDown goes straight to the initializer.
 */
#include "sdk/foundation/core/Core.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/CoreInitializer.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/core/InputService.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <atomic>

namespace Vantorin {
namespace {

using Initialization::CoreInitializer;
using Initialization::CoreSlot;

// A null pointer means that nothing is placed in that slot, so users such as RequestBack test it
// first.
struct Slots {
    std::shared_ptr<Vantorin::Config> config;
    std::shared_ptr<Data::IDataService> data;
    std::shared_ptr<Vantorin::Engine::IEngineBehaviourHostService> engineBehaviourHost;
    std::shared_ptr<IActivityService> activity;
    std::shared_ptr<States::IStateService> states;
    std::shared_ptr<Input::IInputService> input;
    std::shared_ptr<Assets::IAssetsService> assets;
    std::shared_ptr<Advertisements::IAdvertsService> adverts;
    std::shared_ptr<Audio::IAudioService> audio;
    std::shared_ptr<Localization::ILocalizationService> localization;
    std::shared_ptr<Plugins::IPluginsService> plugins;
    std::shared_ptr<UI::IUIService> ui;
    std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> loggerConfigurator;
    std::shared_ptr<Initialization::IRemoteConfigHandler> remoteConfigHandler;
};

// Declared so that the events outlive the services and handlers that subscribe to them.
struct CoreState {
    ::Engine::Event<> willInitialize, initializationSucceeded, initializationFailed, willDeinitialize, deinitialized;
    std::atomic<bool> started{false};
    std::atomic<bool> isShuttingDown{false};
    std::atomic<bool> isDeinitializing{false};
    Slots slots;
    // Identifies the scene made by Core::Scene(); -1 until one has been made.
    int sceneHandle = -1;
    std::unique_ptr<CoreInitializer> initializer;
    // Kept so that a repeated registration or a test reset can remove exactly these hooks.
    std::vector<::Engine::SceneManager::LoadHookId> loadHooks;
};

// Built on first use, so it is ready even when another static object's constructor calls into
// Core.
CoreState& State() {
    static CoreState state;
    return state;
}

// Turns one member of Slots into the untyped form the initializer works with. The callbacks
// capture only the member pointer and look up State() on each call.
template <class T>
CoreSlot SlotOf(std::shared_ptr<T> Slots::*member, bool service) {
    CoreSlot slot;
    slot.type = ::Engine::TypeRegistry::Instance().Of<T>();
    slot.set = [member](const std::shared_ptr<void>& value) {
        // This cast is unchecked: the void pointer must have been made from a pointer to T itself,
        // because one made from a derived class may have a different address.
        State().slots.*member = std::static_pointer_cast<T>(value);
    };
    slot.get = [member]() -> std::shared_ptr<void> { return State().slots.*member; };
    // Types that do not derive from ICoreService get no offer callback, as the cast inside would
    // have no use for them; the flag leaves out others at run time.
    if constexpr (std::is_base_of_v<ICoreService, T>) {
        if (service)
            slot.offer = [member](const std::shared_ptr<ICoreService>& instance) {
                auto seen = std::dynamic_pointer_cast<T>(instance);
                // A matching instance replaces the occupant and null empties the slot, though null
                // still returns false. An instance of another type changes nothing: a pure audio
                // service offered to the ui slot gives a null seen, and the present UI service
                // stays.
                if (!instance || seen) State().slots.*member = seen;
                return seen != nullptr;
            };
    }
    return slot;
}

// A new member of Slots needs an entry here too, since this list is all the initializer learns
// about the slots.
std::vector<CoreSlot> CoreSlots() {
    return {SlotOf(&Slots::config, false),
            SlotOf(&Slots::data, true),
            SlotOf(&Slots::engineBehaviourHost, true),
            SlotOf(&Slots::activity, true),
            SlotOf(&Slots::states, true),
            SlotOf(&Slots::input, true),
            SlotOf(&Slots::assets, true),
            SlotOf(&Slots::adverts, true),
            SlotOf(&Slots::audio, true),
            SlotOf(&Slots::localization, true),
            SlotOf(&Slots::plugins, true),
            SlotOf(&Slots::ui, true),
            SlotOf(&Slots::loggerConfigurator, true),
            SlotOf(&Slots::remoteConfigHandler, false)};
}

// Types are registered before CoreSlots runs because SlotOf looks each slot's type up in the
// registry. After ResetForTests the next call comes through here again, so RegisterFoundationTypes
// can run more than once in a process.
CoreInitializer& Initializer() {
    auto& state = State();
    if (!state.initializer) {
        RegisterFoundationTypes();
        state.initializer =
            std::make_unique<CoreInitializer>(::Engine::TypeRegistry::Instance().Of<Core>(), CoreSlots());
    }
    return *state.initializer;
}

}  // namespace

void Core::EnsureStarted() {
    auto& state = State();
    if (state.started.load(std::memory_order_acquire)) return;
    // The exchange lets a single caller through. The flag is set before the work because
    // Initialize calls EnsureStarted again; setting it afterwards would recurse without end.
    // Returning from here therefore does not mean that the SDK is initialised.
    if (state.started.exchange(true)) return;
    RegisterSdkLoadHooks();
    TryInitializeAutomatically();
}

void Core::TryInitializeAutomatically() {
    auto& initializer = Initializer();
    // Loaded before the next line asks whether to start, because that choice belongs to the
    // configuration.
    initializer.InitializeLocalConfig();
    if (initializer.InitializeAutomatically()) Initialize();
}

void Core::Initialize() { Initialize(nullptr); }

void Core::Initialize(std::function<void(bool)> callback) {
    EnsureStarted();
    auto& initializer = Initializer();
    if (initializer.IsInitialized() || initializer.IsInitializing()) return;
    State().willInitialize.Raise();
    // On an automatic start this is the second call, after the one in TryInitializeAutomatically;
    // a new start after Deinitialize reaches only this one.
    initializer.InitializeLocalConfig();
    // The lifecycle event is raised before the caller's callback runs, on success and on failure
    // alike.
    initializer.Initialize([callback = std::move(callback)](bool result) {
        if (result)
            OnInitializationSucceeded();
        else
            OnInitializationFailed();
        if (callback) callback(result);
    });
}

void Core::OnInitializationSucceeded() {
    // Runs before the event, so its handlers find the state service already told to start.
    if (auto states = State().slots.states) states->StartUp();
    State().initializationSucceeded.Raise();
}

void Core::OnInitializationFailed() { State().initializationFailed.Raise(); }

void Core::Deinitialize() { Deinitialize(nullptr); }

void Core::Deinitialize(std::function<void()> callback) {
    EnsureStarted();
    auto& state = State();
    state.willDeinitialize.Raise();
    // Set after the event, so willDeinitialize handlers still see IsDeinitializing() as false and
    // the services in their slots.
    state.isDeinitializing = true;
    // With a state service, everything further waits until its ShutDown calls back; until then the
    // services stay in place and the flag stays true.
    if (auto states = state.slots.states)
        states->ShutDown([callback = std::move(callback)] { OnShutDown(callback); });
    else
        OnShutDown(std::move(callback));
}

void Core::OnShutDown(std::function<void()> callback) {
    // Scene() creates the scene if it is not loaded, so this loop needs no check for a missing
    // one.
    for (::Engine::SceneObject* root : Scene().GetRootSceneObjects()) ::Engine::Object::Destroy(root);
    Initializer().Deinitialize(true, [callback = std::move(callback)] {
        // Lowered before the event and the callback, so neither sees a stop still in progress.
        State().isDeinitializing = false;
        State().deinitialized.Raise();
        if (callback) callback();
    });
}

void Core::ShutDown(bool clearServiceInstances) { ShutDown(clearServiceInstances, nullptr); }

void Core::ShutDown(bool clearServiceInstances, std::function<void()> callback) {
    EnsureStarted();
    auto& state = State();
    // Set before the event, unlike isDeinitializing, so a willDeinitialize handler can tell the
    // two ways of stopping apart: IsShuttingDown() is true here and false under a plain
    // Deinitialize.
    state.isShuttingDown = true;
    state.willDeinitialize.Raise();
    state.isDeinitializing = true;
    Initializer().Deinitialize(clearServiceInstances, [callback = std::move(callback)] {
        State().isDeinitializing = false;
        State().isShuttingDown = false;
        State().deinitialized.Raise();
        if (callback) callback();
    });
}

void Core::RequestBack() {
    EnsureStarted();
    // Local copies keep both services alive even if handling the request empties their slots.
    const auto ui = State().slots.ui;
    const auto states = State().slots.states;
    if (!ui) {
        if (states) states->ProcessBackRequest();
        return;
    }
    // The cast also gives null when no window has the focus, so that case falls through to the
    // state service just like a window that does not handle back requests. Only without a state
    // service is the UI service asked to hide the window.
    if (auto handler = std::dynamic_pointer_cast<UI::IBackRequestHandler>(ui->GetCurrentFocusedWindow())) {
        handler->ProcessBackRequest();
        return;
    }
    if (states)
        states->ProcessBackRequest();
    else
        ui->HideCurrentFocusedWindow();
}

bool Core::IsInitialized() {
    EnsureStarted();
    return Initializer().IsInitialized();
}
bool Core::IsInitializing() {
    EnsureStarted();
    return Initializer().IsInitializing();
}
bool Core::IsShuttingDown() {
    EnsureStarted();
    return State().isShuttingDown;
}
bool Core::IsDeinitializing() {
    EnsureStarted();
    return State().isDeinitializing;
}

std::shared_ptr<Vantorin::Config> Core::Config() {
    EnsureStarted();
    return State().slots.config;
}

void Core::SetConfig(std::shared_ptr<Vantorin::Config> config) { State().slots.config = std::move(config); }

::Engine::Scene& Core::Scene() {
    EnsureStarted();
    auto& state = State();
    // Matches by handle, not by name, so another scene called "Core" is not mistaken for this one.
    // If the remembered scene has been unloaded, nothing matches and a new one takes over its
    // handle.
    for (int i = 0; i < ::Engine::SceneManager::sceneCount(); ++i) {
        ::Engine::Scene& scene = ::Engine::SceneManager::GetSceneAt(i);
        if (scene.handle() == state.sceneHandle && scene.isLoaded()) return scene;
    }
    ::Engine::Scene& created = ::Engine::SceneManager::CreateScene("Core");
    state.sceneHandle = created.handle();
    return created;
}

// Each accessor returns a shared pointer by value, so a caller that stores it keeps the service
// object alive after its slot is cleared. The result is null while the slot is empty.
#define VANTORIN_CORE_SLOT(Name, member, Type) \
    std::shared_ptr<Type> Core::Name() {       \
        EnsureStarted();                       \
        return State().slots.member;           \
    }
VANTORIN_CORE_SLOT(Data, data, Data::IDataService)
VANTORIN_CORE_SLOT(EngineBehaviourHost, engineBehaviourHost, Vantorin::Engine::IEngineBehaviourHostService)
VANTORIN_CORE_SLOT(Activity, activity, IActivityService)
VANTORIN_CORE_SLOT(States, states, States::IStateService)
VANTORIN_CORE_SLOT(Input, input, Vantorin::Input::IInputService)
VANTORIN_CORE_SLOT(Assets, assets, Vantorin::Assets::IAssetsService)
VANTORIN_CORE_SLOT(Adverts, adverts, Advertisements::IAdvertsService)
VANTORIN_CORE_SLOT(Audio, audio, Vantorin::Audio::IAudioService)
VANTORIN_CORE_SLOT(Localization, localization, Vantorin::Localization::ILocalizationService)
VANTORIN_CORE_SLOT(Plugins, plugins, Vantorin::Plugins::IPluginsService)
VANTORIN_CORE_SLOT(UI, ui, Vantorin::UI::IUIService)
VANTORIN_CORE_SLOT(LoggerConfigurator, loggerConfigurator, FilteredLoggerConfigurator::ILoggerConfiguratorService)
VANTORIN_CORE_SLOT(RemoteConfigHandler, remoteConfigHandler, Initialization::IRemoteConfigHandler)
#undef VANTORIN_CORE_SLOT

#define VANTORIN_CORE_EVENT(Name, member) \
    ::Engine::Event<>& Core::Name() {     \
        EnsureStarted();                  \
        return State().member;            \
    }
VANTORIN_CORE_EVENT(WillInitialize, willInitialize)
VANTORIN_CORE_EVENT(InitializationSucceeded, initializationSucceeded)
VANTORIN_CORE_EVENT(InitializationFailed, initializationFailed)
VANTORIN_CORE_EVENT(WillDeinitialize, willDeinitialize)
VANTORIN_CORE_EVENT(Deinitialized, deinitialized)
#undef VANTORIN_CORE_EVENT

std::shared_ptr<ICoreService> Core::FindService(const std::type_info& asked,
                                                const std::function<bool(ICoreService*)>& isAsked) {
    EnsureStarted();
    return Initializer().FindService(::Engine::TypeRegistry::Instance().Of(asked), isAsked);
}

void Core::SetServices(std::vector<std::shared_ptr<ICoreService>> services) {
    // Makes later EnsureStarted calls return at once, which skips the load hooks as well as the
    // automatic start.
    State().started = true;
    Initializer().PlaceServices(std::move(services));
}

// Leaves the started flag alone, so after SetServices an automatic start stays off until
// ResetForTests.
void Core::ClearServices() { Initializer().PlaceServices(std::nullopt); }

// The limit belongs to the CoreInitializer class, so setting it neither needs nor creates an
// initializer.
void Core::LimitServiceDiscoveryTo(std::optional<std::vector<std::string>> assemblyNames) {
    CoreInitializer::LimitDiscoveryTo(std::move(assemblyNames));
}

void Core::ResetForTests() {
    auto& state = State();
    state.initializer.reset();
    state.slots = Slots();
    state.sceneHandle = -1;
    state.isShuttingDown = false;
    state.isDeinitializing = false;
    for (auto* event : {&state.willInitialize, &state.initializationSucceeded, &state.initializationFailed,
                        &state.willDeinitialize, &state.deinitialized})
        event->Clear();
    // A hook left behind could still fire after the reset and start the SDK through
    // IsInitialized().
    for (const auto id : state.loadHooks) ::Engine::SceneManager::RemoveLoadHook(id);
    state.loadHooks.clear();
    Exceptions::Deinitialize();
    // Lowered last: code run by the steps above, such as a service's destructor, may call into
    // Core and would otherwise begin a start in the middle of the reset.
    state.started = false;
}

void RegisterSdkLoadHooks() {
    auto& state = State();
    // EnsureStarted and outside callers can both get here; without the removal each hook would run
    // once per registration.
    for (const auto id : state.loadHooks) ::Engine::SceneManager::RemoveLoadHook(id);
    state.loadHooks.clear();
    using ::Engine::LoadHookPoint;
    using ::Engine::SceneManager;
    // Too late for the hooks, so their work is done directly and the calling thread is recorded as
    // the main one. Nothing is started here: EnsureStarted does that itself after this call, and
    // for other callers the first use of Core does.
    if (SceneManager::isFirstSceneLoaded()) {
        Engine::Application::CacheRuntimeValues();
        Utility::ThreadUtility::SetMainThreadId();
        return;
    }
    state.loadHooks.push_back(
        SceneManager::AddLoadHook(LoadHookPoint::BeforeFirstScene, [] { Engine::Application::CacheRuntimeValues(); }));
    state.loadHooks.push_back(
        SceneManager::AddLoadHook(LoadHookPoint::AfterFirstScene, [] { Utility::ThreadUtility::SetMainThreadId(); }));
    // Starts the SDK at the latest now, if nothing touched Core earlier.
    state.loadHooks.push_back(
        SceneManager::AddLoadHook(LoadHookPoint::AfterFirstScene, [] { (void)Core::IsInitialized(); }));
}

}  // namespace Vantorin
