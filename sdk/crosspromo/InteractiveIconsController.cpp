/*
 * Picks the next ready ad from a placement's queue whose game has no live icon, and wraps it in an
 * icon with a fresh id. The map of live icons is both the owner of the icons and the record used
 * to spot duplicates, so an icon blocks its game until OnAdUnloaded removes it. The queue steps on
 * past skipped and used ads alike.
 */
#include "sdk/crosspromo/InteractiveIconsController.h"

#include "platform/runtime/Guid.h"
#include "sdk/crosspromo/DisplayedAdInfo.h"
#include "sdk/crosspromo/InteractiveIcon.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/EngineBehaviourHostService.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

void InteractiveIconsController::Initialize() {
    const auto host = Core::GetService<::Vantorin::Engine::IEngineBehaviourHostService>();
    if (!host || !host->IsInitialized() || focusSubscribed_) return;
    focusSubscribed_ = true;
    host->ApplicationFocus().Add([](bool) {});
}

bool InteractiveIconsController::IsShownByLiveIcon(const AdData& ad) const {
    for (const auto& [id, icon] : icons)
        if (icon->AdInfo().promotedAppId == ad.internalIdentifier) return true;
    return false;
}

std::shared_ptr<IAd> InteractiveIconsController::GetAdForPlacement(const std::string& placement) {
    if (!IsAvailable()) return nullptr;
    const auto queue = FindQueue(placement);
    if (!queue) return nullptr;
    const auto first = queue->GetNextReadyQueueElement(false, true);
    // Bounded by the queue's length too: a first ad that stops being ready would never come round again.
    int tries = queue->Size();
    // With a queue of 3, tries goes 3, 2, 1, 0, so at most four ads are looked at. The loop ends
    // sooner when the first ad comes round again, and the result is then null because every ad
    // passed on the way has a live icon.
    for (auto ad = first; ad && tries-- >= 0;) {
        if (!IsShownByLiveIcon(*ad)) return MakeIcon(ad, placement);
        AdvanceQueue(placement);
        ad = queue->GetNextReadyQueueElement(false, true);
        if (ad == first) break;
    }
    return nullptr;
}

std::shared_ptr<InteractiveIcons::InteractiveIcon> InteractiveIconsController::MakeIcon(
    const std::shared_ptr<AdData>& ad, const std::string& placement) {
    const std::string id = ::Engine::Guid::NewGuid().ToString();
    // The icon file is delivered in the creative's video slot.
    const std::string path = ad->localContentAssetUrl().value_or(std::string());
    auto icon = std::make_shared<InteractiveIcons::InteractiveIcon>(
        id, path, DisplayedAdInfo::FromAdData(ad, placement), weak_from_this());
    // Stored before it is returned, so the next request already sees this game as taken.
    icons[id] = icon;
    Log::InfoFormat("[CP] Add icon id to icons. Id: {0} Uri: {1}.", id, path);
    // Steps on as soon as the ad is used, which is why the icon's impression later leaves the
    // queue alone.
    AdvanceQueue(placement);
    Log::InfoFormat("[CP] Created interactive icon ad with content at index {0} out of {1}.", ad->ContentIndex + 1,
                    static_cast<int>(ad->contents.size()));
    return icon;
}

void InteractiveIconsController::OnAdUnloaded(const std::string& adId) {
    Log::InfoFormat("[CP] Icon with id {0} has been unloaded.", adId);
    // Erasing an unknown id does nothing, so an icon may be destroyed twice.
    icons.erase(adId);
}

}  // namespace Vantorin::CrossPromo
