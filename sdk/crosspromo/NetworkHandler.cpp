/*
 * Sends cross-promotion's requests through one shared client and decides by the outcome whether to
 * retry, wait or end. The public calls start static coroutines; the retrying ones hold a
 * shared_ptr to their handler, which keeps it alive across waits. Both retry loops run in cycles:
 * attempts with doubling waits inside a time window, then a cool-off and a fresh cycle, or the end
 * if the cycle met a server error. They also set the module-wide offline flag, and a GET that gets
 * any answer starts sending the handler's held addresses again.
 */
#include "sdk/crosspromo/NetworkHandler.h"

#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/net/NetworkReachability.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

#include <functional>

namespace Vantorin::CrossPromo {

namespace {

// Shared by all handlers without a lock, so it shows whichever outcome was written last.
bool offline = false;

const std::string PostMethod = "POST";
const std::string GetMethod = "GET";
const std::string JsonContentType = "application/json; charset=utf-8";
const std::string CachedPrefix = "[Cached]";

double Now() { return ::Engine::Time::realtimeSinceStartupAsDouble(); }

// 1xx and 3xx answers match none of these three tests, and the last has no upper limit, so 600
// counts as a server error.
bool IsSuccess(int status) { return status >= 200 && status <= 299; }
bool IsClientError(int status) { return status >= 400 && status <= 499; }
bool IsServerError(int status) { return status >= 500; }

void LogGivingUp(const std::string& prefix, int attempts) {
    Log::ErrorFormat(
        "{0} Could not retrieve data from the server after {1} attempts. No further attempts will be made.", prefix,
        attempts);
}

void LogCoolingOff(const std::string& prefix, int attempts) {
    Log::InfoFormat("{0} Could not retrieve data from the server after {1} attempts. Waiting {2} seconds to try again.",
                    prefix, attempts, static_cast<int>(NetworkHandler::CoolOffSeconds));
}

}  // namespace

// The constructor is private, so std::make_shared cannot reach it. The retrying calls use
// shared_from_this, which throws std::bad_weak_ptr on a handler that no shared_ptr owns.
std::shared_ptr<NetworkHandler> NetworkHandler::Create() {
    return std::shared_ptr<NetworkHandler>(new NetworkHandler());
}

// Built on the first call. A setting changed on it, such as timeoutSeconds, applies to every
// handler's requests.
HttpClient& NetworkHandler::Client() {
    static HttpClient client;
    return client;
}

bool NetworkHandler::Offline() { return offline; }
void NetworkHandler::SetOffline(bool value) { offline = value; }
// Asks the platform and ignores the offline flag, so the two can disagree.
bool NetworkHandler::IsNetworkNotReachable() { return !::Engine::Net::NetworkReachability::IsReachable(); }

std::string NetworkHandler::BuildAddress(const std::string& serverUrl, const std::string& apiRoute) {
    const auto schemeEnd = serverUrl.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? std::string() : serverUrl.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https")
        throw ::Engine::FormatException("Invalid URI: the server address is not an http(s) address.");
    const auto authorityStart = schemeEnd + 3;
    const auto authorityEnd = serverUrl.find_first_of("/?#", authorityStart);
    // When nothing follows the host, authorityEnd is npos and substr cuts the oversized count at
    // the end of the text.
    const std::string authority = serverUrl.substr(authorityStart, authorityEnd - authorityStart);
    if (authority.empty()) throw ::Engine::FormatException("Invalid URI: the server address has no host.");
    std::string rest;
    if (authorityEnd != std::string::npos) {
        const auto query = serverUrl.find_first_of("?#", authorityEnd);
        if (query != std::string::npos) rest = serverUrl.substr(query);
    }
    // All leading slashes go and one is put back, so "api/x" and "//api/x" give the same address;
    // an empty route gives just "/".
    const auto routeStart = apiRoute.find_first_not_of('/');
    return scheme + "://" + authority + "/" +
           (routeStart == std::string::npos ? std::string() : apiRoute.substr(routeStart)) + rest;
}

::Engine::Task<std::optional<std::string>> NetworkHandler::Failed(std::exception_ptr error) {
    // Thrown inside a coroutine, the error lands in the returned task instead of leaving the call.
    // The co_return below is what makes this function a coroutine.
    std::rethrow_exception(error);
    co_return std::nullopt;
}

// ---- POST with retries ----

::Engine::Task<std::optional<std::string>> NetworkHandler::SendJsonTextPostAsync(std::string serverUrl,
                                                                                 std::string apiRoute, std::string body,
                                                                                 std::string logPrefix,
                                                                                 bool returnEarly) {
    // Not a coroutine itself: the address is checked during the call, and a bad one comes back as
    // a faulted task before anything is sent.
    std::string address;
    try {
        address = BuildAddress(serverUrl, apiRoute);
    } catch (...) {
        return Failed(std::current_exception());
    }
    // Must stay ahead of the moves below, which take body and logPrefix away.
    Log::InfoFormat("{0} Sent at {1}, payload -> {2}.", logPrefix, serverUrl, body);
    return RetryingPost(shared_from_this(), std::move(address), std::move(body), std::move(logPrefix), returnEarly);
}

::Engine::Task<std::optional<std::string>> NetworkHandler::RetryingPost(std::shared_ptr<NetworkHandler> self,
                                                                        std::string address, std::string body,
                                                                        std::string logPrefix, bool returnEarly) {
    while (true) {
        // Cancelling is noticed only here, between cycles. A request cancelled early in a cycle
        // still makes that cycle's remaining attempts and sits out the cool-off, about a minute in
        // all when attempts fail at once.
        if (self->stopDownload) {
            Log::InfoFormat("{0} The request has been cancelled.", logPrefix);
            co_return std::nullopt;
        }
        const double cycleStart = Now();
        bool serverError = false;
        double delay = FirstRetryDelaySeconds;
        double window = RetryWindowSeconds;
        int attempts = 0;
        while (true) {
            // Checked before each attempt, so the last wait may overrun the window. With instant
            // failures attempts start at 0, 0.5, 1.5, 3.5, 7.5 and 15.5 s; the next would fall at
            // 31.5 s, so the cycle ends after six.
            if (Now() - cycleStart >= window - ::Engine::kTimeSlack) {
                // One server error marks the whole cycle, even if later attempts fail for another
                // reason: it then ends with no result instead of cooling off.
                if (serverError) {
                    LogGivingUp(logPrefix, attempts);
                    co_return std::nullopt;
                }
                LogCoolingOff(logPrefix, attempts);
                co_await ::Engine::Tasks::WaitRealSeconds(CoolOffSeconds);
                break;
            }
            // Takes effect from the next check. If each attempt instantly meets a 500, the twelfth
            // starts at 1023.5 s and the check at 2047.5 s is past the 1800 s window.
            if (serverError) window = ServerErrorRetryWindowSeconds;
            ++attempts;
            if (attempts > 1) Log::InfoFormat("{0} Querying {1} on retry attempt {2}.", logPrefix, address, attempts);
            const HttpAnswer answer = co_await Client().SendAsync(PostMethod, address, body, JsonContentType);
            if (!answer.HasResponse()) {
                // Set before the cause is known, so an unknown error counts as offline here,
                // unlike in the GET.
                SetOffline(true);
                if (answer.IsConnectionFailure()) {
                    Log::InfoFormat("{0} No connection to the server.", logPrefix);
                } else if (answer.IsTimeOut()) {
                    Log::InfoFormat("{0} The request has timed out.", logPrefix);
                } else {
                    Log::WarningFormat("{0} Unknown error: {1}.", logPrefix, answer.errorMessage);
                    co_return std::nullopt;
                }
                // Covers only a missing connection and a time-out; server errors are retried even
                // with returnEarly.
                if (returnEarly) co_return std::nullopt;
                co_await ::Engine::Tasks::WaitRealSeconds(delay);
                delay *= 2;
                continue;
            }
            // Any status, even 500, shows that a server was reached.
            SetOffline(false);
            const int status = answer.statusCode;
            if (IsClientError(status)) {
                Log::ErrorFormat(
                    "{0} Request failed with status code {1}. No retry attempts will be made. Request sent:{2}. "
                    "Response received:{3}",
                    logPrefix, status, body, answer.body);
                co_return std::nullopt;
            }
            if (IsServerError(status)) {
                Log::ErrorFormat(
                    "{0} Request failed with status code {1}. This failure is eligible for retry attempts. Request "
                    "sent:{2}. Response received:{3}. "
                    "Waiting {4} seconds to retry.",
                    logPrefix, status, body, answer.body, delay);
                serverError = true;
                co_await ::Engine::Tasks::WaitRealSeconds(delay);
                delay *= 2;
                continue;
            }
            if (IsSuccess(status)) {
                // The result is the same as for a failure, so only the log tells the two apart.
                if (status == 204) {
                    Log::InfoFormat("{0} Queue request was successful, but no content has been received.", logPrefix);
                    co_return std::nullopt;
                }
                Log::InfoFormat("{0} JSON RESPONSE {1}", logPrefix, answer.body);
                co_return answer.body;
            }
            // Reached by 1xx and 3xx. serverError stays as it was, so a cycle of these alone cools
            // off and starts again.
            Log::WarningFormat(
                "{0} Could not fetch data from server on attempt {1}. Http return code: {2}. Waiting {3} seconds to "
                "retry.",
                logPrefix, attempts, status, delay);
            co_await ::Engine::Tasks::WaitRealSeconds(delay);
            delay *= 2;
        }
    }
}

// ---- POST, one attempt ----

::Engine::Task<std::optional<std::string>> NetworkHandler::SendJsonTextPostNoRetries(std::string serverUrl,
                                                                                     std::string apiRoute,
                                                                                     std::string body,
                                                                                     std::string logPrefix) {
    std::string address;
    try {
        address = BuildAddress(serverUrl, apiRoute);
    } catch (...) {
        return Failed(std::current_exception());
    }
    // No handler is passed on, since the attempt needs only the shared client; CancelRequests
    // therefore has no effect on it.
    return SinglePost(std::move(address), std::move(body), std::move(logPrefix));
}

::Engine::Task<std::optional<std::string>> NetworkHandler::SinglePost(std::string address, std::string body,
                                                                      std::string logPrefix) {
    const HttpAnswer answer = co_await Client().SendAsync(PostMethod, address, body, JsonContentType);
    if (!answer.HasResponse()) {
        if (answer.IsConnectionFailure()) {
            Log::InfoFormat("{0} No connection to the server.", logPrefix);
            co_return std::nullopt;
        }
        if (answer.IsTimeOut()) {
            Log::WarningFormat("{0} The request has timed out.", logPrefix);
            co_return std::nullopt;
        }
        // Faults the task, while the retrying POST ends with no result in the same case.
        throw NetworkRequestException(answer.errorMessage);
    }
    const int status = answer.statusCode;
    // Includes 204, which gives an empty string here and not an absent one.
    if (IsSuccess(status)) co_return answer.body;
    if (IsClientError(status))
        Log::ErrorFormat("{0} Request failed due to request error {1} Status code {2}", logPrefix, answer.body, status);
    else if (IsServerError(status))
        Log::WarningFormat("{0} Request failed due to server error {1} Status code {2}", logPrefix, answer.body,
                           status);
    else
        Log::ErrorFormat("{0} Request failed due to unknown error {1} Status code {2}", logPrefix, answer.body, status);
    co_return std::nullopt;
}

// ---- GET with retries and replay ----

::Engine::Task<bool> NetworkHandler::SendGetAsync(std::string url, std::string logPrefix) {
    return RetryingGet(shared_from_this(), std::move(url), std::move(logPrefix));
}

::Engine::Task<bool> NetworkHandler::RetryingGet(std::shared_ptr<NetworkHandler> self, std::string url,
                                                 std::string logPrefix) {
    while (true) {
        if (self->stopDownload) co_return false;
        const double cycleStart = Now();
        bool serverError = false;
        double delay = FirstRetryDelaySeconds;
        double window = RetryWindowSeconds;
        int attempts = 0;
        while (true) {
            if (Now() - cycleStart >= window - ::Engine::kTimeSlack) {
                if (serverError) {
                    LogGivingUp(logPrefix, attempts);
                    co_return false;
                }
                LogCoolingOff(logPrefix, attempts);
                co_await ::Engine::Tasks::WaitRealSeconds(CoolOffSeconds);
                break;
            }
            if (serverError) window = ServerErrorRetryWindowSeconds;
            ++attempts;
            const HttpAnswer answer = co_await Client().SendAsync(GetMethod, url);
            if (!answer.HasResponse()) {
                if (answer.IsConnectionFailure()) {
                    SetOffline(true);
                    // Held while this loop goes on retrying, so another GET's answer on the same
                    // handler can get it sent in the meantime.
                    self->cachedRequests.AddRequest(url);
                    Log::InfoFormat("{0} No connection to the server.", logPrefix);
                } else if (answer.IsTimeOut()) {
                    SetOffline(true);
                    self->cachedRequests.AddRequest(url);
                    Log::WarningFormat("{0} The request has timed out.", logPrefix);
                } else {
                    // Neither sets the flag nor holds the address: the task faults at once.
                    throw NetworkRequestException(answer.errorMessage);
                }
                co_await ::Engine::Tasks::WaitRealSeconds(delay);
                delay *= 2;
                continue;
            }
            SetOffline(false);
            // This address got through: replaying it as well would count it twice.
            self->cachedRequests.RemoveRequest(url);
            // Runs for every answer, a 404 or 500 included, because each shows that the network
            // works again.
            self->StartReplay();
            if (answer.statusCode < 400) co_return true;
            if (IsClientError(answer.statusCode)) co_return false;
            serverError = true;
            co_await ::Engine::Tasks::WaitRealSeconds(delay);
            delay *= 2;
        }
    }
}

// Starts one routine for one address. The rest follow in a chain: the replay is itself a GET, and
// its answer comes back here to start the next.
void NetworkHandler::StartReplay() {
    if (cachedRequests.Count() == 0) return;
    const auto host = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    if (!host) {
        Log::Warning("[CP] Held tracking requests cannot be sent again: the host service is missing.");
        return;
    }
    (void)host->StartCoroutine(CachedRequestsConsumerRoutine());
}

::Engine::Routine NetworkHandler::CachedRequestsConsumerRoutine() { return ReplayOne(shared_from_this()); }

::Engine::Routine NetworkHandler::ReplayOne(std::shared_ptr<NetworkHandler> self) {
    // Taken out of the held set before sending; a failed connection or a time-out puts it back.
    // Empty when another replay took the last one.
    const auto url = self->cachedRequests.ConsumeRequest();
    if (!url) co_return;
    const ::Engine::Task<bool> sent = self->SendGetAsync(*url, CachedPrefix);
    // The lambda keeps its own copy of the task, so the state it polls stays valid during the
    // wait.
    std::function<bool()> finished = [sent] { return sent.IsCompleted(); };
    co_await ::Engine::Tasks::WaitUntilTrue(finished);
    // A fault ends as a warning here; a plain false result adds no line.
    if (sent.IsFaulted()) {
        try {
            std::rethrow_exception(sent.Exception());
        } catch (const std::exception& error) {
            Log::WarningFormat("{0} Sending {1} again failed: {2}", CachedPrefix, *url, std::string(error.what()));
        }
    }
    co_await ::Engine::Tasks::WaitRealSeconds(ReplayPauseSeconds);
}

}  // namespace Vantorin::CrossPromo
