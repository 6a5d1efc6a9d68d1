/*
 * Connects the app's attribution calls to the AppsFlyer plugin through four controllers that share
 * one configuration node. Start-up runs as a chain of callbacks: InitializeService wires the
 * controllers, a resolved customer user id leads to SDK initialisation, its completion asks for
 * the provider to start, and the started provider raises the public event. Those callbacks hold
 * weak references, so they may arrive after the service is gone and then do nothing. Events, ad
 * revenue, additional data and the invite link each run in a detached coroutine that catches and
 * logs its own failure.
 */
#include "sdk/privacy/AppsFlyerService.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"

#include <exception>
#include <optional>

namespace Vantorin::Attribution::AppsFlyer {

using ::Engine::Services::AppsFlyerMediationNetwork;
using PluginAppsFlyer = ::Engine::Services::AppsFlyer;

namespace {

constexpr const char* ClassName = "AppsFlyerService";

// CloudX shares the Custom value, so its revenue can't be told apart from Custom in what is sent.
// Other breaks out to the empty result, which LogAdRevenue takes as "do not log". There is no
// default label, so a compiler that checks enum switches can point out a newly added mediation.
std::optional<AppsFlyerMediationNetwork> ToMediationNetwork(AdRevenueMediation mediation) {
    switch (mediation) {
        case AdRevenueMediation::LevelPlay: return AppsFlyerMediationNetwork::IronSource;
        case AdRevenueMediation::AppLovinMax: return AppsFlyerMediationNetwork::ApplovinMax;
        case AdRevenueMediation::Custom: return AppsFlyerMediationNetwork::Custom;
        case AdRevenueMediation::Direct: return AppsFlyerMediationNetwork::DirectMonetization;
        case AdRevenueMediation::AdMob: return AppsFlyerMediationNetwork::GoogleAdMob;
        case AdRevenueMediation::CloudX: return AppsFlyerMediationNetwork::Custom;
        case AdRevenueMediation::Other: break;
    }
    return std::nullopt;
}

}  // namespace

// Life carries the raw this pointer in a shared block. Callbacks get weak references to that block
// and not to the service, which therefore needn't be owned by a shared_ptr itself.
AppsFlyerService::AppsFlyerService()
    : additionalDataController(std::make_shared<AppsFlyerAdditionalDataController>()),
      attributionDataController(std::make_shared<AppsFlyerAttributionDataController>()),
      customerUserIdController(std::make_shared<AppsFlyerCustomerUserIdController>()),
      sdkLifecycleController(std::make_shared<AppsFlyerSdkLifecycleController>()),
      life_(std::make_shared<Life>(Life{this})) {}

// Runs before any member is destroyed. A callback that has already locked the block keeps it alive
// past life_, so the cleared pointer, not the expired weak reference, is what stops it from
// reaching a dying service.
AppsFlyerService::~AppsFlyerService() { life_->service = nullptr; }

void AppsFlyerService::ResetProcessStateForTests() {
    AppsFlyerSdkLifecycleController::ResetProcessStateForTests();
    AppsFlyerAttributionDataController::ResetProcessStateForTests();
}

void AppsFlyerService::InitializeService() {
    // Read first because the same node goes to three controllers here and is read again later by
    // SetUserInviteAttribution.
    configNode = Privacy::ReadConfigNode<AppsFlyerConfigNode>(AppsFlyerConfigNode::ConfigKey);
    additionalDataController->Initialize(configNode);

    const std::weak_ptr<Life> weakLife = life_;
    const std::weak_ptr<AppsFlyerAttributionDataController> weakData = attributionDataController;
    // The conversion and deep link callbacks go straight to the data controller and depend only on
    // its lifetime. The last three go through the service and so check both that the block exists
    // and that its pointer is still set.
    sdkLifecycleController->Initialize(
        configNode, additionalDataController,
        [weakData](const std::string& data) {
            if (const auto held = weakData.lock()) held->OnConversionDataSuccess(data);
        },
        [weakData](const std::string& error) {
            if (const auto held = weakData.lock()) held->OnConversionDataFail(error);
        },
        [weakData](const ::Engine::Services::DeepLinkEventsArgs& args) {
            if (const auto held = weakData.lock()) held->OnDeepLink(args);
        },
        [weakLife](const AttributionParameters& data) {
            if (const auto held = weakLife.lock(); held && held->service) held->service->SetAdditionalData(data);
        },
        [weakLife] {
            if (const auto held = weakLife.lock(); held && held->service) held->service->SetUserInviteAttribution();
        },
        [weakLife] {
            if (const auto held = weakLife.lock(); held && held->service) held->service->OnAttributionProviderStarted();
        });
    // Wired last: its callback calls InitializeSdk on the lifecycle controller, which must already
    // have its configuration and callbacks, even if an id is delivered during this very call.
    customerUserIdController->Initialize(configNode, [weakLife](const std::optional<std::string>& id) {
        if (const auto held = weakLife.lock(); held && held->service)
            held->service->CompleteAppsFlyerInitializationWithCustomerUserId(id);
    });
}

void AppsFlyerService::DeinitializeService() {
    // The id source is shut down before the lifecycle controller that its callback drives.
    customerUserIdController->Deinitialize();
    sdkLifecycleController->Deinitialize();
}

void AppsFlyerService::CompleteAppsFlyerInitializationWithCustomerUserId(
    const std::optional<std::string>& resolvedCustomerUserId) {
    // A missing or empty id never overwrites one resolved earlier, and it doesn't stop the start
    // either. After "u1", an empty result still initialises with "u1"; with no earlier id,
    // InitializeSdk gets none.
    if (resolvedCustomerUserId && !resolvedCustomerUserId->empty()) customerUserId = resolvedCustomerUserId;
    const std::weak_ptr<Life> weakLife = life_;
    (void)sdkLifecycleController->InitializeSdk(customerUserId, [weakLife] {
        if (const auto held = weakLife.lock(); held && held->service) held->service->OnAppsFlyerSdkInitialized();
    });
}

void AppsFlyerService::OnAppsFlyerSdkInitialized() { sdkLifecycleController->StartAttributionProvider(); }

void AppsFlyerService::OnAttributionProviderStarted() {
    Log::InfoFormat("{0} :: {1}", ClassName, "AttributionProviderStarted");
    attributionProviderStarted_.Raise();
}

void AppsFlyerService::SetCustomUserId(const std::string& customUserId) {
    // The flag comes from process-wide state at the moment of the call, so it also reflects a
    // start made through an earlier service instance.
    customerUserIdController->SetCustomUserId(customUserId, AppsFlyerSdkLifecycleController::IsStartingOrStarted());
}

// ---- events and revenue ----

void AppsFlyerService::SendEvent(const std::string& eventName) { SendEventWith(eventName, std::nullopt); }

void AppsFlyerService::SendEvent(const std::string& eventName, const AttributionParameters& parameters) {
    SendEventWith(eventName, parameters);
}

// The optional keeps two cases apart: the overload without parameters passes none, while an empty
// parameter set arrives as a present but empty value.
void AppsFlyerService::SendEventWith(const std::string& eventName, std::optional<AttributionParameters> parameters) {
    SendEventAsync(eventName, std::move(parameters)).Forget();
}

::Engine::Task<> AppsFlyerService::SendEventAsync(std::string eventName,
                                                  std::optional<AttributionParameters> parameters) {
    try {
        // eventName is not moved, because the catch block below still needs it for the log. The
        // coroutine takes its arguments by value, since the caller's strings may be gone by the
        // time it resumes.
        co_await PluginAppsFlyer::logEvent(eventName, std::move(parameters), false);
    } catch (...) {
        Log::ErrorFormat("{0} :: {1} :: Failed to send AppsFlyer event. eventName={2} error={3}", ClassName,
                         "SendEventAsync", eventName, ::Engine::MessageOf(std::current_exception()));
    }
}

void AppsFlyerService::LogAdRevenue(const std::string& monetizationNetwork, AdRevenueMediation mediation,
                                    double revenue, const std::string& revenueCurrency,
                                    const AttributionParameters& revenueParameters) {
    const auto network = ToMediationNetwork(mediation);
    if (!network) {
        Log::WarningFormat("{0} :: {1} :: AppsFlyer will not log ad revenue for mediation type other.", ClassName,
                           "LogAdRevenue");
        return;
    }
    // The order differs from this method's own parameters: the data object takes the currency
    // before the revenue amount.
    LogAdRevenueAsync(::Engine::Services::AFAdRevenueData(monetizationNetwork, *network, revenueCurrency, revenue),
                      revenueParameters)
        .Forget();
}

::Engine::Task<> AppsFlyerService::LogAdRevenueAsync(::Engine::Services::AFAdRevenueData data,
                                                     AttributionParameters parameters) {
    try {
        co_await PluginAppsFlyer::logAdRevenue(std::move(data), std::move(parameters));
    } catch (...) {
        Log::ErrorFormat("{0} :: {1} :: Failed to log AppsFlyer ad revenue. error={2}", ClassName, "LogAdRevenueAsync",
                         ::Engine::MessageOf(std::current_exception()));
    }
}

void AppsFlyerService::SetAdditionalData(const AttributionParameters& additionalData) {
    // Empty data stops here, so this method can't be used to clear values that were set before.
    if (additionalData.empty()) {
        Log::WarningFormat("{0} :: {1} :: Additional data is empty.", ClassName, "SetAdditionalData");
        return;
    }
    // Logs only the number of parameters, not their keys or values.
    Log::InfoFormat("{0} :: {1} :: Setting  '{2}' additional data parameters.", ClassName, "SetAdditionalData",
                    static_cast<int>(additionalData.size()));
    SetAdditionalDataAsync(additionalData).Forget();
}

::Engine::Task<> AppsFlyerService::SetAdditionalDataAsync(AttributionParameters additionalData) {
    try {
        co_await PluginAppsFlyer::setAdditionalData(std::move(additionalData));
    } catch (...) {
        Log::ErrorFormat("{0} :: {1} :: Failed to set AppsFlyer additional data. error={2}", ClassName,
                         "SetAdditionalDataAsync", ::Engine::MessageOf(std::current_exception()));
    }
}

void AppsFlyerService::SetUserInviteAttribution() {
    // The null check must come first: until InitializeService has run there is no node, and a call
    // then returns quietly, as it does when invitations are off or the id is empty.
    if (!configNode || !configNode->userInviteAttribution || configNode->oneLinkId.empty()) return;
    Log::InfoFormat("{0} :: {1} :: {2}", ClassName, "SetUserInviteAttribution", configNode->oneLinkId);
    SetAppInviteOneLinkAsync(configNode->oneLinkId).Forget();
}

::Engine::Task<> AppsFlyerService::SetAppInviteOneLinkAsync(std::string oneLinkId) {
    try {
        co_await PluginAppsFlyer::setAppInviteOneLink(std::move(oneLinkId));
    } catch (...) {
        Log::ErrorFormat("{0} :: {1} :: Failed to set AppsFlyer app invite OneLink. error={2}", ClassName,
                         "SetAppInviteOneLinkAsync", ::Engine::MessageOf(std::current_exception()));
    }
}

}  // namespace Vantorin::Attribution::AppsFlyer
