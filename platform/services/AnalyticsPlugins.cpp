/*
 * Formats analytics calls as lines of text and adds them to a CallRecord per plugin, which callers
 * can read back. ToText and ToString supply the text of the arguments. Facebook calls mostly take
 * another path: apart from the event usage limit they are handed to FB and FacebookSimulation.
 * Tenjin calls go through instances found by key, yet share one record. The records and the
 * instance map have no lock, so calls must not overlap across threads.
 */
#include "platform/services/AnalyticsPlugins.h"

#include "platform/runtime/Format.h"
#include "platform/services/Facebook.h"

#include <map>

namespace Engine::Services {

// Picks the conversion by the type the variant holds, at compile time for each alternative. Text
// passes through without quotes, so the string "1" and the int 1 read the same in a record.
std::string ToText(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else
                return Format("{0}", v);
        },
        value);
}

std::string ToText(const Parameters& parameters) {
    std::string text = "{";
    for (const auto& [key, value] : parameters) {
        // The opening brace alone has size 1, so a longer text means an entry is already there.
        // {a: 1, b: no value} gives "{a=1, b=}", and an empty list gives "{}".
        if (text.size() > 1) text += ", ";
        text += key + "=" + ToText(value);
    }
    return text + "}";
}

std::string ToString(GAAdAction value) {
    // Indexed by the enum's number, so the order must follow GAAdAction: FailedShow is 2 and finds
    // names[2]. A new enumerator needs its name at the same position.
    static const char* names[] = {"Clicked", "Show", "FailedShow", "RewardReceived", "Request", "Loaded"};
    return names[static_cast<int>(value)];
}
std::string ToString(GAAdType value) {
    // The same rule holds here, with the order of GAAdType.
    static const char* names[] = {"Video", "RewardedVideo", "Playable", "Interstitial", "OfferWall", "Banner"};
    return names[static_cast<int>(value)];
}

CallRecord& GameAnalyticsPlugin::Record() {
    // Built on first use, so a call made during static initialisation already finds a record.
    static CallRecord record;
    return record;
}
void GameAnalyticsPlugin::Initialize() { Record().Add("Initialize"); }
void GameAnalyticsPlugin::SetEnabledEventSubmission(bool enabled) {
    Record().Add(Format("SetEnabledEventSubmission {0}", enabled));
}
void GameAnalyticsPlugin::NewDesignEvent(std::string_view eventName) {
    Record().Add("NewDesignEvent " + std::string(eventName));
}
void GameAnalyticsPlugin::NewDesignEvent(std::string_view eventName, const Parameters& customFields, bool mergeFields) {
    Record().Add(Format("NewDesignEvent {0} {1} merge {2}", eventName, ToText(customFields), mergeFields));
}
void GameAnalyticsPlugin::NewAdEvent(GAAdAction action, GAAdType type, std::string_view adSdkName,
                                     std::string_view placement) {
    Record().Add(Format("NewAdEvent {0} {1} {2} {3}", ToString(action), ToString(type), adSdkName, placement));
}

CallRecord& FacebookPlugin::Record() {
    static CallRecord record;
    return record;
}
bool FacebookPlugin::IsInitialized() { return FB::IsInitialized(); }
void FacebookPlugin::Init(InitCallback onInitComplete) {
    FB::Init({}, {}, true, true, true, false, false, std::nullopt, "en_US", nullptr, std::move(onInitComplete));
}
void FacebookPlugin::ActivateApp() { FB::ActivateApp(); }
// Stays in this plugin's own record, unlike the neighbouring calls, which go to FB.
void FacebookPlugin::SetLimitEventUsage(bool limit) { Record().Add(Format("LimitEventUsage {0}", limit)); }
void FacebookPlugin::SetAdvertiserTrackingEnabled(bool enabled) { FB::Mobile::SetAdvertiserTrackingEnabled(enabled); }
void FacebookPlugin::LogAppEvent(std::string_view eventName, const float* valueToSum, const Parameters& parameters) {
    // The value is copied out of the pointer here, so it need only live for this call. A null
    // pointer becomes an event without a value, while a pointer to 0 is an event with the value 0.
    FB::LogAppEvent(std::string(eventName), valueToSum ? std::optional<float>(*valueToSum) : std::nullopt, parameters);
}
void FacebookPlugin::HoldInitCompletion(bool hold) {
    FacebookSimulation::ScriptInit(hold ? FacebookInitOutcome::Hold : FacebookInitOutcome::Complete);
}
void FacebookPlugin::CompleteInit() { FacebookSimulation::CompleteHeldInits(); }
void FacebookPlugin::Reset() { FacebookSimulation::Reset(); }

CallRecord& EngineAnalyticsPlugin::Record() {
    static CallRecord record;
    return record;
}
void EngineAnalyticsPlugin::SetLimitUserTracking(bool limit) { Record().Add(Format("LimitUserTracking {0}", limit)); }
void EngineAnalyticsPlugin::CustomEvent(std::string_view eventName) {
    Record().Add("CustomEvent " + std::string(eventName));
}
void EngineAnalyticsPlugin::CustomEvent(std::string_view eventName, const Parameters& parameters) {
    Record().Add(Format("CustomEvent {0} {1}", eventName, ToText(parameters)));
}

namespace {
// The instances are held by pointer, so their addresses stay the same while further keys are added
// to the map.
std::map<std::string, std::unique_ptr<TenjinInstance>, std::less<>>& TenjinInstances() {
    static std::map<std::string, std::unique_ptr<TenjinInstance>, std::less<>> instances;
    return instances;
}
}  // namespace

CallRecord& TenjinPlugin::Record() {
    static CallRecord record;
    return record;
}
TenjinInstance* TenjinPlugin::getInstance(std::string_view sdkKey) {
    if (sdkKey.empty()) return nullptr;
    // A new key gets an empty slot, which the next line fills; a known key returns the same
    // instance as before.
    auto& slot = TenjinInstances()[std::string(sdkKey)];
    if (!slot) slot = std::make_unique<TenjinInstance>();
    return slot.get();
}
void TenjinPlugin::Reset() {
    // Destroys the instances, so pointers obtained from getInstance earlier must not be used after
    // this; ask for the instance again.
    TenjinInstances().clear();
    Record().Clear();
}

void TenjinInstance::OptIn() { TenjinPlugin::Record().Add("OptIn"); }
void TenjinInstance::OptOut() { TenjinPlugin::Record().Add("OptOut"); }
void TenjinInstance::SetAppStoreType(TenjinAppStoreType type) {
    static const char* names[] = {"unspecified", "googleplay", "amazon", "other"};
    // The table follows the order of TenjinAppStoreType, so googleplay, number 1, is recorded as
    // "SetAppStoreType googleplay".
    TenjinPlugin::Record().Add(std::string("SetAppStoreType ") + names[static_cast<int>(type)]);
}
void TenjinInstance::OptOutParams(const std::vector<std::string>& parameters) {
    std::string joined;
    // The comma goes before an entry once there is text: "a" and "b" are recorded as "OptOutParams
    // a,b".
    for (const auto& p : parameters) joined += (joined.empty() ? "" : ",") + p;
    TenjinPlugin::Record().Add("OptOutParams " + joined);
}
void TenjinInstance::Connect() { TenjinPlugin::Record().Add("Connect"); }
void TenjinInstance::SendEvent(std::string_view eventName) {
    TenjinPlugin::Record().Add("SendEvent " + std::string(eventName));
}
void TenjinInstance::SendEvent(std::string_view eventName, std::string_view eventValue) {
    TenjinPlugin::Record().Add(Format("SendEvent {0} {1}", eventName, eventValue));
}
void TenjinInstance::UpdatePostbackConversionValue(int conversionValue, std::string_view coarseValue) {
    TenjinPlugin::Record().Add(Format("UpdatePostbackConversionValue {0} {1}", conversionValue, coarseValue));
}

}  // namespace Engine::Services
