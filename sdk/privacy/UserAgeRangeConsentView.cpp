/*
 * Decides the age consent for the place the user is in. Check gets the location, looks for a
 * matching regulation and grants at once if there is none or if the platform wrapper requires no
 * verification; otherwise it asks the wrapper and waits for the answer. The answer comes through a
 * completion source in a shared slot. A filled slot also marks a running check, so a second one
 * gets an error result instead of being queued.
 */
#include "sdk/privacy/UserAgeRangeConsentView.h"

#include "platform/core/TaskCompletionSource.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextInfo.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"
#include "sdk/privacy/UserAgeRangeConfigNode.h"
#include "sdk/privacy/UsercentricsConsentView.h"

#include <algorithm>
#include <optional>

namespace Vantorin::Privacy::UserAgeRange {

using Configuration::NonStrictAgeResultTreatment;
using Configuration::UserAgeRangeConfigNode;
using Configuration::UserAgeRangeRegulation;

namespace {

constexpr const char* ViewName = "UserAgeRangeConsentView";

// The check running in the process. Never destroyed, so a check still waiting at exit stays reachable.
std::optional<::Engine::TaskCompletionSource<Consent>>& PendingCheck() {
    static auto* pending = new std::optional<::Engine::TaskCompletionSource<Consent>>;
    return *pending;
}

// The first rule of the country that covers the whole country or names this region.
std::optional<UserAgeRangeRegulation> FindRegulation(const UserAgeRangeConfigNode& node, const std::string& country,
                                                     const std::string& region) {
    // Without a country no rule can apply, which Check treats like any place outside the
    // regulations.
    if (country.empty()) return std::nullopt;
    const auto found =
        std::find_if(node.regulations.begin(), node.regulations.end(), [&](const UserAgeRangeRegulation& rule) {
            // With the default rules, BR matches in any region and requires 18, US with USTX
            // requires 13, and US with another region matches nothing.
            return rule.countryCode == country && (rule.regionCode.empty() || rule.regionCode == region);
        });
    if (found == node.regulations.end()) return std::nullopt;
    return *found;
}

// Declined is the one answer that depends on the regulation. It becomes Granted under
// TreatAsGeneralAudience; otherwise it becomes Denied with NoStrictAgeSignal, which sets it apart
// from a plain Denied answer.
Consent ConsentFrom(const UserAgeRangeResult& answer, NonStrictAgeResultTreatment treatment) {
    switch (answer.Status()) {
        case UserAgeRangeStatus::Granted: return Consent(ConsentType::AgeCompliance, ConsentStatus::Granted);
        case UserAgeRangeStatus::Denied: return Consent(ConsentType::AgeCompliance, ConsentStatus::Denied);
        case UserAgeRangeStatus::Declined: break;
    }
    if (treatment == NonStrictAgeResultTreatment::TreatAsGeneralAudience)
        return Consent(ConsentType::AgeCompliance, ConsentStatus::Granted);
    return Consent(ConsentType::AgeCompliance, ConsentStatus::Denied, ConsentContextFlags::NoStrictAgeSignal);
}

// The refusal is an ordinary result carrying an error text, so the caller's wait completes without
// an exception.
ConsentViewResult AlreadyChecking() {
    Log::Error("UserAgeRange is unable to confirm user age, this instance is already checking it.");
    return ConsentViewResult(std::string("Unable to check user age: another method is already checking it."));
}

}  // namespace

std::shared_ptr<UserAgeRangeNativeProxyWrapper> UserAgeRangeNativeProxyWrapper::Create() {
    return CreateFirstImplementation<UserAgeRangeNativeProxyWrapper>("UserAgeRangeNativeProxyWrapper");
}

// Made on first use and then kept. Check reaches it only after finding a regulation, so
// unregulated places need no platform implementation.
UserAgeRangeNativeProxyWrapper& UserAgeRangeConsentView::Wrapper() {
    if (!wrapper_) wrapper_ = UserAgeRangeNativeProxyWrapper::Create();
    return *wrapper_;
}

// The value is only logged; it does not influence the check.
void UserAgeRangeConsentView::SetUserUnderChildProtection(bool isUnderChildProtection) {
    Log::InfoFormat("{0} {1} User is under child protection: {2}", ViewName, "SetUserUnderChildProtection",
                    isUnderChildProtection);
}

::Engine::Task<ConsentViewResult> UserAgeRangeConsentView::Show() { return Check(shared_from_this()); }

::Engine::Task<ConsentViewResult> UserAgeRangeConsentView::ShowLegalConsentManagement() {
    // The exception travels in the returned task, so it surfaces when the task is awaited and not
    // at the call.
    return ::Engine::Tasks::FromException<ConsentViewResult>(std::make_exception_ptr(
        ::Engine::NotImplementedException("UserAgeRangeConsentView has no consent management.")));
}

// Still false while a check waits for its location, because the slot is filled just before the
// wrapper is asked.
bool UserAgeRangeConsentView::IsChecking() { return PendingCheck().has_value(); }

void UserAgeRangeConsentView::ResetForTests() { PendingCheck().reset(); }

::Engine::Task<ConsentViewResult> UserAgeRangeConsentView::Check(std::shared_ptr<UserAgeRangeConsentView> self) {
    if (PendingCheck()) co_return AlreadyChecking();
    auto locating = Usercentrics::UsercentricsLocalization::GetCountryAndRegion();
    const Usercentrics::UsercentricsLocalizationResult location = co_await locating;
    // A failed lookup is passed on as an error, not as a grant. The slot is still empty at this
    // point, so nothing needs releasing.
    if (location.HasError()) {
        Log::InfoFormat("{0} {1} Consent not granted. Error while getting localization: {2}", ViewName, "Show",
                        location.error);
        co_return ConsentViewResult(location.error);
    }
    const auto node = ReadConfigNode<UserAgeRangeConfigNode>(UserAgeRangeConfigNode::ConfigKey);
    // The rule codes are upper-cased by validation, so the location must be too: "us" would not
    // equal "US".
    const std::string country = ::Engine::TextInfo::ToUpperInvariant(location.countryCode);
    const std::string region = ::Engine::TextInfo::ToUpperInvariant(location.regionCode);
    const auto regulation = FindRegulation(*node, country, region);
    if (!regulation) {
        Log::InfoFormat("{0} {1} Consent granted. Outside configured age regulations. country={2}, region={3}",
                        ViewName, "Show", location.countryCode, location.regionCode);
        co_return ConsentViewResult(Consent(ConsentType::AgeCompliance, ConsentStatus::Granted));
    }
    // The coroutine's own `self` keeps the view and its wrapper alive across the waits, even if
    // the caller lets go of the view.
    if (!self->Wrapper().IsAgeVerificationRequired()) {
        Log::InfoFormat(
            "{0} {1} Consent granted. Age verification is not required. country={2}, region={3}, requiredAge={4}",
            ViewName, "Show", location.countryCode, location.regionCode, regulation->requiredAge);
        co_return ConsentViewResult(Consent(ConsentType::AgeCompliance, ConsentStatus::Granted));
    }
    // Another check may have started while the location was coming.
    if (PendingCheck()) co_return AlreadyChecking();

    // There is no wait between the test above and this line, so on one thread no other check can
    // take the slot in between.
    auto& pending = PendingCheck().emplace();
    const auto answer = pending.Task();
    try {
        // The callback holds its own copies of the completion source and the treatment, so it does
        // not depend on the slot still being filled when the answer comes.
        self->Wrapper().CheckAgeRangeResult(
            regulation->requiredAge,
            [pending, treatment = regulation->nonStrictAgeResultTreatment](UserAgeRangeResult result) mutable {
                pending.TrySetResult(ConsentFrom(result, treatment));
            });
    } catch (...) {
        // Without this reset the slot would stay filled and later checks would be refused. The
        // exception goes on to whoever awaits the check.
        PendingCheck().reset();
        throw;
    }
    const Consent consent = co_await answer;
    // During the wait the slot may have been emptied by ResetForTests and taken by a newer check.
    // Comparing the tasks ensures that only this check's own entry is cleared.
    if (PendingCheck() && PendingCheck()->Task() == answer) PendingCheck().reset();
    Log::InfoFormat("{0} {1} Status of Consent in regulated country => {2}, country={3}, region={4}, requiredAge={5}",
                    ViewName, "Show", ToString(consent.Status()), location.countryCode, location.regionCode,
                    regulation->requiredAge);
    co_return ConsentViewResult(consent);
}

}  // namespace Vantorin::Privacy::UserAgeRange
