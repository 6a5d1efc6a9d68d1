#pragma once

#include "platform/storage/Resources.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/TestHost.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/IdleWaterfallSource.h"
#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/config/ConfigTools.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineApplication.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Core as the cross-promotion fixtures start it: emptied, this thread the main one, the network online,
// the exception routine throwing and the given services set with the behaviour host started first.
namespace Vantorin::CrossPromo::Testing {

inline void StartCore(Engine::EngineBehaviourHostService& hostService,
                      std::vector<std::shared_ptr<ICoreService>> services) {
    Core::ResetForTests();
    Utility::ThreadUtility::SetMainThreadId();
    NetworkHandler::SetOffline(false);
    Exceptions::Initialize(nullptr);
    hostService.Initialize();
    Core::SetServices(std::move(services));
}

// Back to the state at process start, the exception routine included.
inline void StopCore() {
    Core::ResetForTests();
    Exceptions::Deinitialize();
}

// The whole configuration, as JSON text.
inline void UseConfig(const std::string& json) {
    Core::SetConfig(std::make_shared<Config>(*JsonParser::ParseJsonToPropertyTree(json)));
}

// ---- the real Core, started by the test through its own service discovery and configuration file ----
// Cross-promotion runs on a queue source that fetches nothing: the tests hand the controllers their entries.

// The "CrossPromo" section of such a test: the idle queue source, nothing prepared or refreshed by itself.
inline const std::string IdleCrossPromoSection =
    std::string(R"("CrossPromo": {"waterfallsSource": ")") + IdleWaterfallSource::TypeName +
    R"(", "prepareQueuesOnInit": false, "waterfallsRefreshDelayHours": 0})";

// The SDK as at process start, its types registered and its resources read from `resources`; the SDK's
// file paths follow the test's persistent folder.
inline void ResetSdkForRealCore(const std::filesystem::path& resources) {
    RegisterCrossPromoTypes();
    IdleWaterfallSource::RegisterType();
    Vantorin::Engine::Application::CacheRuntimeValues();
    Vantorin::Core::ResetForTests();
    Vantorin::Utility::ThreadUtility::ResetForTests();
    Vantorin::Utility::ThreadUtility::SetMainThreadId();
    Vantorin::ConfigTools::ResetConfigCache();
    ::Engine::Storage::Resources::SetRoot(resources);
    NetworkHandler::SetOffline(false);
}

// The assemblies the SDK's start looks at: the foundation's, cross-promotion's with the idle queue
// source unless left out, and `more`.
inline void DiscoverOnly(std::vector<std::string> more, bool crossPromo = true) {
    std::vector<std::string> assemblies{Vantorin::FoundationAssemblyName};
    if (crossPromo)
        assemblies.insert(assemblies.end(),
                          {CrossPromoInterfaceAssemblyName, CrossPromoAssemblyName, IdleWaterfallSource::TypeName});
    assemblies.insert(assemblies.end(), more.begin(), more.end());
    Vantorin::Core::LimitServiceDiscoveryTo(assemblies);
}

// Core/config.json of the resources: Core started by the test, not by itself, and `sections` (JSON
// members, none when empty).
inline void WriteCoreConfig(const ::Engine::Testing::TempFolder& resources, const std::string& sections) {
    resources.Write("Core/config.json", R"({"servicesFacade": {"initializeCoreAutomatically": "false"})" +
                                            (sections.empty() ? std::string() : ", " + sections) + "}");
    Vantorin::ConfigTools::ResetConfigCache();
}

// A started Core stopped, the frames its stop needs run on `host`, and the SDK back as at process start.
inline void StopRealCore(::Engine::Testing::TestHost& host) {
    if (Vantorin::Core::IsInitialized()) Vantorin::Core::Deinitialize();
    host.StepSeconds(1);
    Vantorin::Core::ResetForTests();
    Vantorin::Core::LimitServiceDiscoveryTo(std::nullopt);
    Vantorin::ConfigTools::ResetConfigCache();
    Vantorin::Utility::ThreadUtility::ResetForTests();
    Vantorin::Exceptions::Deinitialize();
}

}  // namespace Vantorin::CrossPromo::Testing
