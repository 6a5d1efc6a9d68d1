#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/services/PluginValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Stand-in for AppsFlyer's attribution plugin for the engine, with the surface the SDK's attribution
// service calls and a simulated backend that tests script (AppsFlyerSimulation).
//
// Every operation returns a task that completes, fails with an AppsFlyerException, or waits until a
// test releases it, as scripted per operation; awaiters resume on the main thread. Callbacks from
// AppsFlyer's side (conversion data, deep links, app-open attribution) reach the listener on the main
// thread, through the plugin's component, which must sit on the listener's scene object. On the
// desktop a successful start is followed by an organic install's conversion data.
namespace Engine::Services {

// A failed plugin operation.
class AppsFlyerException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using AppsFlyerDictionary = PluginDictionary;

enum class AppsFlyerDeepLinkStatus { FOUND = 0, NOT_FOUND = 1, ERROR = 2 };
enum class AppsFlyerDeepLinkError { TIMEOUT = 0, NETWORK = 1, HTTP_STATUS_CODE = 2, UNEXPECTED = 3 };
const char* ToString(AppsFlyerDeepLinkStatus status);
const char* ToString(AppsFlyerDeepLinkError error);

// The result of a deep-link lookup, built from AppsFlyer's response text:
// {"status": "FOUND", "deepLink": {...}} or {"status": "ERROR", "error": "TIMEOUT"}. A text that cannot
// be read is an ERROR with the error UNEXPECTED.
class DeepLinkEventsArgs {
public:
    DeepLinkEventsArgs() = default;
    explicit DeepLinkEventsArgs(const std::string& response);
    // The response text for a result, as AppsFlyer's side sends it.
    static std::string ResponseText(AppsFlyerDeepLinkStatus status, const AppsFlyerDictionary& deepLink = {},
                                    AppsFlyerDeepLinkError error = AppsFlyerDeepLinkError::UNEXPECTED);

    AppsFlyerDictionary deepLink;
    AppsFlyerDeepLinkStatus status = AppsFlyerDeepLinkStatus::NOT_FOUND;
    AppsFlyerDeepLinkError error = AppsFlyerDeepLinkError::UNEXPECTED;
};

// AppsFlyer's numbers for the mediation network of an ad impression.
enum class AppsFlyerMediationNetwork {
    GoogleAdMob = 1,
    IronSource = 2,
    ApplovinMax = 3,
    Custom = 13,
    DirectMonetization = 14
};
const char* ToString(AppsFlyerMediationNetwork network);

struct AFAdRevenueData {
    AFAdRevenueData(std::string monetizationNetwork, AppsFlyerMediationNetwork mediationNetwork, std::string currency,
                    double revenue)
        : monetizationNetwork(std::move(monetizationNetwork)),
          mediationNetwork(mediationNetwork),
          currency(std::move(currency)),
          revenue(revenue) {}
    std::string monetizationNetwork;
    AppsFlyerMediationNetwork mediationNetwork;
    std::string currency;
    double revenue;
};

// What AppsFlyer's side calls on the listener given to init.
class IAppsFlyerConversionData {
public:
    virtual ~IAppsFlyerConversionData() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

// The plugin's own component: AppsFlyer's callbacks reach the listener through it, so it must sit on
// the listener's scene object. Callbacks for an object without it are dropped with a warning.
class AppsFlyerPluginComponent : public Component {};

using AppsFlyerStringDictionary = std::map<std::string, std::string>;

class AppsFlyer {
public:
    using TextCallback = std::function<void(const std::string&)>;
    using DeepLinkCallback = std::function<void(const DeepLinkEventsArgs&)>;

    // `listenerObject` receives the app-open callbacks; the plugin holds it weakly.
    static Task<> init(std::string devKey, std::string appID, IAppsFlyerConversionData* listenerObject);
    static Task<> registerSessionReadyListener();
    // The callbacks are held until unregistered (or a reset): bind them to their owner's life.
    static Task<> registerConversionListener(TextCallback onConversionDataSuccess, TextCallback onConversionDataFail);
    static Task<> registerDeepLinkListener(DeepLinkCallback callback);
    static Task<> setCustomerUserId(std::string customerId);
    static Task<> enableDebug(bool enabled);
    static Task<> enableTCFDataCollection(bool shouldCollectTcfData);
    // The device id, possibly empty.
    static Task<std::string> getAppsFlyerUID();
    static Task<> start(bool awaitResponse);
    static Task<> updateServerUninstallToken(std::string token);
    static Task<> setSharingFilterForPartners(std::vector<std::string> partners);
    static Task<> unregisterConversionListener();
    static Task<> unregisterDeeplinkListener();
    static Task<> logEvent(std::string eventName, std::optional<AppsFlyerStringDictionary> eventValues,
                           bool awaitResponse);
    static Task<> logAdRevenue(AFAdRevenueData adRevenueData,
                               std::optional<AppsFlyerStringDictionary> additionalParameters);
    static Task<> setAdditionalData(AppsFlyerStringDictionary customData);
    static Task<> setAppInviteOneLink(std::string oneLinkId);

    // Conversion JSON text to a dictionary; a text that is no JSON object is a FormatException.
    static AppsFlyerDictionary CallbackStringToDictionary(const std::string& text);
};

// ---- test side ----

enum class AppsFlyerOutcome { Complete, Fail, Hold };

// What the plugin was told, as the last calls left it.
struct AppsFlyerState {
    std::string devKey;
    std::string appId;
    std::string customerUserId;
    bool debug = false;
    bool tcfDataCollection = false;
    bool started = false;
    std::vector<std::string> sharingFilter;
    AppsFlyerStringDictionary additionalData;
    std::string oneLinkId;
    std::string uninstallToken;
    bool conversionListener = false;
    bool deepLinkListener = false;
};

class AppsFlyerSimulation {
public:
    // How calls of one operation (by its name: "init", "start", "logEvent", ...) end from now on:
    // Complete or Fail after `frames` frames (0: at once, already finished when the call returns), or
    // Hold until released. Every operation completes at once unless scripted.
    static void Script(const std::string& operation, AppsFlyerOutcome outcome, int frames = 0,
                       std::string failure = "Simulated AppsFlyer failure");
    // Ends the held calls of an operation (in call order) and tells how many there were.
    static int Release(const std::string& operation);
    static int ReleaseWithFailure(const std::string& operation, const std::string& failure);
    static int HeldCount(const std::string& operation);

    // getAppsFlyerUID's answer.
    static void SetAppsFlyerUID(std::string uid);
    // On the desktop a successful start is followed, one frame later, by an organic install's
    // conversion data. Off: only what a test delivers.
    static void SetOrganicConversionAfterStart(bool enabled);

    // Callbacks from AppsFlyer's side, on the main thread `frames` frames from now (at least one).
    static void DeliverConversionData(std::string conversionData, int frames = 1);
    static void DeliverConversionFailure(std::string error, int frames = 1);
    static void DeliverDeepLink(std::string response, int frames = 1);
    static void DeliverAppOpenAttribution(std::string attributionData, int frames = 1);
    static void DeliverAppOpenAttributionFailure(std::string error, int frames = 1);

    // Every call in the order made, one line each: "start(False)", "logEvent(purchase, {price=1}, False)".
    // The newest MaxRecordedCalls are kept.
    static constexpr std::size_t MaxRecordedCalls = 4096;
    static std::vector<std::string> Calls();
    static void ClearCalls();
    static AppsFlyerState State();

    // A fresh plugin, as a new run of the app starts: held calls end canceled, pending callbacks are
    // dropped, scripts, state and record are cleared.
    static void Reset();
};

}  // namespace Engine::Services
