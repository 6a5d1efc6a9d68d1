#pragma once

#include "sdk/crosspromo/AdUnitControllerBase.h"
#include "sdk/crosspromo/Banner.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin::CrossPromo {

// The cross-promotion controller of the banner unit: keeps only creatives a banner web view can play
// (no ".mp4" content file), hands out banners with both files present, and turns the banner web view's
// reports into the banners' events. The last initialised instance receives the reports until it is
// deinitialised or destroyed. Main thread only.
class BannerController : public AdUnitControllerBase {
public:
    ~BannerController() override;

    void Initialize() override;
    void Deinitialize() override;
    AdUnit SupportedAdUnit() const override { return AdUnit::Banner; }
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;

    // 320 by 50.
    static std::pair<float, float> GetSupportedBannerSize();
    static void HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);

    const std::map<std::string, std::shared_ptr<Banner>>& Banners() const { return banners; }

private:
    std::shared_ptr<Banner> Find(const std::string& bannerId) const;

    std::map<std::string, std::shared_ptr<Banner>> banners;
    static inline std::pair<float, float> supportedBannerSize{0.0f, 0.0f};
    static inline BannerController* controller = nullptr;
};

}  // namespace Vantorin::CrossPromo
