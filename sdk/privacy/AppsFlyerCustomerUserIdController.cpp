/*
 * Finds the customer user id the attribution SDK is to start with and passes it to a callback,
 * where nullopt means to go on without an id. Initialize must come first: it reads the configured
 * source and either waits for SetCustomUserId or asks the game services. On the game services path
 * an existing login, a login event, a failed login and a timer compete, and the first to arrive
 * answers; gameServicesCustomerUserIdResolved turns the later ones away. Deinitialize and the
 * destructor withdraw the timer and the event handlers.
 */
#include "sdk/privacy/AppsFlyerCustomerUserIdController.h"

#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Attribution::AppsFlyer {

namespace {
constexpr const char* ClassName = "AppsFlyerCustomerUserIdController";

// Null for a value outside the enum; SetCustomUserId then logs the number instead, for instance
// "7".
const char* SourceName(AppsFlyerCustomerUserIdSource source) {
    switch (source) {
        case AppsFlyerCustomerUserIdSource::GameServices: return "GameServices";
        case AppsFlyerCustomerUserIdSource::DeveloperProvided: return "DeveloperProvided";
    }
    return nullptr;
}
}  // namespace

// The pointer behind alive_ is emptied first: a timer call that still gets through finds null and
// does nothing. The login handlers are registered with a plain this and have no such guard, so
// they must be removed before the object goes.
AppsFlyerCustomerUserIdController::~AppsFlyerCustomerUserIdController() {
    *alive_ = nullptr;
    CancelTimeout();
    UnsubscribeLogIn();
}

void AppsFlyerCustomerUserIdController::Initialize(std::shared_ptr<AppsFlyerConfigNode> node,
                                                   ResolvedCallback onCustomerUserIdResolved) {
    // A second Initialize starts over. The old timer and handlers are removed while hostService_
    // and gameServicesService still refer to the objects that hold them; after the assignments
    // below they could no longer be reached.
    CancelTimeout();
    UnsubscribeLogIn();
    gameServicesCustomerUserIdResolved = false;

    // A null node becomes a default one, whose source is GameServices.
    configNode = node ? std::move(node) : std::make_shared<AppsFlyerConfigNode>();
    customerUserIdResolvedCallback = std::move(onCustomerUserIdResolved);
    hostService_ = Core::GetService<Vantorin::Engine::IEngineBehaviourHostService>();
    gameServicesService = Core::GetService<GameServices::IGameServicesService>();

    switch (configNode->customerUserIdSource) {
        case AppsFlyerCustomerUserIdSource::DeveloperProvided:
            Log::InfoFormat("{0} :: {1} :: Waiting for developer-provided Customer User ID.", ClassName,
                            "InitializeWithConfiguredCustomerUserIdSource");
            // No timer runs on this path: the callback stays pending until SetCustomUserId brings
            // an id.
            return;
        case AppsFlyerCustomerUserIdSource::GameServices: InitializeWithGameServicesCustomerUserId(); return;
    }
    // Reached only when the stored value matches no enumerator, since both cases return. Answering
    // nullopt keeps whoever waits for the callback from waiting for good.
    Log::ErrorFormat(
        "{0} :: {1} :: Unknown Customer User ID source={2}. AppsFlyer will continue without Customer User ID.",
        ClassName, "InitializeWithConfiguredCustomerUserIdSource", static_cast<int>(configNode->customerUserIdSource));
    if (customerUserIdResolvedCallback) customerUserIdResolvedCallback(std::nullopt);
}

void AppsFlyerCustomerUserIdController::InitializeWithGameServicesCustomerUserId() {
    const auto gameServices = gameServicesService.lock();
    if (!gameServices) {
        Log::InfoFormat(
            "{0} :: {1} :: Game Services Service is not available. AppsFlyer will continue without Customer User ID.",
            ClassName, "InitializeWithGameServicesCustomerUserId");
        if (customerUserIdResolvedCallback) customerUserIdResolvedCallback(std::nullopt);
        return;
    }
    // Subscribing before the IsLoggedIn check leaves no gap in which a login could be missed. The
    // handlers stay registered after the answer; later login events stop at the resolved flag.
    gameServices->LogInSuccessful().Add(this, &AppsFlyerCustomerUserIdController::GameServicesServiceOnLogInSuccessful);
    gameServices->LogInFailed().Add(this, &AppsFlyerCustomerUserIdController::GameServicesServiceOnLogInFailed);
    if (gameServices->IsLoggedIn()) {
        ResolveGameServicesCustomerUserId(gameServices->PlayerID(), true);
        return;
    }
    StartGameServicesCustomerUserIdTimeout();
}

void AppsFlyerCustomerUserIdController::StartGameServicesCustomerUserIdTimeout() {
    const auto host = hostService_.lock();
    // Without a host no timer can run, and a login that never reports back would leave the
    // callback pending, so the answer is given at once.
    if (!host) {
        Log::ErrorFormat(
            "{0} :: {1} :: EngineBehaviour Host Service is not available. AppsFlyer will continue without Customer "
            "User ID.",
            ClassName, "StartGameServicesCustomerUserIdTimeout");
        ResolveGameServicesCustomerUserId(std::nullopt, false);
        return;
    }
    // The timer gets a weak reference instead of this, because the host may still hold the
    // callback when the controller is gone. Both checks in the lambda count: lock() fails once
    // alive_ is destroyed, and the inner pointer is null from the start of the destructor.
    const std::weak_ptr<AppsFlyerCustomerUserIdController*> weak = alive_;
    gameServicesCustomerUserIdTimeoutCallback = Vantorin::Engine::DelayedCallback([weak] {
        if (const auto held = weak.lock(); held && *held) (*held)->OnGameServicesCustomerUserIdTimeout();
    });
    host->InvokeAfterRealtime(gameServicesCustomerUserIdTimeoutCallback, GameServicesCustomerUserIdTimeoutSeconds);
    Log::InfoFormat("{0} :: {1} :: Waiting for Game Services Customer User ID. timeoutSeconds={2}", ClassName,
                    "StartGameServicesCustomerUserIdTimeout", GameServicesCustomerUserIdTimeoutSeconds);
}

void AppsFlyerCustomerUserIdController::CancelTimeout() {
    // Returns at once when no timer is pending, so callers need not check. If the host is gone,
    // only the handle is dropped.
    if (!gameServicesCustomerUserIdTimeoutCallback) return;
    if (const auto host = hostService_.lock()) host->CancelInvokeAfter(gameServicesCustomerUserIdTimeoutCallback);
    gameServicesCustomerUserIdTimeoutCallback = {};
}

void AppsFlyerCustomerUserIdController::UnsubscribeLogIn() {
    if (const auto gameServices = gameServicesService.lock()) {
        // Remove has to name the same object and methods as the Add calls in
        // InitializeWithGameServicesCustomerUserId; change them together.
        gameServices->LogInSuccessful().Remove(
            this, &AppsFlyerCustomerUserIdController::GameServicesServiceOnLogInSuccessful);
        gameServices->LogInFailed().Remove(this, &AppsFlyerCustomerUserIdController::GameServicesServiceOnLogInFailed);
    }
}

void AppsFlyerCustomerUserIdController::GameServicesServiceOnLogInSuccessful() {
    if (gameServicesCustomerUserIdResolved) {
        Log::InfoFormat("{0} :: {1} :: Game Services login succeeded after AppsFlyer initialization. Ignoring.",
                        ClassName, "GameServicesServiceOnLogInSuccessful");
        return;
    }
    Log::InfoFormat("{0} :: {1}", ClassName, "GameServicesServiceOnLogInSuccessful");
    const auto gameServices = gameServicesService.lock();
    // A service that has gone away gives nullopt. The true asks for a warning if the login brought
    // no player id.
    ResolveGameServicesCustomerUserId(
        gameServices ? std::optional<std::string>(gameServices->PlayerID()) : std::nullopt, true);
}

void AppsFlyerCustomerUserIdController::GameServicesServiceOnLogInFailed() {
    if (gameServicesCustomerUserIdResolved) {
        Log::InfoFormat("{0} :: {1} :: Game Services login failed after AppsFlyer initialization. Ignoring.", ClassName,
                        "GameServicesServiceOnLogInFailed");
        return;
    }
    Log::InfoFormat("{0} :: {1} :: Game Services login failed. AppsFlyer will continue without Customer User ID.",
                    ClassName, "GameServicesServiceOnLogInFailed");
    // With false the missing id is not reported a second time; the log entry above already gives
    // the reason.
    ResolveGameServicesCustomerUserId(std::nullopt, false);
}

void AppsFlyerCustomerUserIdController::OnGameServicesCustomerUserIdTimeout() {
    if (gameServicesCustomerUserIdResolved) return;
    // This call comes from the timer itself, so its handle is cleared first and CancelTimeout in
    // the resolve step finds nothing to cancel.
    gameServicesCustomerUserIdTimeoutCallback = {};
    Log::InfoFormat(
        "{0} :: {1} :: Timed out waiting for Game Services Customer User ID. AppsFlyer will continue without Customer "
        "User ID. "
        "timeoutSeconds={2}",
        ClassName, "OnGameServicesCustomerUserIdTimeout", GameServicesCustomerUserIdTimeoutSeconds);
    ResolveGameServicesCustomerUserId(std::nullopt, false);
}

void AppsFlyerCustomerUserIdController::ResolveGameServicesCustomerUserId(const std::optional<std::string>& id,
                                                                          bool logMissingPlayerId) {
    // Set before the callback runs, so a login event raised from inside the callback is ignored.
    gameServicesCustomerUserIdResolved = true;
    CancelTimeout();
    if (logMissingPlayerId && (!id || id->empty()))
        Log::WarningFormat(
            "{0} :: {1} :: Game Services Player ID is null or empty. AppsFlyer will continue without Customer User ID.",
            ClassName, "ResolveGameServicesCustomerUserId");
    // An empty player id is passed on unchanged, so the callback can receive an empty string as
    // well as nullopt.
    if (customerUserIdResolvedCallback) customerUserIdResolvedCallback(id);
}

// Passes the app's id to the callback if every check holds. The caller supplies the SDK's state,
// which this class does not track. The resolved flag is neither read nor set here, so a further
// call before the start delivers its id as well.
void AppsFlyerCustomerUserIdController::SetCustomUserId(const std::string& customUserId,
                                                        bool appsFlyerIsStartingOrStarted) {
    if (!configNode) {
        Log::ErrorFormat("{0} :: {1} :: AppsFlyer Config Node is not initialized yet.", ClassName, "SetCustomUserId");
        return;
    }
    if (configNode->customerUserIdSource != AppsFlyerCustomerUserIdSource::DeveloperProvided) {
        const char* name = SourceName(configNode->customerUserIdSource);
        Log::ErrorFormat(
            "{0} :: {1} :: SetCustomUserId should only be used when Customer User ID source is DeveloperProvided. "
            "configuredSource={2}",
            ClassName, "SetCustomUserId",
            name ? std::string(name) : std::to_string(static_cast<int>(configNode->customerUserIdSource)));
        return;
    }
    if (customUserId.empty()) {
        Log::ErrorFormat("{0} :: {1} :: Custom User ID is null or empty.", ClassName, "SetCustomUserId");
        return;
    }
    if (appsFlyerIsStartingOrStarted) {
        Log::ErrorFormat("{0} :: {1} :: AppsFlyer is already starting or started. Custom User ID will not be updated.",
                         ClassName, "SetCustomUserId");
        return;
    }
    if (customerUserIdResolvedCallback) customerUserIdResolvedCallback(customUserId);
}

void AppsFlyerCustomerUserIdController::Deinitialize() {
    // These two calls need the service references and so come before the resets. configNode stays
    // set: a later SetCustomUserId can pass its checks but finds no callback and delivers nothing.
    CancelTimeout();
    UnsubscribeLogIn();
    customerUserIdResolvedCallback = nullptr;
    gameServicesService.reset();
    hostService_.reset();
    gameServicesCustomerUserIdResolved = false;
}

}  // namespace Vantorin::Attribution::AppsFlyer
