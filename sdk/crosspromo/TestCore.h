#pragma once

#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/core/Exceptions.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/threading/ThreadUtility.h"

#include <memory>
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

}  // namespace Vantorin::CrossPromo::Testing
