#pragma once

#include "platform/net/WebForm.h"
#include "platform/runtime/DateTime.h"
#include "platform/services/AnalyticsPlugins.h"
#include "platform/services/PluginValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Render {
class Texture2D;
}

// Stand-in for Facebook's SDK for the engine: initialisation, app events, login, Graph API calls,
// link sharing, app requests and the mobile settings, with a simulated backend that tests script
// (FacebookSimulation). The studio's FacebookPlugin (AnalyticsPlugins.h) is a thin face over the same
// SDK, so both see one initialisation and write one call record (FacebookPlugin::Record()).
//
// Callbacks arrive on the main thread: the init callback once per successful initialisation, with
// IsInitialized() true by then; results of login, Graph API, share and request calls one frame after
// the call unless scripted otherwise. By default the desktop acts as a signed-out player whose calls
// all succeed.
namespace Engine::Services {

// The fields every result carries.
struct FacebookResult {
    std::string Error;  // empty when the call succeeded
    bool Cancelled = false;
    PluginDictionary ResultDictionary;
    std::string RawResult;
};

struct FacebookAccessToken {
    std::string TokenString;
    std::string UserId;
    DateTime ExpirationTime;
    std::vector<std::string> Permissions;
};

struct FacebookLoginResult : FacebookResult {
    std::optional<FacebookAccessToken> AccessToken;
    std::optional<std::string> AuthenticationToken;
};

struct FacebookGraphResult : FacebookResult {
    PluginValue::List ResultList;
    std::shared_ptr<Render::Texture2D> Texture;
};

struct FacebookShareResult : FacebookResult {
    std::string PostId;
};

struct FacebookAppRequestResult : FacebookResult {
    std::string RequestId;
    std::vector<std::string> To;  // the recipients
};

// The method of a Graph API call; the numbers are Facebook's.
enum class FacebookHttpMethod { GET = 0, POST = 1, DELETE = 2 };
const char* ToString(FacebookHttpMethod method);

class FB {
public:
    using InitCallback = std::function<void()>;
    // True while a Facebook view covers the game.
    using HideCallback = std::function<void(bool isEngineHidden)>;
    template <class Result>
    using ResultCallback = std::function<void(const Result&)>;

    // Completes as scripted. Fails by throwing: an ArgumentException, a NotSupportedException or
    // another exception (see FacebookSimulation::ScriptInit).
    static void Init(std::string appId, std::string clientToken, bool cookie, bool logging, bool status, bool xfbml,
                     bool frictionlessRequests, std::optional<std::string> authResponse,
                     std::string javascriptSDKLocale, HideCallback onHideEngine, InitCallback onInitComplete);
    static bool IsInitialized();
    static bool IsLoggedIn();
    static void ActivateApp();
    // Without valueToSum: an event without a value.
    static void LogAppEvent(std::string logEvent, std::optional<float> valueToSum, const Parameters& parameters);

    static void LogInWithReadPermissions(std::vector<std::string> permissions,
                                         ResultCallback<FacebookLoginResult> callback);
    static void LogInWithPublishPermissions(std::vector<std::string> permissions,
                                            ResultCallback<FacebookLoginResult> callback);
    static void LogOut();

    static void API(std::string query, FacebookHttpMethod method, ResultCallback<FacebookGraphResult> callback,
                    std::map<std::string, std::string> formData);
    static void API(std::string query, FacebookHttpMethod method, ResultCallback<FacebookGraphResult> callback,
                    const Net::WebForm& formData);

    // An empty photo URL: none.
    static void ShareLink(std::string contentURL, std::string contentTitle, std::string contentDescription,
                          std::string photoURL, ResultCallback<FacebookShareResult> callback);
    // Empty lists and no limit: none given.
    static void AppRequest(std::string message, std::vector<std::string> to, std::vector<std::string> filters,
                           std::vector<std::string> excludeIds, std::optional<int> maxRecipients, std::string data,
                           std::string title, ResultCallback<FacebookAppRequestResult> callback);

    class Mobile {
    public:
        static void SetDataProcessingOptions(std::vector<std::string> options);
        static void SetAutoLogAppEventsEnabled(bool enabled);
        static void SetAdvertiserTrackingEnabled(bool enabled);
    };
};

// ---- test side ----

enum class FacebookInitOutcome { Complete, Hold, ThrowArgument, ThrowNotSupported, ThrowOther };

struct FacebookInitArguments {
    std::string appId;
    std::string clientToken;
    bool cookie = false;
    bool logging = false;
    bool status = false;
    bool xfbml = false;
    bool frictionlessRequests = false;
    std::optional<std::string> authResponse;
    std::string javascriptSDKLocale;
};

// The mobile settings as the last calls left them.
struct FacebookSettings {
    std::optional<std::vector<std::string>> dataProcessingOptions;
    std::optional<bool> autoLogAppEventsEnabled;
    std::optional<bool> advertiserTrackingEnabled;
};

class FacebookSimulation {
public:
    // How the next initialisations end: Complete after `frames` frames (0: inside Init itself), Hold
    // until CompleteHeldInits, or throw from Init with `message`. Init completes at once unless
    // scripted.
    static void ScriptInit(FacebookInitOutcome outcome, int frames = 0,
                           std::string message = "Simulated Facebook failure");
    // Marks the SDK initialised and runs every held init callback, in call order.
    static void CompleteHeldInits();
    static std::optional<FacebookInitArguments> LastInit();

    // Shows or hides a Facebook view over the game: the last hide callback hears it on the next frame.
    static void ShowView(bool shown);

    // The next results. A login succeeds with a simulated token for the asked permissions unless
    // scripted otherwise; a Graph API call answers `rawResult` (JSON text); share and request calls
    // get fresh ids.
    static void ScriptLogin(FacebookLoginResult result);
    static void ScriptGraphResult(FacebookGraphResult result);
    static void ScriptShareResult(FacebookShareResult result);
    static void ScriptAppRequestResult(FacebookAppRequestResult result);
    // Frames between a call and its result callback (at least one).
    static void SetResultDelay(int frames);

    static FacebookSettings Settings();
    // A fresh SDK: not initialised, signed out, default scripts, empty record.
    static void Reset();
};

}  // namespace Engine::Services
