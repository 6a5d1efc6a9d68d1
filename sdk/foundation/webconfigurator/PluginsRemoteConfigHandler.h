#pragma once

#include "platform/core/Event.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/ServiceContracts.h"

#include <memory>
#include <string>

namespace Vantorin::Initialization {

// The "PluginsRemoteHandlerConfig" section: the remote parameter of the plug-ins that holds the
// configuration patch; empty turns the handler off.
class PluginsRemoteHandlerConfig : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "PluginsRemoteHandlerConfig";
    std::string coreDiffKey = "CORE_CONFIG_DIFF";
    std::string Key() const override { return ConfigKey; }
};

// Takes a permanent configuration patch from the plug-ins' remote parameters once Core has started,
// and again each time the plug-ins download new ones. Never holds up start-up.
class PluginsRemoteConfigHandler : public IRemoteConfigHandler,
                                   public std::enable_shared_from_this<PluginsRemoteConfigHandler> {
public:
    ~PluginsRemoteConfigHandler() override;

    bool IsAwaitable() const override { return false; }
    void Initialize(std::function<void()> configDownloadedCallback) override;
    void Deinitialize(std::function<void()> callback) override;

    const std::string& CoreDiffKey() const { return coreDiffKey; }

private:
    void OnCoreInitialized();
    void OnPluginsReady();
    void TryApplyPatch();
    void Unsubscribe();

    std::string coreDiffKey;
    ::Engine::Event<>* coreInitialized_ = nullptr;
    ::Engine::EventToken coreInitializedToken_ = 0;
    ::Engine::EventToken pluginsInitializedToken_ = 0;
    ::Engine::EventToken newConfigToken_ = 0;
    // What the plug-in subscriptions were made on, so they can be removed there.
    std::weak_ptr<Plugins::IPluginsService> plugins_;
};

}  // namespace Vantorin::Initialization
