#pragma once

#include "platform/core/Event.h"
#include "platform/services/AppsFlyer.h"
#include "sdk/privacy/IAttributionService.h"

#include <memory>
#include <string>

namespace Vantorin::Attribution::AppsFlyer {

// Turns the attribution SDK's conversion and deep-link callbacks into data, statuses and events. The
// data and statuses live once per process and outlive the controller (a service started again sees
// them); the events belong to the controller. Main thread.
class AppsFlyerAttributionDataController {
public:
    ::Engine::Event<const AttributionData&> ConversionDataReceived;
    ::Engine::Event<const std::string&> ConversionDataFailed;
    ::Engine::Event<const AttributionData&> DeepLinkDataReceived;
    ::Engine::Event<const std::string&> DeepLinkDataFailed;

    void OnConversionDataSuccess(const std::string& parsedConversionData);
    void OnConversionDataFail(const std::string& error);
    void OnDeepLink(const ::Engine::Services::DeepLinkEventsArgs& args);

    static std::shared_ptr<const AttributionData> ConversionData();
    static ConversionStatus ConversionDataStatus();
    static std::shared_ptr<const AttributionData> DeepLinkData();
    static DeepLinkStatus DeepLinkDataStatus();

    // The plugin's dictionary with its values as plain kinds: bool, std::int64_t, double, std::string,
    // nested AttributionData, std::vector<std::any>; a JSON null is an empty std::any.
    static AttributionData ToAttributionData(const ::Engine::Services::PluginDictionary& dictionary);

    // A fresh process, for tests.
    static void ResetProcessStateForTests();
};

}  // namespace Vantorin::Attribution::AppsFlyer
