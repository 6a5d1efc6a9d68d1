#pragma once

#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

// The store targets of a queue item, one per store, absent where the item names none. The field names
// are the queue service's JSON keys.
struct CrossPromoAppStoreClickTarget {
    std::string url;
    bool useDefaultPage = false;
    std::string appleId;
    std::string productPageId;
    bool ignoreWhitelist = false;
};

struct CrossPromoWebTarget {
    std::string url;
    bool ignoreWhitelist = false;
};

struct CrossPromoAndroidTarget {
    std::string url;
    bool useDefaultPage = false;
    std::string bundleId;
    std::string utmSource;
    bool ignoreWhitelist = false;
};

struct CrossPromoClickTarget {
    std::shared_ptr<CrossPromoAppStoreClickTarget> appStore;
    std::shared_ptr<CrossPromoWebTarget> web;
    std::shared_ptr<CrossPromoAndroidTarget> googlePlay;
    std::shared_ptr<CrossPromoAndroidTarget> amazonStore;
    std::shared_ptr<CrossPromoAndroidTarget> samsungStore;

    // Some store or web target is named.
    bool HasAnyTarget() const { return appStore || web || googlePlay || amazonStore || samsungStore; }
};

}  // namespace Vantorin::CrossPromo
