#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Stand-ins for the analytics plugins the studio's loggers talk to. Each keeps a record of the calls it
// received, one readable line each, and has the behaviour tests need to set.
namespace Engine::Services {

// A parameter's value; monostate is an entry given without a value.
using ParameterValue = std::variant<std::monostate, bool, int, float, double, std::string>;
// Parameters in the order they were given.
using Parameters = std::vector<std::pair<std::string, ParameterValue>>;
// "" for no value, "True"/"False", numbers as the runtime formats them.
std::string ToText(const ParameterValue& value);
// "{a=1, b=2}".
std::string ToText(const Parameters& parameters);

// A plugin's call record: the latest calls, at most kKept of them (the oldest half goes when it is
// full), so that the shipped game, which talks to these stand-ins all day, does not grow with uptime.
class CallRecord {
public:
    static constexpr std::size_t kKept = 20000;
    void Add(std::string line) {
        if (calls_.size() >= kKept)
            calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(kKept / 2));
        calls_.push_back(std::move(line));
    }
    const std::vector<std::string>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};

enum class GAAdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class GAAdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
std::string ToString(GAAdAction value);
std::string ToString(GAAdType value);

class GameAnalyticsPlugin {
public:
    static void Initialize();
    static void SetEnabledEventSubmission(bool enabled);
    static void NewDesignEvent(std::string_view eventName);
    static void NewDesignEvent(std::string_view eventName, const Parameters& customFields, bool mergeFields);
    static void NewAdEvent(GAAdAction action, GAAdType type, std::string_view adSdkName, std::string_view placement);
    static CallRecord& Record();
};

// The studio's face of Facebook's SDK; the full surface, and the state both share, is FB (Facebook.h).
class FacebookPlugin {
public:
    using InitCallback = std::function<void()>;

    static bool IsInitialized();
    // Completes at once unless completion is held back; a held completion waits for CompleteInit.
    static void Init(InitCallback onInitComplete);
    static void ActivateApp();
    static void SetLimitEventUsage(bool limit);
    static void SetAdvertiserTrackingEnabled(bool enabled);
    // valueToSum absent: an event without a value.
    static void LogAppEvent(std::string_view eventName, const float* valueToSum, const Parameters& parameters);
    static CallRecord& Record();

    // Test side.
    static void HoldInitCompletion(bool hold);
    // Marks the SDK initialised and runs every held completion, in call order.
    static void CompleteInit();
    static void Reset();
};

class EngineAnalyticsPlugin {
public:
    static void SetLimitUserTracking(bool limit);
    static void CustomEvent(std::string_view eventName);
    static void CustomEvent(std::string_view eventName, const Parameters& parameters);
    static CallRecord& Record();
};

enum class TenjinAppStoreType { unspecified, googleplay, amazon, other };

class TenjinInstance {
public:
    void OptIn();
    void OptOut();
    void SetAppStoreType(TenjinAppStoreType type);
    void OptOutParams(const std::vector<std::string>& parameters);
    void Connect();
    void SendEvent(std::string_view eventName);
    void SendEvent(std::string_view eventName, std::string_view eventValue);
    void UpdatePostbackConversionValue(int conversionValue, std::string_view coarseValue);
};

class TenjinPlugin {
public:
    // The instance for an SDK key, made on first request; none for an empty key.
    static TenjinInstance* getInstance(std::string_view sdkKey);
    static CallRecord& Record();
    static void Reset();
};

}  // namespace Engine::Services
