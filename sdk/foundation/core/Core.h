#pragma once

// Code that includes this header names the engine layer as ::Engine: inside Vantorin, Engine means
// the SDK's own namespace (the host service's).

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Engine {
class Scene;
class TypeInfo;
}  // namespace Engine

namespace Vantorin {

class Config;
class IActivityService;

namespace Initialization {
class IRemoteConfigHandler;
}
namespace Data {
class IDataService;
}
namespace Engine {
class IEngineBehaviourHostService;
}
namespace States {
class IStateService;
}
namespace Input {
class IInputService;
}
namespace Assets {
class IAssetsService;
}
namespace Advertisements {
class IAdvertsService;
}
namespace Audio {
class IAudioService;
}
namespace Localization {
class ILocalizationService;
}
namespace Plugins {
class IPluginsService;
}
namespace UI {
class IUIService;
}
namespace FilteredLoggerConfigurator {
class ILoggerConfiguratorService;
}

// The SDK's service locator: the one way into the SDK's services, the configuration and the SDK's
// start and stop. The first use of any member starts the SDK (unless the configuration says
// otherwise), as does the engine's load hook after the first scene. Main thread, except GetService
// and the events' subscriptions.
class Core {
public:
    // The first service, in start-up order, whose type is T or derives from or implements it; null
    // before the first start, after deinitialisation, and when none matches.
    template <class T>
    static std::shared_ptr<T> GetService() {
        return std::dynamic_pointer_cast<T>(
            FindService(typeid(T), [](ICoreService* service) { return dynamic_cast<T*>(service) != nullptr; }));
    }
    template <class T>
    static std::shared_ptr<T> GetModule() {
        return GetService<T>();
    }

    static void Initialize();
    // Ignored (no callback, no event) while the SDK is starting or started.
    static void Initialize(std::function<void(bool result)> callback);
    // Stops every service in reverse start-up order and destroys the root objects of the "Core" scene.
    static void Deinitialize();
    static void Deinitialize(std::function<void()> callback);
    // Stops the services without asking the state service or touching the "Core" scene; without
    // clearing, the typed slots keep the stopped services.
    static void ShutDown(bool clearServiceInstances);
    static void ShutDown(bool clearServiceInstances, std::function<void()> callback);
    // Hands the back request to the focused window, else to the state service.
    static void RequestBack();

    static bool IsInitialized();
    static bool IsInitializing();
    static bool IsShuttingDown();
    static bool IsDeinitializing();

    // The loaded configuration (kept after deinitialisation until a new start loads it anew).
    static std::shared_ptr<Vantorin::Config> Config();
    // Replaces the loaded configuration (what configuration patches merge into); starts nothing.
    static void SetConfig(std::shared_ptr<Vantorin::Config> config);
    // The SDK's own scene "Core" (created when it is not loaded).
    static ::Engine::Scene& Scene();

    static std::shared_ptr<Data::IDataService> Data();
    static std::shared_ptr<Vantorin::Engine::IEngineBehaviourHostService> EngineBehaviourHost();
    static std::shared_ptr<IActivityService> Activity();
    static std::shared_ptr<States::IStateService> States();
    static std::shared_ptr<Vantorin::Input::IInputService> Input();
    static std::shared_ptr<Assets::IAssetsService> Assets();
    static std::shared_ptr<Advertisements::IAdvertsService> Adverts();
    static std::shared_ptr<Audio::IAudioService> Audio();
    static std::shared_ptr<Localization::ILocalizationService> Localization();
    static std::shared_ptr<Vantorin::Localization::ILocalizationService> Locale() { return Localization(); }
    static std::shared_ptr<Plugins::IPluginsService> Plugins();
    static std::shared_ptr<Vantorin::UI::IUIService> UI();
    static std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> LoggerConfigurator();
    static std::shared_ptr<Initialization::IRemoteConfigHandler> RemoteConfigHandler();

    static ::Engine::Event<>& WillInitialize();
    static ::Engine::Event<>& InitializationSucceeded();
    static ::Engine::Event<>& InitializationFailed();
    static ::Engine::Event<>& WillDeinitialize();
    static ::Engine::Event<>& Deinitialized();

    // For tests: ready services answer GetService (in this order) and fill the typed slots they
    // implement, in place of a start; no automatic start follows. ClearServices removes them.
    static void SetServices(std::vector<std::shared_ptr<ICoreService>> services);
    static void ClearServices();
    // For tests: only services registered by these units take part in a start; none: all of them.
    static void LimitServiceDiscoveryTo(std::optional<std::vector<std::string>> assemblyNames);
    // For tests: back to the state at process start (services dropped unstopped, configuration,
    // flags and lifecycle handlers gone), so the next use starts the SDK anew.
    static void ResetForTests();

private:
    friend void RegisterSdkLoadHooks();

    static void EnsureStarted();
    static void TryInitializeAutomatically();
    static void OnInitializationSucceeded();
    static void OnInitializationFailed();
    static void OnShutDown(std::function<void()> callback);
    static std::shared_ptr<ICoreService> FindService(const std::type_info& asked,
                                                     const std::function<bool(ICoreService*)>& isAsked);
};

// Registers the SDK's start-up hooks with the engine: before the first scene the engine's values are
// captured; after it the main thread is recorded and the SDK starts if nothing started it earlier.
// Registering again replaces the earlier hooks; when the first scene has already loaded, the main
// thread is recorded at once.
void RegisterSdkLoadHooks();

}  // namespace Vantorin
