/*
 * Sorts delivered waterfall entries into one queue per placement and answers later questions from
 * those queues. A delivery fills queues_, starts the asset downloads and only then sets
 * isAvailable_; lookups go through FindQueue, which falls back to the default placement. The
 * derived controller's SupportedAdUnit selects the configuration behind both the default placement
 * and the download count.
 */
#include "sdk/crosspromo/AdUnitControllerBase.h"

#include "platform/runtime/Exceptions.h"
#include "sdk/crosspromo/CrossPromoConfigNode.h"
#include "sdk/crosspromo/CrossPromoService.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/Exceptions.h"

namespace Vantorin::CrossPromo {

std::string AdUnitControllerBase::DefaultPlacement() const {
    const auto config = Core::Config();
    const auto node =
        config ? config->GetDeserializedPropertyTree<CrossPromoConfigNode>(CrossPromoConfigNode::ConfigNodeKey)
               : nullptr;
    const auto configuration = node ? node->GetAdUnitConfiguration(SupportedAdUnit()) : nullptr;
    return configuration ? configuration->defaultPlacementIdentifier : std::string();
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    for (const auto& entry : entries) {
        auto& queue = queues_[entry.targetPlacement];
        // operator[] leaves a null pointer for a placement seen for the first time; the reference
        // stores the new queue straight into the map.
        if (!queue) {
            queue = std::make_shared<AdQueue>();
            queue->placementId = entry.targetPlacement;
        }
        queue->Append(AdData::FromWaterfallEntry(entry));
    }
    const auto service = Core::GetService<CrossPromoService>();
    const auto configuration = service ? service->GetAdUnitConfiguration(SupportedAdUnit()) : nullptr;
    const std::int32_t inAdvance = configuration ? configuration->adsDownloadedInAdvance : 0;
    // Covers queues from earlier deliveries too. With inAdvance 2, an offline queue of 5 ads asks
    // for 5 and another queue for 2.
    for (const auto& [name, queue] : queues_)
        queue->StartDownloadingAssets(name == CrossPromoConfigNode::OfflineQueueName ? queue->Size() : inAdvance);
    isAvailable_ = true;
}

std::shared_ptr<AdQueue> AdUnitControllerBase::FindQueue(const std::string& placement) const {
    if (const auto found = queues_.find(placement); found != queues_.end()) return found->second;
    if (const auto found = queues_.find(DefaultPlacement()); found != queues_.end()) return found->second;
    return nullptr;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    if (!isAvailable_) return false;
    const auto queue = FindQueue(placement);
    return queue && queue->IsNextAdAvailable(false, true);
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    // FindQueue could resolve an empty name to the default placement's queue and step that on, so
    // it is stopped first.
    if (placement.empty()) {
        Exceptions::Throw(::Engine::ArgumentNullException("placement"));
        return;
    }
    if (const auto queue = FindQueue(placement)) queue->Advance();
}

}  // namespace Vantorin::CrossPromo
