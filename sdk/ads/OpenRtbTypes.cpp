/*
 * Describes the bidding types to the engine's type registry under their full dotted names.
 * RegisterOpenRtbTypes first registers the types it builds on, then hands the registry one
 * callback for the whole assembly. That callback lets RegisterRecords add the request, option and
 * response records, and then adds the partner, configuration node, client, service, providers and
 * tester panel itself. The strings are the names under which members are known outside C++, so
 * they must match the JSON keys of the wire format and of the configuration.
 */
#include "sdk/ads/OpenRtbTypes.h"

#include "platform/runtime/TypeRegistry.h"
#include "sdk/ads/AdvertisementsTypes.h"
#include "sdk/ads/AndroidWebViewLauncher.h"
#include "sdk/ads/OpenRtbConfigNode.h"
#include "sdk/ads/OpenRtbProviders.h"
#include "sdk/ads/OpenRtbService.h"
#include "sdk/ads/OpenRtbTesterGUIFoldout.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/FoundationTypes.h"

namespace Vantorin::Advertisements::OpenRtb {

namespace {

// The dotted prefixes below repeat this name with a trailing dot, so a change here has to be made
// there too.
constexpr const char* OpenRtbAssemblyName = "Vantorin.Advertisements.OpenRtb";

// Registers a nested record before the record that holds it: BannerFormatInfo before BannerInfo,
// Geo before DeviceInfo, Bid before SeatBid before BidResponse. New records should keep to that
// order.
void RegisterRecords(::Engine::TypeRegistry::Unit& unit) {
    const std::string ns = "Vantorin.Advertisements.OpenRtb.";
    unit.Class<BannerFormatInfo>(ns + "BannerFormatInfo")
        .Field("w", &BannerFormatInfo::w)
        .Field("h", &BannerFormatInfo::h);
    // `format` is the list of accepted sizes, while `w` and `h` hold one size; the size test
    // expects that one to be the first usable configured format.
    unit.Class<BannerInfo>(ns + "BannerInfo")
        .Field("w", &BannerInfo::w)
        .Field("h", &BannerInfo::h)
        .Field("api", &BannerInfo::api)
        .Field("format", &BannerInfo::format)
        .Field("mimes", &BannerInfo::mimes);
    unit.Class<VideoExtra>(ns + "VideoExtra")
        .Field("videotype", &VideoExtra::videotype)
        .Field("rewarded", &VideoExtra::rewarded);
    // A member missing from such a list stays unknown to code that reaches the record through the
    // registry, so a field added to the struct needs its line here as well.
    unit.Class<VideoInfo>(ns + "VideoInfo")
        .Field("mimes", &VideoInfo::mimes)
        .Field("minduration", &VideoInfo::minduration)
        .Field("maxduration", &VideoInfo::maxduration)
        .Field("protocols", &VideoInfo::protocols)
        .Field("w", &VideoInfo::w)
        .Field("h", &VideoInfo::h)
        .Field("startdelay", &VideoInfo::startdelay)
        .Field("placement", &VideoInfo::placement)
        .Field("skip", &VideoInfo::skip)
        .Field("skipmin", &VideoInfo::skipmin)
        .Field("skipafter", &VideoInfo::skipafter)
        .Field("linearity", &VideoInfo::linearity)
        .Field("minbitrate", &VideoInfo::minbitrate)
        .Field("boxingallowed", &VideoInfo::boxingallowed)
        .Field("playbackmethod", &VideoInfo::playbackmethod)
        .Field("pos", &VideoInfo::pos)
        .Field("ext", &VideoInfo::ext)
        .Field("plcmt", &VideoInfo::plcmt);
    unit.Class<ImpressionExtra>(ns + "ImpressionExtra").Field("rwdd", &ImpressionExtra::rwdd);
    // `banner`, `video` and `ext` can each be absent: the tests read `banner` from banner requests
    // and `video` from fullscreen ones, and an interstitial has no `ext`.
    unit.Class<Impression>(ns + "Impression")
        .Field("id", &Impression::id)
        .Field("banner", &Impression::banner)
        .Field("video", &Impression::video)
        .Field("displaymanager", &Impression::displaymanager)
        .Field("tagid", &Impression::tagid)
        .Field("bidfloor", &Impression::bidfloor)
        .Field("bidfloorcur", &Impression::bidfloorcur)
        .Field("clickbrowser", &Impression::clickbrowser)
        .Field("instl", &Impression::instl)
        .Field("secure", &Impression::secure)
        .Field("ext", &Impression::ext);
    unit.Class<AppPublisherInfo>(ns + "AppPublisherInfo").Field("id", &AppPublisherInfo::id);
    unit.Class<AppInfo>(ns + "AppInfo")
        .Field("id", &AppInfo::id)
        .Field("bundle", &AppInfo::bundle)
        .Field("name", &AppInfo::name)
        .Field("storeurl", &AppInfo::storeurl)
        .Field("domain", &AppInfo::domain)
        .Field("cat", &AppInfo::cat)
        .Field("publisher", &AppInfo::publisher);
    unit.Class<Geo>(ns + "Geo")
        .Field("city", &Geo::city)
        .Field("country", &Geo::country)
        .Field("lat", &Geo::lat)
        .Field("lon", &Geo::lon)
        .Field("type", &Geo::type)
        .Field("zip", &Geo::zip)
        .Field("utcoffset", &Geo::utcoffset);
    // `dnt` and `lmt` are numbers, not booleans: the tests expect 1 in both when the request is
    // made without the tracking permission.
    unit.Class<DeviceInfo>(ns + "DeviceInfo")
        .Field("ifa", &DeviceInfo::ifa)
        .Field("ua", &DeviceInfo::ua)
        .Field("dnt", &DeviceInfo::dnt)
        .Field("lmt", &DeviceInfo::lmt)
        .Field("ip", &DeviceInfo::ip)
        .Field("os", &DeviceInfo::os)
        .Field("osv", &DeviceInfo::osv)
        .Field("h", &DeviceInfo::h)
        .Field("w", &DeviceInfo::w)
        .Field("model", &DeviceInfo::model)
        .Field("connectiontype", &DeviceInfo::connectiontype)
        .Field("geo", &DeviceInfo::geo)
        .Field("devicetype", &DeviceInfo::devicetype)
        .Field("make", &DeviceInfo::make)
        .Field("hwv", &DeviceInfo::hwv)
        .Field("js", &DeviceInfo::js)
        .Field("language", &DeviceInfo::language)
        .Field("carrier", &DeviceInfo::carrier)
        .Field("mccmnc", &DeviceInfo::mccmnc);
    unit.Class<UserInfo>(ns + "UserInfo").Field("geo", &UserInfo::geo);
    unit.Class<SourceInfo>(ns + "SourceInfo")
        .Field("fd", &SourceInfo::fd)
        .Field("tid", &SourceInfo::tid)
        .Field("pchain", &SourceInfo::pchain);
    unit.Class<RegsExtra>(ns + "RegsExtra").Field("gdpr", &RegsExtra::gdpr);
    unit.Class<RegsInfo>(ns + "RegsInfo").Field("coppa", &RegsInfo::coppa).Field("ext", &RegsInfo::ext);
    unit.Class<BidRequest>(ns + "BidRequest")
        .Field("id", &BidRequest::id)
        .Field("imp", &BidRequest::imp)
        .Field("app", &BidRequest::app)
        .Field("device", &BidRequest::device)
        .Field("user", &BidRequest::user)
        .Field("source", &BidRequest::source)
        .Field("regs", &BidRequest::regs)
        .Field("test", &BidRequest::test)
        .Field("tmax", &BidRequest::tmax);
    // The configuration may give the number instead of the name: the size test writes
    // "screenDims": 1 and gets pixel sizes.
    unit.Enum<ScreenDimsOption>(ns + "ScreenDimsOption")
        .Value("Dips", ScreenDimsOption::Dips)
        .Value("Pixels", ScreenDimsOption::Pixels);
    // These are configuration keys in camel case, unlike the lower-case OpenRTB names of the wire
    // records above.
    unit.Class<ImpressionOptions>(ns + "ImpressionOptions")
        .Field("screenDims", &ImpressionOptions::screenDims)
        .Field("overrideDims", &ImpressionOptions::overrideDims)
        .Field("w", &ImpressionOptions::w)
        .Field("h", &ImpressionOptions::h)
        .Field("minDuration", &ImpressionOptions::minDuration)
        .Field("maxDuration", &ImpressionOptions::maxDuration)
        .Field("startDelay", &ImpressionOptions::startDelay)
        .Field("bannerFormats", &ImpressionOptions::bannerFormats)
        .Field("bannerMimes", &ImpressionOptions::bannerMimes)
        .Field("interstitialMimes", &ImpressionOptions::interstitialMimes)
        .Field("rewardedMimes", &ImpressionOptions::rewardedMimes);

    // The response records live in a nested namespace, so their registered names need a prefix of
    // their own.
    const std::string responses = "Vantorin.Advertisements.OpenRtb.Responses.";
    using namespace Responses;
    // The thirteen fields stand in the order in which the tests expect the displayed bid's JSON:
    // "adm" first, "price" last.
    unit.Class<Bid>(responses + "Bid")
        .Field("adm", &Bid::adm)
        .Field("nurl", &Bid::nurl)
        .Field("burl", &Bid::burl)
        .Field("lurl", &Bid::lurl)
        .Field("adomain", &Bid::adomain)
        .Field("cat", &Bid::cat)
        .Field("cid", &Bid::cid)
        .Field("crid", &Bid::crid)
        .Field("h", &Bid::h)
        .Field("w", &Bid::w)
        .Field("id", &Bid::id)
        .Field("impid", &Bid::impid)
        .Field("price", &Bid::price);
    unit.Class<SeatBid>(responses + "SeatBid")
        .Field("bid", &SeatBid::bid)
        .Field("seat", &SeatBid::seat)
        .Field("group", &SeatBid::group);
    // Lists no fields: the class takes part in JSON through its own serialization interface
    // instead of field by field.
    unit.Class<BidResponse>(responses + "BidResponse").Implements<ICustomJsonSerialization>();
}

}  // namespace

// The two calls come first because the callback names types of those layers as bases and
// interfaces, such as ConfigNode, ICoreService and StateEventBase.
void RegisterOpenRtbTypes() {
    RegisterAdvertisementsTypes();
    RegisterFoundationTypes();
    ::Engine::TypeRegistry::Instance().RegisterAssembly(OpenRtbAssemblyName, [](::Engine::TypeRegistry::Unit& unit) {
        RegisterRecords(unit);
        const std::string ns = "Vantorin.Advertisements.OpenRtb.";
        // Holds both addresses of a partner; the configuration node's `useStaging` decides which
        // one an auction is sent to.
        unit.Class<Partner>(ns + "Partner")
            .Field("id", &Partner::id)
            .Field("name", &Partner::name)
            .Field("endpoint", &Partner::endpoint)
            .Field("stagingEndpoint", &Partner::stagingEndpoint);
        // The configuration JSON keys this node by its short class name, "OpenRtbConfigNode", and
        // its members by the field strings below.
        unit.Class<OpenRtbConfigNode>(ns + "OpenRtbConfigNode")
            .Base<::Vantorin::ConfigNode>()
            .Field("useStaging", &OpenRtbConfigNode::useStaging)
            .Field("partners", &OpenRtbConfigNode::partners)
            .Field("options", &OpenRtbConfigNode::options);

        // The interfaces are registered ahead of the classes that implement them.
        unit.Interface<IWebDisplay>(ns + "IWebDisplay");
        unit.Interface<IBiddingClient>(ns + "IBiddingClient");
        unit.Class<AndroidWebViewLauncher>(ns + "AndroidWebViewLauncher").Implements<IWebDisplay>();
        unit.Class<BaseBiddingClient>(ns + "BaseBiddingClient").Implements<IBiddingClient>();
        unit.Class<OpenRtbService>(ns + "OpenRtbService").Implements<ICoreService>();

        // The only one of the three providers registered as hideable and destroyable, since a
        // banner stays on screen until it is taken away. The two fullscreen providers below end
        // with their web view.
        unit.Class<BiddingBannerAdProvider>(ns + "BiddingBannerAdProvider")
            .Base<StateEventBase>()
            .Implements<IAdUnitProvider<IBannerAdResult>, IBiddingProvider, IHideableAdProvider,
                        IDestroyableAdProvider>();
        unit.Class<BiddingInterstitialAdProvider>(ns + "BiddingInterstitialAdProvider")
            .Base<StateEventBase>()
            .Implements<IAdUnitProvider<IInterstitialAdResult>, IBiddingProvider>();
        unit.Class<BiddingRewardedAdProvider>(ns + "BiddingRewardedAdProvider")
            .Base<StateEventBase>()
            .Implements<IAdUnitProvider<IRewardedAdResult>, IBiddingProvider>();

        // Registered under the foldout interface, so a lookup of that interface's implementers can
        // find the panel.
        unit.Class<OpenRtbTesterGUIFoldout>(ns + "OpenRtbTesterGUIFoldout").Implements<TesterGUI::ITesterGUIFoldout>();
    });
}

}  // namespace Vantorin::Advertisements::OpenRtb
