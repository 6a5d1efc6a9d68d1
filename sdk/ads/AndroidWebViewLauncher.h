#pragma once

#include "sdk/ads/OpenRtbService.h"

#include <string>

namespace Vantorin::Advertisements::OpenRtb {

// Renders winning bids in the app's OpenRTB web views ("com.prellix.openrtb"): fullscreen ads in an
// activity of their own, banners in the banner view. Each display registers a new listener that feeds
// the fullscreen or banner listener. Holds no state; a failure of the bridge reaches the caller. Main
// thread.
class AndroidWebViewLauncher : public IWebDisplay {
public:
    static constexpr const char* AndroidAssetsPrefix = "/android_asset/";
    static constexpr const char* NativeWebViewClassName = "com.prellix.openrtb.WebViewActivity";
    static constexpr const char* NativeBannerClassName = "com.prellix.openrtb.WebViewBanner";

    void OpenWebView(const std::string& fileName, const std::optional<std::string>& bid, bool debug) override;
    void ShowBanner(const std::string& fileName, const std::optional<std::string>& bid, std::int32_t widthDp,
                    std::int32_t heightDp, bool debug) override;
    void HideBanner() override;
    void DestroyBanner() override;
};

}  // namespace Vantorin::Advertisements::OpenRtb
