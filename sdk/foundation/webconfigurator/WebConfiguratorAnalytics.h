#pragma once

#include "platform/core/Event.h"
#include "platform/core/TaskCompletionSource.h"
#include "sdk/contracts/AttributionAdditionalData.h"
#include "sdk/foundation/core/ServiceContracts.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"
#include "sdk/foundation/core/IFirebaseService.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Vantorin::WebConfigurator {
class WebConfiguratorService;
}

namespace Vantorin::WebConfigurator::Analytics {

// Firebase analytics when it is installed; every call is logged either way.
class AnalyticsWrapper {
public:
    explicit AnalyticsWrapper(std::shared_ptr<Firebase::IFirebaseService> firebaseService);

    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue);
    void TrackEvent(const std::string& eventName, const std::map<std::string, std::string>* parameters);

private:
    std::shared_ptr<Firebase::IFirebaseService> firebaseService;
};

// Tells analytics which diff the player runs, after every application.
class AnalyticsHandler {
public:
    static constexpr const char* ExperimentUserPropertyName = "diffUuid";
    static constexpr const char* GroupUserPropertyName = "groupDiffUuid";
    static constexpr const char* GroupEventName = "groupDiff";

    explicit AnalyticsHandler(std::shared_ptr<AnalyticsWrapper> analyticsWrapper)
        : analyticsWrapper(std::move(analyticsWrapper)) {}

    void SetUpConfigDiffAnalytics();

private:
    std::shared_ptr<AnalyticsWrapper> analyticsWrapper;
};

// Sets the experiment user property once Core runs and again whenever the diff identity changes.
// Nothing in the SDK creates it; a game that wants it keeps one alive.
class TrackEventsBehaviour {
public:
    explicit TrackEventsBehaviour(std::shared_ptr<AnalyticsWrapper> analyticsWrapper);
    ~TrackEventsBehaviour();
    TrackEventsBehaviour(const TrackEventsBehaviour&) = delete;
    TrackEventsBehaviour& operator=(const TrackEventsBehaviour&) = delete;

    void OnCoreInitialization();
    void TrackEvent();
    void TrackEventDelay(bool unsubscribeEvent);
    void TrackEventDelay() { TrackEventDelay(true); }

private:
    static ::Engine::Task<> SetExperimentPropertyLater(std::weak_ptr<TrackEventsBehaviour*> self);
    void Unsubscribe();

    std::shared_ptr<AnalyticsWrapper> analyticsWrapper;
    std::shared_ptr<Initialization::IRemoteConfigHandler> handler_;
    std::shared_ptr<Configuration::RemoteDiffConfigNode> watchedNode_;
    ::Engine::EventToken coreInitializedToken_ = 0;
    ::Engine::EventToken updatedToken_ = 0;
    // Lets the delayed step see that the behaviour went away while it waited.
    std::shared_ptr<TrackEventsBehaviour*> alive_ = std::make_shared<TrackEventsBehaviour*>(this);
};

}  // namespace Vantorin::WebConfigurator::Analytics

namespace Vantorin::WebConfigurator {

// Gives the attribution service the id of the diff the player runs, once the first one is applied.
class WebConfiguratorAttributionAdditionalDataSource : public Attribution::IAttributionAdditionalDataSource,
                                                       public Attribution::IAttributionAdditionalDataSourceWithTimeout {
public:
    static constexpr const char* DiffIdentifierKey = "di";

    WebConfiguratorAttributionAdditionalDataSource() = default;
    ~WebConfiguratorAttributionAdditionalDataSource() override;
    WebConfiguratorAttributionAdditionalDataSource(const WebConfiguratorAttributionAdditionalDataSource&) = delete;
    WebConfiguratorAttributionAdditionalDataSource& operator=(const WebConfiguratorAttributionAdditionalDataSource&) =
        delete;

    Attribution::AdditionalData GetAdditionalDataAfterTimeout() override;
    bool Enabled() const override { return IsEnabled(); }
    void Initialize() override {}
    ::Engine::Task<Attribution::AdditionalData> GetAdditionalDataAsync() override;
    static bool IsEnabled();

private:
    static Attribution::AdditionalData GetAdditionalData();
    void OnConfigDiffApplied();
    void Unsubscribe();

    std::weak_ptr<WebConfiguratorService> waitedService_;
    ::Engine::EventToken appliedToken_ = 0;
    std::optional<::Engine::TaskCompletionSource<Attribution::AdditionalData>> pending_;
    // Lets the subscription see that the source went away.
    std::shared_ptr<WebConfiguratorAttributionAdditionalDataSource*> alive_ =
        std::make_shared<WebConfiguratorAttributionAdditionalDataSource*>(this);
};

}  // namespace Vantorin::WebConfigurator
