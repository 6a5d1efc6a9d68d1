#pragma once

#include "platform/runtime/Guid.h"
#include "sdk/contracts/IConsentService.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <string>

namespace Vantorin::AdvertisingId::Configuration {

// The "advertising_id" section. The app on a device reads none of it; the "editor" fields name the
// status and identifier that runs outside a device stand for.
class AdvertisingIdConfigNode : public ConfigNode {
public:
    static constexpr const char* ConfigKey = "advertising_id";

    bool maskAdvertisingIdConsentValueWhenNotRequired = true;
    Privacy::ConsentStatus editorAdvertisingIdConsentStatus = Privacy::ConsentStatus::Granted;
    // New for every node; never written to the configuration.
    std::string editorAdvertisingId = ::Engine::Guid::NewGuid().ToString();

    std::string Key() const override { return ConfigKey; }
};

}  // namespace Vantorin::AdvertisingId::Configuration
