#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// One tracking call of a queue item. The field names are the queue service's JSON keys.
struct CrossPromoAnalyticsItem {
    std::string uri;
    std::string method;  // as delivered
    // The click address is opened for the user rather than called in the background.
    bool openInForeground = false;
};

// The tracking calls of a queue item.
struct CrossPromoAnalytics {
    std::vector<std::shared_ptr<CrossPromoAnalyticsItem>> onClick;
    std::vector<std::shared_ptr<CrossPromoAnalyticsItem>> onImpression;
};

}  // namespace Vantorin::CrossPromo
