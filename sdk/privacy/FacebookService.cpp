/*
 * Runs Facebook's SDK behind the program's own service interface and keeps its start in step with
 * the user's consent. Initialisation reads the config, subscribes to consent changes and starts
 * the SDK at once if the advertising-identifier consent is already known; otherwise a later
 * consent change or a direct call starts it. When the SDK reports ready, the consents are applied
 * first, then the queued events go out, then listeners are told. App events logged earlier wait in
 * the queue, while login, Graph, share and invite calls made earlier are dropped with a warning.
 * The tester panel at the end drives the same public calls.
 */
#include "sdk/privacy/FacebookService.h"

#include "platform/runtime/Exceptions.h"
#include "platform/services/Facebook.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/json/PropertyTree.h"
#include "sdk/privacy/FacebookResults.h"
#include "sdk/privacy/PrivacyConfig.h"

#include <stdexcept>

namespace Vantorin::Facebook {

using ::Engine::Services::FB;
using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

constexpr const char* ServiceName = "FacebookService";

::Engine::Services::FacebookHttpMethod ToFacebookMethod(Plugins::Social::HttpMethod method) {
    // The method crosses over by its number alone, so both enums must give the same number to the
    // same HTTP method; reordering one of them would send the wrong method without a compile
    // error.
    return static_cast<::Engine::Services::FacebookHttpMethod>(static_cast<int>(method));
}

}  // namespace

FacebookService::FacebookService() : life_(std::make_shared<Life>(Life{this})) {}

FacebookService::~FacebookService() {
    // Cleared before anything else is torn down. A callback that still holds the Life then finds a
    // null pointer instead of a service that is going away.
    life_->service = nullptr;
    Unsubscribe();
}

void FacebookService::InitializeService() {
    configNode = Privacy::ReadConfigNode<FacebookConfigNode>(FacebookConfigNode::ConfigKey);
    // Drops subscriptions from an earlier initialisation, so that running this twice does not
    // leave two handlers for each consent event.
    Unsubscribe();
    if (const auto consent = Core::GetService<Privacy::IConsentService>()) {
        consent->AskForConsentFailed().Add(this, &FacebookService::ConsentFailed);
        consent->ConsentChanged().Add(this, &FacebookService::ConsentChanged);
        consentService = consent;
    }
    // Consent may have been settled before the subscription above, in which case no change event
    // need follow, so the present state is checked here as well. This has to come after
    // consentService is set: without it the status reads as Unknown and the SDK does not start by
    // itself.
    if (!FB::IsInitialized() && configNode->initializeAutomatically && HasAdvertisingIdConsents()) InitializeSdk();
}

void FacebookService::DeinitializeService() { Unsubscribe(); }

void FacebookService::Unsubscribe() {
    // The consent service is held weakly and may already be gone, in which case there is nothing
    // to remove. The reset below makes a second call harmless, as when the destructor follows
    // DeinitializeService.
    if (const auto consent = consentService.lock()) {
        consent->AskForConsentFailed().Remove(this, &FacebookService::ConsentFailed);
        consent->ConsentChanged().Remove(this, &FacebookService::ConsentChanged);
    }
    consentService.reset();
}

bool FacebookService::IsSdkInitialized() const { return FB::IsInitialized(); }
bool FacebookService::IsLoggedIn() const { return FB::IsLoggedIn(); }

// ---- consent ----

ConsentStatus FacebookService::AdvertisingIdStatus() const {
    const auto consent = consentService.lock();
    if (!consent) return ConsentStatus::Unknown;
    const auto records = consent->GetConsents(ConsentType::AdvertisingIdentifier);
    // The first record alone decides. No records, like no consent service, count as Unknown.
    return records.empty() ? ConsentStatus::Unknown : records.front().Status();
}

bool FacebookService::HasAdvertisingIdConsents() const {
    const ConsentStatus status = AdvertisingIdStatus();
    if (status == ConsentStatus::Unavailable)
        Log::WarningFormat(
            "{0} :: {1} :: Advertising ID Consent Status Unavailable. Check Consent Service configuration, Facebook "
            "required "
            "Advertising Id consent for proper working.",
            ServiceName, "HasAdvertisingIdConsents");
    // This asks whether the consent question is settled, not whether the answer was yes. Denied
    // returns true, and the SDK starts with tracking then switched off; Unavailable also returns
    // true, after the warning. Unknown alone holds the start back.
    return status != ConsentStatus::Unknown;
}

void FacebookService::SetConsents() {
    SetLegalConsent();
    SetAdvertisingIdConsent();
}

void FacebookService::SetLegalConsent() {
    const auto consent = consentService.lock();
    const ConsentStatus status = consent ? consent->GetConsentStatus(UsercentricsServiceId) : ConsentStatus::Unknown;
    Log::InfoFormat("{0} :: {1} :: {2}", ServiceName, "SetLegalConsent", Privacy::ToString(status));
    // An empty option list tells Facebook's SDK to process data without its limited data use mode,
    // so it is sent on a granted consent only.
    if (status == ConsentStatus::Granted) FB::Mobile::SetDataProcessingOptions({});
    // Anything but Granted turns automatic event logging off, including Unknown when there is no
    // consent service.
    FB::Mobile::SetAutoLogAppEventsEnabled(status == ConsentStatus::Granted);
}

void FacebookService::SetAdvertisingIdConsent() {
    const ConsentStatus status = AdvertisingIdStatus();
    Log::InfoFormat("{0} :: {1} :: {2}", ServiceName, "SetAdvertisingIdConsent", Privacy::ToString(status));
    // Unknown and Unavailable match neither line and leave the SDK's tracking flag as it is.
    if (status == ConsentStatus::Granted) FB::Mobile::SetAdvertiserTrackingEnabled(true);
    if (status == ConsentStatus::Denied) FB::Mobile::SetAdvertiserTrackingEnabled(false);
}

void FacebookService::ConsentChanged(ConsentType consentType) {
    // Before initialisation a legal change needs no forwarding, because OnInitComplete reads both
    // consents afresh. An advertising-identifier change matters at that stage because it can start
    // the SDK.
    if (FB::IsInitialized()) {
        if (consentType == ConsentType::Legal) SetLegalConsent();
        return;
    }
    if (consentType == ConsentType::AdvertisingIdentifier && configNode && configNode->initializeAutomatically &&
        HasAdvertisingIdConsents())
        InitializeSdk();
}

void FacebookService::ConsentFailed(std::string error) {
    Log::InfoFormat("{0} :: {1} :: {2}", ServiceName, "ConsentFailed", error);
}

// ---- initialisation ----

void FacebookService::InitializeSdk() {
    // FB::Init finishes through a callback, so IsInitialized can still be false while a start is
    // under way. initStarted covers that gap and keeps a second caller from starting it again.
    if (FB::IsInitialized() || initStarted) return;
    // Set before FB::Init, so that a completion callback running inside that call can clear it and
    // have it stay cleared.
    initStarted = true;
    // A call made before InitializeService has no config yet and goes on with the defaults: empty
    // ids, cookie and status on, xfbml off.
    const auto node = configNode ? configNode : std::make_shared<FacebookConfigNode>();
    // The callbacks hold the Life weakly and not the service itself, since the SDK may keep them
    // longer than the service lives. Each one checks both that the Life still exists and that its
    // service pointer is not null.
    const std::weak_ptr<Life> weak = life_;
    auto onHide = [weak](bool isEngineHidden) {
        if (const auto held = weak.lock(); held && held->service) held->service->OnHideEngine(isEngineHidden);
    };
    auto onInit = [weak] {
        if (const auto held = weak.lock(); held && held->service) held->service->OnInitComplete();
    };
    try {
        FB::Init(node->appId, node->clientToken, node->cookie, Log::CanDisplayLog(Severity::Info), node->status,
                 node->xfbml, true, std::nullopt, "en_US", std::move(onHide), std::move(onInit));
    } catch (const std::invalid_argument& e) {
        // A bad id or an unsupported platform does not get better by trying again.
        Log::ErrorFormat("{0} :: {1} :: FB.Init failed: {2}", ServiceName, "InitializeSdk", std::string(e.what()));
    } catch (const ::Engine::NotSupportedException& e) {
        Log::ErrorFormat("{0} :: {1} :: FB.Init failed: {2}", ServiceName, "InitializeSdk", std::string(e.what()));
    } catch (const NotSupportedException& e) {
        Log::ErrorFormat("{0} :: {1} :: FB.Init failed: {2}", ServiceName, "InitializeSdk", std::string(e.what()));
    } catch (const std::exception& e) {
        // Has to stay the last catch: std::invalid_argument is also a std::exception and would
        // otherwise be taken for a failure worth retrying.
        Log::ErrorFormat("{0} :: {1} :: Unexpected FB.Init error: {2}", ServiceName, "InitializeSdk",
                         std::string(e.what()));
        // Clearing the flag is what allows another try. The catches above leave it set, so later
        // calls to InitializeSdk return at its first line.
        initStarted = false;
    }
}

void FacebookService::OnInitComplete() {
    // The order below matters. Consents are set before ActivateApp and the queued events, so these
    // go out under the user's choices. The initialised event is raised last, so anything a
    // listener logs in response comes after the events that were already waiting.
    Log::InfoFormat("{0} :: {1}", ServiceName, "OnInitComplete");
    initStarted = false;
    SetConsents();
    FB::ActivateApp();
    while (!eventsQueue.empty()) {
        // The event is taken out of the queue before it is sent, so a failure in sending cannot
        // make it go out twice. Taking from the front keeps the order in which events were logged.
        const FbEvent event = std::move(eventsQueue.front());
        eventsQueue.pop_front();
        FB::LogAppEvent(event.eventName, event.eventValue, event.parameters.value_or(EventParameters{}));
    }
    sdkInitialized_.Raise();
}

void FacebookService::OnHideEngine(bool isEngineHidden) {
    // Facebook's SDK reports here when its view covers the game and when the game is back: hidden
    // raises viewWillShow_, visible again raises viewClosed_.
    Log::InfoFormat("{0} :: {1} :: isEngineHidden={2}", ServiceName, "OnHideEngine", isEngineHidden);
    (isEngineHidden ? viewWillShow_ : viewClosed_).Raise();
}

// ---- app events ----

void FacebookService::SendOrQueue(const char* operation, FbEvent event) {
    // Missing parameters are sent as an empty set, while a missing value stays missing rather than
    // turning into zero.
    if (FB::IsInitialized()) {
        FB::LogAppEvent(event.eventName, event.eventValue, event.parameters.value_or(EventParameters{}));
        return;
    }
    Log::WarningFormat("{0} :: {1} :: {2}", ServiceName, operation, NotInitializedText);
    // The queue lives in memory and is emptied only by OnInitComplete.
    eventsQueue.push_back(std::move(event));
}

void FacebookService::LogEvent(const std::string& logEventName) {
    SendOrQueue("LogEvent", FbEvent{logEventName, std::nullopt, std::nullopt});
}

void FacebookService::LogEvent(const std::string& logEventName, std::optional<float> valueToSum,
                               const std::optional<EventParameters>& parameters) {
    // FbEvent takes the parameters before the value, the reverse of this method's own argument
    // order.
    SendOrQueue("LogEvent", FbEvent{logEventName, parameters, valueToSum});
}

void FacebookService::LogLevelEvent(int level) {
    // Uses Facebook's standard event and parameter names, as do the two methods below. Level 7 is
    // sent as fb_level = 7 with no value to sum.
    SendOrQueue("LogLevelEvent",
                FbEvent{"fb_mobile_level_achieved", EventParameters{{"fb_level", level}}, std::nullopt});
}

void FacebookService::LogCompletedTutorial(const std::string& contentId, bool success) {
    // Success travels as a number, 1 for true and 0 for false, which is how Facebook's standard
    // parameter expresses yes and no.
    SendOrQueue("LogCompletedTutorial",
                FbEvent{"fb_mobile_tutorial_completion",
                        EventParameters{{"fb_content_id", contentId}, {"fb_success", success ? 1 : 0}}, std::nullopt});
}

void FacebookService::LogSpentCreditsEvent(const std::string& contentId, const std::string& contentType,
                                           float totalValue) {
    // The amount goes in as the value to sum, so Facebook can total it over events; the content id
    // and type are plain parameters.
    SendOrQueue("LogSpentCreditsEvent",
                FbEvent{"fb_mobile_spent_credits",
                        EventParameters{{"fb_content_id", contentId}, {"fb_content_type", contentType}}, totalValue});
}

// ---- login and social ----

bool FacebookService::CheckInitialized(const char* operation) const {
    if (FB::IsInitialized()) return true;
    Log::WarningFormat("{0} :: {1} :: {2}", ServiceName, operation, NotInitializedText);
    return false;
}

void FacebookService::FacebookLogin(const std::vector<std::string>& permissions,
                                    std::function<void(const ILoginResult&)> callback) {
    // Without the flag a login asks for read permissions.
    FacebookLogin(permissions, true, std::move(callback));
}

void FacebookService::FacebookLogin(const std::vector<std::string>& permissions, bool readPermission,
                                    std::function<void(const ILoginResult&)> callback) {
    // A login before initialisation is dropped, not queued, and its callback is never called, so a
    // caller must not wait for an answer. The Graph, share and invite calls behave the same way.
    if (!CheckInitialized("FacebookLogin")) return;
    auto onResult = [callback = std::move(callback)](const ::Engine::Services::FacebookLoginResult& result) {
        // The login state is read when the answer arrives, not when the login was asked for. The
        // result is a local object, so the callback may use the reference only during the call and
        // must copy what it wants to keep.
        const LoginResult read(result, FB::IsLoggedIn());
        if (callback) callback(read);
    };
    if (readPermission)
        FB::LogInWithReadPermissions(permissions, std::move(onResult));
    else
        FB::LogInWithPublishPermissions(permissions, std::move(onResult));
}

void FacebookService::FacebookLogout() {
    if (CheckInitialized("FacebookLogout")) FB::LogOut();
}

void FacebookService::GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                                   std::function<void(const IGraphApiResult&)> callback) {
    // No form data is sent as an empty map; naming the type settles which of the two form-data
    // overloads is called.
    GraphApiCall(query, httpMethod, std::map<std::string, std::string>{}, std::move(callback));
}

void FacebookService::GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                                   const ::Engine::Net::WebForm& formData,
                                   std::function<void(const IGraphApiResult&)> callback) {
    if (!CheckInitialized("GraphApiCall")) return;
    FB::API(
        query, ToFacebookMethod(httpMethod),
        [callback = std::move(callback)](const ::Engine::Services::FacebookGraphResult& result) {
            // The result is a temporary that lives until the callback returns. An empty callback
            // is allowed and simply discards the answer.
            if (callback) callback(GraphApiResult(result));
        },
        formData);
}

void FacebookService::GraphApiCall(const std::string& query, Plugins::Social::HttpMethod httpMethod,
                                   const std::map<std::string, std::string>& formData,
                                   std::function<void(const IGraphApiResult&)> callback) {
    // Same path as the WebForm overload, with the form fields given as names and values.
    if (!CheckInitialized("GraphApiCall")) return;
    FB::API(
        query, ToFacebookMethod(httpMethod),
        [callback = std::move(callback)](const ::Engine::Services::FacebookGraphResult& result) {
            if (callback) callback(GraphApiResult(result));
        },
        formData);
}

void FacebookService::ShareLink(const std::string& link, std::function<void(const IShareResult&)> callback) {
    if (!CheckInitialized("ShareLink")) return;
    FB::ShareLink(link, "", "", "",
                  [callback = std::move(callback)](const ::Engine::Services::FacebookShareResult& result) {
                      if (callback) callback(ShareResult(result));
                  });
}

void FacebookService::Invite(const std::string& message, std::function<void(const IInviteResult&)> callback) {
    if (!CheckInitialized("Invite")) return;
    auto onResult = [callback = std::move(callback)](const ::Engine::Services::FacebookAppRequestResult& result) {
        if (callback) callback(InviteResult(result));
    };
    // No recipients are passed in; those the request went to come back to the caller in
    // InviteResult.
    FB::AppRequest(message, {}, {}, {}, std::nullopt, "", "", std::move(onResult));
}

// ---- tester panel ----

void FacebookFoldout::FillContent(TesterGUI::IElementFactory& factory) {
    using namespace TesterGUI::ElementFactoryExtensions;
    // The buttons outlive this method, so they hold the service weakly: the panel does not keep it
    // alive, and a press after it is gone does nothing.
    const std::weak_ptr<IFacebookService> service = Core::GetService<IFacebookService>();
    const auto section = [&factory](const std::string& name) {
        return factory.GetFactory(AddSubFoldout(factory, name));
    };

    const auto initialize = section("Initialize");
    // Starts the SDK without waiting for the advertising-identifier consent. Repeated presses do
    // nothing while a start is under way or once it has succeeded.
    AddButton(*initialize, "Initialize", [service] {
        if (const auto held = service.lock()) held->InitializeSdk();
    });

    const auto login = section("Login");
    AddButton(*login, "Is Login In", [service] {
        if (const auto held = service.lock()) Log::InfoFormat("FACEBOOK LOGGED IN? :: {0}", held->IsLoggedIn());
    });
    AddButton(*login, "Login", [service] {
        if (const auto held = service.lock())
            held->FacebookLogin({}, [](const ILoginResult& result) {
                // The whole result can be logged because its text gives the tokens only as present
                // or absent.
                Log::InfoFormat("FACEBOOK LOGGED IN? :: {0} whole result {1}", result.IsLoggedIn(), result.ToString());
            });
    });
    AddButton(*login, "Logout", [service] {
        if (const auto held = service.lock()) held->FacebookLogout();
    });

    const auto events = section("Events");
    // Takes the same path as any app event, so a press before initialisation queues it.
    AddButton(*events, "Send test event", [service] {
        if (const auto held = service.lock()) held->LogEvent("Test event");
    });
}

}  // namespace Vantorin::Facebook
