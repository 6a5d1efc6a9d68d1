#pragma once

#include "sdk/ads/OpenRtbRecords.h"

#include <memory>
#include <string>
#include <vector>

// How the bidders fill a request: the banner and fullscreen factories and the size rules behind the
// requested and displayed sizes. Options given as null are the configuration's options.
namespace Vantorin::Advertisements::OpenRtb {

inline constexpr const char* DefaultBidCurrency = "USD";

class BannerBidRequestFactory {
public:
    static constexpr const char* AdUnit = "bidding_banner";
    static std::shared_ptr<BidRequest> Create(const std::string& requestId, const std::string& ifa,
                                              bool trackingAllowed, float bidFloor, const std::string& bidCurrency,
                                              std::int32_t test,
                                              std::shared_ptr<const ImpressionOptions> options = nullptr);
};

class FullscreenBidRequestFactory {
public:
    static std::shared_ptr<BidRequest> Create(const std::string& requestId, const std::string& ifa,
                                              bool trackingAllowed, const std::string& adUnit, float bidFloor,
                                              const std::string& bidCurrency, std::int32_t test,
                                              const std::string& videoType, bool rewarded,
                                              std::shared_ptr<const ImpressionOptions> options = nullptr);
    // The unit's configured types, then "video/mp4" and "application/x-mpegURL": blanks and repeats
    // (ignoring case) dropped.
    static std::vector<std::string> MergeMimes(const std::vector<std::string>& configured);
};

class BannerAdSizeResolver {
public:
    static BannerAdSize GetPrimaryRequestedSize(std::shared_ptr<const ImpressionOptions> options = nullptr);
    static std::vector<BannerFormatInfo> GetConfiguredFormats(
        std::shared_ptr<const ImpressionOptions> options = nullptr);
    static std::optional<BannerFormatInfo> GetPrimaryConfiguredFormat(
        std::shared_ptr<const ImpressionOptions> options = nullptr);
    static BannerAdSize GetStandardBannerSize();
    static BannerAdSize GetStandardBannerSize(float logicalWidthDp);
    static float GetLogicalScreenWidthDp();
    static BannerAdSize GetDisplaySize(const std::shared_ptr<Responses::BidResponse>& response,
                                       BannerAdSize fallbackSize);
};

class FullscreenAdSizeResolver {
public:
    static std::int32_t GetWidth(std::shared_ptr<const ImpressionOptions> options = nullptr);
    static std::int32_t GetHeight(std::shared_ptr<const ImpressionOptions> options = nullptr);
};

// The configuration's options, the defaults without a configuration.
std::shared_ptr<const ImpressionOptions> ConfiguredImpressionOptions();

}  // namespace Vantorin::Advertisements::OpenRtb
