#include "sdk/foundation/webconfigurator/PluginsRemoteConfigHandler.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Initialization {

PluginsRemoteConfigHandler::~PluginsRemoteConfigHandler() { Unsubscribe(); }

void PluginsRemoteConfigHandler::Initialize(std::function<void()> configDownloadedCallback) {
    const auto config = Core::Config();
    const auto node = config ? config->GetConfigNode<PluginsRemoteHandlerConfig>(PluginsRemoteHandlerConfig::ConfigKey)
                             : std::make_shared<PluginsRemoteHandlerConfig>();
    coreDiffKey = node ? node->coreDiffKey : std::string();
    if (!coreDiffKey.empty() && !coreInitializedToken) {
        std::weak_ptr<PluginsRemoteConfigHandler> weak = weak_from_this();
        coreInitialized = &Core::InitializationSucceeded();
        coreInitializedToken = coreInitialized->Add([weak] {
            if (auto self = weak.lock()) self->OnCoreInitialized();
        });
    }
    if (configDownloadedCallback) configDownloadedCallback();
}

void PluginsRemoteConfigHandler::OnCoreInitialized() {
    const auto facade = Core::Plugins();
    if (!facade) return;
    plugins = facade;
    if (facade->IsInitialized()) {
        OnPluginsReady();
        return;
    }
    facade->Initialized().Remove(pluginsInitializedToken);
    std::weak_ptr<PluginsRemoteConfigHandler> weak = weak_from_this();
    pluginsInitializedToken = facade->Initialized().Add([weak] {
        if (auto self = weak.lock()) self->OnPluginsReady();
    });
}

void PluginsRemoteConfigHandler::OnPluginsReady() {
    const auto facade = plugins.lock();
    if (!facade) return;
    facade->Initialized().Remove(pluginsInitializedToken);
    pluginsInitializedToken = 0;
    TryApplyPatch();
    if (auto* remote = facade->Config()) {
        remote->NewConfigDownloaded().Remove(newConfigToken);
        std::weak_ptr<PluginsRemoteConfigHandler> weak = weak_from_this();
        newConfigToken = remote->NewConfigDownloaded().Add([weak] {
            if (auto self = weak.lock()) self->TryApplyPatch();
        });
    }
}

void PluginsRemoteConfigHandler::TryApplyPatch() {
    const auto facade = plugins.lock();
    auto* remote = facade ? facade->Config() : nullptr;
    if (!remote) return;
    const std::string patch = remote->GetParameter(coreDiffKey, "");
    if (patch.empty()) return;
    try {
        ConfigTools::ApplyPatch(patch, true);
    } catch (const std::exception& error) {
        Log::Error(std::string("Cannot apply config diff from the remote config plug-in: ") + error.what());
    }
}

void PluginsRemoteConfigHandler::Unsubscribe() {
    // Core's own event outlives every handler it holds.
    if (coreInitialized) coreInitialized->Remove(coreInitializedToken);
    coreInitialized = nullptr;
    coreInitializedToken = 0;
    if (const auto facade = plugins.lock()) {
        facade->Initialized().Remove(pluginsInitializedToken);
        if (auto* remote = facade->Config()) remote->NewConfigDownloaded().Remove(newConfigToken);
    }
    pluginsInitializedToken = 0;
    newConfigToken = 0;
}

void PluginsRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    Unsubscribe();
    if (callback) callback();
}

}  // namespace Vantorin::Initialization
