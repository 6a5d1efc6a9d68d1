#pragma once

#include "platform/core/Routine.h"
#include "sdk/crosspromo/AndroidCallbackHandler.h"
#include "sdk/crosspromo/WebViewAd.h"

#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// A full-screen web-view house ad (interstitial, rewarded): shown by the app's Android web view of its
// kind with a listener of its own per show, seen and clicked per promoted app when its creative shows
// several, and destroyed one frame after it was hidden. Its controller turns the Android side's
// reports into the calls below. Main thread; the one-frame wait runs on the per-frame host service.
class FullscreenWebViewAd : public WebViewAd, public ISplitAd {
public:
    using WebViewAd::WebViewAd;

    // Asks the Android side to open the ad; events wait for its "shown" report. Misuse (a destroyed
    // ad) and bridge failures end the show at its boundary with a log line: nothing reaches the caller.
    void Show() override;
    void Click() override { StartClick(PlainClickStyle()); }
    void Impress() override { WebViewAd::Impress(); }
    void Click(const std::string& appId, const std::vector<std::string>& clickEndpoints) override {
        StartClick(SplitClickStyle(), appId, clickEndpoints);
    }
    void Impress(const std::string&, const std::vector<std::string>& impressionEndpoints) override {
        ImpressSplit(impressionEndpoints);
    }

    // The Android side's "shown": the impression (once) and `Shown`, or `ShowFailed`.
    void OnAdExecuted(bool success);

protected:
    // The app's web view class and its show method, e.g. "ShowInterstitial".
    virtual const char* AndroidClassName() const = 0;
    virtual const char* ShowMethodName() const = 0;
    // "interstitial" or "rewarded", for the log lines.
    virtual const char* KindName() const = 0;
    virtual ClickStyle PlainClickStyle() const = 0;
    virtual ClickStyle SplitClickStyle() const = 0;
    // The static receiver of the web view's reports.
    virtual AndroidAdEventReceivedDelegate ReportReceiver() const = 0;
    // Runs one frame after the hide began.
    virtual void CompleteHide() = 0;

    // Starts the one-frame wait before CompleteHide; at once without a host service.
    void HideOneFrameLater();

private:
    void ShowOnAndroid();
    std::string PageValuesJson() const;
    static ::Engine::Routine HideDelayed(std::shared_ptr<FullscreenWebViewAd> self);
};

}  // namespace Vantorin::CrossPromo
