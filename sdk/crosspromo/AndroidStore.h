#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

#include <string>

namespace Vantorin::CrossPromo {

// Opens a promoted game's store page, a deeplink or the installed game through the app's Android
// store opener. Elsewhere than on Android nothing opens: a warning says so. Errors of the bridge and
// an unsupported store reach the caller. Main thread.
class AndroidStore {
public:
    static constexpr const char* StoreClassName = "com.prellix.crosspromotion.Store";
    static constexpr const char* AmazonVendorBundleId = "com.amazon.venezia";
    static constexpr const char* GooglePlayVendorBundleId = "com.android.vending";
    static constexpr const char* SamsungVendorBundleId = "com.sec.android.app.samsungapps";
    static constexpr const char* AmazonStoreHost = "www.amazon.com";
    static constexpr const char* GooglePlayStoreHost = "play.google.com";

    static void OpenStore(const IAdInfo& adInfo);
    // ArgumentException "Store no supported! Vendor bundle id: X." for a store not listed above.
    static void OpenStore(const std::string& bundleId, const std::string& vendorBundleId, const std::string& utmSource);
    static void OpenStore(const std::string& vendorBundleId, const std::string& deeplink, bool overlayMode);
    static void OpenAppDirectly(const std::string& bundleId);

    // The store link of the game in the vendor's store; public for the store-link tests.
    static std::string GetStoreLink(const std::string& bundleId, const std::string& vendorBundleId,
                                    const std::string& utmSource);
    // The name log lines give the running platform.
    static std::string PlatformName();
};

}  // namespace Vantorin::CrossPromo
