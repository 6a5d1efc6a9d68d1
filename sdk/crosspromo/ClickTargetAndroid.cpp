/*
 * Carries out a click on Android: raises the shared click event, fires the tracking URLs through
 * the base class's walk, then opens one destination. The two ExecuteClick overloads pass on to
 * static coroutines that hold the target by shared pointer. Click takes URLs and links from the
 * ad, while SplitClick takes the app id and endpoints from its caller. Both turn a standard
 * exception into a logged false.
 */
#include "sdk/crosspromo/ClickTargetAndroid.h"

#include "platform/core/SystemBrowser.h"
#include "sdk/crosspromo/AndroidStore.h"
#include "sdk/foundation/logging/Log.h"

#include <exception>
#include <stdexcept>

namespace Vantorin::CrossPromo {

namespace {

void LogClickError(const std::exception& error) {
    Log::ErrorFormat("[CP] Could not execute target on Android due to exception: {0}", std::string(error.what()));
}

// Opens the first that applies; see the class comment.
void OpenPromotedGame(const IAdInfo& adInfo, const std::string& storeUrl) {
    // The ad's own links outrank the store page found by the walk, so the walk may serve tracking
    // alone and its result go unused.
    if (!adInfo.Deeplink().empty())
        ::Engine::SystemBrowser::OpenUrl(adInfo.Deeplink());
    else if (!adInfo.DirectClickLink().empty())
        ::Engine::SystemBrowser::OpenUrl(adInfo.DirectClickLink());
    else if (!storeUrl.empty())
        AndroidStore::OpenStore(adInfo.VendorBundleId(), storeUrl, false);
    else if (!adInfo.StoreUrl().empty())
        ::Engine::SystemBrowser::OpenUrl(adInfo.StoreUrl());
    else if (!adInfo.IsInstalled())
        AndroidStore::OpenStore(adInfo);
    else
        AndroidStore::OpenAppDirectly(adInfo.BundleId());
}

}  // namespace

bool ClickTargetAndroid::MatchStoreUrl(const std::string& url) const {
    // Searches the whole address, so neither the scheme before the host nor the query after the
    // path affects the match.
    return url.find(std::string(AndroidStore::GooglePlayStoreHost) + "/store") != std::string::npos;
}

std::shared_ptr<ClickTargetAndroid> ClickTargetAndroid::Self() {
    // The cast needs no check because this object is itself a ClickTargetAndroid; the result
    // shares ownership with the existing pointers.
    return std::static_pointer_cast<ClickTargetAndroid>(shared_from_this());
}

::Engine::Task<bool> ClickTargetAndroid::ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo) {
    return Click(Self(), adUnit, std::move(adInfo));
}

::Engine::Task<bool> ClickTargetAndroid::ExecuteClick(AdUnit adUnit, std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                                      std::vector<std::string> trackingEndpoints) {
    return SplitClick(Self(), adUnit, std::move(adInfo), std::move(appId), std::move(trackingEndpoints));
}

::Engine::Task<bool> ClickTargetAndroid::Click(std::shared_ptr<ClickTargetAndroid> self, AdUnit adUnit,
                                               std::shared_ptr<IAdInfo> adInfo) {
    // The base version is called by its qualified name below. An unqualified call would dispatch
    // back to this class's override and start this coroutine again without end.
    try {
        // Thrown inside the try block, so a null ad is logged and gives false like any other
        // error.
        if (!adInfo) throw std::invalid_argument("A click needs the displayed ad.");
        (void)co_await self->ClickTarget::ExecuteClick(adUnit, adInfo);
        std::string storeUrl;
        // An ad clicked before sends no tracking URLs again; `storeUrl` then stays empty and the
        // choice falls to the ad's other links.
        if (!adInfo->AlreadyClicked()) storeUrl = co_await self->WalkAll(adInfo->Clicks());
        OpenPromotedGame(*adInfo, storeUrl);
        co_return true;
    } catch (const std::exception& error) {
        LogClickError(error);
    }
    co_return false;
}

::Engine::Task<bool> ClickTargetAndroid::SplitClick(std::shared_ptr<ClickTargetAndroid> self, AdUnit adUnit,
                                                    std::shared_ptr<IAdInfo> adInfo, std::string appId,
                                                    std::vector<std::string> trackingEndpoints) {
    try {
        if (!adInfo) throw std::invalid_argument("A click needs the displayed ad.");
        (void)co_await self->ClickTarget::ExecuteClick(adUnit, adInfo, appId, trackingEndpoints);
        // The caller's endpoints are walked whether or not the ad was clicked before; the ad's own
        // click URLs are not used here.
        const std::string storeUrl = co_await self->WalkAll(trackingEndpoints);
        // Only the store is opened on this path: deeplink and direct link are not looked at. When
        // no walk reached a store page, the link is built from the caller's app id.
        if (!storeUrl.empty())
            AndroidStore::OpenStore(adInfo->VendorBundleId(), storeUrl, false);
        else
            AndroidStore::OpenStore(appId, adInfo->VendorBundleId(), adInfo->UtmSource());
        co_return true;
    } catch (const std::exception& error) {
        LogClickError(error);
    }
    // Reached only after a caught exception, since the try block ends by returning true.
    co_return false;
}

}  // namespace Vantorin::CrossPromo
