/*
 * Runs the consent platform's two layers as awaitable requests and looks up the user's location
 * once per process. A view first aligns the rule set with the user's age, then shows a layer; the
 * platform's callback completes a task, and the waiting coroutine turns that into the caller's
 * result. The view's pending task doubles as its busy flag, so it must be cleared on every way
 * out. The location lookup keeps its own state and bridge, apart from those of the views.
 */
#include "sdk/privacy/UsercentricsConsentView.h"

#include "platform/core/TaskCompletionSource.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/privacy/PrivacyConfig.h"
#include "sdk/privacy/UsercentricsConfigNode.h"

#include <exception>
#include <utility>

namespace Vantorin::Privacy::Usercentrics {

namespace {

constexpr const char* ViewName = "UsercentricsConsentView";

}  // namespace

// Throws through its callers when nothing is registered, so each of them decides whether that is
// logged or passed on.
std::shared_ptr<UsercentricsNativeProxyWrapper> UsercentricsNativeProxyWrapper::Create() {
    return CreateFirstImplementation<UsercentricsNativeProxyWrapper>("UsercentricsNativeProxyWrapper");
}

// ---- consent view ----

UsercentricsNativeProxyWrapper& UsercentricsConsentView::Wrapper() {
    // Made on first use, so a view can be built without a registered bridge. If creation throws,
    // the member stays empty and the next call tries again.
    if (!wrapper_) wrapper_ = UsercentricsNativeProxyWrapper::Create();
    return *wrapper_;
}

void UsercentricsConsentView::SetUserUnderChildProtection(bool isUnderChildProtection) {
    const auto node =
        ReadConfigNode<Configuration::UsercentricsConfigNode>(Configuration::UsercentricsConfigNode::ConfigKey);
    try {
        // Three outcomes: an unprotected user with the flag off moves to the general rule set;
        // otherwise a switch made earlier is undone; with no such switch the rule set is left
        // alone. For example, a user first reported as unprotected and then as protected goes back
        // through ResetRuleSet.
        if (!isUnderChildProtection && !node->useGeneralRuleSetRegardlessOfAge)
            ReinitializeConsent(node->generalRuleSetId);
        else if (UsingAlternativeRuleSet())
            ResetRuleSet();
    } catch (const std::exception& e) {
        // Without the platform the ask fails when it shows, with this same reason; the consent
        // service reports it there.
        Log::ErrorFormat("{0}::SetUserUnderChildProtection failed: {1}", ViewName, std::string(e.what()));
    }
}

void UsercentricsConsentView::ReinitializeConsent(const std::string& alternativeRuleSetId) {
    Log::InfoFormat("{0}::ReinitializeConsent", ViewName);
    Wrapper().ReinitializeConsent(alternativeRuleSetId);
}

bool UsercentricsConsentView::UsingAlternativeRuleSet() {
    Log::InfoFormat("{0}::UsingAlternativeRuleSet", ViewName);
    return Wrapper().UsingAlternativeRuleSet();
}

void UsercentricsConsentView::ResetRuleSet() {
    Log::InfoFormat("{0}::ResetRuleSet", ViewName);
    Wrapper().ResetRuleSet();
}

::Engine::Task<ConsentViewResult> UsercentricsConsentView::Show() {
    // The view must already be owned by a shared_ptr, otherwise shared_from_this throws. The
    // coroutine keeps that pointer as a parameter, which holds the view alive while it waits.
    return ShowLayer(shared_from_this(), Layer::First);
}

::Engine::Task<ConsentViewResult> UsercentricsConsentView::ShowLegalConsentManagement() {
    return ShowLayer(shared_from_this(), Layer::Second);
}

::Engine::Task<ConsentViewResult> UsercentricsConsentView::ShowLayer(std::shared_ptr<UsercentricsConsentView> self,
                                                                     Layer layer) {
    const bool first = layer == Layer::First;
    Log::InfoFormat(first ? "{0}::Show" : "{0}::ShowConsentManagement", ViewName);
    // A refused call returns a failed result and leaves the running request and its pending task
    // untouched.
    if (self->pendingRequest_) {
        if (first) {
            Log::Error(
                "UsercentricsConsentView is unable to show consent view, this instance is already busy showing another "
                "view.");
            co_return ConsentViewResult(
                std::string("Unable to show Usercentrics consent view: another view is already showing."));
        }
        Log::Error(
            "UsercentricsConsentView is unable to show consent management view, this instance is already busy showing "
            "another view.");
        co_return ConsentViewResult(std::string());
    }
    ::Engine::Task<ConsentViewResult> answer;
    {
        // Only the callback keeps the source: a request the platform drops ends canceled.
        ::Engine::TaskCompletionSource<ConsentViewResult> pending;
        // The task is taken before the block ends, because the local source goes away there and
        // only the callback's copy is left to complete it.
        answer = pending.Task();
        // Only the first answer counts: a completed source ignores the rest.
        auto answered = [pending](ConsentViewResult result) mutable { pending.TrySetResult(std::move(result)); };
        if (first)
            self->Wrapper().ShowFirstLayerIfNeeded(std::move(answered));
        else
            self->Wrapper().ShowSecondLayer(std::move(answered));
    }
    // Set only after the platform call has returned, so an exception from creating the bridge or
    // from the call itself leaves the view free for another try.
    self->pendingRequest_ = answer;
    std::optional<ConsentViewResult> result;
    try {
        result = co_await answer;
    } catch (...) {
        // A canceled or failed request has to free the view as well, or each later call would be
        // refused as busy.
        self->pendingRequest_.reset();
        throw;
    }
    // Cleared before the result is handed back, so the caller can show the next layer as soon as
    // it resumes.
    self->pendingRequest_.reset();
    co_return std::move(*result);
}

// ---- location ----

namespace {

// Process-wide; never destroyed, so an answer still awaited at exit has somewhere to go.
struct LocalizationState {
    std::optional<UsercentricsLocalizationResult> cachedResult;
    // Set while the platform is being asked; its presence is what makes another call fail.
    std::optional<::Engine::TaskCompletionSource<UsercentricsLocalizationResult>> pendingRequest;
    std::shared_ptr<UsercentricsNativeProxyWrapper> wrapper;
};

LocalizationState& Localization() {
    static auto* state = new LocalizationState;
    return *state;
}

}  // namespace

::Engine::Task<UsercentricsLocalizationResult> UsercentricsLocalization::GetCountryAndRegion() {
    auto& state = Localization();
    if (state.cachedResult) return ::Engine::Tasks::FromResult(*state.cachedResult);
    // This error goes to the second caller only: it is not cached, and the first request carries
    // on.
    if (state.pendingRequest) {
        Log::Error(
            "GetCountryAndRegion is unable to Usercentrics status, this instance is already busy obtaining status.");
        return ::Engine::Tasks::FromResult(UsercentricsLocalizationResult(
            std::string("Unable to get Usercentrics status: another method is already obtaining status.")));
    }
    // Marked as running before the platform is called, so a call made from inside that one is
    // refused too.
    state.pendingRequest.emplace();
    const auto answer = state.pendingRequest->Task();
    try {
        if (!state.wrapper) state.wrapper = UsercentricsNativeProxyWrapper::Create();
        // The callback owns a copy of the source, so the answer still reaches the waiting caller
        // after the shared state was reset.
        state.wrapper->CheckCountryAndRegion(
            [pending = *state.pendingRequest](UsercentricsLocalizationResult result) mutable {
                pending.TrySetResult(std::move(result));
            });
    } catch (...) {
        // An exception from the bridge is not kept as an answer: with the mark withdrawn, the next
        // call asks again.
        state.pendingRequest.reset();
        throw;
    }
    return AwaitAnswer(answer);
}

::Engine::Task<UsercentricsLocalizationResult> UsercentricsLocalization::AwaitAnswer(
    ::Engine::Task<UsercentricsLocalizationResult> answer) {
    UsercentricsLocalizationResult result = co_await answer;
    auto& state = Localization();
    // After a test reset the answer belongs to a request that is no longer there.
    if (state.pendingRequest && state.pendingRequest->Task() == answer) {
        // From here on calls return a copy of this result at once, without going to the platform.
        state.cachedResult = result;
        state.pendingRequest.reset();
    }
    co_return result;
}

void UsercentricsLocalization::ResetForTests() {
    auto& state = Localization();
    state.cachedResult.reset();
    state.pendingRequest.reset();
    state.wrapper.reset();
}

}  // namespace Vantorin::Privacy::Usercentrics
