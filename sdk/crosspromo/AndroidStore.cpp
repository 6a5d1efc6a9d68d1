/*
 * Builds store links and hands them, or ready deeplinks, to the Java store class through static
 * calls. Both ways of opening a store test for the editor first, where the system browser is used,
 * then for Android, and touch the Java bridge last. The class keeps no state, so calls do not
 * depend on each other.
 */
#include "sdk/crosspromo/AndroidStore.h"

#include "platform/android/AndroidBridge.h"
#include "platform/core/Application.h"
#include "platform/core/SystemBrowser.h"
#include "platform/runtime/Exceptions.h"
#include "sdk/foundation/logging/Log.h"

namespace Vantorin::CrossPromo {

namespace {

bool IsAndroid() { return ::Engine::Application::platform() == ::Engine::DevicePlatform::Android; }

void WarnNotSupported() {
    Log::WarningFormat("[CP] On Android platform native store would be opened. Not supported here. Platform: {0}",
                       AndroidStore::PlatformName());
}

}  // namespace

std::string AndroidStore::PlatformName() { return ::Engine::DevicePlatformName(::Engine::Application::platform()); }

std::string AndroidStore::GetStoreLink(const std::string& bundleId, const std::string& vendorBundleId,
                                       const std::string& utmSource) {
    // Starts with "&" because the Amazon and Google Play links already carry a query: "promo"
    // gives "&utm_source=promo", and an empty source adds nothing.
    const std::string suffix = utmSource.empty() ? std::string() : "&utm_source=" + utmSource;
    if (vendorBundleId == AmazonVendorBundleId)
        return std::string("https://") + AmazonStoreHost + "/gp/mas/dl/android?p=" + bundleId + suffix;
    if (vendorBundleId == GooglePlayVendorBundleId)
        return std::string("https://") + GooglePlayStoreHost + "/store/apps/details?id=" + bundleId + suffix;
    if (vendorBundleId == SamsungVendorBundleId) return "samsungapps://ProductDetail/" + bundleId + suffix;
    throw ::Engine::ArgumentException("Store no supported! Vendor bundle id: " + vendorBundleId + ".");
}

void AndroidStore::OpenStore(const IAdInfo& adInfo) {
    OpenStore(adInfo.BundleId(), adInfo.VendorBundleId(), adInfo.UtmSource());
}

void AndroidStore::OpenStore(const std::string& bundleId, const std::string& vendorBundleId,
                             const std::string& utmSource) {
    Log::InfoFormat("[CP] Opening using store details {0}", bundleId);
    // Tested before the platform, so the editor uses the browser whichever platform it reports. An
    // unsupported vendor throws here too, since the link is built first.
    if (::Engine::Application::isEditor()) {
        const std::string link = GetStoreLink(bundleId, vendorBundleId, utmSource);
        Log::InfoFormat("[CP] Opening store link {0}", link);
        ::Engine::SystemBrowser::OpenUrl(link);
        return;
    }
    // Leaves before the link is built, so off Android an unsupported vendor gives only the warning
    // and no exception.
    if (!IsAndroid()) {
        WarnNotSupported();
        return;
    }
    const ::Engine::Android::JavaClass store(StoreClassName);
    const std::string link = GetStoreLink(bundleId, vendorBundleId, utmSource);
    store.CallStatic("Open", {vendorBundleId, link});
}

// The third argument's type picks the overload. A bare string literal converts to bool before
// std::string and lands here, so a utmSource has to be passed as a std::string.
void AndroidStore::OpenStore(const std::string& vendorBundleId, const std::string& deeplink, bool overlayMode) {
    Log::InfoFormat("[CP] Opening using deeplink {0}", deeplink);
    if (::Engine::Application::isEditor()) {
        ::Engine::SystemBrowser::OpenUrl(deeplink);
        return;
    }
    if (!IsAndroid()) {
        WarnNotSupported();
        return;
    }
    const ::Engine::Android::JavaClass store(StoreClassName);
    // The deeplink goes on unchanged and no vendor check is made on this side; the last argument
    // is the running app's own identifier.
    store.CallStatic("OpenDeeplinkWithIntent",
                     {vendorBundleId, deeplink, overlayMode, ::Engine::Application::identifier()});
}

void AndroidStore::OpenAppDirectly(const std::string& bundleId) {
    const ::Engine::Android::JavaClass store(StoreClassName);
    store.CallStatic("OpenAppDirectly", {bundleId});
}

}  // namespace Vantorin::CrossPromo
