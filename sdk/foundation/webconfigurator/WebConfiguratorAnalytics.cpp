/*
 * Reports which configuration diff the player runs, to analytics and to attribution.
 * AnalyticsHandler reads the current diff info and passes it through AnalyticsWrapper as user
 * properties and an event. TrackEventsBehaviour waits for Core, watches the diff node and sets the
 * experiment property after a short delay. The attribution source answers at once when a diff has
 * been applied, and otherwise leaves a task open until ConfigDiffApplied is raised. Both
 * subscribers give their callbacks a weak pointer to a liveness handle, so a callback that arrives
 * after their destruction does nothing.
 */
#include "sdk/foundation/webconfigurator/WebConfiguratorAnalytics.h"

#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/webconfigurator/ConfigDiffDownload.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ServicesFacadeConfigNode.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorConfigNode.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorRemoteConfigHandlers.h"
#include "platform/core/Waits.h"
#include "sdk/foundation/webconfigurator/WebConfiguratorService.h"

namespace Vantorin::WebConfigurator::Analytics {

AnalyticsWrapper::AnalyticsWrapper(std::shared_ptr<Firebase::IFirebaseService> firebaseService)
    : firebaseService(std::move(firebaseService)) {}

void AnalyticsWrapper::SetUserProperty(const std::string& propertyName, const std::string& propertyValue) {
    if (firebaseService) firebaseService->SetUserPropertyString(propertyName, propertyValue);
    // Logged in both cases, so the log shows which value was meant even when nothing was sent.
    Log::InfoFormat("Analytics Wrapper {0} user property '{1}':'{2}'",
                    std::string(firebaseService ? "setting" : "failed to set (Firebase not installed)"), propertyName,
                    propertyValue);
}

void AnalyticsWrapper::TrackEvent(const std::string& eventName, const std::map<std::string, std::string>* parameters) {
    if (firebaseService) {
        // Each value goes in as a std::string, which is the type a receiver has to cast it back
        // to.
        Firebase::EventParameters values;
        if (parameters)
            for (const auto& [key, value] : *parameters) values.emplace(key, value);
        firebaseService->LogEvent(eventName, values);
    }
    // The event is already sent at this point; returning here only saves building a text that
    // would not be shown.
    if (!Log::CanDisplayLog(Severity::Info)) return;
    std::string text = "Analytics Wrapper ";
    text += firebaseService ? "logged event '" : "failed to log event (Firebase not installed) '";
    // The count tells a missing map from an empty one: a null pointer is logged as 'null', an
    // empty map as '0'.
    text += eventName + "' with '" + (parameters ? std::to_string(parameters->size()) : std::string("null")) +
            "' parameter(s)\n";
    if (parameters)
        for (const auto& [key, value] : *parameters) text += "'" + key + "':'" + value + "'\n";
    // The header line and every parameter line end with a line break, so there is one to drop with
    // or without parameters.
    if (text.back() == '\n') text.pop_back();
    Log::Info(text);
}

// Exactly one of the two properties carries the diff id and the other is emptied, so a player who
// moves between a group and an experiment does not keep the old id. Diff D without an experiment
// gives groupDiffUuid D, an empty diffUuid and a groupDiff event with uuid D. Diff E in experiment
// x gives diffUuid E, an empty groupDiffUuid and no event. Without a diff id both properties stay
// as they were.
void AnalyticsHandler::SetUpConfigDiffAnalytics() {
    if (!analyticsWrapper) {
        Log::Warning("Analytics handler failed to retrieve Analytics Wrapper");
        return;
    }
    const auto diffInfo = ReadDiffInfo();
    if (!diffInfo || diffInfo->diffUuid.empty()) {
        Log::Warning(
            "Could not set analytics. Diff Uuid in retrieved diff is null or empty. Make sure config and schema are "
            "uploaded for current version of the application");
        return;
    }
    if (diffInfo->experimentUuid.empty()) {
        analyticsWrapper->SetUserProperty(GroupUserPropertyName, diffInfo->diffUuid);
        analyticsWrapper->SetUserProperty(ExperimentUserPropertyName, "");
        const std::map<std::string, std::string> parameters{{"uuid", diffInfo->diffUuid}};
        analyticsWrapper->TrackEvent(GroupEventName, &parameters);
        return;
    }
    analyticsWrapper->SetUserProperty(ExperimentUserPropertyName, diffInfo->diffUuid);
    analyticsWrapper->SetUserProperty(GroupUserPropertyName, "");
}

TrackEventsBehaviour::TrackEventsBehaviour(std::shared_ptr<AnalyticsWrapper> analyticsWrapper)
    : analyticsWrapper(std::move(analyticsWrapper)) {
    Log::Info("TrackEventsBehaviour");
    // Core may have started before this object existed, so that case is handled directly and does
    // not wait for the event.
    if (Core::IsInitialized()) TrackEvent();
    const std::weak_ptr<TrackEventsBehaviour*> weak = alive_;
    coreInitializedToken_ = Core::InitializationSucceeded().Add([weak] {
        if (const auto self = weak.lock()) (*self)->OnCoreInitialization();
    });
}

// Both subscriptions go here: the one on Core and the one on the diff node.
TrackEventsBehaviour::~TrackEventsBehaviour() {
    Core::InitializationSucceeded().Remove(coreInitializedToken_);
    Unsubscribe();
}

void TrackEventsBehaviour::OnCoreInitialization() { TrackEvent(); }

void TrackEventsBehaviour::TrackEvent() {
    handler_ = std::make_shared<WebConfiguratorRemoteConfigHandler>();
    Log::Info("AnalyticsBehaviour TrackEvent");
    const auto diffInfo = ReadDiffInfo();
    // A diff that is already known is reported without waiting for a change. False leaves the
    // subscription alone, since it is set up anew just below.
    if (diffInfo && !diffInfo->diffUuid.empty()) TrackEventDelay(false);
    if (diffInfo) {
        // Drops the earlier watch first, so repeated calls leave one listener and it sits on the
        // current node.
        Unsubscribe();
        watchedNode_ = diffInfo;
        const std::weak_ptr<TrackEventsBehaviour*> weak = alive_;
        updatedToken_ = diffInfo->UpdatedExternally.Add([weak] {
            if (const auto self = weak.lock()) (*self)->TrackEventDelay();
        });
    }
    // Started last, so that a diff arriving through the handler finds the listener already in
    // place.
    handler_->Initialize(nullptr);
}

void TrackEventsBehaviour::Unsubscribe() {
    // The strong pointer keeps the watched node alive, so the token is removed from the node that
    // issued it even when the running config has moved on to another.
    if (watchedNode_) watchedNode_->UpdatedExternally.Remove(updatedToken_);
    watchedNode_.reset();
    updatedToken_ = 0;
}

void TrackEventsBehaviour::TrackEventDelay(bool unsubscribeEvent) {
    if (unsubscribeEvent) Unsubscribe();
    // Nobody awaits the task. It gets only a weak form of the handle, so the pending delay does
    // not make a destroyed behaviour look alive.
    SetExperimentPropertyLater(alive_).Forget();
}

::Engine::Task<> TrackEventsBehaviour::SetExperimentPropertyLater(std::weak_ptr<TrackEventsBehaviour*> self) {
    // The node's other listeners finish applying the diff first.
    co_await ::Engine::Tasks::Delay(0.1);
    // Locked only after the delay, because the behaviour may have been destroyed during it.
    const auto behaviour = self.lock();
    if (!behaviour) co_return;
    // Read again after the wait, so the property gets the id that holds now and not the one from
    // when the delay began. Without an experiment the property is left as it is.
    const auto diffInfo = ReadDiffInfo();
    if (!diffInfo || diffInfo->experimentUuid.empty()) co_return;
    if ((*behaviour)->analyticsWrapper)
        (*behaviour)
            ->analyticsWrapper->SetUserProperty(AnalyticsHandler::ExperimentUserPropertyName, diffInfo->diffUuid);
    Log::Info("AnalyticsBehaviour SetUserProperty diffUuid: " + diffInfo->diffUuid);
}

}  // namespace Vantorin::WebConfigurator::Analytics

namespace Vantorin::WebConfigurator {

namespace {
constexpr const char* SourceName = "WebConfiguratorAttributionAdditionalDataSource";

bool EndsWith(const std::string& text, std::string_view suffix) {
    // The length check has to come first: for a 7-character text and a 34-character suffix the
    // unsigned subtraction would wrap, and compare would throw for a position past the end.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

WebConfiguratorAttributionAdditionalDataSource::~WebConfiguratorAttributionAdditionalDataSource() { Unsubscribe(); }

bool WebConfiguratorAttributionAdditionalDataSource::IsEnabled() {
    const auto config = RunningConfig();
    const auto facade = config ? config->GetConfigNode<Initialization::ServicesFacadeConfigNode>(
                                     Initialization::ServicesFacadeConfigNode::ConfigKey)
                               : nullptr;
    // Without a config or facade node the default handler name decides.
    const std::string handler =
        facade ? facade->remoteConfigHandlerTypeName
               : std::string(Initialization::ServicesFacadeConfigNode::DefaultRemoteConfigHandlerTypeName);
    // Only the end of the name counts, so any namespace in front is accepted:
    // "Game.WebConfiguratorRemoteConfigHandler" passes, while the same name with "Old" after it
    // does not.
    return EndsWith(handler, "WebConfiguratorAndFirebaseRemoteConfigHandler") ||
           EndsWith(handler, "WebConfiguratorRemoteConfigHandler");
}

::Engine::Task<Attribution::AdditionalData> WebConfiguratorAttributionAdditionalDataSource::GetAdditionalDataAsync() {
    const auto service = Core::GetService<WebConfiguratorService>();
    if (!service) {
        Log::WarningFormat("{0} Web Configurator service not found ", std::string(SourceName));
        return ::Engine::Tasks::FromResult(Attribution::AdditionalData{});
    }
    if (service->HasAppliedConfigDiff()) {
        Log::InfoFormat("{0} config diff applied at start", std::string(SourceName));
        return ::Engine::Tasks::FromResult(GetAdditionalData());
    }
    Log::InfoFormat("{0} waiting for config diff applied state", std::string(SourceName));
    // Callers that come while a wait is open share its completion source and its single
    // subscription.
    if (!pending_) {
        pending_.emplace();
        waitedService_ = service;
        const std::weak_ptr<WebConfiguratorAttributionAdditionalDataSource*> weak = alive_;
        appliedToken_ = service->ConfigDiffApplied.Add([weak] {
            if (const auto self = weak.lock()) (*self)->OnConfigDiffApplied();
        });
    }
    return pending_->Task();
}

void WebConfiguratorAttributionAdditionalDataSource::OnConfigDiffApplied() {
    Unsubscribe();
    // The subscription exists only together with pending_, so there is a value to take. It is
    // moved out and cleared before completion, because code resumed by the result may call
    // GetAdditionalDataAsync again and must not meet the finished wait.
    auto completion = std::move(*pending_);
    pending_.reset();
    completion.TrySetResult(GetAdditionalData());
}

void WebConfiguratorAttributionAdditionalDataSource::Unsubscribe() {
    // If the service is gone its event went with it, and there is nothing to remove.
    if (const auto service = waitedService_.lock()) service->ConfigDiffApplied.Remove(appliedToken_);
    waitedService_.reset();
    appliedToken_ = 0;
}

// Answers with the diff info as it stands and asks the service to cancel the next experiment diff,
// so that a late experiment does not replace what was just reported.
Attribution::AdditionalData WebConfiguratorAttributionAdditionalDataSource::GetAdditionalDataAfterTimeout() {
    if (const auto service = Core::GetService<WebConfiguratorService>())
        service->ScheduleNextExperimentDiffCancellation();
    return GetAdditionalData();
}

// The experiment's short id wins over the group diff, which is used only when the module allows
// it. Short id S with diff D gives di = S; an empty short id with diff D gives di = D when
// sendGroupDiffToAppsFlyer is on and no data when it is off.
Attribution::AdditionalData WebConfiguratorAttributionAdditionalDataSource::GetAdditionalData() {
    const std::string source = SourceName;
    const auto answer = [&source](const std::string& value) {
        Log::InfoFormat("{0} setting di to '{1}'", source, value);
        return Attribution::AdditionalData{{DiffIdentifierKey, value}};
    };
    const auto diffInfo = ReadDiffInfo();
    if (!diffInfo) {
        Log::ErrorFormat("{0} failed to load diff config node when setting additional data - this should never happen",
                         source);
        return {};
    }
    if (!diffInfo->experimentDiffShortId.empty()) return answer(diffInfo->experimentDiffShortId);
    const auto config = RunningConfig();
    const auto module = config ? config->GetConfigNode<Configuration::WebConfiguratorConfigNode>(
                                     Configuration::WebConfiguratorConfigNode::ConfigKey)
                               : nullptr;
    if (!module) {
        Log::ErrorFormat(
            "{0} failed to load module config node when setting additional data - this should never happen", source);
        return {};
    }
    if (module->sendGroupDiffToAppsFlyer) {
        if (!diffInfo->diffUuid.empty()) return answer(diffInfo->diffUuid);
        Log::WarningFormat("{0} unable to set group diff guid because '{1}' is null or empty", source,
                           std::string("diffUuid"));
        return {};
    }
    Log::InfoFormat("{0} not setting di, because the user is outside of an experiment and '{1}' is disabled", source,
                    std::string("sendGroupDiffToAppsFlyer"));
    return {};
}

}  // namespace Vantorin::WebConfigurator
