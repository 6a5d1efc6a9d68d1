/*
 * Plays the attribution provider from memory: the public fields hold the state that the status
 * getters return, and a test either sets them directly or drives them through Start,
 * ReceiveConversionData and FailConversionData. Those three update the fields first and raise the
 * matching event last, so a handler that queries the service sees the new state. Calls from the
 * code under test raise no events; sent event names are collected for the test to read back.
 */
#pragma once

#include "sdk/privacy/IAttributionService.h"

#include <string>
#include <utility>
#include <vector>

// An attribution provider that a test starts, with the device id the test sets; it keeps the events and
// revenue it was given. Tests put it into the SDK core with Core::SetServices.
namespace Vantorin::Attribution::Testing {

class ScriptedAttributionService final : public IAttributionService {
public:
    // Setting this directly changes what IsAttributionProviderStarted returns without raising the
    // started event; Start does both.
    bool started = false;
    std::string deviceId = "device-id";
    // Names in call order, with repeats kept, so sending "a" twice leaves two entries.
    std::vector<std::string> events;
    ConversionStatus conversionStatus = ConversionStatus::Unspecified;
    // Null until conversion data is received. A later failure leaves it in place, so success
    // followed by failure gives status Failed with the earlier data still returned.
    std::shared_ptr<const AttributionData> conversionData;

    // Becomes ready, as the provider announces it.
    void Start() {
        started = true;
        providerStarted_.Raise();
    }
    // Conversion data arrives, or its request fails, as the provider reports them.
    void ReceiveConversionData(AttributionData data) {
        conversionStatus = ConversionStatus::Received;
        conversionData = std::make_shared<const AttributionData>(std::move(data));
        // Handlers get a reference to the object conversionData owns; one that needs it beyond the
        // call can hold the shared pointer from ConversionData().
        conversionReceived_.Raise(*conversionData);
    }
    void FailConversionData(const std::string& error) {
        conversionStatus = ConversionStatus::Failed;
        conversionFailed_.Raise(error);
    }

    bool IsInitialized() const override { return initialized_; }
    void Initialize() override { initialized_ = true; }
    void Deinitialize() override { initialized_ = false; }

    ::Engine::Event<const AttributionData&>& ConversionDataReceived() override { return conversionReceived_; }
    ::Engine::Event<const std::string&>& ConversionDataFailed() override { return conversionFailed_; }
    ::Engine::Event<const AttributionData&>& DeepLinkDataReceived() override { return deepLinkReceived_; }
    ::Engine::Event<const std::string&>& DeepLinkDataFailed() override { return deepLinkFailed_; }
    ::Engine::Event<>& AttributionProviderStarted() override { return providerStarted_; }

    ConversionStatus ConversionDataStatus() const override { return conversionStatus; }
    bool IsAttributionProviderStarted() const override { return started; }
    std::string UniqueDeviceId() const override { return deviceId; }
    std::shared_ptr<const AttributionData> ConversionData() const override { return conversionData; }
    // Deep links have no script: the status stays Unspecified and the data null.
    DeepLinkStatus DeepLinkDataStatus() const override { return DeepLinkStatus::Unspecified; }
    std::shared_ptr<const AttributionData> DeepLinkData() const override { return nullptr; }

    // Empty so that the start stays pending until the test calls Start.
    void StartAttributionProvider() override {}
    void SetCustomUserId(const std::string&) override {}
    void SendEvent(const std::string& eventName) override { events.push_back(eventName); }
    // The parameters are dropped, so both overloads leave the same record.
    void SendEvent(const std::string& eventName, const AttributionParameters&) override { events.push_back(eventName); }
    void LogAdRevenue(const std::string&, AdRevenueMediation, double, const std::string&,
                      const AttributionParameters&) override {}
    void SetAdditionalData(const AttributionParameters&) override {}

private:
    // True from construction, so the service can be used without a call to Initialize.
    bool initialized_ = true;
    ::Engine::Event<const AttributionData&> conversionReceived_, deepLinkReceived_;
    ::Engine::Event<const std::string&> conversionFailed_, deepLinkFailed_;
    ::Engine::Event<> providerStarted_;
};

}  // namespace Vantorin::Attribution::Testing
