/*
 * Turns a queue entry into a square, giving none when a step of the lookup finds nothing.
 */
#include "sdk/crosspromo/EmbeddedSquareController.h"

#include "sdk/crosspromo/DisplayedAdInfo.h"
#include "sdk/crosspromo/EmbeddedSquare.h"
#include "sdk/foundation/logging/Log.h"

#include <cstdint>

namespace Vantorin::CrossPromo {

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
    if (!IsAvailable()) return nullptr;
    const auto queue = FindQueue(placement);
    if (!queue) return nullptr;
    const auto entry = queue->GetNextReadyQueueElement(false, true);
    if (!entry) return nullptr;
    // ContentIndex counts from zero and the log from one: the only content prints as 1 out of 1.
    Log::InfoFormat("[CP] Created embedded square ad with content at index {0} out of {1}.", entry->ContentIndex + 1,
                    static_cast<std::int32_t>(entry->contents.size()));
    // The ad carries the placement asked for, even when the queue found is the default one.
    return std::make_shared<EmbeddedSquare>(entry->localContentAssetUrl().value_or(std::string()), true,
                                            DisplayedAdInfo::FromAdData(entry, placement).AsAdInfo());
}

}  // namespace Vantorin::CrossPromo
