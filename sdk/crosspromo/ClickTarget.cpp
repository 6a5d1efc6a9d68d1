/*
 * Follows click URLs hop by hop to find the store page they lead to, and sends again those that
 * got no answer. Walk requests one address at a time and reads the Location header itself; a hop
 * without a usable answer goes into `cachedRequests`. The next answer of any walk on the same
 * target starts FireCachedRequests, which empties that cache. The coroutines are static and take
 * the target as a shared pointer, so it lives as long as they run.
 */
#include "sdk/crosspromo/ClickTarget.h"

#include "platform/net/EngineWebRequest.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

namespace {

// The names log lines give to a status code; the number for one without a name here.
std::string StatusCodeName(int code) {
    switch (code) {
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "NoContent";
        case 300: return "Ambiguous";
        case 301: return "MovedPermanently";
        case 302: return "Found";
        case 303: return "SeeOther";
        case 304: return "NotModified";
        case 307: return "TemporaryRedirect";
        case 308: return "PermanentRedirect";
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "NotFound";
        case 405: return "MethodNotAllowed";
        case 408: return "RequestTimeout";
        case 410: return "Gone";
        case 429: return "TooManyRequests";
        case 500: return "InternalServerError";
        case 502: return "BadGateway";
        case 503: return "ServiceUnavailable";
        case 504: return "GatewayTimeout";
        default: return std::to_string(code);
    }
}

// Other redirect codes, such as 303, 307 and 308, count as final answers and end the walk with a
// warning.
bool IsFollowedRedirect(int code) { return code == 301 || code == 302; }

}  // namespace

// Walk must see each redirect itself to stop at a store page before requesting it; a client that
// followed redirects would hide those hops.
ClickTarget::ClickTarget() { httpClient.followRedirects = false; }

::Engine::Task<bool> ClickTarget::ExecuteClick(AdUnit, std::shared_ptr<IAdInfo> adInfo) {
    if (!Click.Empty()) Click.Raise(adInfo);
    return ::Engine::Tasks::FromResult(true);
}

::Engine::Task<bool> ClickTarget::ExecuteClick(AdUnit, std::shared_ptr<IAdInfo> adInfo, std::string,
                                               std::vector<std::string>) {
    if (!Click.Empty()) Click.Raise(adInfo);
    return ::Engine::Tasks::FromResult(true);
}

::Engine::Task<std::string> ClickTarget::HandleRedirectClickEvent(std::string url) {
    // Needs a target already owned by a shared pointer, since shared_from_this throws otherwise.
    return Walk(shared_from_this(), std::move(url));
}

::Engine::Task<std::string> ClickTarget::WalkAll(std::vector<std::string> urls) {
    return WalkEach(shared_from_this(), std::move(urls));
}

// ---- the redirect walk ----

::Engine::Task<std::string> ClickTarget::Walk(std::shared_ptr<ClickTarget> self, std::string url) {
    // Example: the first address answers 302 to a second, which answers 301 to a store page; that
    // page is returned after two requests. If the tenth answer still redirects elsewhere, the loop
    // ends and the result is empty.
    for (int hop = 0; hop < MaximumRedirectHops; ++hop) {
        const std::string method = "GET";
        const HttpAnswer answer = co_await self->httpClient.SendAsync(method, url);
        std::optional<std::string> location;
        if (answer.HasResponse()) {
            // Any response, even an error status, shows that the network works again, so held URLs
            // are worth another try now.
            self->StartReplay();
            if (IsFollowedRedirect(answer.statusCode)) location = answer.headers.Get("Location");
        }
        // No answer, or a redirect that names no target: the hop is held to be sent again.
        if (!answer.HasResponse() || (IsFollowedRedirect(answer.statusCode) && !location)) {
            const std::string reason =
                answer.HasResponse() ? std::string("The redirect has no Location header.") : answer.errorMessage;
            Log::InfoFormat(
                "[CP] Exception on httpClient.SendAsync in click tracking is likely caused by connectivity issues. "
                "Exception: {0}",
                reason);
            Log::InfoFormat("[CP] Cached a click tracking link: {0}", url);
            // Holds the address of the hop that failed, not the one the walk began with, so hops
            // already answered are not repeated.
            self->cachedRequests.AddRequest(url);
            co_return std::string();
        }
        if (location) {
            // Checked before the address is requested, so the store page itself is left for the
            // caller to open.
            if (self->MatchStoreUrl(*location)) co_return *location;
            url = *location;
            continue;
        }
        // A 200 counts as tracked, yet the result is still empty because no store page was met.
        if (answer.statusCode == 200)
            Log::InfoFormat("[CP] Click tracking succeeded with response code {0}. Url: {1}",
                            StatusCodeName(answer.statusCode), url);
        else
            Log::WarningFormat("[CP] Click tracking failed with response code {0}. Url: {1}",
                               StatusCodeName(answer.statusCode), url);
        co_return std::string();
    }
    Log::WarningFormat("[CP] Click tracking stopped after {0} redirects without reaching a store page. Url: {1}",
                       MaximumRedirectHops, url);
    co_return std::string();
}

::Engine::Task<std::string> ClickTarget::WalkEach(std::shared_ptr<ClickTarget> self, std::vector<std::string> urls) {
    std::string storeUrl;
    for (const auto& url : urls) {
        const std::string found = co_await Walk(self, url);
        // The first store page wins, but the loop goes on because each URL has to be fired for
        // tracking. Results of "", A and B give A.
        if (storeUrl.empty() && !found.empty()) storeUrl = found;
    }
    co_return storeUrl;
}

// ---- replay of cached click URLs ----

void ClickTarget::StartReplay() {
    const auto host = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    // Without a host nothing is lost: the held URLs wait for the next answer.
    if (!host) return;
    (void)host->StartCoroutine(FireCachedRequests(shared_from_this()));
}

::Engine::Routine ClickTarget::FireCachedRequests(std::shared_ptr<ClickTarget> self) {
    // Every answered hop asks for a replay, so one may still be running; the flag leaves the whole
    // cache to that one.
    if (self->isCacheRunning) co_return;
    self->isCacheRunning = true;
    // The URL leaves the cache before it is sent, and the cache is read anew on each pass, so URLs
    // added during a replay are sent too.
    while (auto url = self->cachedRequests.ConsumeRequest()) {
        // A URL that fails again is not held a second time.
        ::Engine::Net::EngineWebRequest request(*url);
        // Caught per URL so that one failure does not stop the rest. An exception leaving the loop
        // would also leave `isCacheRunning` set and block later replays.
        try {
            (void)co_await request.SendWebRequest();
        } catch (const std::exception& error) {
            Log::WarningFormat("[CP] Sending the cached click tracking link {0} again failed: {1}", *url,
                               std::string(error.what()));
        }
    }
    self->isCacheRunning = false;
}

}  // namespace Vantorin::CrossPromo
