#pragma once

#include "sdk/crosspromo/FullscreenWebViewAd.h"

namespace Vantorin::CrossPromo {

// The interstitial house ad, shown by "com.prellix.crosspromotion.WebViewInterstitial". `Hidden` comes
// one frame after the Android side's "hidden"; the ad is destroyed right after its handlers ran.
class Interstitial : public FullscreenWebViewAd {
public:
    static constexpr const char* AndroidClass = "com.prellix.crosspromotion.WebViewInterstitial";

    using FullscreenWebViewAd::FullscreenWebViewAd;

    void Hide() override { HideOneFrameLater(); }

protected:
    const char* AndroidClassName() const override { return AndroidClass; }
    const char* ShowMethodName() const override { return "ShowInterstitial"; }
    const char* KindName() const override { return "interstitial"; }
    ClickStyle PlainClickStyle() const override { return {true, Severity::Error, "[CP] Exception during click: {0}."}; }
    ClickStyle SplitClickStyle() const override {
        return {true, Severity::Warning, "[CP] Exception during click: {0}"};
    }
    AndroidAdEventReceivedDelegate ReportReceiver() const override;
    void CompleteHide() override {
        Hidden.Raise();
        isDestroyed = true;
    }
};

}  // namespace Vantorin::CrossPromo
