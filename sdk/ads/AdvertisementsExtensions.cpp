/*
 * Gives the ads code its cached configuration node and log labels, and implements the non-template
 * half of the prepare with time-out. The header's coroutine attaches a state handler, calls the
 * provider and then waits for whichever ends first, the listener's completion or the task from
 * TimeoutWait. State changes that pass SettlesPrepare reach AnswerPrepare, which completes the
 * listener, and exceptions from the handler or the coroutine go through FailPrepare. The
 * completion mainly wakes the coroutine, which then asks the provider itself whether it is ready.
 */
#include "sdk/ads/AdvertisementsExtensions.h"
#include "sdk/ads/AdvertisementsTypes.h"

#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"
#include "sdk/ads/AdResults.h"
#include "sdk/ads/AdvertisementsConfigNode.h"
#include "sdk/ads/AdvertisementsService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::Advertisements {

using Configuration::AdvertisementsConfigNode;

// ---- configuration and names ----

std::shared_ptr<AdvertisementsConfigNode> AdvertisementsExtensions::ConfigNode() {
    // Main thread only, like everything that reads it.
    static std::weak_ptr<Vantorin::Config> keptFrom;
    // Kept with a weak reference to its source, so this cache does not hold a replaced
    // configuration alive. An expired reference locks to null and can never equal the non-null
    // config below, so the node is then fetched again. A null node is not kept as an answer
    // either: the next call asks once more.
    static std::shared_ptr<AdvertisementsConfigNode> kept;
    const auto config = Core::Config();
    if (!config) return nullptr;
    if (kept && keptFrom.lock() == config) return kept;
    RegisterAdvertisementsTypes();
    kept = config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey);
    keptFrom = config;
    return kept;
}

std::string AdvertisementsExtensions::TimeSinceStartup() {
    return ::Engine::Format("(Realtime={0:F2}s)", ::Engine::Time::realtimeSinceStartupAsDouble());
}

std::string AdvertisementsExtensions::GetAdUnitName(Type resultType) {
    // Null gives the text "null" rather than a failure, so the result can go straight into a log
    // line or a label.
    if (!resultType) return "null";
    if (const auto* attribute = resultType->GetAttribute<AdUnitNameAttribute>()) return attribute->adUnitName;
    return resultType->Name();
}

// ---- prepare with time-out ----

namespace Detail {

std::int64_t ConfiguredPrepareTimeoutMs() {
    const auto node = AdvertisementsExtensions::ConfigNode();
    // Without a node, a default-constructed one supplies the time-out, so the fallback stays the
    // default declared in the node class and is not repeated here.
    return node ? node->timeoutPrepareAfterMs : AdvertisementsConfigNode().timeoutPrepareAfterMs;
}

::Engine::Task<> TimeoutWait(std::int64_t timeoutMs, const ::Engine::CancellationToken& token) {
    const auto milliseconds = static_cast<std::int32_t>(timeoutMs);
    // Zero is complete at once, so the caller's wait ends without a delay and the provider's
    // readiness at that moment decides.
    if (milliseconds == 0) return ::Engine::Tasks::CompletedTask();
    // -1 is the usual "no time-out"; only the answer or the token end the wait then.
    if (milliseconds == -1) return ::Engine::Tasks::WaitUntilTrue([] { return false; }, token);
    // Thrown straight to the caller, as this is no coroutine. PrepareOrTimeout catches it and
    // hands it to FailPrepare, so its awaiter still gets a bool.
    if (milliseconds < 0)
        throw ::Engine::ArgumentOutOfRangeException("timeoutMs", "The time-out must be -1 or at least 0 ms.");
    // Dividing by 1000.0 keeps the fraction: 2500 ms waits 2.5 s, where integer division would
    // give 2.
    return ::Engine::Tasks::WaitRealSeconds(milliseconds / 1000.0, token);
}

// States that do not settle leave the handler attached, so a provider going from Default through
// Preparing to a final state answers only at the last step.
bool SettlesPrepare(AdState state) {
    return state != AdState::Preparing && state != AdState::Hidden && state != AdState::Default;
}

void AnswerPrepare(PrepareListener& listener, AdState state, bool providerReady) {
    // The order of the tests matters. Cancellation wins over any state, and readiness wins over
    // the reported state, so a provider that reports PrepareFailed while it is ready still counts
    // as a success.
    if (listener.token.IsCancellationRequested()) {
        Log::InfoFormat("[Advertisements:{0}] Cancellation requested {1}, provider: {2}", "OnProviderStateChanged",
                        listener.resultName, listener.providerName);
        listener.completion.TrySetCanceled();
    } else if (providerReady) {
        Log::InfoFormat("[Advertisements:{0}] Prepare SUCCESS for {1}, provider: {2} is ready after {3} {4}",
                        "PrepareOrTimeout", listener.resultName, listener.providerName, listener.stopwatch.ElapsedMs(),
                        AdvertisementsExtensions::TimeSinceStartup());
        listener.completion.TrySetResult(true);
    } else if (state == AdState::PrepareFailed) {
        Log::InfoFormat("[Advertisements:{0}] Prepare FAILED for {1}, state:{2} after {3} {4}.", "PrepareOrTimeout",
                        listener.providerName, ToString(state), listener.stopwatch.ElapsedMs(),
                        AdvertisementsExtensions::TimeSinceStartup());
        listener.completion.TrySetResult(false);
    } else {
        Log::InfoFormat(
            "[Advertisements:{0}] Prepare FAILED - didn't result with provider {1}  being ready, state:{2}, returning "
            "null after {3} {4}.",
            "PrepareOrTimeout", listener.providerName, ToString(state), listener.stopwatch.ElapsedMs(),
            AdvertisementsExtensions::TimeSinceStartup());
        listener.completion.TrySetResult(false);
    }
}

void FailPrepare(PrepareListener& listener, const std::exception_ptr& error, const char* tag) {
    try {
        // Rethrown only to sort the error by type. Each branch completes the listener, so a
        // failure inside the state handler ends the wait at once instead of leaving it to the
        // time-out.
        std::rethrow_exception(error);
    } catch (const ::Engine::OperationCanceledException& cancelled) {
        Log::InfoFormat("[Advertisements] Prepare or timeout was cancelled. {0}", std::string(cancelled.what()));
        listener.completion.TrySetCanceled();
    } catch (const std::exception& failure) {
        // This runtime keeps no stack traces: the kind of the failure stands in for it.
        Log::Error(std::string(tag) + " Exception: " + failure.what() +
                   ". StackTrace: " + ::Engine::TypeRegistry::Instance().NameOf(typeid(failure)));
        listener.completion.TrySetException(error);
    } catch (...) {
        Log::Error(std::string(tag) + " Exception: unknown. StackTrace: ");
        listener.completion.TrySetException(error);
    }
    // Logged here, so the failed answer is not reported once more as unobserved.
    (void)listener.completion.Task().Exception();
}

void LogPrepareStart(const PrepareListener& listener, std::int64_t timeoutMs) {
    Log::InfoFormat("[Advertisements : {0}] Calling Prepare on {1} with timeout={2} {3}", "PrepareOrTimeout",
                    listener.providerName, timeoutMs, AdvertisementsExtensions::TimeSinceStartup());
}

void LogPrepareCancelled(const PrepareListener& listener) {
    Log::InfoFormat("[Advertisements : {0}] Cancellation requested  {1}, provider: {2} {3}", "PrepareOrTimeout",
                    listener.resultName, listener.providerName, AdvertisementsExtensions::TimeSinceStartup());
}

// Also called when the answer faulted before the deadline, so compare the two times: the limit is
// argument {4} and the time really spent is {5}. The caller has just seen the provider not ready,
// which is why IsReady=false is fixed text.
void LogPrepareTimeout(const PrepareListener& listener, std::int64_t timeoutMs) {
    Log::InfoFormat(
        "[Advertisements:{0}] Prepare TIMEOUT {4}ms passed for {1}, provider: {2} {3} IsReady=false (took {5})",
        "PrepareOrTimeout", listener.resultName, listener.providerName, AdvertisementsExtensions::TimeSinceStartup(),
        timeoutMs, listener.stopwatch.ElapsedMs());
}

}  // namespace Detail

}  // namespace Vantorin::Advertisements
