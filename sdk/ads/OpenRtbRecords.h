#pragma once

#include "sdk/foundation/json/JsonTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The OpenRTB 2.5 wire records of the bidders: one bid request out, one bid response back. A request is
// written by the SDK's JSON writer field by field in declaration order, so the order of the members
// below is the order on the wire; an unset text, list or record is written as null and an unset number
// as 0. Only the fields declared here exist.
namespace Vantorin::Advertisements::OpenRtb {

using Text = std::optional<std::string>;

struct BannerFormatInfo {
    std::int32_t w = 0;
    std::int32_t h = 0;
    bool operator==(const BannerFormatInfo&) const = default;
};

struct BannerInfo {
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::optional<std::vector<std::int32_t>> api;
    std::optional<std::vector<BannerFormatInfo>> format;
    std::optional<std::vector<std::string>> mimes;
};

struct VideoExtra {
    Text videotype;
    std::int32_t rewarded = 0;
};

struct VideoInfo {
    std::optional<std::vector<std::string>> mimes;
    std::int32_t minduration = 0;
    std::int32_t maxduration = 0;
    std::optional<std::vector<std::int32_t>> protocols;
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::int32_t startdelay = 0;
    std::int32_t placement = 0;
    std::int32_t skip = 0;
    std::int32_t skipmin = 0;
    std::int32_t skipafter = 0;
    std::int32_t linearity = 0;
    std::int32_t minbitrate = 0;
    std::int32_t boxingallowed = 0;
    std::optional<std::vector<std::int32_t>> playbackmethod;
    std::int32_t pos = 0;
    std::shared_ptr<VideoExtra> ext;
    std::int32_t plcmt = 0;
};

struct ImpressionExtra {
    std::int32_t rwdd = 0;
};

struct Impression {
    Text id;
    std::shared_ptr<BannerInfo> banner;
    std::shared_ptr<VideoInfo> video;
    Text displaymanager;
    Text tagid;
    float bidfloor = 0;
    Text bidfloorcur;
    std::int32_t clickbrowser = 0;
    std::int32_t instl = 0;
    std::int32_t secure = 0;
    std::shared_ptr<ImpressionExtra> ext;
};

struct AppPublisherInfo {
    Text id;
};

struct AppInfo {
    Text id;
    Text bundle;
    Text name;
    Text storeurl;
    Text domain;
    std::optional<std::vector<std::string>> cat;
    std::shared_ptr<AppPublisherInfo> publisher;

    static std::shared_ptr<AppInfo> GatherAppData();
};

struct Geo {
    Text city;
    Text country;
    float lat = 0;
    float lon = 0;
    std::int32_t type = 0;
    Text zip;
    Text utcoffset;
};

struct DeviceInfo {
    Text ifa;
    Text ua;
    std::int32_t dnt = 0;
    std::int32_t lmt = 0;
    Text ip;
    Text os;
    Text osv;
    std::int32_t h = 0;
    std::int32_t w = 0;
    Text model;
    std::int32_t connectiontype = 0;
    std::shared_ptr<Geo> geo;
    std::int32_t devicetype = 0;
    Text make;
    Text hwv;
    std::int32_t js = 0;
    Text language;
    Text carrier;
    Text mccmnc;

    static std::shared_ptr<DeviceInfo> GatherDeviceData(const std::string& adId, bool trackingAllowed);
    // 5 (tablet) when the diagonal is over 6.5 and the long side is under twice the short one, else 4.
    static std::int32_t DeviceTypeOf(std::int32_t widthPixels, std::int32_t heightPixels);
};

struct UserInfo {
    std::shared_ptr<Geo> geo;
};

struct SourceInfo {
    std::int32_t fd = 0;
    Text tid;
    Text pchain;
};

struct RegsExtra {
    std::int32_t gdpr = 0;
};

struct RegsInfo {
    std::int32_t coppa = 0;
    std::shared_ptr<RegsExtra> ext;

    static std::shared_ptr<RegsInfo> GetRegs(bool consent);
};

struct BidRequest {
    Text id;
    std::optional<std::vector<std::shared_ptr<Impression>>> imp;
    std::shared_ptr<AppInfo> app;
    std::shared_ptr<DeviceInfo> device;
    std::shared_ptr<UserInfo> user;
    std::shared_ptr<SourceInfo> source;
    std::shared_ptr<RegsInfo> regs;
    std::int32_t test = 0;
    std::int32_t tmax = 0;

    class Builder {
    public:
        explicit Builder(std::string requestId) { id = std::move(requestId); }
        Builder& WithImpression(std::shared_ptr<Impression> impression);
        Builder& WithApp(std::shared_ptr<AppInfo> value) { return Set(app, std::move(value)); }
        Builder& WithDevice(std::shared_ptr<DeviceInfo> value) { return Set(device, std::move(value)); }
        Builder& WithUser(std::shared_ptr<UserInfo> value) { return Set(user_, std::move(value)); }
        Builder& WithSource(std::shared_ptr<SourceInfo> value) { return Set(source_, std::move(value)); }
        Builder& WithRegs(std::shared_ptr<RegsInfo> value) { return Set(regs, std::move(value)); }
        Builder& WithTmax(std::int32_t value) { return Set(tmax_, value); }
        Builder& SetTest(std::int32_t value) { return Set(test, value); }
        // The impression list moves into the request.
        std::shared_ptr<BidRequest> Build();

    private:
        template <class F, class V>
        Builder& Set(F& field, V value) {
            field = std::move(value);
            return *this;
        }
        Text id;
        std::optional<std::vector<std::shared_ptr<Impression>>> imp;
        std::shared_ptr<AppInfo> app;
        std::shared_ptr<DeviceInfo> device;
        std::shared_ptr<UserInfo> user_;
        std::shared_ptr<SourceInfo> source_;
        std::shared_ptr<RegsInfo> regs;
        std::int32_t test = 0;
        std::int32_t tmax_ = 0;
    };
};

// The outcome an auction reports to its caller.
struct BiddingResult {
    bool isFilled = false;
    float winPrice = 0;
    Text nurl;
    Text burl;
};

enum class ScreenDimsOption : std::int32_t { Dips = 0, Pixels = 1 };

// The request options, held by the configuration under "options".
struct ImpressionOptions {
    ScreenDimsOption screenDims = ScreenDimsOption::Dips;
    bool overrideDims = false;
    std::int32_t w = 320;
    std::int32_t h = 480;
    std::int32_t minDuration = 5;
    std::int32_t maxDuration = 30;
    std::int32_t startDelay = 0;
    std::vector<std::shared_ptr<BannerFormatInfo>> bannerFormats{
        std::make_shared<BannerFormatInfo>(BannerFormatInfo{320, 50}),
        std::make_shared<BannerFormatInfo>(BannerFormatInfo{728, 90})};
    std::vector<std::string> bannerMimes{"text/html", "text/javascript", "application/javascript", "video/mp4",
                                         "application/x-mpegURL"};
    std::vector<std::string> interstitialMimes;
    std::vector<std::string> rewardedMimes;
};

struct BannerAdSize {
    std::int32_t widthDp = 0;
    std::int32_t heightDp = 0;
    bool operator==(const BannerAdSize&) const = default;
};

}  // namespace Vantorin::Advertisements::OpenRtb

namespace Vantorin::Advertisements::OpenRtb::Responses {

struct Bid {
    Text adm, nurl, burl, lurl, adomain, cat, cid, crid;
    std::int32_t h = 0;
    std::int32_t w = 0;
    Text id, impid;
    float price = 0;
};

struct SeatBid {
    std::optional<std::vector<std::shared_ptr<Bid>>> bid;
    Text seat;
    Text group;
};

// Read and written through its own rules: a missing "seatbid", a seat bid without "bid", or a bid
// whose h, w or price is missing or no number fails the whole reading (BidResponseFormatException).
class BidResponse : public ICustomJsonSerialization {
public:
    Text id;
    Text cur;
    std::optional<std::vector<std::shared_ptr<SeatBid>>> seatbid;

    std::shared_ptr<PropertyTree> Serialize() override;
    void Deserialize(const std::shared_ptr<PropertyTree>& propertyTree) override;
};

class BidResponseFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Vantorin::Advertisements::OpenRtb::Responses
