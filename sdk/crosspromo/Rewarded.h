#pragma once

#include "platform/core/Event.h"
#include "sdk/crosspromo/FullscreenWebViewAd.h"

namespace Vantorin::CrossPromo {

// The rewarded house ad, shown by "com.prellix.crosspromotion.WebViewRewarded". The Android side decides
// the reward when it reports the ad hidden; one frame later the ad is destroyed, `GrantReward` holds the
// decision, and `HiddenWithResult` and `Hidden` are raised in that order. Hidden any other way, it
// grants nothing.
class Rewarded : public FullscreenWebViewAd {
public:
    static constexpr const char* AndroidClass = "com.prellix.crosspromotion.WebViewRewarded";

    using FullscreenWebViewAd::FullscreenWebViewAd;

    ::Engine::Event<bool> HiddenWithResult;
    // False until the ad is hidden.
    bool GrantReward() const { return grantReward; }

    void Hide() override { HideWithResult(false); }
    void HideWithResult(bool grant) {
        pendingGrant_ = grant;
        HideOneFrameLater();
    }

protected:
    const char* AndroidClassName() const override { return AndroidClass; }
    const char* ShowMethodName() const override { return "ShowRewarded"; }
    const char* KindName() const override { return "rewarded"; }
    ClickStyle PlainClickStyle() const override { return {false, Severity::Error, "[CP] Exception during click: {0}"}; }
    ClickStyle SplitClickStyle() const override { return {true, Severity::Error, "[CP] Exception during click: {0}."}; }
    AndroidAdEventReceivedDelegate ReportReceiver() const override;
    void CompleteHide() override {
        isDestroyed = true;
        grantReward = pendingGrant_;
        HiddenWithResult.Raise(grantReward);
        Hidden.Raise();
    }

private:
    bool grantReward = false;
    bool pendingGrant_ = false;
};

}  // namespace Vantorin::CrossPromo
