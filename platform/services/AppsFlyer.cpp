/*
 * Simulates the AppsFlyer plugin in memory: calls are recorded, change a shared Backend, and
 * return tasks that end as scripted. A plugin method passes its record line and its effect to
 * Operation, which completes, fails, delays or holds the call according to the script for that
 * operation's name. Data for the game travels the other way, through DeliverTo or
 * DeliverToListener, and arrives on the main thread only while the listener given to init is
 * reachable. Scripts must be set before the calls they are to steer, and held calls wait for a
 * release or a reset.
 */
#include "platform/services/AppsFlyer.h"

#include "platform/android/PlatformThread.h"
#include "platform/core/Debug.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TaskCompletionSource.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

#include <deque>
#include <exception>
#include <mutex>

namespace Engine::Services {

namespace {

// Accepts an enum written as its number or as its exact name. With statusNames, both 1 and
// "NOT_FOUND" give the second value, while 3, "found", a null pointer or a value of another type
// give none. N comes from the table, so the range check follows its length.
template <class Enum, std::size_t N>
std::optional<Enum> EnumFromValue(const PluginValue* value, const char* const (&names)[N]) {
    if (!value) return std::nullopt;
    if (const auto* number = value->As<std::int64_t>()) {
        if (*number >= 0 && *number < static_cast<std::int64_t>(N)) return static_cast<Enum>(*number);
    } else if (const auto* text = value->As<std::string>()) {
        for (std::size_t i = 0; i < N; ++i)
            if (*text == names[i]) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

// Returns null for an absent key, which EnumFromValue accepts. The pointer leads into the
// dictionary, so it must not outlive it.
const PluginValue* Member(const PluginDictionary& dictionary, const char* key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

// Both tables serve reading and writing, by index, so their order must match the enums'.
const char* const statusNames[] = {"FOUND", "NOT_FOUND", "ERROR"};
const char* const errorNames[] = {"TIMEOUT", "NETWORK", "HTTP_STATUS_CODE", "UNEXPECTED"};

// Keeps an absent dictionary apart from an empty one in the record: "null" against "{}". Two
// entries read "{a=1, b=2}".
std::string Describe(const std::optional<AppsFlyerStringDictionary>& values) {
    if (!values) return "null";
    std::string text = "{";
    for (const auto& [key, value] : *values) text += (text.size() > 1 ? ", " : "") + key + "=" + value;
    return text + "}";
}

std::string Describe(const std::vector<std::string>& values) {
    std::string text = "[";
    for (const auto& value : values) text += (text.size() > 1 ? ", " : "") + value;
    return text + "]";
}

// ---- the simulated backend ----

struct OperationScript {
    // These defaults also serve operations without a script: they complete before the call
    // returns.
    AppsFlyerOutcome outcome = AppsFlyerOutcome::Complete;
    // Frames to wait before the end; zero or less ends the call at once. Not used for Hold.
    int frames = 0;
    // Used only with the outcome Fail.
    std::string failure;
};

// Ends one call: no failure text completes it.
using Completer = std::function<void(const std::optional<std::string>& failure)>;

// The state shared by the plugin methods and the simulation's controls. Code that calls out to
// listeners, callbacks or completers first copies or moves what it needs under the mutex and then
// lets go of it, so that the called code may use the plugin again.
struct Backend {
    std::recursive_mutex mutex;
    // Keyed by the operation name the plugin method passes, such as "logEvent". An entry stays in
    // force until it is replaced or reset.
    std::map<std::string, OperationScript> scripts;
    // Waiting calls for each operation, in the order they were made.
    std::map<std::string, std::vector<Completer>> held;
    // A deque, because the oldest lines are dropped from the front once the limit is passed.
    std::deque<std::string> calls;
    AppsFlyerState state;
    std::string uid = "1735372800000-4718293746501928374";
    bool organicConversion = true;
    Ref<IAppsFlyerConversionData> listener;
    AppsFlyer::TextCallback conversionSuccess;
    AppsFlyer::TextCallback conversionFail;
    AppsFlyer::DeepLinkCallback deepLink;
    unsigned generation = 0;  // callbacks and completions scheduled before a reset are dropped
};

Backend& TheBackend() {
    static Backend backend;
    return backend;
}

void Record(std::string line) {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    backend.calls.push_back(std::move(line));
    while (backend.calls.size() > AppsFlyerSimulation::MaxRecordedCalls) backend.calls.pop_front();
}

// Runs `action` on the main thread after `frames` frames, unless the plugin was reset meanwhile.
void Later(int frames, std::function<void()> action) {
    // Remembered when scheduling and compared when the frames have passed. An action scheduled in
    // generation 0 finds 1 after a Reset and does nothing, so it cannot touch the fresh state.
    const unsigned generation = TheBackend().generation;
    Android::FrameDelays::RunOnMainThread(frames, [generation, action = std::move(action)] {
        if (TheBackend().generation == generation) action();
    });
}

// Without a delay the completion runs right here on the calling thread, so the task has already
// ended when the caller receives it. With a delay it runs on the main thread, and a Reset in
// between drops it.
void Finish(int frames, Completer complete, std::optional<std::string> failure) {
    if (frames <= 0)
        complete(failure);
    else
        Later(frames, [complete = std::move(complete), failure = std::move(failure)] { complete(failure); });
}

// Records the call, applies its effect, and ends it as its operation is scripted.
template <class T>
Task<T> Operation(const std::string& name, std::string line, std::function<T()> effect) {
    // Recorded before the script is looked up, so calls that fail or are held also appear in
    // Calls.
    Record(std::move(line));
    // The copy inside the completer and this one stand for the same task, which lets the completer
    // end the task returned below.
    TaskCompletionSource<T> source;
    Completer complete = [source, effect = std::move(effect)](const std::optional<std::string>& failure) mutable {
        if (failure) {
            // A failed call skips its effect, so the state stays as it was.
            source.TrySetException(std::make_exception_ptr(AppsFlyerException(*failure)));
        } else if constexpr (std::is_void_v<T>) {
            // The effect comes before the result, so code waiting on the task already sees the
            // changed state.
            effect();
            source.TrySetResult();
        } else {
            // The value is worked out at completion, not at the call. If getAppsFlyerUID is held
            // and the UID is changed before the release, the task yields the new one.
            source.TrySetResult(effect());
        }
    };
    OperationScript script;
    {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        // Copied, so that the lock can end before the completion runs.
        if (const auto found = backend.scripts.find(name); found != backend.scripts.end()) script = found->second;
        // The check and the queueing share one lock, so a release on another thread comes either
        // wholly before this call or after it.
        if (script.outcome == AppsFlyerOutcome::Hold) {
            backend.held[name].push_back(std::move(complete));
            return source.Task();
        }
    }
    // Outside the lock, since completing runs the effect and may wake waiting code. The failure
    // text is passed on for Fail only; text scripted with another outcome has no influence.
    Finish(script.frames, std::move(complete),
           script.outcome == AppsFlyerOutcome::Fail ? std::optional<std::string>(script.failure) : std::nullopt);
    return source.Task();
}

// For calls without a result. With the default effect a call leaves nothing but its line in the
// record.
Task<> Operation(
    const std::string& name, std::string line, std::function<void()> effect = [] {}) {
    return Operation<void>(name, std::move(line), std::move(effect));
}

// The effect of a call that only remembers what it was told.
template <class T>
std::function<void()> Remember(T AppsFlyerState::*field, T value) {
    // The value is fixed at the call but stored at completion. If an earlier call is delayed by 5
    // frames and a later one ends at once, the earlier value is stored last and stays.
    return [field, value = std::move(value)] {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        backend.state.*field = value;
    };
}

// AppsFlyer's side reaches the listener only through the plugin's component on its scene object.
bool ListenerReachable(const char* callback) {
    auto& backend = TheBackend();
    Ref<IAppsFlyerConversionData> listener;
    {
        std::lock_guard lock(backend.mutex);
        // Takes its own reference under the lock, so the checks below work on one listener even if
        // init replaces it meanwhile.
        listener = backend.listener;
    }
    // The interface says nothing of scene objects, so the listener must also be a Component to be
    // reachable. A null listener fails the cast in the same way.
    const auto* component = dynamic_cast<Component*>(listener.get());
    if (component && component->sceneObject().GetComponent<AppsFlyerPluginComponent>()) return true;
    Debug::LogWarning(
        std::string("AppsFlyer: ") + callback +
        " dropped: the listener given to init is gone or its scene object has no AppsFlyerPluginComponent");
    return false;
}

// The slot is a pointer to the Backend's field and is read when the delivery is due, not when it
// is scheduled. A callback registered in between gets the data, and one unregistered in between
// does not.
template <class Callback, class Arg>
void DeliverTo(Callback Backend::*slot, const char* name, Arg arg, int frames) {
    Later(frames, [slot, name, arg = std::move(arg)] {
        // Registered callbacks depend on the listener too: without a reachable one they are not
        // called, and the warning is logged instead.
        if (!ListenerReachable(name)) return;
        Callback callback;
        {
            auto& backend = TheBackend();
            std::lock_guard lock(backend.mutex);
            callback = backend.*slot;
        }
        // Called after the lock has ended, so the callback may unregister itself or make further
        // calls. An empty slot drops the data without a warning.
        if (callback) callback(arg);
    });
}

// Calls a method of the listener itself, so it needs no registered callback, only the listener
// stored by init.
void DeliverToListener(void (IAppsFlyerConversionData::*method)(const std::string&), const char* name, std::string text,
                       int frames) {
    Later(frames, [method, name, text = std::move(text)] {
        if (!ListenerReachable(name)) return;
        Ref<IAppsFlyerConversionData> listener;
        {
            auto& backend = TheBackend();
            std::lock_guard lock(backend.mutex);
            listener = backend.listener;
        }
        // Fetched again after the reachability check, so it is tested for null again.
        if (auto* target = listener.get()) (target->*method)(text);
    });
}

std::string OrganicConversionData() {
    return R"({"af_status":"Organic","af_message":"organic install","is_first_launch":true,"install_time":"2026-01-01 00:00:00.000"})";
}

}  // namespace

// ---- values ----

const char* ToString(AppsFlyerDeepLinkStatus status) { return statusNames[static_cast<int>(status)]; }
const char* ToString(AppsFlyerDeepLinkError error) { return errorNames[static_cast<int>(error)]; }

// Chosen by case and not by table, so the order of the enum does not matter here. A value outside
// the listed ones gives "?".
const char* ToString(AppsFlyerMediationNetwork network) {
    switch (network) {
        case AppsFlyerMediationNetwork::GoogleAdMob: return "GoogleAdMob";
        case AppsFlyerMediationNetwork::IronSource: return "IronSource";
        case AppsFlyerMediationNetwork::ApplovinMax: return "ApplovinMax";
        case AppsFlyerMediationNetwork::Custom: return "Custom";
        case AppsFlyerMediationNetwork::DirectMonetization: return "DirectMonetization";
    }
    return "?";
}

// Reads a response in steps, starting from ERROR so that leaving early at any point still reports
// a failure. Parsing problems are caught here and do not reach the caller.
DeepLinkEventsArgs::DeepLinkEventsArgs(const std::string& response) {
    status = AppsFlyerDeepLinkStatus::ERROR;
    try {
        const auto json = PluginValue::ParseObject(response);
        const auto readStatus = EnumFromValue<AppsFlyerDeepLinkStatus>(Member(json, "status"), statusNames);
        // A missing or unknown status keeps ERROR, and the remaining members are not read.
        if (!readStatus) return;
        status = *readStatus;
        // Filled in for every recognised status. A FOUND response without an "error" entry
        // therefore carries UNEXPECTED as well, so look at the status before the error.
        error = EnumFromValue<AppsFlyerDeepLinkError>(Member(json, "error"), errorNames)
                    .value_or(AppsFlyerDeepLinkError::UNEXPECTED);
        // An entry that is not a dictionary is ignored without changing the status.
        if (const auto* link = Member(json, "deepLink"))
            if (const auto* dictionary = link->As<PluginDictionary>()) deepLink = *dictionary;
    } catch (const FormatException&) {
        // An unreadable response is an unexpected error, as AppsFlyer reports it.
    }
}

// Writes the form the constructor above reads. Only the part that fits the status is included:
// NOT_FOUND gives just the status, whatever link and error were passed.
std::string DeepLinkEventsArgs::ResponseText(AppsFlyerDeepLinkStatus status, const AppsFlyerDictionary& deepLink,
                                             AppsFlyerDeepLinkError error) {
    PluginDictionary response{{"status", ToString(status)}};
    if (status == AppsFlyerDeepLinkStatus::FOUND) response["deepLink"] = deepLink;
    if (status == AppsFlyerDeepLinkStatus::ERROR) response["error"] = ToString(error);
    return PluginValue(response).ToJson();
}

// ---- plugin operations ----

Task<> AppsFlyer::init(std::string devKey, std::string appID, IAppsFlyerConversionData* listenerObject) {
    // Needed only for the name in the record; a listener that is null or not a Component is
    // recorded as "null".
    auto* component = dynamic_cast<Component*>(listenerObject);
    // The listener takes effect when the operation completes. While init is held or delayed,
    // deliveries still look at the previous listener, and a failed init leaves that one in place.
    return Operation("init",
                     Format("init({0}, {1}, {2})", devKey, appID, component ? component->sceneObject().name() : "null"),
                     [devKey, appID, listener = Ref<IAppsFlyerConversionData>(listenerObject)] {
                         auto& backend = TheBackend();
                         std::lock_guard lock(backend.mutex);
                         backend.state.devKey = devKey;
                         backend.state.appId = appID;
                         backend.listener = listener;
                     });
}

Task<> AppsFlyer::registerSessionReadyListener() {
    return Operation("registerSessionReadyListener", "registerSessionReadyListener()");
}

Task<> AppsFlyer::registerConversionListener(TextCallback onConversionDataSuccess, TextCallback onConversionDataFail) {
    return Operation("registerConversionListener", "registerConversionListener()",
                     [success = std::move(onConversionDataSuccess), fail = std::move(onConversionDataFail)] {
                         auto& backend = TheBackend();
                         std::lock_guard lock(backend.mutex);
                         // Both callbacks are replaced together, so registering again with an
                         // empty one removes the earlier callback of that kind.
                         backend.conversionSuccess = success;
                         backend.conversionFail = fail;
                         backend.state.conversionListener = true;
                     });
}

Task<> AppsFlyer::registerDeepLinkListener(DeepLinkCallback callback) {
    return Operation("registerDeepLinkListener", "registerDeepLinkListener()", [callback = std::move(callback)] {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        // There is one slot, so a later registration replaces the earlier callback.
        backend.deepLink = callback;
        backend.state.deepLinkListener = true;
    });
}

Task<> AppsFlyer::setCustomerUserId(std::string customerId) {
    return Operation("setCustomerUserId", "setCustomerUserId(" + customerId + ")",
                     Remember(&AppsFlyerState::customerUserId, customerId));
}

Task<> AppsFlyer::enableDebug(bool enabled) {
    return Operation("enableDebug", Format("enableDebug({0})", enabled), Remember(&AppsFlyerState::debug, enabled));
}

Task<> AppsFlyer::enableTCFDataCollection(bool shouldCollectTcfData) {
    return Operation("enableTCFDataCollection", Format("enableTCFDataCollection({0})", shouldCollectTcfData),
                     Remember(&AppsFlyerState::tcfDataCollection, shouldCollectTcfData));
}

Task<std::string> AppsFlyer::getAppsFlyerUID() {
    return Operation<std::string>("getAppsFlyerUID", "getAppsFlyerUID()", [] {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        return backend.uid;
    });
}

// The awaitResponse flag is only recorded; when the task ends depends on the script. Each
// completed start sends the organic data again while that setting is on.
Task<> AppsFlyer::start(bool awaitResponse) {
    return Operation("start", Format("start({0})", awaitResponse), [] {
        bool organic;
        {
            auto& backend = TheBackend();
            std::lock_guard lock(backend.mutex);
            backend.state.started = true;
            organic = backend.organicConversion;
        }
        // Scheduled after the lock has ended and one frame after start completes, not after it was
        // called. With the setting off nothing is sent until DeliverConversionData is used.
        if (organic) DeliverTo(&Backend::conversionSuccess, "onConversionDataSuccess", OrganicConversionData(), 1);
    });
}

Task<> AppsFlyer::updateServerUninstallToken(std::string token) {
    return Operation("updateServerUninstallToken", "updateServerUninstallToken(" + token + ")",
                     Remember(&AppsFlyerState::uninstallToken, token));
}

Task<> AppsFlyer::setSharingFilterForPartners(std::vector<std::string> partners) {
    return Operation("setSharingFilterForPartners", "setSharingFilterForPartners(" + Describe(partners) + ")",
                     Remember(&AppsFlyerState::sharingFilter, partners));
}

Task<> AppsFlyer::unregisterConversionListener() {
    return Operation("unregisterConversionListener", "unregisterConversionListener()", [] {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        // A delivery already scheduled finds the empty slot when it is due and is dropped.
        backend.conversionSuccess = nullptr;
        backend.conversionFail = nullptr;
        backend.state.conversionListener = false;
    });
}

Task<> AppsFlyer::unregisterDeeplinkListener() {
    return Operation("unregisterDeeplinkListener", "unregisterDeeplinkListener()", [] {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        backend.deepLink = nullptr;
        backend.state.deepLinkListener = false;
    });
}

// Works without a completed init or start, since no state is checked. The flag is only recorded,
// as in start.
Task<> AppsFlyer::logEvent(std::string eventName, std::optional<AppsFlyerStringDictionary> eventValues,
                           bool awaitResponse) {
    return Operation("logEvent", Format("logEvent({0}, {1}, {2})", eventName, Describe(eventValues), awaitResponse));
}

Task<> AppsFlyer::logAdRevenue(AFAdRevenueData data, std::optional<AppsFlyerStringDictionary> additionalParameters) {
    // The line keeps a fixed order: monetization network, mediation network by name, currency,
    // revenue, then the additional parameters, or "null" without them.
    return Operation("logAdRevenue", Format("logAdRevenue({0}, {1}, {2}, {3}, {4})", data.monetizationNetwork,
                                            ToString(data.mediationNetwork), data.currency, data.revenue,
                                            Describe(additionalParameters)));
}

Task<> AppsFlyer::setAdditionalData(AppsFlyerStringDictionary customData) {
    return Operation("setAdditionalData", "setAdditionalData(" + Describe(customData) + ")",
                     Remember(&AppsFlyerState::additionalData, customData));
}

Task<> AppsFlyer::setAppInviteOneLink(std::string oneLinkId) {
    return Operation("setAppInviteOneLink", "setAppInviteOneLink(" + oneLinkId + ")",
                     Remember(&AppsFlyerState::oneLinkId, oneLinkId));
}

// Errors from parsing go on to the caller here, unlike in DeepLinkEventsArgs, which turns a
// FormatException into a status.
AppsFlyerDictionary AppsFlyer::CallbackStringToDictionary(const std::string& text) {
    return PluginValue::ParseObject(text);
}

// ---- test side ----

void AppsFlyerSimulation::Script(const std::string& operation, AppsFlyerOutcome outcome, int frames,
                                 std::string failure) {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    // Replaces the whole entry and applies to later calls. Calls already held stay held when the
    // outcome changes from Hold to Complete; they still need a release.
    backend.scripts[operation] = OperationScript{outcome, frames, std::move(failure)};
}

namespace {
// Ends the calls held for one operation and returns how many there were, 0 for none. They end at
// once on the calling thread, without the scripted frames. The script itself is left alone, so
// with Hold still set the next call waits again.
int ReleaseHeld(const std::string& operation, const std::optional<std::string>& failure) {
    std::vector<Completer> held;
    {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        // The list is moved out before anything runs. A completion that makes the same call again
        // puts it in a new list, which this release does not touch.
        held = std::move(backend.held[operation]);
        backend.held.erase(operation);
    }
    for (auto& complete : held) complete(failure);
    return static_cast<int>(held.size());
}
}  // namespace

int AppsFlyerSimulation::Release(const std::string& operation) { return ReleaseHeld(operation, std::nullopt); }

// It is the presence of the failure that makes the tasks fail; its text becomes the exception's
// message.
int AppsFlyerSimulation::ReleaseWithFailure(const std::string& operation, const std::string& failure) {
    return ReleaseHeld(operation, failure);
}

int AppsFlyerSimulation::HeldCount(const std::string& operation) {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    // Uses find, so that asking about an operation does not create an entry for it.
    const auto found = backend.held.find(operation);
    return found == backend.held.end() ? 0 : static_cast<int>(found->second.size());
}

void AppsFlyerSimulation::SetAppsFlyerUID(std::string uid) {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    backend.uid = std::move(uid);
}

void AppsFlyerSimulation::SetOrganicConversionAfterStart(bool enabled) {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    // Read when start completes, so a change made while start is held still counts.
    backend.organicConversion = enabled;
}

// Needs the success callback registered and a reachable listener by the time the frames have
// passed, not yet at this call.
void AppsFlyerSimulation::DeliverConversionData(std::string conversionData, int frames) {
    DeliverTo(&Backend::conversionSuccess, "onConversionDataSuccess", std::move(conversionData), frames);
}

void AppsFlyerSimulation::DeliverConversionFailure(std::string error, int frames) {
    DeliverTo(&Backend::conversionFail, "onConversionDataFail", std::move(error), frames);
}

void AppsFlyerSimulation::DeliverDeepLink(std::string response, int frames) {
    // The text is parsed now and the finished arguments wait for delivery. Unreadable text
    // therefore reaches the callback as status ERROR.
    DeliverTo(&Backend::deepLink, "onDeepLinking", DeepLinkEventsArgs(response), frames);
}

void AppsFlyerSimulation::DeliverAppOpenAttribution(std::string attributionData, int frames) {
    // Goes to the listener's own method, so unregistering the conversion callbacks does not stop
    // it.
    DeliverToListener(&IAppsFlyerConversionData::onAppOpenAttribution, "onAppOpenAttribution",
                      std::move(attributionData), frames);
}

void AppsFlyerSimulation::DeliverAppOpenAttributionFailure(std::string error, int frames) {
    DeliverToListener(&IAppsFlyerConversionData::onAppOpenAttributionFailure, "onAppOpenAttributionFailure",
                      std::move(error), frames);
}

std::vector<std::string> AppsFlyerSimulation::Calls() {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    // Returns a copy, oldest line first, which later calls do not change.
    return {backend.calls.begin(), backend.calls.end()};
}

void AppsFlyerSimulation::ClearCalls() {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    backend.calls.clear();
}

AppsFlyerState AppsFlyerSimulation::State() {
    auto& backend = TheBackend();
    std::lock_guard lock(backend.mutex);
    // A copy as well: effects that complete afterwards need a new call to be seen.
    return backend.state;
}

void AppsFlyerSimulation::Reset() {
    // Declared outside the locked block so that the completers outlive the lock.
    std::map<std::string, std::vector<Completer>> held;
    {
        auto& backend = TheBackend();
        std::lock_guard lock(backend.mutex);
        // Held completers were not scheduled through Later, so the generation check does not cover
        // them and they have to be taken out here.
        held = std::move(backend.held);
        const unsigned generation = backend.generation + 1;
        backend.scripts.clear();
        backend.held.clear();
        backend.calls.clear();
        backend.state = {};
        backend.uid = "1735372800000-4718293746501928374";
        backend.organicConversion = true;
        backend.listener.Reset();
        backend.conversionSuccess = nullptr;
        backend.conversionFail = nullptr;
        backend.deepLink = nullptr;
        // From here on, actions that Later scheduled before the reset find a different number and
        // do nothing when their frames have passed.
        backend.generation = generation;
    }
    // Dropping the held completions outside the lock cancels their tasks.
    held.clear();
}

}  // namespace Engine::Services
