/*
 * Takes a download from a caller's request to the callbacks, through gates that may each wait for
 * a later event. DownloadConfigDiff can wait for a legal consent change, the Firebase fallback can
 * then hold the request back, and SendGetDiffRequest picks one of two request forms. The answer is
 * checked for completeness, then for a requested cancellation, before FinishInitialization reports
 * it. Each path that sets isDownloading_ has to end in FinishInitialization, because until then
 * further callers are only queued.
 */
#include "sdk/foundation/webconfigurator/ConfigDiffController.h"

#include "platform/core/Application.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/TextInfo.h"
#include "platform/storage/Preferences.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/json/JsonTypes.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"
#include "sdk/foundation/webconfigurator/TesterModeController.h"

#include <sys/utsname.h>

namespace Vantorin::WebConfigurator {

using Privacy::ConsentType;
using Prefs = ::Engine::Storage::Preferences;

namespace {

// Joins two uname fields, so "Linux" and "6.1.0" give "Linux 6.1.0". A failing call gives
// "Unknown", so the parameter is still sent.
std::string OperatingSystemVersion() {
    utsname name{};
    if (uname(&name) != 0) return "Unknown";
    return std::string(name.sysname) + " " + name.release;
}

std::string BoolText(bool value) { return value ? "true" : "false"; }

}  // namespace

// The parameter configNode is moved from in its own initializer, so the handler is given
// this->configNode, the member. That one also holds the default node made when the caller passed
// null.
ConfigDiffController::ConfigDiffController(
    std::shared_ptr<Privacy::IConsentService> consentService,
    std::shared_ptr<Firebase::IFirebaseRemoteConfigService> firebaseRemoteConfigService,
    std::shared_ptr<ConfigDiffCache> configDiffCache,
    std::shared_ptr<Configuration::WebConfiguratorConfigNode> configNode)
    : consentService(consentService),
      firebaseRemoteConfigService(firebaseRemoteConfigService),
      configDiffCache(std::move(configDiffCache)),
      configNode(configNode ? std::move(configNode) : std::make_shared<Configuration::WebConfiguratorConfigNode>()),
      configDiffDownload(std::make_shared<ConfigDiffDownload>()),
      cancellationHandler_(configDiffDownload, this->configNode),
      alive_(std::make_shared<ConfigDiffController*>(this)) {
    // Only the key's presence counts, not its value. A controller that finds no key reports a new
    // user for its whole lifetime, and writing the key here makes later ones report false.
    isNewUser = !Prefs::HasKey(NewUserParameterPrefKey);
    if (isNewUser) Prefs::SetInt(NewUserParameterPrefKey, 1);
}

ConfigDiffController::~ConfigDiffController() {
    // The subscription names this object, so it must not outlive it. It exists only while
    // waitsForConsent_ is set.
    if (const auto consent = consentService.lock(); consent && waitsForConsent_)
        consent->ConsentChanged().Remove(this, &ConfigDiffController::ConsentServiceOnConsentChanged);
}

void ConfigDiffController::DownloadConfigDiff(DownloadCallback downloadConfigDiffCallback) {
    // A joining caller gets the same result as the one that started the download; an empty
    // callback is simply not queued.
    if (isDownloading_) {
        Log::Info("Web Configurator Remote Config Handler config download already in progress");
        if (downloadConfigDiffCallback) downloadCallback.push_back(std::move(downloadConfigDiffCallback));
        return;
    }
    isDownloading_ = true;
    downloadCallback.clear();
    if (downloadConfigDiffCallback) downloadCallback.push_back(std::move(downloadConfigDiffCallback));

    const auto consent = consentService.lock();
    // The wait needs all of these at once. With no live consent service there is no event to wait
    // for, so the download goes straight on, as it does in the editor.
    if (configNode->waitForConsentBeforeDiffDownload && consent && !consent->DidAskForConsent(ConsentType::Legal) &&
        !::Engine::Application::isEditor()) {
        Log::Info("Web Configurator Remote Config Handler waiting for consent");
        waitsForConsent_ = true;
        consent->ConsentChanged().Add(this, &ConfigDiffController::ConsentServiceOnConsentChanged);
        return;
    }
    HandleFirebaseFallbackOrSendGetDiffRequest();
}

void ConfigDiffController::ConsentServiceOnConsentChanged(ConsentType consentType) {
    // Changes of other consent types leave the wait in place. A legal change ends it whatever the
    // answer was, and unsubscribing first means a later change starts no second request.
    if (consentType != ConsentType::Legal) return;
    if (const auto consent = consentService.lock())
        consent->ConsentChanged().Remove(this, &ConfigDiffController::ConsentServiceOnConsentChanged);
    waitsForConsent_ = false;
    HandleFirebaseFallbackOrSendGetDiffRequest();
}

void ConfigDiffController::HandleFirebaseFallbackOrSendGetDiffRequest() {
    if (!configNode->enableFirebaseFallback) {
        SendGetDiffRequest();
        return;
    }
    Log::Info("Web Configurator Remote Config Handler waiting for firebase fallback");
    // Kept between downloads, because its attempt counter is what recognises a late answer to an
    // earlier fetch.
    if (!firebaseFallback)
        firebaseFallback =
            std::make_shared<Fallback::ConfigHandlerFirebaseFallback>(firebaseRemoteConfigService.lock());
    // The callbacks hold only a weak reference to the cell with this controller's address. Once
    // the controller is gone the lock fails and they do nothing.
    const std::weak_ptr<ConfigDiffController*> self = alive_;
    firebaseFallback->Initialize(
        [self] {
            if (const auto controller = self.lock()) (*controller)->SendGetDiffRequest();
        },
        [self](std::string reason) {
            if (const auto controller = self.lock()) (*controller)->FinishInitialization(false, std::move(reason));
        });
}

// Read when the request is built, so an answer given during the wait counts. It is false when the
// consent service no longer exists.
bool ConfigDiffController::GetLegalConsentStatus() const {
    const auto consent = consentService.lock();
    return consent && consent->DidAskForConsent(ConsentType::Legal);
}

// Tester mode is sent in any case; system version, language, country and the new-user mark are
// added only with hasConsent. Language and country are lowered independently of the device locale,
// so "US" becomes "us" everywhere.
std::shared_ptr<PropertyTree> ConfigDiffController::BuildParameters(bool hasConsent) const {
    auto parameters = std::make_shared<PropertyTree>();
    parameters->AddProperty(TesterModeParameterName,
                            std::make_shared<JsonProperty>(BoolText(TesterModeController::IsTesterModeEnabled())));
    if (hasConsent) {
        parameters->AddProperty("os-version", std::make_shared<JsonProperty>(OperatingSystemVersion()));
        parameters->AddProperty("culture", std::make_shared<JsonProperty>(::Engine::TextInfo::ToLowerInvariant(
                                               SystemLocaleProvider::CultureInfo().TwoLetterISOLanguageName())));
        parameters->AddProperty("country", std::make_shared<JsonProperty>(::Engine::TextInfo::ToLowerInvariant(
                                               SystemLocaleProvider::RegionInfo().Name())));
        // The explicit type marks the text as a JSON boolean instead of leaving it to the default
        // type.
        parameters->AddProperty(NewUserParameterName,
                                std::make_shared<JsonProperty>(BoolText(isNewUser), JsonObjectType::Boolean));
    }
    return parameters;
}

void ConfigDiffController::SendGetDiffRequest() {
    const auto& web = configNode->webRequestConfiguration;
    // Ends the download as failed with empty content, so waiting callers are answered even when
    // the service is not configured.
    if (web.requestUrl.empty() || web.getDiffEndpoint.empty()) {
        Log::Error("Cannot download remote config. Remote Config Service url is not set up. Check config.");
        FinishInitialization(false, {});
        return;
    }
    const std::string platformName = configNode->PlatformName();
    const std::string versionName = configNode->ApplicationVersionName();
    Log::Info(::Engine::Format(
        "Web Configurator Remote Config Handler sending get diff request to '{0}' for platform '{1}' and version '{2}'",
        web.requestUrl, platformName, versionName));
    const bool hasConsent = GetLegalConsentStatus();
    auto parameters = BuildParameters(hasConsent);

    const std::weak_ptr<ConfigDiffController*> self = alive_;
    auto finished = [self](bool success, std::string content) {
        if (const auto controller = self.lock())
            (*controller)->OnConfigDiffDownloadFinished(success, std::move(content));
    };
    // A known version config identifies the build with one id. Without it the server gets
    // application, platform and version name instead, which goes to a different endpoint.
    if (const auto versionConfigUuid = configNode->GetVersionConfigUuid(platformName)) {
        configDiffDownload->SendGetDiffRequest(*versionConfigUuid, web, hasConsent, false, std::move(parameters),
                                               std::move(finished));
        return;
    }
    Log::Warning(
        "Using less efficient request for downloading diff. Make sure version config is correctly set up in "
        "'ConfigServiceConfigNode' "
        "for current version and platform");
    configDiffDownload->SendGetDiffRequest(web, configNode->PanelApplicationId(), platformName, versionName, hasConsent,
                                           false, std::move(parameters), std::move(finished));
}

// The order matters: the completeness check comes first, so the cancellation handler is only given
// a whole JSON object.
void ConfigDiffController::OnConfigDiffDownloadFinished(bool success, std::string content) {
    Log::Info(::Engine::Format("Web Configurator Remote Config Handler get diff request result in success = '{0}'",
                               success ? "True" : "False"));
    // The message replaces the answer in content, so callers receive the reason together with
    // success = false.
    if (success && !JsonParser::IsCompleteObject(content)) {
        // An error page or a cut answer must not become the cached diff that later offline starts apply.
        content = "Web Configurator diff answer is not one complete JSON object; the cached diff stays in force";
        Log::Error(content);
        success = false;
    }
    if (success && cancellationHandler_.CancelDiffIfRequested(content)) {
        Log::Info("Web Configurator Remote Config Handler get diff request cancelled");
        // Success stays true here: callers get the cached diff in place of the refused one, or
        // empty content when nothing is cached, and must cope with both.
        content = configDiffCache->GetCachedConfigDiff().value_or("");
    }
    FinishInitialization(success, std::move(content));
}

// A later failed download turns isDownloaded_ back to false, since it records the latest result
// only.
void ConfigDiffController::FinishInitialization(bool success, std::string content) {
    isDownloaded_ = success;
    isDownloading_ = false;
    // The state is reset and the list moved out before the first call, so a callback may start a
    // new download. That call clears and refills downloadCallback, which would break a loop
    // running over the member itself.
    auto callbacks = std::move(downloadCallback);
    downloadCallback.clear();
    for (auto& callback : callbacks) callback(success, content);
}

}  // namespace Vantorin::WebConfigurator
