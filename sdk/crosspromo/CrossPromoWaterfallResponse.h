#pragma once

#include "sdk/crosspromo/Content.h"
#include "sdk/crosspromo/CrossPromoAnalytics.h"
#include "sdk/crosspromo/CrossPromoClickTarget.h"
#include "sdk/crosspromo/SelectorData.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vantorin::CrossPromo::WaterfallSource {

// One creative file of a queue item.
struct QueueAsset {
    std::string url;
    std::string adUnitFormat;
    std::string assetId;
    std::string originalName;
    std::string size;
    bool isSplitScreen = false;
    bool isMoreGames = false;
};

// One promoted product of a unit's queue.
struct QueueItem {
    std::string productName;
    std::string productId;
    std::vector<std::shared_ptr<QueueAsset>> assets;
    std::shared_ptr<CrossPromoClickTarget> clickTargets = std::make_shared<CrossPromoClickTarget>();
    std::shared_ptr<CrossPromoAnalytics> analytics;
    std::string creativeId;
    std::string creativeName;
    std::string deeplink;
    std::string clickTarget;  // older single target; read and ignored
};

// One unit's queue in an answer.
struct CrossPromoQueue {
    std::string adUnit;  // wire name, compared exactly
    std::vector<std::shared_ptr<QueueItem>> queue;
    std::shared_ptr<SelectorData> selectorData;
};

// The queue service's answer for one queue.
struct CrossPromoWaterfallResponse {
    std::string productId;
    std::string productName;
    std::string waterfallId;
    std::string queueName;
    std::vector<std::shared_ptr<CrossPromoQueue>> queues;

    // Reads an answer text whole. A text that is not one JSON object fails with an error line and
    // gives null; null queues, items and assets are dropped with a warning, and an item's missing
    // click targets or analytics read as empty ones, so what comes back has no null inside.
    static std::shared_ptr<CrossPromoWaterfallResponse> Parse(std::string_view text, std::string_view logPrefix);
};

}  // namespace Vantorin::CrossPromo::WaterfallSource
