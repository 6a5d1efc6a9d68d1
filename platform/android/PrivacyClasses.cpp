/*
 * Answers the calls of three simulated privacy services from one state that tests script. A
 * request checks its argument kinds, copies its answer and delay out of that state under the lock,
 * then posts the answer through PlatformThread::CallListener once the lock is released. The answer
 * is therefore fixed when the request is made: a script changed afterwards affects later requests,
 * not one already waiting for its frame. The scripting setters change the same state through
 * Script, and InstallPrivacyClasses registers the handlers and then puts the defaults in place.
 */
#include "platform/android/PrivacyClasses.h"

#include "platform/android/PlatformThread.h"
#include "platform/runtime/CultureInfo.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace Engine::Android {

namespace {

// The template ids of the single services the SDK follows (analytics, personalised ads, crash
// reporting, app events, social, mediation, the audience network).
constexpr const char* DesktopTemplateIds[] = {"diWdt4yLB", "GqhZxB-iiydzEk", "42vRvlulK96R-F", "Z0TcXjY0P",
                                              "ocv9HNX_g", "fHczTMzX8",      "ax0Nljnj2szF_r"};

// A listener answer: one method and its arguments.
struct Answer {
    std::string method;
    std::vector<JavaValue> args;
};

// One mutex guards the scripts of all three services, so a request reads an answer and its delay
// as one consistent set. The initial values are repeated in the three Reset methods, which
// InstallPrivacyClasses runs; a default changed only here would be overwritten there.
struct PrivacyState {
    std::mutex mutex;
    // Advertising identifier.
    bool limitAdTracking = false;
    std::string advertisingId = SimulatedAdvertisingId::DesktopId;
    std::string advertisingIdError;
    // Counted in frames. The setters keep the delays at zero or more, and zero posts the answer
    // without waiting for a frame.
    int advertisingIdDelay = 1;
    // Consent-management platform.
    std::optional<std::string> consentAnswer;  // none: the desktop answer
    // Takes precedence over consentAnswer when both are set.
    std::optional<std::string> consentFailure;
    // The country code comes first, the region code second.
    std::optional<std::pair<std::string, std::string>> location;  // none: the desktop's region
    std::optional<std::string> locationFailure;
    std::string activeRuleSet;
    // Kept apart from activeRuleSet because a test may set the flag alone, without naming a rule
    // set.
    bool usingAlternativeRuleSet = false;
    int usercentricsDelay = 1;
    // Age signal.
    std::string ageStatus = "Granted";
    std::string ageReason;
    int ageDelay = 1;
};

// The static is built on the first call, and C++ makes that initialization thread-safe, so it
// doesn't matter whether a test or a request gets here first.
PrivacyState& State() {
    static PrivacyState state;
    return state;
}

// Call it with the state's mutex released. The answer is taken by value and moved on, so nothing
// posted refers back to PrivacyState.
void AnswerListener(const JavaValue& listener, Answer answer, int afterFrames) {
    PlatformThread::CallListener(listener.AsObject(), std::move(answer.method), std::move(answer.args), afterFrames);
}

// ---- Google's advertising identifier ----

JavaValue FetchAdvertisingIdInfo(const std::vector<JavaValue>& args) {
    ExpectArguments("fetchAdvertisingIdInfo", args, {JavaKind::Object});
    Answer answer;
    int delay = 0;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // The order is that of the callback's parameters: flag, id, error. Success and failure
        // share this one callback, so the error text is sent even when it is empty.
        answer = {"AdvertisingIdInfoReceived", {state.limitAdTracking, state.advertisingId, state.advertisingIdError}};
        delay = state.advertisingIdDelay;
    }
    AnswerListener(args[0], std::move(answer), delay);
    return {};
}

// ---- the consent-management platform ----

Answer LayerAnswer(PrivacyState& state) {
    // The caller holds state.mutex. A failure is looked at first, so after
    // SetConsentFailure("offline") the layers answer ResponseFailed("offline") even if a consent
    // answer is stored. value_or evaluates its argument in either case, so DesktopConsentAnswer
    // runs under the lock here and must not lock the state itself.
    if (state.consentFailure) return {"ResponseFailed", {*state.consentFailure}};
    return {"ResponseReceived", {state.consentAnswer.value_or(SimulatedUsercentrics::DesktopConsentAnswer())}};
}

// Also called with the mutex held. The order is failure, scripted location, then the current
// culture's region as the country with an empty region code. The culture is read at each request,
// not when the defaults are set.
Answer LocationAnswer(PrivacyState& state) {
    if (state.locationFailure) return {"GetLocalizationFailed", {*state.locationFailure}};
    if (state.location) return {"GetLocalizationSucceeded", {state.location->first, state.location->second}};
    return {"GetLocalizationSucceeded", {CultureInfo::CurrentCulture().RegionName(), std::string()}};
}

// Answers the listener of a request after the platform's delay.
JavaValue Respond(const JavaValue& listener, Answer (*answerOf)(PrivacyState&)) {
    Answer answer;
    int delay = 0;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // answerOf runs under the lock and gets the state passed in; if it locked the state again
        // it would block, since std::mutex is not recursive.
        answer = answerOf(state);
        delay = state.usercentricsDelay;
    }
    AnswerListener(listener, std::move(answer), delay);
    return {};
}

// The single platform object is captured by the getInstance handler, so repeated calls give the
// same instance. The methods belong to the class name and ignore the object they are called on,
// because what they read and change lives in PrivacyState.
void InstallUsercentrics() {
    const std::string name = SimulatedUsercentrics::ClassName;
    auto platform = std::make_shared<SimulatedObject>(name);
    SimulatedClasses::RegisterStatic(name, "getInstance",
                                     [platform](const std::vector<JavaValue>&) { return JavaValue(platform); });
    SimulatedClasses::RegisterMethod(
        name, "showFirstLayerIfNeeded", [](SimulatedObject&, const std::vector<JavaValue>& args) {
            ExpectArguments("showFirstLayerIfNeeded", args,
                            {JavaKind::Object, JavaKind::Boolean, JavaKind::Int, JavaKind::Boolean});
            // Only the listener is used; the two booleans and the int are checked for their kind
            // and don't change the answer. The second layer goes through LayerAnswer too, so both
            // layers agree.
            return Respond(args[0], LayerAnswer);
        });
    SimulatedClasses::RegisterMethod(name, "showSecondLayer", [](SimulatedObject&, const std::vector<JavaValue>& args) {
        ExpectArguments("showSecondLayer", args, {JavaKind::Object, JavaKind::Boolean});
        return Respond(args[0], LayerAnswer);
    });
    SimulatedClasses::RegisterMethod(name, "checkCountryAndRegion",
                                     [](SimulatedObject&, const std::vector<JavaValue>& args) {
                                         ExpectArguments("checkCountryAndRegion", args, {JavaKind::Object});
                                         return Respond(args[0], LocationAnswer);
                                     });
    SimulatedClasses::RegisterMethod(name, "reinitialize", [](SimulatedObject&, const std::vector<JavaValue>& args) {
        ExpectArguments("reinitialize", args, {JavaKind::String});
        auto& state = State();
        std::lock_guard lock(state.mutex);
        // Takes effect before the call returns and answers no listener. A consent request made
        // before this keeps its answer, since that was copied when it was made.
        state.activeRuleSet = args[0].AsString();
        state.usingAlternativeRuleSet = true;
        return JavaValue();
    });
    SimulatedClasses::RegisterMethod(name, "usingAlternativeRuleSet",
                                     [](SimulatedObject&, const std::vector<JavaValue>& args) {
                                         ExpectArguments("usingAlternativeRuleSet", args, {});
                                         auto& state = State();
                                         std::lock_guard lock(state.mutex);
                                         return JavaValue(state.usingAlternativeRuleSet);
                                     });
    SimulatedClasses::RegisterMethod(name, "resetRuleSet", [](SimulatedObject&, const std::vector<JavaValue>& args) {
        ExpectArguments("resetRuleSet", args, {});
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.activeRuleSet.clear();
        state.usingAlternativeRuleSet = false;
        return JavaValue();
    });
}

// ---- the age signal ----

JavaValue GetAgeSignal(const std::vector<JavaValue>& args) {
    ExpectArguments("getAgeSignal", args, {JavaKind::Int, JavaKind::Object});
    Answer answer;
    int delay = 0;
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        answer = {"UserAgeRangeCallback", {state.ageStatus, state.ageReason}};
        delay = state.ageDelay;
    }
    // The listener is the second argument here, unlike in the other requests. The age in args[0]
    // does not affect the result: asking for 13 or for 18 gives the same scripted status.
    AnswerListener(args[1], std::move(answer), delay);
    return {};
}

// Runs the change while holding the lock, so several fields change as one step for a request on
// another thread. A change must not call anything that locks the state, such as ActiveRuleSet, or
// it would deadlock. It has finished when Script returns, which is why callers can capture their
// parameters by reference and move from them.
template <class Change>
void Script(Change&& change) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    change(state);
}

}  // namespace

// ---- scripting ----

void SimulatedAdvertisingId::SetAnswer(bool limitAdTracking, std::string id, std::string errorMessage) {
    Script([&](PrivacyState& state) {
        state.limitAdTracking = limitAdTracking;
        state.advertisingId = std::move(id);
        state.advertisingIdError = std::move(errorMessage);
    });
}

void SimulatedAdvertisingId::SetAnswerDelay(int frames) {
    // A negative count becomes zero: -3 gives 0, while 2 stays 2.
    Script([&](PrivacyState& state) { state.advertisingIdDelay = std::max(0, frames); });
}

// Answers already posted carry their own copies and still arrive; PlatformThread::Reset is what
// drops those.
void SimulatedAdvertisingId::Reset() {
    Script([](PrivacyState& state) {
        state.limitAdTracking = false;
        state.advertisingId = DesktopId;
        state.advertisingIdError.clear();
        state.advertisingIdDelay = 1;
    });
}

void SimulatedUsercentrics::SetConsentAnswer(std::string json) {
    Script([&](PrivacyState& state) {
        state.consentAnswer = std::move(json);
        // Without this an earlier failure would keep hiding the new answer, since LayerAnswer
        // checks the failure first.
        state.consentFailure.reset();
    });
}

void SimulatedUsercentrics::SetConsentFailure(std::string message) {
    // The stored consent answer stays but is hidden until SetConsentAnswer replaces it or Reset
    // clears both.
    Script([&](PrivacyState& state) { state.consentFailure = std::move(message); });
}

void SimulatedUsercentrics::SetLocation(std::string countryCode, std::string regionCode) {
    Script([&](PrivacyState& state) {
        state.location = std::pair{std::move(countryCode), std::move(regionCode)};
        // Cleared for the same reason as the consent failure: LocationAnswer would report it
        // before the new location.
        state.locationFailure.reset();
    });
}

void SimulatedUsercentrics::SetLocationFailure(std::string message) {
    Script([&](PrivacyState& state) { state.locationFailure = std::move(message); });
}

void SimulatedUsercentrics::SetUsingAlternativeRuleSet(bool usingAlternative) {
    Script([&](PrivacyState& state) { state.usingAlternativeRuleSet = usingAlternative; });
}

std::string SimulatedUsercentrics::ActiveRuleSet() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.activeRuleSet;
}

void SimulatedUsercentrics::SetAnswerDelay(int frames) {
    Script([&](PrivacyState& state) { state.usercentricsDelay = std::max(0, frames); });
}

// Builds the JSON by hand, with a comma before each entry but the first: ids a and b would give
// {"consents":[{"templateId":"a","status":true},{"templateId":"b","status":true}],"shouldCollectConsent":false}.
// The ids are inserted without escaping, so they must not contain quotes or backslashes.
std::string SimulatedUsercentrics::DesktopConsentAnswer() {
    std::string json = R"({"consents":[)";
    bool first = true;
    for (const char* templateId : DesktopTemplateIds) {
        json += std::string(first ? "" : ",") + R"({"templateId":")" + templateId + R"(","status":true})";
        first = false;
    }
    return json + R"(],"shouldCollectConsent":false})";
}

// Emptying the optionals, rather than storing desktop values in them, lets each later request work
// out the desktop answer afresh.
void SimulatedUsercentrics::Reset() {
    Script([](PrivacyState& state) {
        state.consentAnswer.reset();
        state.consentFailure.reset();
        state.location.reset();
        state.locationFailure.reset();
        state.activeRuleSet.clear();
        state.usingAlternativeRuleSet = false;
        state.usercentricsDelay = 1;
    });
}

void SimulatedUserAgeRange::SetAnswer(std::string status, std::string reason) {
    Script([&](PrivacyState& state) {
        state.ageStatus = std::move(status);
        state.ageReason = std::move(reason);
    });
}

void SimulatedUserAgeRange::SetAnswerDelay(int frames) {
    Script([&](PrivacyState& state) { state.ageDelay = std::max(0, frames); });
}

void SimulatedUserAgeRange::Reset() {
    Script([](PrivacyState& state) {
        state.ageStatus = "Granted";
        state.ageReason.clear();
        state.ageDelay = 1;
    });
}

namespace detail {

// The resets come with each installation, so installing again also discards what a test scripted
// before. Each takes the lock for itself, so this must not be called with it held.
void InstallPrivacyClasses() {
    SimulatedClasses::RegisterStatic(SimulatedAdvertisingId::ClassName, "fetchAdvertisingIdInfo",
                                     FetchAdvertisingIdInfo);
    InstallUsercentrics();
    SimulatedClasses::RegisterStatic(SimulatedUserAgeRange::ClassName, "getAgeSignal", GetAgeSignal);
    SimulatedAdvertisingId::Reset();
    SimulatedUsercentrics::Reset();
    SimulatedUserAgeRange::Reset();
}

}  // namespace detail

}  // namespace Engine::Android
