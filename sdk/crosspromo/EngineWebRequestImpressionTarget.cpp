/*
 * Sends a GET request to each non-blank impression URL, one after another, and answers whether at
 * least one succeeded. The ExecuteImpression overloads differ only in the source of the list: the
 * ad's own impressions, the caller's list, or that list after the ad's tracking events processed
 * it. All of them end in FireAll.
 */
#include "sdk/crosspromo/EngineWebRequestImpressionTarget.h"

#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Vantorin::CrossPromo {

namespace {
// An empty string counts as blank, since all_of holds for an empty range. The unsigned char
// parameter matters because isspace is undefined for negative char values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

::Engine::Task<bool> EngineWebRequestImpressionTarget::ExecuteImpression(AdUnit, std::shared_ptr<IAdInfo> adInfo) {
    // A null ad gives an empty list, so the answer is false and no request is sent.
    return FireAll(adInfo ? adInfo->Impressions() : std::vector<std::string>());
}

::Engine::Task<bool> EngineWebRequestImpressionTarget::ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                                                         std::vector<std::string> impressionEndpoints) {
    return ExecuteImpression(std::move(adInfo), std::move(impressionEndpoints), false);
}

::Engine::Task<bool> EngineWebRequestImpressionTarget::ExecuteImpression(std::shared_ptr<IAdInfo> adInfo,
                                                                         std::vector<std::string> impressionEndpoints,
                                                                         bool processUrls) {
    // Without an ad or its tracking events the URLs are fired as they came.
    if (!impressionEndpoints.empty() && processUrls && adInfo && adInfo->TrackingEvents())
        impressionEndpoints = adInfo->TrackingEvents()->ProcessUrls(impressionEndpoints);
    return FireAll(std::move(impressionEndpoints));
}

::Engine::Task<bool> EngineWebRequestImpressionTarget::FireAll(std::vector<std::string> urls) {
    bool anySucceeded = false;
    for (const auto& url : urls) {
        if (IsBlank(url)) {
            Log::Warning("[CP] Skipping null, empty, or whitespace impression URL.");
            continue;
        }
        // The try sits inside the loop so that an exception costs only its own URL. With one
        // blank, one failing and one successful URL, all three are visited and the result is true.
        try {
            ::Engine::Net::EngineWebRequest request(url, "GET");
            // The limit applies per request and requests run in sequence, so three URLs that time
            // out hold the task for about 30 seconds.
            request.SetTimeout(RequestTimeoutSeconds);
            (void)co_await request.SendWebRequest();
            if (request.result() == ::Engine::Net::WebRequestResult::Success) {
                anySucceeded = true;
                Log::InfoFormat("[CP] Impression tracking link fired -> {0}", url);
            } else {
                Log::WarningFormat("[CP] Impression tracking failed -> URL: {0}, Error: {1}", url, request.error());
            }
        } catch (const std::exception& error) {
            Log::ErrorFormat("[CP] Exception during impression tracking for URL: {0}, Error: {1}", url,
                             std::string(error.what()));
        }
    }
    co_return anySucceeded;
}

}  // namespace Vantorin::CrossPromo
