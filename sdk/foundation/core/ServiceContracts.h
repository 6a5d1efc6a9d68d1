#pragma once

// The contracts behind Core's typed slots, with the few operations the SDK's foundation calls on
// them. Services that implement them add the rest of their surface.

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"
#include "sdk/foundation/assets/IAssetsService.h"
#include "sdk/foundation/localization/LocalizationContracts.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace Vantorin {

template <class T>
class SmartProperty;

// The counted activity mode: entered by pairs of Enter and Exit, established by the first entry and
// ended by the last exit. Callbacks answer with the outcome.
class IActivityService : public virtual ICoreService {
public:
    using Callback = std::function<void(bool result)>;
    virtual bool IsEntered() const = 0;
    virtual void Enter(bool withTransition, Callback callback) = 0;
    virtual void Enter(bool withTransition) = 0;
    virtual void Enter(Callback callback) = 0;
    virtual void Enter() = 0;
    virtual void Exit(bool withTransition, Callback callback) = 0;
    virtual void Exit(Callback callback) = 0;
    virtual void Exit(bool withTransition) = 0;
    virtual void Exit() = 0;
};
using IActivityModule [[deprecated("Use IActivityService")]] = IActivityService;
class IDateTimeProviderService : public virtual ICoreService {};

namespace Initialization {

// A source of configuration diffs, started before the services.
class IRemoteConfigHandler {
public:
    virtual ~IRemoteConfigHandler() = default;
    // Start-up waits for the handler only when it is awaitable (and "waitForRemoteConfig" is set).
    virtual bool IsAwaitable() const = 0;
    virtual void Initialize(std::function<void()> configDownloadedCallback) = 0;
    virtual void Deinitialize(std::function<void()> callback) = 0;
};

}  // namespace Initialization

namespace States {
// A state of the state machine.
class IState {
public:
    virtual ~IState() = default;
    virtual std::string Identifier() const = 0;
    // Raised with the state when it is left.
    virtual ::Engine::Event<std::shared_ptr<IState>>& Exited() = 0;
};
using StateSwitchAction =
    std::function<void(std::shared_ptr<IState> previousActiveState, std::shared_ptr<IState> currentActiveState)>;
class IStateService : public virtual ICoreService {
public:
    virtual void StartUp() = 0;
    virtual void ShutDown(std::function<void()> callback) = 0;
    virtual void ProcessBackRequest() = 0;
    virtual bool IsStarted() const = 0;
    virtual bool IsShuttingDown() const = 0;
    virtual bool IsSwitchingState() const = 0;
    virtual ::Engine::Event<>& StartSucceeded() = 0;
    // (previous active state, current active state); either may be null.
    virtual ::Engine::Event<std::shared_ptr<IState>, std::shared_ptr<IState>>& ActiveStateChanged() = 0;
    virtual void EnterState(const std::string& stateIdentifier) = 0;
    virtual void ExitState(const std::shared_ptr<IState>& state) = 0;
};
}  // namespace States

namespace UI {
// A window of the window service.
class IWindow {
public:
    virtual ~IWindow() = default;
};
// A window that answers the back request itself.
class IBackRequestHandler {
public:
    virtual ~IBackRequestHandler() = default;
    virtual void ProcessBackRequest() = 0;
};
// What a shown element of the window service offers; callbacks answer when a step ends.
class IUIElement {
public:
    using Callback = std::function<void()>;
    virtual ~IUIElement() = default;
    virtual bool IsVisible() const = 0;
    virtual bool IsHidden() const = 0;
    virtual bool IsShowing() const = 0;
    virtual bool IsHiding() const = 0;
    virtual bool IsRegisteredInShowQueue() const = 0;
    virtual bool IsRegisteredInHideQueue() const = 0;
    virtual void Show() = 0;
    virtual void Show(Callback successCallback, Callback failCallback) = 0;
    virtual void ShowWithoutTransition() = 0;
    virtual void ShowWithoutTransition(Callback successCallback, Callback failCallback) = 0;
    virtual void Hide() = 0;
    virtual void Hide(Callback successCallback, Callback failCallback) = 0;
    virtual void HideWithoutTransition() = 0;
    virtual void HideWithoutTransition(Callback successCallback, Callback failCallback) = 0;
};
// The blocking window shown while the activity is entered.
class IActivityWindow : public virtual IWindow, public virtual IUIElement {};
class IUIService : public virtual ICoreService {
public:
    // The focused window, or null.
    virtual std::shared_ptr<IWindow> GetCurrentFocusedWindow() = 0;
    virtual void HideCurrentFocusedWindow() = 0;
    // The window of that contract, or null.
    virtual std::shared_ptr<IWindow> GetWindow(const std::type_info& windowContract) = 0;
    virtual std::shared_ptr<IWindow> GetWindow(const std::string& key) = 0;
    template <class T>
    std::shared_ptr<T> GetWindow() {
        return std::dynamic_pointer_cast<T>(GetWindow(typeid(T)));
    }
};
}  // namespace UI

namespace FilteredLoggerConfigurator {
class LoggerConfiguratorConfigNode;
class ILoggerConfiguratorService : public virtual ICoreService {
public:
    // The logger configuration node in effect; null before the logger has loaded one.
    virtual std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() const = 0;
};
}  // namespace FilteredLoggerConfigurator

namespace Audio {
class IAudioService : public virtual ICoreService {};
}  // namespace Audio

namespace Advertisements {
class IAdvertsService : public virtual ICoreService {};
}  // namespace Advertisements

namespace Data {
class IDataService : public virtual ICoreService {
public:
    // The stored property of that name, or null when the data has none.
    virtual std::shared_ptr<SmartProperty<std::string>> GetStringProperty(const std::string& propertyKey) = 0;
    virtual std::shared_ptr<SmartProperty<bool>> GetBoolProperty(const std::string& propertyKey) = 0;
};
}  // namespace Data

namespace Plugins {
class ITracking {
public:
    virtual ~ITracking() = default;
    virtual void LogEvent(const std::string& eventName) = 0;
};
// The plug-ins' remote parameters.
class IConfig {
public:
    virtual ~IConfig() = default;
    virtual std::string GetParameter(const std::string& key, const std::string& defaultValue) = 0;
    virtual ::Engine::Event<>& NewConfigDownloaded() = 0;
};
// The plug-ins' device part.
class ISystem {
public:
    virtual ~ISystem() = default;
    virtual ::Engine::Event<>& DisableAllTouches() = 0;
    virtual ::Engine::Event<>& EnableAllTouches() = 0;
};
class IPluginsService : public virtual ICoreService {
public:
    virtual ::Engine::Event<>& Initialized() = 0;
    // Null when the plug-ins have no device part.
    virtual ISystem* System() = 0;
    virtual ITracking* Tracking() = 0;
    virtual IConfig* Config() = 0;
};
}  // namespace Plugins

}  // namespace Vantorin
