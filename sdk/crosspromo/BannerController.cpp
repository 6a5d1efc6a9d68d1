/*
 * Filters the waterfall down to creatives a banner can play, makes banners from ready queue
 * elements, and routes the Java side's reports to them. Reports arrive at the static
 * HandleAdEvent, which reaches the instance through the `controller` pointer that Initialize sets,
 * then looks the banner up by its id. The `banners` map links both halves: GetAdForPlacement adds
 * to it and the "unloaded" report removes from it.
 */
#include "sdk/crosspromo/BannerController.h"

#include "platform/runtime/Guid.h"
#include "sdk/crosspromo/WebViewReports.h"
#include "sdk/foundation/logging/Log.h"

#include <algorithm>
#include <string_view>

namespace Vantorin::CrossPromo {

namespace {

// The extension of the address's last path segment, from its last dot; exact, so ".MP4" or a query
// after the extension is not a match.
bool IsMp4Address(std::string_view url) {
    // Without a slash the whole text is the segment. "videos/clip.mp4" gives "clip.mp4" and then
    // ".mp4", a match; "clip.mp4?x=1" gives ".mp4?x=1", which is none.
    const std::string_view segment =
        url.substr(url.find_last_of('/') == std::string_view::npos ? 0 : url.find_last_of('/') + 1);
    const std::size_t dot = segment.find_last_of('.');
    return dot != std::string_view::npos && segment.substr(dot) == ".mp4";
}

bool HasMp4Video(const std::shared_ptr<Content>& content) {
    const auto video = content ? content->VideoAsset() : nullptr;
    return video && IsMp4Address(video->RemoteUri);
}

}  // namespace

BannerController::~BannerController() {
    // The check keeps a newer controller registered when an older one goes away; without the
    // reset, HandleAdEvent would use a dangling pointer.
    if (controller == this) controller = nullptr;
}

void BannerController::Initialize() {
    controller = this;
    GetSupportedBannerSize();
}

void BannerController::Deinitialize() {
    if (controller == this) controller = nullptr;
}

std::pair<float, float> BannerController::GetSupportedBannerSize() {
    // The zero pair means "not set yet", so the size is filled in on the first call and merely
    // returned afterwards.
    if (supportedBannerSize == std::pair<float, float>{0.0f, 0.0f}) supportedBannerSize = {320.0f, 50.0f};
    return supportedBannerSize;
}

// Banner web views cannot play a video file, so such creatives never reach the queues.
void BannerController::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    std::vector<WaterfallEntry> playable;
    // Taken by value because its creatives are erased below, while the caller's list must stay as
    // it is.
    for (auto entry : entries) {
        // An entry with a creative list is judged creative by creative: of three with one ".mp4",
        // two stay, and the entry is dropped only when none is left. An entry without a list is
        // judged by its single video address.
        if (!entry.contents.empty()) {
            std::erase_if(entry.contents, HasMp4Video);
            if (entry.contents.empty()) continue;
        } else if (const auto video = entry.contentAssetsUrl.find(Content::VideoAssetKey);
                   video != entry.contentAssetsUrl.end() && IsMp4Address(video->second)) {
            continue;
        }
        playable.push_back(std::move(entry));
    }
    AdUnitControllerBase::SetWaterfallsData(playable);
}

std::shared_ptr<IAd> BannerController::GetAdForPlacement(const std::string& placement) {
    if (!isAvailable_) return nullptr;
    const auto queue = FindQueue(placement);
    const auto entry = queue ? queue->GetNextReadyQueueElement(true, true) : nullptr;
    if (!entry) return nullptr;
    std::string identifier = ::Engine::Guid::NewGuid().ToString();
    auto banner = std::make_shared<Banner>(identifier, entry->localHostAssetUrl(), entry->localContentAssetUrl(),
                                           DisplayedAdInfo::FromAdData(entry, placement));
    // The map shares ownership, so a banner can still be found for its reports after the caller
    // has let go of it. The fresh identifier is also the id the Java side sends back.
    banners[identifier] = banner;
    Log::InfoFormat("[CP] Add banner id to banners. Id: {0}.", identifier);
    Log::InfoFormat("[CP] Created banner ad with content at index {0} out of {1}.", entry->ContentIndex + 1,
                    static_cast<std::int32_t>(entry->contents.size()));
    return banner;
}

std::shared_ptr<Banner> BannerController::Find(const std::string& bannerId) const {
    const auto found = banners.find(bannerId);
    return found == banners.end() ? nullptr : found->second;
}

void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!controller) {
        Log::Error("[CP] Banner event received, but the controller is not set!");
        return;
    }
    Log::InfoFormat("[CP] Native callback from banner ad. adId: {0}, eventId: {1}, data: {2}.", adId, eventId, data);
    // A shared pointer of its own, so the banner outlives the handling below even when its map
    // entry is erased meanwhile.
    const auto banner = controller->Find(adId);
    if (eventId == "click") {
        if (banner)
            banner->Click();
        else
            Log::ErrorFormat("[CP] Couldn't match banner on click event! Id: {0}.", adId);
    } else if (eventId == "hidden") {
        // Only logged, since Banner::Hide has already raised `Hidden` when it sent the command.
        Log::InfoFormat("[CP] Banner with id {0} hidden.", adId);
    } else if (eventId == "override") {
        Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
        if (banner)
            banner->DestroyInternal();
        else
            Log::WarningFormat("[CP] Couldn't match banner on overriden event! Id: {0}.", adId);
    } else if (eventId == "unloaded") {
        Log::InfoFormat("[CP] Remove banner from banners. Id: {0}.", adId);
        // The one place where a banner leaves the map. Erase returns the number removed, so zero
        // means the id was unknown.
        if (!controller->banners.erase(adId))
            Log::WarningFormat("[CP] Couldn't match banner on unload event! Id: {0}.", adId);
    } else if (eventId == "shown") {
        // Here `data` carries whether the show succeeded; a false value makes the banner raise
        // `ShowFailed` and unload itself.
        if (banner)
            banner->OnBannerExecuted(WebViewReports::ReadsAsTrue(data));
        else
            Log::ErrorFormat("[CP] Couldn't match banner on shown event! Id: {0}.", adId);
    } else {
        Log::ErrorFormat("[CP] Unrecognized ad event {0} for banner with id {1} and data: {2}.", eventId, adId, data);
    }
}

}  // namespace Vantorin::CrossPromo
