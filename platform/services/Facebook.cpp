/*
 * Simulates a social SDK in memory: calls append a line of text to a shared record, and answers
 * are scripted or made up here instead of coming from a network. All state sits in one SdkState
 * reached through Sdk(), which the public calls change and the simulation methods script or read.
 * Login, graph, share and request calls settle their result at the call, fill in its dictionary
 * and queue the callback through Later, which ties it to the current generation. Init follows its
 * own script and may finish inside the call, on a later frame, on release, or by throwing. Scripts
 * must be set before the call they are meant to shape, and they stay in force until replaced or
 * until Reset.
 */
#include "platform/services/Facebook.h"

#include "platform/android/PlatformThread.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

#include <stdexcept>

namespace Engine::Services {

namespace {

constexpr const char* SimulatedUserId = "10000000000001";
constexpr const char* SimulatedFriendId = "10000000000002";

struct InitScript {
    FacebookInitOutcome outcome = FacebookInitOutcome::Complete;
    int frames = 0;
    std::string message;
};

// An empty optional among the scripted results means the call makes up its own successful answer.
// One that is set is copied for each call, not used up, so repeated calls get the same result.
struct SdkState {
    bool initialized = false;
    bool loggedIn = false;
    InitScript initScript;
    // Null callbacks are held here too, so they have to be tested before being run.
    std::vector<FB::InitCallback> heldInits;
    std::optional<FacebookInitArguments> lastInit;
    FB::HideCallback hideCallback;
    FacebookSettings settings;
    std::optional<FacebookLoginResult> login;
    std::optional<FacebookGraphResult> graph;
    std::optional<FacebookShareResult> share;
    std::optional<FacebookAppRequestResult> appRequest;
    int resultDelay = 1;
    // Shared by share posts and app requests: a first share gets "simulated-post-1" and a request
    // after it "simulated-request-2". Scripted results use up no number.
    int nextId = 1;
    unsigned generation = 0;  // callbacks scheduled before a reset are dropped
};

// Main thread only, as Facebook's SDK is.
SdkState& Sdk() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static SdkState state;
    return state;
}

void Record(std::string line) { FacebookPlugin::Record().Add(std::move(line)); }

// The opening bracket makes the size 1, so a larger size means an item is already there and a
// separator is due: {"a", "b"} gives "[a, b]" and an empty list "[]".
std::string ListText(const std::vector<std::string>& items) {
    std::string text = "[";
    for (const auto& item : items) text += (text.size() > 1 ? ", " : "") + item;
    return text + "]";
}

// The action carries the generation it was queued in and runs only if that is still current.
// Queued in generation 3 and followed by one Reset, it finds 4 and does nothing.
void Later(int frames, std::function<void()> action) {
    const unsigned generation = Sdk().generation;
    Android::FrameDelays::RunOnMainThread(frames, [generation, action = std::move(action)] {
        if (Sdk().generation == generation) action();
    });
}

void CompleteInit(FB::InitCallback callback) {
    // Set before the callback runs, so code inside it already sees IsInitialized() return true.
    Sdk().initialized = true;
    if (callback) callback();
}

// A result callback on a later frame; none when there is no callback.
template <class Result>
void Answer(FB::ResultCallback<Result> callback, Result result) {
    if (!callback) return;
    // The delay is read now, so a later SetResultDelay does not move answers already queued. The
    // lambda owns both callback and result, as the caller's copies are gone by the time it runs.
    Later(Sdk().resultDelay, [callback = std::move(callback), result = std::move(result)] { callback(result); });
}

// The raw text is what Facebook sends; the dictionary is read from it when the script left it empty.
void FillDictionary(FacebookResult& result) {
    // A dictionary the script supplied wins over the raw text, and an empty text leaves the
    // dictionary empty.
    if (!result.ResultDictionary.empty() || result.RawResult.empty()) return;
    try {
        result.ResultDictionary = PluginValue::ParseObject(result.RawResult);
    } catch (const FormatException&) {
        // A raw answer that is no JSON object carries no dictionary.
    }
}

FacebookLoginResult SimulatedLogin(const std::vector<std::string>& permissions) {
    FacebookLoginResult result;
    FacebookAccessToken token;
    token.TokenString = "simulated-access-token";
    token.UserId = SimulatedUserId;
    token.ExpirationTime = DateTime::UtcNow().AddDays(60);
    // A login that asks for nothing is still granted "public_profile"; otherwise exactly the
    // requested permissions are granted.
    token.Permissions = permissions.empty() ? std::vector<std::string>{"public_profile"} : permissions;
    result.AccessToken = token;
    result.AuthenticationToken = "simulated-authentication-token";
    result.RawResult =
        PluginValue(PluginDictionary{{"user_id", SimulatedUserId}, {"access_token", token.TokenString}}).ToJson();
    return result;
}

// Both login calls end here and differ only in the name they record. The result is fixed now,
// while the logged-in state waits for the answer.
void LogIn(const char* call, std::vector<std::string> permissions, FB::ResultCallback<FacebookLoginResult> callback) {
    Record(std::string(call) + " " + ListText(permissions));
    FacebookLoginResult result = Sdk().login ? *Sdk().login : SimulatedLogin(permissions);
    FillDictionary(result);
    // Queued directly instead of through Answer, which skips null callbacks: the login must take
    // effect even when nobody listens. The state changes before the callback, so IsLoggedIn() is
    // already true inside it. An error, a cancellation or a missing token leaves the state as it
    // was.
    Later(Sdk().resultDelay, [callback = std::move(callback), result = std::move(result)] {
        // Facebook's own logged-in state changes as the answer arrives.
        if (result.Error.empty() && !result.Cancelled && result.AccessToken) Sdk().loggedIn = true;
        if (callback) callback(result);
    });
}

void GraphCall(const std::string& line, FB::ResultCallback<FacebookGraphResult> callback) {
    Record(line);
    FacebookGraphResult result;
    if (Sdk().graph) {
        result = *Sdk().graph;
    } else {
        // The same body answers any query or method; only a scripted result changes it.
        result.RawResult = PluginValue(PluginDictionary{{"id", SimulatedUserId}, {"name", "Desktop Player"}}).ToJson();
    }
    FillDictionary(result);
    Answer(std::move(callback), std::move(result));
}

}  // namespace

const char* ToString(FacebookHttpMethod method) {
    switch (method) {
        case FacebookHttpMethod::GET: return "GET";
        case FacebookHttpMethod::POST: return "POST";
        case FacebookHttpMethod::DELETE: return "DELETE";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "?";
}

// ---- initialisation and events ----

void FB::Init(std::string appId, std::string clientToken, bool cookie, bool logging, bool status, bool xfbml,
              bool frictionlessRequests, std::optional<std::string> authResponse, std::string javascriptSDKLocale,
              HideCallback onHideEngine, InitCallback onInitComplete) {
    Record("Init");
    auto& sdk = Sdk();
    // Stored before the outcome is chosen, so LastInit() shows the arguments even of an Init that
    // throws.
    sdk.lastInit = FacebookInitArguments{
        std::move(appId),        std::move(clientToken),        cookie, logging, status, xfbml, frictionlessRequests,
        std::move(authResponse), std::move(javascriptSDKLocale)};
    const InitScript script = sdk.initScript;
    switch (script.outcome) {
        case FacebookInitOutcome::ThrowArgument: throw ArgumentException(script.message);
        case FacebookInitOutcome::ThrowNotSupported: throw NotSupportedException(script.message);
        case FacebookInitOutcome::ThrowOther: throw std::runtime_error(script.message);
        case FacebookInitOutcome::Hold: sdk.heldInits.push_back(std::move(onInitComplete)); break;
        case FacebookInitOutcome::Complete:
            // With zero or fewer frames the init callback runs before Init returns, and therefore
            // before the hide callback below is stored.
            if (script.frames <= 0)
                CompleteInit(std::move(onInitComplete));
            else
                Later(script.frames, [callback = std::move(onInitComplete)] { CompleteInit(callback); });
            break;
    }
    // A null hide callback keeps the one from an earlier Init, and an Init that throws never gets
    // here.
    if (onHideEngine) sdk.hideCallback = std::move(onHideEngine);
}

bool FB::IsInitialized() { return Sdk().initialized; }
bool FB::IsLoggedIn() { return Sdk().loggedIn; }
void FB::ActivateApp() { Record("ActivateApp"); }

void FB::LogAppEvent(std::string logEvent, std::optional<float> valueToSum, const Parameters& parameters) {
    Record(Format("LogAppEvent {0} value {1} {2}", logEvent, valueToSum ? Format("{0}", *valueToSum) : "none",
                  ToText(parameters)));
}

// ---- login and social ----

void FB::LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback<FacebookLoginResult> callback) {
    LogIn("LogInWithReadPermissions", std::move(permissions), std::move(callback));
}

void FB::LogInWithPublishPermissions(std::vector<std::string> permissions,
                                     ResultCallback<FacebookLoginResult> callback) {
    LogIn("LogInWithPublishPermissions", std::move(permissions), std::move(callback));
}

void FB::LogOut() {
    Record("LogOut");
    Sdk().loggedIn = false;
}

void FB::API(std::string query, FacebookHttpMethod method, ResultCallback<FacebookGraphResult> callback,
             std::map<std::string, std::string> formData) {
    std::string fields;
    // The map iterates in name order, so the recorded line does not depend on insertion order: b=2
    // added before a=1 still reads "a=1, b=2".
    for (const auto& [name, value] : formData) fields += (fields.empty() ? "" : ", ") + name + "=" + value;
    GraphCall(Format("API {0} {1} {{{2}}}", query, ToString(method), fields), std::move(callback));
}

void FB::API(std::string query, FacebookHttpMethod method, ResultCallback<FacebookGraphResult> callback,
             const Net::WebForm& formData) {
    std::string fields;
    for (const auto& [name, value] : formData.Fields()) fields += (fields.empty() ? "" : ", ") + name + "=" + value;
    // The word "form" tells this overload from the map one in the record.
    GraphCall(Format("API {0} {1} form {{{2}}}", query, ToString(method), fields), std::move(callback));
}

void FB::ShareLink(std::string contentURL, std::string contentTitle, std::string contentDescription,
                   std::string photoURL, ResultCallback<FacebookShareResult> callback) {
    Record(Format("ShareLink {0} title \"{1}\" description \"{2}\" photo \"{3}\"", contentURL, contentTitle,
                  contentDescription, photoURL));
    FacebookShareResult result;
    if (Sdk().share)
        result = *Sdk().share;
    else
        result.PostId = "simulated-post-" + std::to_string(Sdk().nextId++);
    FillDictionary(result);
    Answer(std::move(callback), std::move(result));
}

void FB::AppRequest(std::string message, std::vector<std::string> to, std::vector<std::string> filters,
                    std::vector<std::string> excludeIds, std::optional<int> maxRecipients, std::string data,
                    std::string title, ResultCallback<FacebookAppRequestResult> callback) {
    Record(Format("AppRequest \"{0}\" to {1} filters {2} exclude {3} max {4} data \"{5}\" title \"{6}\"", message,
                  ListText(to), ListText(filters), ListText(excludeIds),
                  maxRecipients ? std::to_string(*maxRecipients) : "none", data, title));
    FacebookAppRequestResult result;
    if (Sdk().appRequest) {
        result = *Sdk().appRequest;
    } else {
        result.RequestId = "simulated-request-" + std::to_string(Sdk().nextId++);
        // Without named recipients the request counts as sent to the one simulated friend, so a
        // default result always has a recipient.
        result.To = to.empty() ? std::vector<std::string>{SimulatedFriendId} : to;
    }
    FillDictionary(result);
    Answer(std::move(callback), std::move(result));
}

// ---- mobile settings ----

void FB::Mobile::SetDataProcessingOptions(std::vector<std::string> options) {
    // Recorded before the options are moved into the settings, since the moved-from list could no
    // longer be relied on for the text.
    Record("DataProcessingOptions " + ListText(options));
    Sdk().settings.dataProcessingOptions = std::move(options);
}

void FB::Mobile::SetAutoLogAppEventsEnabled(bool enabled) {
    Record(Format("AutoLogAppEventsEnabled {0}", enabled));
    Sdk().settings.autoLogAppEventsEnabled = enabled;
}

void FB::Mobile::SetAdvertiserTrackingEnabled(bool enabled) {
    Record(Format("AdvertiserTrackingEnabled {0}", enabled));
    Sdk().settings.advertiserTrackingEnabled = enabled;
}

// ---- test side ----

void FacebookSimulation::ScriptInit(FacebookInitOutcome outcome, int frames, std::string message) {
    Sdk().initScript = InitScript{outcome, frames, std::move(message)};
}

void FacebookSimulation::CompleteHeldInits() {
    // Taken out of the state first, so a callback that calls Init again while holding is scripted
    // adds to a fresh list, not the one being walked. That new init waits for the next release.
    auto held = std::move(Sdk().heldInits);
    Sdk().heldInits.clear();
    // Set even when nothing is held, and before the first callback, so each of them sees an
    // initialised SDK.
    Sdk().initialized = true;
    for (auto& callback : held)
        if (callback) callback();
}

std::optional<FacebookInitArguments> FacebookSimulation::LastInit() { return Sdk().lastInit; }

void FacebookSimulation::ShowView(bool shown) {
    Later(1, [shown] {
        // Looked up when the frame arrives, so an Init made in between decides who hears it. The
        // local copy keeps the function alive if it replaces the stored callback while running.
        if (auto callback = Sdk().hideCallback) callback(shown);
    });
}

void FacebookSimulation::ScriptLogin(FacebookLoginResult result) { Sdk().login = std::move(result); }
void FacebookSimulation::ScriptGraphResult(FacebookGraphResult result) { Sdk().graph = std::move(result); }
void FacebookSimulation::ScriptShareResult(FacebookShareResult result) { Sdk().share = std::move(result); }
void FacebookSimulation::ScriptAppRequestResult(FacebookAppRequestResult result) {
    Sdk().appRequest = std::move(result);
}
// Zero and negative values become 1, so a result is never scheduled for the frame of its own call.
void FacebookSimulation::SetResultDelay(int frames) { Sdk().resultDelay = frames < 1 ? 1 : frames; }

FacebookSettings FacebookSimulation::Settings() { return Sdk().settings; }

void FacebookSimulation::Reset() {
    // Saved before the state is replaced, because a fresh SdkState starts at generation 0.
    // Counting on from the old value is what makes callbacks queued earlier fail the check in
    // Later; held inits are discarded without being run.
    const unsigned generation = Sdk().generation + 1;
    Sdk() = SdkState{};
    Sdk().generation = generation;
    FacebookPlugin::Record().Clear();
}

}  // namespace Engine::Services
