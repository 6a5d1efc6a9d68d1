/*
 * Fetches the Firebase values and ends each attempt by calling either the send action or the
 * not-sent action. Initialize stores both actions and numbers the attempt, GetConfiguration reads
 * the switch, and NotSent handles the refusals and failures. Raising attempt_ retires the answers
 * still outstanding.
 */
#include "sdk/foundation/webconfigurator/ConfigHandlerFirebaseFallback.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/TextInfo.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::WebConfigurator::Fallback {

void ConfigHandlerFirebaseFallback::Initialize(std::function<void()> sendRequest,
                                               std::function<void(std::string reason)> requestNotSent) {
    sendGetDiffRequestAction = std::move(sendRequest);
    requestNotSentAction_ = std::move(requestNotSent);
    const auto service = firebaseRemoteConfigService.lock();
    if (!service) {
        const std::string message =
            ::Engine::Format("Firebase fallback is enabled, but implementation of '{0}' could not be found.",
                             "IFirebaseRemoteConfigService");
        Log::Error(message);
        NotSent(message);
        return;
    }
    // The number is captured by both callbacks. If this is attempt 1 and its answer raises the
    // counter to 2, a second answer carrying 1 no longer matches and is ignored.
    const int thisAttempt = ++attempt_;
    const std::weak_ptr<ConfigHandlerFirebaseFallback> self = weak_from_this();
    service->FetchRemoteConfig(
        [self, thisAttempt](const Firebase::RemoteConfigValues& remoteConfig) {
            if (const auto fallback = self.lock(); fallback && fallback->attempt_ == thisAttempt)
                fallback->GetConfiguration(remoteConfig);
        },
        [self, thisAttempt] {
            if (const auto fallback = self.lock(); fallback && fallback->attempt_ == thisAttempt)
                fallback->NotSent("Firebase remote config fetch failed, so the web configurator request was not sent.");
        });
}

void ConfigHandlerFirebaseFallback::GetConfiguration(const Firebase::RemoteConfigValues& remoteConfig) {
    const auto found = remoteConfig.find(FirebaseRemoteConfigParameterName);
    // A missing switch counts as permission; only a present value can hold the request back.
    if (found == remoteConfig.end()) {
        requestNotSentAction_ = nullptr;
        ++attempt_;
        if (sendGetDiffRequestAction) sendGetDiffRequestAction();
        return;
    }
    auto send = std::move(sendGetDiffRequestAction);
    sendGetDiffRequestAction = nullptr;
    ++attempt_;
    // Case does not matter, so "true" and "True" send the request, while "false", "1" or an empty
    // value do not.
    if (::Engine::TextInfo::ToUpperInvariant(found->second) == "TRUE") {
        requestNotSentAction_ = nullptr;
        if (send) send();
        return;
    }
    NotSent(::Engine::Format("Firebase remote config '{0}' is '{1}', so the web configurator request was not sent.",
                             FirebaseRemoteConfigParameterName, found->second));
}

void ConfigHandlerFirebaseFallback::NotSent(const std::string& reason) {
    sendGetDiffRequestAction = nullptr;
    ++attempt_;
    // Moved out and cleared before the call, so the reason is reported once even if the action
    // starts a new attempt.
    auto notSent = std::move(requestNotSentAction_);
    requestNotSentAction_ = nullptr;
    if (notSent) notSent(reason);
}

}  // namespace Vantorin::WebConfigurator::Fallback
