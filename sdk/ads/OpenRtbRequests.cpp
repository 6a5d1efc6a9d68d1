/*
 * Builds bid requests from the options, the screen and the gathered app, device and regulation
 * data. Both factories take the same path: settle the options, fill a banner or video record, wrap
 * it in a base impression and hand that to a builder that already carries the shared parts. The
 * size resolvers serve the factories and can also be called alone, so each settles null options
 * itself. Nothing is kept between calls except one block of default options, so a changed
 * configuration or screen shows in the next request.
 */
#include "sdk/ads/OpenRtbRequests.h"

#include "platform/render/Screen.h"
#include "sdk/ads/OpenRtbConfigNode.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vantorin::Advertisements::OpenRtb {

namespace {

// Density at which one dip equals one pixel; DipsPerPixel divides it by the screen's density.
constexpr float BaselineDpi = 160.0f;

// Empty text counts as blank, since all_of holds on an empty range. The unsigned char parameter
// matters: std::isspace is undefined for negative values, which a plain char above 127 can give.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The size test comes first because this form of std::equal reads as many characters from b as a
// has.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Options given by the caller win as a whole; they are not merged field by field with the
// configured ones.
std::shared_ptr<const ImpressionOptions> OrConfigured(std::shared_ptr<const ImpressionOptions> options) {
    return options ? options : ConfiguredImpressionOptions();
}

// A device that reports no density, or a nonsensical one, is taken at the baseline.
float DipsPerPixel() {
    // At 320 dpi the factor is 160 / 320 = 0.5. The comparison is also false for NaN, which
    // therefore ends at 1.0 like zero and negative values.
    const float dpi = ::Engine::Render::Screen::dpi();
    return dpi > 0.0f ? BaselineDpi / dpi : 1.0f;
}

// Rounds to the nearest whole dip instead of cutting: 1080 pixels at 420 dpi are about 411.4,
// giving 411. Exact halves go to the even neighbour under the default rounding mode.
std::int32_t ToDips(std::int32_t pixels) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(static_cast<float>(pixels) * DipsPerPixel())));
}

// Shared by GetConfiguredFormats and GetPrimaryConfiguredFormat, so that the primary size and the
// format list agree on which entries count.
bool IsUsable(const std::shared_ptr<BannerFormatInfo>& format) { return format && format->w > 0 && format->h > 0; }

// The fixed id is enough because both factories put exactly one impression into a request. A blank
// currency becomes DefaultBidCurrency; the floor is passed on unchanged.
std::shared_ptr<Impression> BaseImpression(const std::string& adUnit, float bidFloor, const std::string& bidCurrency) {
    auto impression = std::make_shared<Impression>();
    impression->id = "1";
    impression->tagid = adUnit;
    impression->bidfloor = bidFloor;
    impression->bidfloorcur = IsBlank(bidCurrency) ? DefaultBidCurrency : bidCurrency;
    impression->secure = 1;
    return impression;
}

// The tracking flag goes to both the device and the regulation record, so the two cannot disagree
// within one request. User, source and tmax are not set here and keep the builder's defaults.
BidRequest::Builder BaseRequest(const std::string& requestId, const std::string& ifa, bool trackingAllowed,
                                std::int32_t test) {
    BidRequest::Builder builder(requestId);
    builder.WithApp(AppInfo::GatherAppData())
        .WithDevice(DeviceInfo::GatherDeviceData(ifa, trackingAllowed))
        .WithRegs(RegsInfo::GetRegs(trackingAllowed))
        .SetTest(test);
    return builder;
}

}  // namespace

// Never returns null, which lets callers dereference the result at once. The configuration is
// asked on each call, and a missing configuration, node or options block all lead to the same
// defaults.
std::shared_ptr<const ImpressionOptions> ConfiguredImpressionOptions() {
    if (const auto config = Core::Config())
        if (const auto node = config->GetConfigNode<OpenRtbConfigNode>(OpenRtbConfigNode::ConfigKey);
            node && node->options)
            return node->options;
    // Built on first need and then shared by all callers; it is const so that none of them can
    // change the defaults for the others.
    static const auto defaults = std::make_shared<const ImpressionOptions>();
    return defaults;
}

// ---- requests ----

std::shared_ptr<BidRequest> BannerBidRequestFactory::Create(const std::string& requestId, const std::string& ifa,
                                                            bool trackingAllowed, float bidFloor,
                                                            const std::string& bidCurrency, std::int32_t test,
                                                            std::shared_ptr<const ImpressionOptions> options) {
    // Settled once here, so the size, the formats and the types below all come from the same
    // options even if the configuration changes meanwhile.
    options = OrConfigured(std::move(options));
    auto banner = std::make_shared<BannerInfo>();
    const BannerAdSize size = BannerAdSizeResolver::GetPrimaryRequestedSize(options);
    banner->w = size.widthDp;
    banner->h = size.heightDp;
    banner->api = std::vector<std::int32_t>{3, 5, 6, 7};
    banner->format = BannerAdSizeResolver::GetConfiguredFormats(options);
    std::vector<std::string> mimes;
    for (const auto& mime : options->bannerMimes)
        if (!IsBlank(mime)) mimes.push_back(mime);
    // With no usable type the field stays unset instead of becoming an empty list.
    if (!mimes.empty()) banner->mimes = std::move(mimes);

    auto impression = BaseImpression(AdUnit, bidFloor, bidCurrency);
    impression->banner = std::move(banner);
    return BaseRequest(requestId, ifa, trackingAllowed, test).WithImpression(std::move(impression)).Build();
}

// The first spelling wins and the order is kept: {"VIDEO/MP4", "", "video/webm"} gives
// {"VIDEO/MP4", "video/webm", "application/x-mpegURL"}. The result is never empty, as the two
// required types are always offered last.
std::vector<std::string> FullscreenBidRequestFactory::MergeMimes(const std::vector<std::string>& configured) {
    std::vector<std::string> merged;
    const auto take = [&merged](const std::string& mime) {
        if (IsBlank(mime)) return;
        if (std::any_of(merged.begin(), merged.end(),
                        [&mime](const std::string& kept) { return EqualIgnoringCase(kept, mime); }))
            return;
        merged.push_back(mime);
    };
    for (const auto& mime : configured) take(mime);
    for (const char* required : {"video/mp4", "application/x-mpegURL"}) take(required);
    return merged;
}

std::shared_ptr<BidRequest> FullscreenBidRequestFactory::Create(const std::string& requestId, const std::string& ifa,
                                                                bool trackingAllowed, const std::string& adUnit,
                                                                float bidFloor, const std::string& bidCurrency,
                                                                std::int32_t test, const std::string& videoType,
                                                                bool rewarded,
                                                                std::shared_ptr<const ImpressionOptions> options) {
    options = OrConfigured(std::move(options));
    auto video = std::make_shared<VideoInfo>();
    // The rewarded flag decides four things in this method: the list of types here, the flag in
    // the video's ext, instl, and whether the impression gets an ext of its own.
    video->mimes = MergeMimes(rewarded ? options->rewardedMimes : options->interstitialMimes);
    video->minduration = options->minDuration;
    video->maxduration = options->maxDuration;
    video->protocols = std::vector<std::int32_t>{2, 3, 5, 6};
    video->w = FullscreenAdSizeResolver::GetWidth(options);
    video->h = FullscreenAdSizeResolver::GetHeight(options);
    video->startdelay = options->startDelay;
    video->placement = 1;
    video->skip = 1;
    video->skipmin = 5;
    video->skipafter = 5;
    video->linearity = 1;
    video->minbitrate = 250;
    video->boxingallowed = 1;
    video->playbackmethod = std::vector<std::int32_t>{2};
    video->pos = 7;
    video->ext = std::make_shared<VideoExtra>(VideoExtra{videoType, rewarded ? 1 : 0});
    video->plcmt = 1;

    auto impression = BaseImpression(adUnit, bidFloor, bidCurrency);
    impression->video = std::move(video);
    impression->instl = rewarded ? 0 : 1;
    if (rewarded) impression->ext = std::make_shared<ImpressionExtra>(ImpressionExtra{1});
    return BaseRequest(requestId, ifa, trackingAllowed, test).WithImpression(std::move(impression)).Build();
}

// ---- banner sizes ----

float BannerAdSizeResolver::GetLogicalScreenWidthDp() {
    // Left unrounded, so the comparison in GetStandardBannerSize sees the exact width: 1456 pixels
    // at 320 dpi give 728.0.
    return static_cast<float>(::Engine::Render::Screen::width()) * DipsPerPixel();
}

// The limit belongs to the larger size: 727.9 gives 320x50 and 728.0 gives 728x90.
BannerAdSize BannerAdSizeResolver::GetStandardBannerSize(float logicalWidthDp) {
    return logicalWidthDp < 728.0f ? BannerAdSize{320, 50} : BannerAdSize{728, 90};
}

BannerAdSize BannerAdSizeResolver::GetStandardBannerSize() { return GetStandardBannerSize(GetLogicalScreenWidthDp()); }

std::vector<BannerFormatInfo> BannerAdSizeResolver::GetConfiguredFormats(
    std::shared_ptr<const ImpressionOptions> options) {
    options = OrConfigured(std::move(options));
    std::vector<BannerFormatInfo> formats;
    for (const auto& format : options->bannerFormats)
        if (IsUsable(format)) formats.push_back(*format);
    // Standard sizes are added only where missing, after the configured ones: {300x250, 320x50}
    // becomes {300x250, 320x50, 728x90}. The list therefore always holds both.
    for (const BannerFormatInfo standard : {BannerFormatInfo{320, 50}, BannerFormatInfo{728, 90}})
        if (std::find(formats.begin(), formats.end(), standard) == formats.end()) formats.push_back(standard);
    return formats;
}

// The first usable entry in configured order. No value means that none was usable, which leaves
// the choice by screen width to GetPrimaryRequestedSize.
std::optional<BannerFormatInfo> BannerAdSizeResolver::GetPrimaryConfiguredFormat(
    std::shared_ptr<const ImpressionOptions> options) {
    options = OrConfigured(std::move(options));
    for (const auto& format : options->bannerFormats)
        if (IsUsable(format)) return *format;
    return std::nullopt;
}

BannerAdSize BannerAdSizeResolver::GetPrimaryRequestedSize(std::shared_ptr<const ImpressionOptions> options) {
    if (const auto primary = GetPrimaryConfiguredFormat(std::move(options))) return {primary->w, primary->h};
    return GetStandardBannerSize();
}

// Takes the first bid whose two sides are both positive, looking through the seats in order. A 0x0
// bid followed by a 300x250 one gives 300x250; a null response, empty seats or bids without a size
// give the fallback.
BannerAdSize BannerAdSizeResolver::GetDisplaySize(const std::shared_ptr<Responses::BidResponse>& response,
                                                  BannerAdSize fallbackSize) {
    if (!response || !response->seatbid) return fallbackSize;
    for (const auto& seat : *response->seatbid) {
        if (!seat || !seat->bid) continue;
        for (const auto& bid : *seat->bid)
            if (bid && bid->w > 0 && bid->h > 0) return {bid->w, bid->h};
    }
    return fallbackSize;
}

// ---- fullscreen size ----

std::int32_t FullscreenAdSizeResolver::GetWidth(std::shared_ptr<const ImpressionOptions> options) {
    options = OrConfigured(std::move(options));
    // An override is returned as configured, with neither the screen nor screenDims consulted.
    // Otherwise a 1080 pixel side at 320 dpi gives 1080 for Pixels and 540 for Dips.
    if (options->overrideDims) return options->w;
    const std::int32_t pixels = ::Engine::Render::Screen::width();
    return options->screenDims == ScreenDimsOption::Pixels ? pixels : ToDips(pixels);
}

// Follows the same rules as GetWidth; pass both the same options, or the two sides may come out in
// different units.
std::int32_t FullscreenAdSizeResolver::GetHeight(std::shared_ptr<const ImpressionOptions> options) {
    options = OrConfigured(std::move(options));
    if (options->overrideDims) return options->h;
    const std::int32_t pixels = ::Engine::Render::Screen::height();
    return options->screenDims == ScreenDimsOption::Pixels ? pixels : ToDips(pixels);
}

}  // namespace Vantorin::Advertisements::OpenRtb
