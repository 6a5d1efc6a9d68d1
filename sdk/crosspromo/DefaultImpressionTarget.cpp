/*
 * Turns an impression request into GET requests sent one after another, and reports whether at
 * least one got through. Both ways of asking end in SendAll: an ad alone supplies its own
 * impression list, while a caller's list may first pass through the ad's tracking events. With no
 * URLs to send, the answer is false.
 */
#include "sdk/crosspromo/DefaultImpressionTarget.h"

#include "sdk/crosspromo/NetworkHandler.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

::Engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(AdUnit, std::shared_ptr<IAdInfo> adInfo) {
    return SendAll(adInfo ? adInfo->Impressions() : std::vector<std::string>(), true);
}

::Engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                                                std::vector<std::string> trackingUrls) {
    return ExecuteImpression(std::move(adInfo), std::move(trackingUrls), true);
}

::Engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                                                std::vector<std::string> trackingUrls,
                                                                bool processUrls) {
    // Without an ad or tracking events the given URLs go out unprocessed rather than being
    // dropped.
    if (processUrls && adInfo && adInfo->TrackingEvents())
        trackingUrls = adInfo->TrackingEvents()->ProcessUrls(trackingUrls);
    return SendAll(std::move(trackingUrls), false);
}

// The ad's own list logs each URL before the empty check; a given list is sent as it stands.
::Engine::Task<bool> DefaultImpressionTarget::SendAll(std::vector<std::string> urls, bool skipEmpty) {
    const std::string prefix = "[CP]";
    bool anySucceeded = false;
    for (const auto& url : urls) {
        if (skipEmpty) {
            Log::InfoFormat("[CP] impression {0}.", url);
            if (url.empty()) continue;
        } else {
            Log::InfoFormat("[CP] Sent impression at {0}.", url);
        }
        // Each request is awaited before the next begins, and a failed one does not end the loop:
        // results false, true, false mean three requests and a return of true.
        const bool sent = co_await NetworkHandler::Create()->SendGetAsync(url, prefix);
        anySucceeded = anySucceeded || sent;
        Log::InfoFormat("[CP] Impression tracking request was {0}.", sent ? "success" : "failure");
    }
    co_return anySucceeded;
}

}  // namespace Vantorin::CrossPromo
