#pragma once

#include "platform/core/Routine.h"
#include "platform/core/Task.h"
#include "sdk/crosspromo/CachedRequests.h"
#include "sdk/crosspromo/CrossPromoTypes.h"
#include "sdk/crosspromo/HttpClient.h"
#include "sdk/foundation/json/Json.h"

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Vantorin::CrossPromo {

// A GET that failed in a way no retry mends (a TLS failure, an aborted exchange).
class NetworkRequestException : public std::runtime_error {
public:
    explicit NetworkRequestException(const std::string& message) : std::runtime_error(message) {}
};

// Cross-promotion's HTTP layer: a JSON POST and a GET that retry inside time windows, a single-attempt
// POST, and the module-wide offline flag. Make one handler per request through Create: its operations
// keep it alive until they and the replays they start are over, so callers may drop it at once.
// Started and resumed on the main thread; waits run on the engine's real-time clock.
class NetworkHandler : public std::enable_shared_from_this<NetworkHandler> {
public:
    static constexpr double RetryWindowSeconds = 30.0;
    static constexpr double ServerErrorRetryWindowSeconds = 1800.0;
    static constexpr double FirstRetryDelaySeconds = 0.5;
    static constexpr double CoolOffSeconds = 30.0;
    static constexpr double ReplayPauseSeconds = 0.5;

    static std::shared_ptr<NetworkHandler> Create();

    // The one client every handler sends through.
    static HttpClient& Client();
    // True after an attempt failed for lack of a connection or by time-out (a retrying POST: by any
    // failure); false after any answer.
    static bool Offline();
    static void SetOffline(bool offline);
    static bool IsNetworkNotReachable();

    // Addresses of this handler's GETs that failed for lack of a connection or by time-out.
    CachedRequests cachedRequests;

    // The answer text, or none. A missing or malformed base address, or a payload that cannot be
    // written, fails the task.
    template <class T>
    ::Engine::Task<std::optional<std::string>> SendJsonPostAsync(std::string serverUrl, std::string apiRoute,
                                                                 const T& payload, std::string logPrefix,
                                                                 bool returnEarly = false) {
        std::string body;
        try {
            body = Json::SerializeToString(payload, false);
        } catch (...) {
            return Failed(std::current_exception());
        }
        return SendJsonTextPostAsync(std::move(serverUrl), std::move(apiRoute), std::move(body), std::move(logPrefix),
                                     returnEarly);
    }
    template <class T>
    ::Engine::Task<std::optional<std::string>> SendJsonPostAsyncNoRetries(std::string serverUrl, std::string apiRoute,
                                                                          const T& payload, std::string logPrefix) {
        std::string body;
        try {
            body = Json::SerializeToString(payload, false);
        } catch (...) {
            return Failed(std::current_exception());
        }
        return SendJsonTextPostNoRetries(std::move(serverUrl), std::move(apiRoute), std::move(body),
                                         std::move(logPrefix));
    }
    // The same with the body already written as JSON text.
    ::Engine::Task<std::optional<std::string>> SendJsonTextPostAsync(std::string serverUrl, std::string apiRoute,
                                                                     std::string body, std::string logPrefix,
                                                                     bool returnEarly = false);
    ::Engine::Task<std::optional<std::string>> SendJsonTextPostNoRetries(std::string serverUrl, std::string apiRoute,
                                                                         std::string body, std::string logPrefix);

    // True when the server took the request (a status below 400).
    ::Engine::Task<bool> SendGetAsync(std::string url, std::string logPrefix);
    // Stops the retrying operations at the start of their next cycle.
    void CancelRequests() { stopDownload = true; }
    bool IsCancelled() const { return stopDownload; }

    // Sends one held address again, waits for it and then for a short real-time pause.
    ::Engine::Routine CachedRequestsConsumerRoutine();

    // serverUrl with its path replaced by apiRoute. FormatException when serverUrl is no http(s) address.
    static std::string BuildAddress(const std::string& serverUrl, const std::string& apiRoute);

private:
    NetworkHandler() = default;

    static ::Engine::Task<std::optional<std::string>> Failed(std::exception_ptr error);
    static ::Engine::Task<std::optional<std::string>> RetryingPost(std::shared_ptr<NetworkHandler> self,
                                                                   std::string address, std::string body,
                                                                   std::string logPrefix, bool returnEarly);
    static ::Engine::Task<std::optional<std::string>> SinglePost(std::string address, std::string body,
                                                                 std::string logPrefix);
    static ::Engine::Task<bool> RetryingGet(std::shared_ptr<NetworkHandler> self, std::string url,
                                            std::string logPrefix);
    static ::Engine::Routine ReplayOne(std::shared_ptr<NetworkHandler> self);
    void StartReplay();

    bool stopDownload = false;
};

}  // namespace Vantorin::CrossPromo
