#pragma once

#include "sdk/crosspromo/AndroidCallbackHandler.h"
#include "sdk/crosspromo/WebViewAd.h"

#include <memory>
#include <string>

namespace Vantorin::CrossPromo {

// The banner house ad, shown by "com.prellix.crosspromotion.WebViewBanner". It is shown, hidden and
// unloaded on command and never over a full-screen ad. The Android class is set up once, when the
// first banner is made, and one listener serves every banner. Main thread; a failing bridge call
// reaches the caller of Show, Hide or Destroy.
class Banner : public WebViewAd {
public:
    static constexpr const char* AndroidClass = "com.prellix.crosspromotion.WebViewBanner";

    Banner(std::string identifier, std::optional<std::string> localHostAssetUrl,
           std::optional<std::string> localContentAssetUrl, CrossPromo::DisplayedAdInfo adInfo);

    void Show() override;
    void Click() override;
    // `Hidden` at once; the banner stays usable.
    void Hide() override;
    // Unloads it on the Android side; it stays registered until the "unloaded" report.
    void Destroy() override;

    // The "shown" report: the impression (once) and `Shown`, or `ShowFailed` and unloading.
    void OnBannerExecuted(bool success);
    // An "override" report: destroyed, nothing unloaded.
    void DestroyInternal() { isDestroyed = true; }

    static void ZqmShowBannerWithData(const std::string& bannerId, const std::optional<std::string>& htmlContentPath,
                                      const std::string& displayContent);
    static void ZqmHideBanner();
    static void ZqmUnloadBanner();
    // Forgets the set-up and the shared listener, for a bridge that starts afresh (tests).
    static void ResetBridgeState();

private:
    static void InitializeAndroidClassOnce();

    static inline bool androidClassInitialized = false;
    static inline std::unique_ptr<AndroidCallbackHandler> callbackHandler;
};

}  // namespace Vantorin::CrossPromo
