#pragma once

#include "platform/core/Task.h"
#include "sdk/crosspromo/CrossPromoContracts.h"
#include "sdk/crosspromo/DisplayedAdInfo.h"
#include "sdk/foundation/logging/Severity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo {

// What every web-view house ad (banner, interstitial, rewarded) has: the id the Android side reports
// under, the local files of its creative, its description, its one impression and its clicks. Made with
// std::make_shared: a click that is under way holds the ad until it ends. Main thread only; the service
// is found through Core, and without it nothing is tracked and every click fails.
class WebViewAd : public IAd, public std::enable_shared_from_this<WebViewAd> {
public:
    static constexpr const char* DisposedMessage =
        "This ad is disposed and should no longer be used. Request new ad through the service.";

    WebViewAd(AdUnit adUnit, std::string identifier, std::optional<std::string> localHostAssetUrl,
              std::optional<std::string> localContentAssetUrl, CrossPromo::DisplayedAdInfo adInfo);

    // A new copy on every call: its flags are its own, its lists and tracking events the ad's.
    std::shared_ptr<IAdInfo> DisplayedAdInfo() const override { return currentlyDisplayedAdInfo.AsAdInfo(); }
    void Destroy() override { isDestroyed = true; }
    // The ad's own impression, sent once however often it is asked; it moves the queue on.
    void Impress() override;
    // Reaches every copy of the description, so a parameter added before the show is in its URLs.
    void AddTrackingParam(const std::string& key, const std::string& value) override;

    const std::string& Identifier() const { return identifier; }
    bool IsDestroyed() const { return isDestroyed; }
    const std::optional<std::string>& LocalHostAssetUrl() const { return localHostAssetUrl; }
    const std::optional<std::string>& LocalContentAssetUrl() const { return localContentAssetUrl; }

protected:
    // How a format's click goes: whether `Clicked` comes before the result is recorded, and the line a
    // failure is logged with.
    struct ClickStyle {
        bool clickedBeforeRecording = true;
        Severity failureSeverity = Severity::Error;
        const char* failureFormat = "[CP] Exception during click: {0}.";
    };

    // The disposed error through the SDK's exception routine; false when the ad must not be used.
    bool CanBeUsed() const;
    // Not awaited by the caller. A split click also records the app in the description.
    void StartClick(ClickStyle style);
    void StartClick(ClickStyle style, std::string appId, std::vector<std::string> clickEndpoints);
    // One promoted app of a split creative was seen: its own URLs, processed; the queue stays.
    void ImpressSplit(const std::vector<std::string>& impressionEndpoints);

    const AdUnit adUnit;
    bool isDestroyed = false;
    bool impressionTracked = false;
    const std::string identifier;
    const std::optional<std::string> localHostAssetUrl;
    const std::optional<std::string> localContentAssetUrl;
    CrossPromo::DisplayedAdInfo currentlyDisplayedAdInfo;

private:
    static ::Engine::Task<> Click(std::shared_ptr<WebViewAd> self, ClickStyle style, std::optional<std::string> appId,
                                  std::vector<std::string> clickEndpoints);
};

}  // namespace Vantorin::CrossPromo
