/*
 * Builds full-screen ads from ready queue entries and routes the web view's reports back to them
 * by id. MakeAdForPlacement registers each ad in activeAds under a new GUID; the executed, impress
 * and clicked handlers look it up there and drop the report with a warning when the id is unknown.
 * OnAdHidden removes the entry, so later reports for that id no longer reach the ad.
 */
#include "sdk/crosspromo/FullscreenWebViewController.h"

#include "platform/runtime/Guid.h"
#include "sdk/crosspromo/WebViewReports.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

// Returns null when the unit is unavailable, no queue is found or no entry is ready; the first
// case is silent even with verbose set.
std::shared_ptr<IAd> FullscreenWebViewController::MakeAdForPlacement(const std::string& placement, bool verbose) {
    if (!isAvailable_) return nullptr;
    const auto queue = FindQueue(placement);
    if (!queue) {
        if (verbose) Log::InfoFormat("[CP] No waterfall queue for {0}.", placement);
        return nullptr;
    }
    if (verbose) Log::InfoFormat("[CP] Queue size for {0} is {1}.", placement, queue->Size());
    const auto entry = queue->GetNextReadyQueueElement(true, false);
    if (!entry) {
        if (verbose) Log::InfoFormat("[CP] GetNextReadyQueueElement returned null, placement = {0}.", placement);
        return nullptr;
    }
    std::string identifier = ::Engine::Guid::NewGuid().ToString();
    // The id is passed as a copy because it is needed again as the map key below.
    auto ad = MakeAd(identifier, entry->localHostAssetUrl(), entry->localContentAssetUrl(),
                     DisplayedAdInfo::FromAdData(entry, placement));
    activeAds[identifier] = ad;
    // ContentIndex counts from zero, so index 0 of three contents is logged as 1 out of 3.
    Log::InfoFormat("[CP] Created {0} ad with content at index {1} out of {2}.", KindName(), entry->ContentIndex + 1,
                    static_cast<std::int32_t>(entry->contents.size()));
    return ad;
}

// Returns an owning pointer, so the ad outlives the handler's call even if that call leads to its
// removal from the map.
std::shared_ptr<FullscreenWebViewAd> FullscreenWebViewController::Registered(const std::string& adId) const {
    const auto found = activeAds.find(adId);
    return found == activeAds.end() ? nullptr : found->second;
}

void FullscreenWebViewController::WarnNoLongerAvailable(const char* event) const {
    Log::WarningFormat("Received {0} event for {1} which is no longer available.", event, KindName());
}

void FullscreenWebViewController::OnAdExecuted(const std::string& adId, bool success) {
    const auto ad = Registered(adId);
    if (!ad) {
        WarnNoLongerAvailable("an 'executed'");
        return;
    }
    // Handlers of Shown and ShowFailed run inside this call, before the full-screen flag is turned
    // on.
    ad->OnAdExecuted(success);
    // Also after a failed show: the Android side may still cover the screen until it reports "hidden".
    isCurrentlyDisplayingFullscreenAd_ = true;
}

void FullscreenWebViewController::OnAdImpress(const std::string& adId, const std::string& rawData) {
    // Parsing comes before the lookup, so unreadable data is logged as an error even for an ad
    // that is gone.
    const auto report = WebViewReports::Read<WebAppImpressEvent>(rawData);
    if (!report) {
        Log::ErrorFormat("[CP] Could not read the impression data of {0} {1}: {2}", KindName(), adId, rawData);
        return;
    }
    const auto ad = Registered(adId);
    if (!ad) {
        WarnNoLongerAvailable("a 'impress'");
        return;
    }
    // Each app in the report gets its own Impress with its own links, and null entries are
    // skipped: two apps and one null make two calls.
    for (const auto& app : report->data)
        if (app) ad->Impress(app->platformId, app->links);
}

void FullscreenWebViewController::OnAdClicked(const std::string& adId, const std::string& rawData) {
    const auto ad = Registered(adId);
    if (!ad) {
        WarnNoLongerAvailable("a 'clicked'");
        return;
    }
    // Empty data or the bare word "click" means a click on the ad as a whole. Anything else must
    // be JSON naming one promoted app and its links, which takes the split click below.
    if (rawData.empty() || rawData == "click") {
        ad->Click();
        return;
    }
    const auto app = WebViewReports::Read<WebEventData>(rawData);
    if (!app) {
        Log::ErrorFormat("[CP] Could not read the click data of {0} {1}: {2}", KindName(), adId, rawData);
        return;
    }
    ad->Click(app->platformId, app->links);
}

void FullscreenWebViewController::LogUnrecognizedEvent(const std::string& adId, const std::string& eventId,
                                                       const std::string& data) const {
    Log::ErrorFormat("[CP] Unrecognized ad event {0} for {1} with id {2} and data: {3}.", eventId, KindName(), adId,
                     data);
}

}  // namespace Vantorin::CrossPromo
