/*
 * Reads one flag from the remote configuration, within a time limit, and turns it into a
 * RemoteFlagState. CheckIfRemoteDisabled passes a shared_ptr to itself into the static coroutine
 * Check, whose frame owns that copy across the wait. Check answers from didCheck and remoteValue
 * if it can; otherwise it fetches, waits, looks up the key and parses its text. Since didCheck is
 * set only near the end, checks started while another is still waiting each make their own fetch.
 */
#include "sdk/tester/overlay/FirebaseRemoteEnableCheck.h"

#include "platform/core/TaskCombinators.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/runtime/Number.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/IFirebaseRemoteConfigService.h"

#include <cmath>
#include <optional>
#include <string>

namespace Vantorin::TesterGUI::Configuration {

namespace {

using RemoteValues = std::shared_ptr<const Firebase::RemoteConfigValues>;

// Whole milliseconds since the check began, as the log lines print them.
std::string ElapsedSince(double startSeconds) {
    // Rounds down: a start at 10.0 s and a clock of 10.2507 s give 250.7, printed as "250ms".
    const double ms = (::Engine::Time::realtimeSinceStartupAsDouble() - startSeconds) * 1000.0;
    return std::to_string(static_cast<long long>(std::floor(ms))) + "ms";
}

void LogReturningUnspecified(double start) {
    Log::InfoFormat("{0} Returning Unspecified - key not present, failed to parse, or timeout happened (after {1}).",
                    FirebaseRemoteEnableCheck::PreLog, ElapsedSince(start));
}

// "true" or "false" in any letter case.
std::optional<bool> ParseBool(const std::string& text) {
    // Lowers ASCII letters by hand, so the result does not depend on the locale. "TRUE" and
    // "False" parse; "1", "yes" or " true" with a leading space give nullopt.
    std::string lower;
    for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

}  // namespace

::Engine::Task<RemoteFlagState> FirebaseRemoteEnableCheck::CheckIfRemoteDisabled() { return Check(shared_from_this()); }

::Engine::Task<RemoteFlagState> FirebaseRemoteEnableCheck::Check(std::shared_ptr<FirebaseRemoteEnableCheck> self) {
    if (self->didCheck) co_return self->remoteValue;

    const double start = ::Engine::Time::realtimeSinceStartupAsDouble();
    const auto service = Core::GetService<Firebase::IFirebaseRemoteConfigService>();
    if (!service) {
        Log::InfoFormat("{0} Aborting check for '{1}' no Firebase Service was found", PreLog, FirebaseKey);
        // remoteValue is not touched on this path, so callers get the Unspecified it was
        // initialised with.
        self->didCheck = true;
        co_return self->remoteValue;
    }

    const auto fetch = service->FetchRemoteConfigAsync();
    // A frame-timed wait rather than a race of the two tasks: a quit that stops the engine's waits then
    // ends this check too, where a fetch that never answers would keep it and its callers alive.
    const double deadline = start + FirebaseTimeoutMs / 1000.0;
    // True on an answer or at the deadline, whichever comes first. A check begun at 20.0 s gives
    // up at 23.5 s; the division by 1000.0 keeps the half second that integer division would lose.
    // The fetch handle is captured by value, so the predicate does not refer to the local.
    const auto answeredOrLate = [fetch, deadline] {
        return fetch.IsCompleted() || ::Engine::Time::realtimeSinceStartupAsDouble() >= deadline;
    };
    if (!fetch.IsCompleted()) {
        const auto wait = ::Engine::Tasks::WaitUntilTrue(answeredOrLate);
        co_await wait;
    }
    // Asks the fetch again instead of the clock, so an answer that arrives in the same frame as
    // the deadline still counts.
    if (!fetch.IsCompleted()) {
        Log::InfoFormat("{0} Timeout fetching remote configuration : '{1}' in fetched remote config (after {2}).",
                        PreLog, FirebaseKey, ElapsedSince(start));
        LogReturningUnspecified(start);
        fetch.Forget();  // a late failure of the abandoned fetch is nobody's business
        co_return RemoteFlagState::Unspecified;
    }

    // didCheck is still false here, so after a failed fetch the next check asks again.
    const RemoteValues values = fetch.Result();  // a failed fetch reaches the caller
    // The default iterator only gives the expression a value when there is no map. The test below
    // looks at values first, so that iterator is never compared.
    const auto found = values ? values->find(FirebaseKey) : Firebase::RemoteConfigValues::const_iterator();
    if (!values || found == values->end()) {
        Log::InfoFormat("{0} Failed to find key : '{1}' in fetched remote config (after {2}).", PreLog, FirebaseKey,
                        ElapsedSince(start));
        LogReturningUnspecified(start);
        co_return RemoteFlagState::Unspecified;
    }

    // Set before the parse, so a text such as "maybe" is remembered as Unspecified and not fetched
    // again.
    self->didCheck = true;
    const std::optional<bool> enabled = ParseBool(found->second);
    if (!enabled) {
        Log::InfoFormat("{0} Failed parsing {1} to bool (after {2}).", PreLog, found->second, ElapsedSince(start));
        LogReturningUnspecified(start);
        co_return RemoteFlagState::Unspecified;
    }
    Log::InfoFormat("{0} Found key responsible for disabling Tester GUI : '{1}' value =  {2} (after {3}).", PreLog,
                    FirebaseKey, std::string(*enabled ? "True" : "False"), ElapsedSince(start));
    // Kept for the early return at the top of Check: a remote "false" becomes Disabled for this
    // call and later ones.
    self->remoteValue = *enabled ? RemoteFlagState::Enabled : RemoteFlagState::Disabled;
    co_return self->remoteValue;
}

}  // namespace Vantorin::TesterGUI::Configuration
