#pragma once

#include "sdk/crosspromo/AdUnit.h"
#include "sdk/crosspromo/Content.h"
#include "sdk/crosspromo/CrossPromoWaterfallResponse.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo::WaterfallSource {

// Device and wire facts shared by the queue and more-games clients. Main thread only.
class CrossPromoWaterfallSourceUtils {
public:
    static constexpr const char* AmazonAppStoreBundleId = "com.amazon.venezia";
    static constexpr const char* GooglePlayStoreBundleId = "com.android.vending";
    static constexpr const char* SamsungGalaxyStoreBundleId = "com.sec.android.app.samsungapps";
    static constexpr const char* AppleAppStoreBundleId = "com.apple.appstore";

    // "android", "amazon", "samsung" or "ios". A debug build emulating a store reports that store;
    // an emulated value outside the three throws ArgumentException "Could not match store N.".
    static std::string GetPlatformID();
    static std::vector<std::string> GetSupportedClickTargets();
    static std::string GetAdUnitTypeString(AdUnit adUnit);
    static std::shared_ptr<CrossPromoQueue> GetQueueForAdUnit(const CrossPromoWaterfallResponse& response,
                                                              AdUnit adUnit);
    static std::shared_ptr<Asset> CreateFromQueueModel(const QueueAsset& queueAsset);
    static std::shared_ptr<QueueAsset> GetFromAssets(const std::vector<std::shared_ptr<QueueAsset>>& assets,
                                                     const std::string& adUnitFormat);
    static std::string GetVendorBundleId();
};

}  // namespace Vantorin::CrossPromo::WaterfallSource
