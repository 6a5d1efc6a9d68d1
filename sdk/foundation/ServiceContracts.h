#pragma once

// The contracts behind Core's typed slots, with the few operations the SDK's foundation calls on
// them. Services that implement them add the rest of their surface.

#include "platform/core/Event.h"
#include "sdk/foundation/CoreServiceContracts.h"
#include "sdk/foundation/IAssetsService.h"

#include <functional>
#include <memory>
#include <string>

namespace Vantorin {

class IActivityService : public virtual ICoreService {};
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
class IStateService : public virtual ICoreService {
public:
    virtual void StartUp() = 0;
    virtual void ShutDown(std::function<void()> callback) = 0;
    virtual void ProcessBackRequest() = 0;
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
class IUIService : public virtual ICoreService {
public:
    // The focused window, or null.
    virtual std::shared_ptr<IWindow> GetCurrentFocusedWindow() = 0;
    virtual void HideCurrentFocusedWindow() = 0;
};
}  // namespace UI

namespace FilteredLoggerConfigurator {
class ILoggerConfiguratorService : public virtual ICoreService {};
}  // namespace FilteredLoggerConfigurator

namespace Localization {
class ILocalizationService : public virtual ICoreService {};
}  // namespace Localization

namespace Audio {
class IAudioService : public virtual ICoreService {};
}  // namespace Audio

namespace Advertisements {
class IAdvertsService : public virtual ICoreService {};
}  // namespace Advertisements

namespace Data {
class IDataService : public virtual ICoreService {};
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
class IPluginsService : public virtual ICoreService {
public:
    virtual ::Engine::Event<>& Initialized() = 0;
    virtual ITracking* Tracking() = 0;
    virtual IConfig* Config() = 0;
};
}  // namespace Plugins

}  // namespace Vantorin
