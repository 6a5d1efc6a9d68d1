/*
 * Applies a configuration patch kept in a remote parameter of the plug-ins, moving through three
 * events: Core's start, the plug-ins' readiness and each new download. Each stage subscribes to
 * the next and keeps its token, so that Unsubscribe can undo whatever stages were reached. The
 * callbacks hold the handler weakly, so it must be owned by a std::shared_ptr before Initialize.
 */
#include "sdk/foundation/webconfigurator/PluginsRemoteConfigHandler.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Initialization {

PluginsRemoteConfigHandler::~PluginsRemoteConfigHandler() { Unsubscribe(); }

void PluginsRemoteConfigHandler::Initialize(std::function<void()> configDownloadedCallback) {
    const auto config = Core::Config();
    // With no configuration at all the default key "CORE_CONFIG_DIFF" applies; a null node gives
    // an empty key, which leaves the handler off.
    const auto node = config ? config->GetConfigNode<PluginsRemoteHandlerConfig>(PluginsRemoteHandlerConfig::ConfigKey)
                             : std::make_shared<PluginsRemoteHandlerConfig>();
    coreDiffKey = node ? node->coreDiffKey : std::string();
    // The token check keeps a second Initialize from subscribing twice.
    if (!coreDiffKey.empty() && !coreInitializedToken_) {
        std::weak_ptr<PluginsRemoteConfigHandler> weak = weak_from_this();
        coreInitialized_ = &Core::InitializationSucceeded();
        coreInitializedToken_ = coreInitialized_->Add([weak] {
            if (auto self = weak.lock()) self->OnCoreInitialized();
        });
    }
    // Called at once, before any patch has been looked for, so the caller does not wait for the
    // plug-ins.
    if (configDownloadedCallback) configDownloadedCallback();
}

void PluginsRemoteConfigHandler::OnCoreInitialized() {
    const auto facade = Core::Plugins();
    if (!facade) return;
    plugins_ = facade;
    // Plug-ins that are already up may not raise Initialized again, so the next stage runs
    // directly.
    if (facade->IsInitialized()) {
        OnPluginsReady();
        return;
    }
    // Removing the old token first leaves one subscription if Core's event is raised again.
    facade->Initialized().Remove(pluginsInitializedToken_);
    std::weak_ptr<PluginsRemoteConfigHandler> weak = weak_from_this();
    pluginsInitializedToken_ = facade->Initialized().Add([weak] {
        if (auto self = weak.lock()) self->OnPluginsReady();
    });
}

void PluginsRemoteConfigHandler::OnPluginsReady() {
    const auto facade = plugins_.lock();
    if (!facade) return;
    facade->Initialized().Remove(pluginsInitializedToken_);
    pluginsInitializedToken_ = 0;
    // Values already present are applied now; the subscription below covers only later downloads.
    TryApplyPatch();
    if (auto* remote = facade->Config()) {
        remote->NewConfigDownloaded().Remove(newConfigToken_);
        std::weak_ptr<PluginsRemoteConfigHandler> weak = weak_from_this();
        newConfigToken_ = remote->NewConfigDownloaded().Add([weak] {
            if (auto self = weak.lock()) self->TryApplyPatch();
        });
    }
}

void PluginsRemoteConfigHandler::TryApplyPatch() {
    const auto facade = plugins_.lock();
    auto* remote = facade ? facade->Config() : nullptr;
    if (!remote) return;
    // A missing parameter falls back to "", so it is treated like an empty one.
    const std::string patch = remote->GetParameter(coreDiffKey, "");
    if (patch.empty()) return;
    try {
        ConfigTools::ApplyPatch(patch, true);
    } catch (const std::exception& error) {
        // A patch that fails is logged, and the exception does not reach the event that called
        // this.
        Log::Error(std::string("Cannot apply config diff from the remote config plug-in: ") + error.what());
    }
}

void PluginsRemoteConfigHandler::Unsubscribe() {
    // Core's own event outlives every handler it holds.
    if (coreInitialized_) coreInitialized_->Remove(coreInitializedToken_);
    coreInitialized_ = nullptr;
    coreInitializedToken_ = 0;
    // If the service is gone, there is nothing left to remove the tokens from.
    if (const auto facade = plugins_.lock()) {
        facade->Initialized().Remove(pluginsInitializedToken_);
        if (auto* remote = facade->Config()) remote->NewConfigDownloaded().Remove(newConfigToken_);
    }
    pluginsInitializedToken_ = 0;
    newConfigToken_ = 0;
}

void PluginsRemoteConfigHandler::Deinitialize(std::function<void()> callback) {
    Unsubscribe();
    if (callback) callback();
}

}  // namespace Vantorin::Initialization
