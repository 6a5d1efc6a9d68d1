#pragma once

#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/JsonParser.h"

#include <memory>
#include <string_view>

// The SDK as the ads tests need it: marked started without services, with a configuration the ads
// code reads its node from; back to the state at process start when the scope ends.
namespace Vantorin::Advertisements::Testing {

class AdsTestEnvironment {
public:
    explicit AdsTestEnvironment(std::string_view configJson = "{}") {
        RegisterAdvertisementsTypes();
        Core::ResetForTests();
        Core::SetServices({});
        UseConfiguration(configJson);
    }
    ~AdsTestEnvironment() { Core::ResetForTests(); }
    AdsTestEnvironment(const AdsTestEnvironment&) = delete;
    AdsTestEnvironment& operator=(const AdsTestEnvironment&) = delete;

    // Replaces the configuration; the ads code reads the new node at its next use.
    void UseConfiguration(std::string_view json) {
        Core::SetConfig(std::make_shared<Vantorin::Config>(*Vantorin::JsonParser::ParseJsonToPropertyTree(json)));
    }
};

}  // namespace Vantorin::Advertisements::Testing
