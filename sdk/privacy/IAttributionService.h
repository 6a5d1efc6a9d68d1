#pragma once

#include "platform/core/Event.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vantorin::Attribution {

enum class ConversionStatus : std::int32_t { Unspecified = 0, Received = 1, Failed = 2 };
enum class DeepLinkStatus : std::int32_t { Unspecified = 0, Found = 1, NotFound = 2, Error = 3 };
enum class AdRevenueMediation : std::int32_t {
    LevelPlay = 0,
    AppLovinMax = 1,
    Custom = 2,
    Direct = 3,
    Other = 4,
    AdMob = 5,
    CloudX = 6
};
enum class AppsFlyerCustomerUserIdSource : std::int32_t { GameServices = 0, DeveloperProvided = 1 };

// Conversion and deep-link data as the provider hands them out; values keep their kind.
using AttributionData = std::map<std::string, std::any>;
using AttributionParameters = std::map<std::string, std::string>;

// A mobile attribution provider: started once consent allows it, it exposes its conversion data,
// deep-link data and device id, and takes in-app events and ad revenue. Main thread. A failed start of
// its implementation fails the SDK's start.
class IAttributionService : public virtual ICoreService {
public:
    virtual ::Engine::Event<const AttributionData&>& ConversionDataReceived() = 0;
    virtual ::Engine::Event<const std::string&>& ConversionDataFailed() = 0;
    virtual ::Engine::Event<const AttributionData&>& DeepLinkDataReceived() = 0;
    virtual ::Engine::Event<const std::string&>& DeepLinkDataFailed() = 0;
    virtual ::Engine::Event<>& AttributionProviderStarted() = 0;

    virtual ConversionStatus ConversionDataStatus() const = 0;
    virtual bool IsAttributionProviderStarted() const = 0;
    // Empty until the provider has resolved it.
    virtual std::string UniqueDeviceId() const = 0;
    // None until received.
    virtual std::shared_ptr<const AttributionData> ConversionData() const = 0;
    virtual DeepLinkStatus DeepLinkDataStatus() const = 0;
    virtual std::shared_ptr<const AttributionData> DeepLinkData() const = 0;

    virtual void StartAttributionProvider() = 0;
    virtual void SetCustomUserId(const std::string& customUserId) = 0;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SendEvent(const std::string& eventName, const AttributionParameters& parameters) = 0;
    virtual void LogAdRevenue(const std::string& monetizationNetwork, AdRevenueMediation mediation, double revenue,
                              const std::string& revenueCurrency, const AttributionParameters& revenueParameters) = 0;
    [[deprecated(
        "Using SetAdditionalData may result in unreliable attribution data. Implement IAttributionAdditionalDataSource "
        "interface instead.")]] virtual void
    SetAdditionalData(const AttributionParameters& additionalData) = 0;
};

}  // namespace Vantorin::Attribution
