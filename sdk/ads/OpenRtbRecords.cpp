/*
 * Gathers the app, device and consent parts of an OpenRTB bid request, and converts bid responses
 * between property trees and records. The builder collects impressions and hands them over to the
 * request it builds. Reading is lenient with text, which may be missing, and strict with lists and
 * numbers, whose absence throws BidResponseFormatException. Writing goes through JSON text, which
 * is then parsed back into a tree.
 */
#include "sdk/ads/OpenRtbRecords.h"

#include "platform/core/Application.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Number.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/metadata/ApplicationMetadata.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/metadata/SystemLocaleProvider.h"

#include <cmath>

namespace Vantorin::Advertisements::OpenRtb {

namespace {

constexpr const char* GooglePlayDetails = "https://play.google.com/store/apps/details?id=";
constexpr const char* AppStorePage = "https://apps.apple.com/us/app/id";

// The metadata service's store identifier wins; the application's own identifier is used when that
// service is not registered.
std::string StoreApplicationIdentifier() {
    if (const auto metadata = Core::GetService<IApplicationMetadataService>())
        return metadata->StoreApplicationIdentifier();
    return ::Engine::Application::identifier();
}

std::string StoreUrl() {
    switch (::Engine::Application::platform()) {
        case ::Engine::DevicePlatform::Android: return GooglePlayDetails + StoreApplicationIdentifier();
        case ::Engine::DevicePlatform::iOS: return AppStorePage + StoreApplicationIdentifier();
        // Other platforms have no store page here, so the address stays empty.
        default: return {};
    }
}

}  // namespace

BidRequest::Builder& BidRequest::Builder::WithImpression(std::shared_ptr<Impression> impression) {
    // The list is created with the first impression, so a request built without one has no list at
    // all rather than an empty one.
    if (!imp) imp.emplace();
    imp->push_back(std::move(impression));
    return *this;
}

std::shared_ptr<BidRequest> BidRequest::Builder::Build() {
    auto request = std::make_shared<BidRequest>();
    request->id = id;
    request->imp = std::move(imp);
    // Moving from an optional leaves it engaged with a moved-from list, so it is reset by hand. A
    // second Build on the same builder therefore starts without impressions, while the other
    // fields are copied and carry over.
    imp.reset();
    request->app = app;
    request->device = device;
    request->user = user_;
    request->source = source_;
    request->regs = regs;
    request->test = test;
    request->tmax = tmax_;
    return request;
}

std::shared_ptr<AppInfo> AppInfo::GatherAppData() {
    auto app = std::make_shared<AppInfo>();
    // The bundle is the application's own identifier, while the store address may use a different
    // one from the metadata service.
    app->bundle = ::Engine::Application::identifier();
    app->name = ::Engine::Application::productName();
    app->storeurl = StoreUrl();
    app->cat = std::vector<std::string>{"IAB18", "IAB14", "IAB1"};
    app->publisher = std::make_shared<AppPublisherInfo>(AppPublisherInfo{"1111"});
    return app;
}

std::int32_t DeviceInfo::DeviceTypeOf(std::int32_t widthPixels, std::int32_t heightPixels) {
    // Widened to double so that squaring large pixel counts cannot overflow a 32-bit integer.
    const double w = widthPixels, h = heightPixels;
    const std::int32_t longer = std::max(widthPixels, heightPixels), shorter = std::min(widthPixels, heightPixels);
    // The zero test has to stand before the integer division: a screen reported as 0 by 0 gives 4
    // instead of dividing by zero.
    const bool tablet = w * w + h * h > 42.25 && shorter > 0 && longer / shorter < 2;
    return tablet ? 5 : 4;
}

std::shared_ptr<DeviceInfo> DeviceInfo::GatherDeviceData(const std::string& adId, bool trackingAllowed) {
    auto device = std::make_shared<DeviceInfo>();
    device->ifa = adId;
    // Both flags are the inverse of the permission: tracking allowed sends 0 in each, tracking
    // refused sends 1.
    device->dnt = device->lmt = trackingAllowed ? 0 : 1;
    device->os = ::Engine::Application::platform() == ::Engine::DevicePlatform::Android ? "android" : "ios";
    device->h = ::Engine::Render::Screen::height();
    device->w = ::Engine::Render::Screen::width();
    // Reads the width and height stored just above, so it has to follow them.
    device->devicetype = DeviceTypeOf(device->w, device->h);
    device->js = 1;
    device->language = SystemLocaleProvider::CultureInfo().ThreeLetterISOLanguageName();
    return device;
}

std::shared_ptr<RegsInfo> RegsInfo::GetRegs(bool consent) {
    auto regs = std::make_shared<RegsInfo>();
    regs->ext = std::make_shared<RegsExtra>(RegsExtra{consent ? 1 : 0});
    return regs;
}

}  // namespace Vantorin::Advertisements::OpenRtb

// ---- reading and writing a response ----

namespace Vantorin::Advertisements::OpenRtb::Responses {

namespace {

// A member's text; null when it is missing, null, an array or an object.
Text TextOf(const PropertyTree& tree, const char* key) {
    const auto cell = tree.Properties()->Find(key);
    if (!cell || !*cell) return std::nullopt;
    // A JSON null is a property that exists, so it is recognised by its type. Without this test
    // its text would be passed on as if it were a real value.
    if (const auto* json = dynamic_cast<const JsonProperty*>(cell->get());
        json && json->ObjectType == JsonObjectType::Null)
        return std::nullopt;
    return (*cell)->Value();
}

// Parses with the invariant culture, so a price such as 1.25 reads the same on a device whose
// locale writes a decimal comma. Missing and malformed values both throw, with the key in the
// message.
template <class T>
T NumberOf(const PropertyTree& tree, const char* key) {
    const Text text = TextOf(tree, key);
    if (!text) throw BidResponseFormatException(std::string("Bid has no number \"") + key + "\".");
    T value{};
    const auto styles = std::is_same_v<T, float> ? ::Engine::NumberStyles::Float : ::Engine::NumberStyles::Integer;
    if (!::Engine::Number::TryParse(*text, styles, ::Engine::CultureInfo::InvariantCulture(), value))
        throw BidResponseFormatException(std::string("Bid member \"") + key + "\" is not a number: " + *text);
    return value;
}

// The owner's name only goes into the error text. A list that is present but empty is accepted and
// simply yields no entries.
std::shared_ptr<PropertyTree> RequiredList(const PropertyTree& tree, const char* key, const char* owner) {
    auto list = tree.GetPropertyTree(key);
    if (!list) throw BidResponseFormatException(std::string(owner) + " has no \"" + key + "\" list.");
    return list;
}

// The text members may be absent, but h, w and price may not: a single bid without one of them
// throws and ends the reading of the whole response.
std::shared_ptr<Bid> ReadBid(const PropertyTree& tree) {
    auto bid = std::make_shared<Bid>();
    bid->adm = TextOf(tree, "adm");
    bid->id = TextOf(tree, "id");
    bid->nurl = TextOf(tree, "nurl");
    bid->burl = TextOf(tree, "burl");
    bid->lurl = TextOf(tree, "lurl");
    bid->adomain = TextOf(tree, "adomain");
    bid->cat = TextOf(tree, "cat");
    bid->cid = TextOf(tree, "cid");
    bid->crid = TextOf(tree, "crid");
    bid->h = NumberOf<std::int32_t>(tree, "h");
    bid->w = NumberOf<std::int32_t>(tree, "w");
    bid->impid = TextOf(tree, "impid");
    bid->price = NumberOf<float>(tree, "price");
    return bid;
}

// Escapes first and adds the quotes afterwards, so the outer quotes are not escaped themselves.
// Absent text becomes a bare null, not a quoted word.
std::string JsonText(const Text& text) { return text ? Json::Enquote(Json::Escape(*text)) : "null"; }

}  // namespace

// Fills the object as it reads, so after an exception it may hold the id, the currency and some of
// the seats; its content counts only when the call returns normally.
void BidResponse::Deserialize(const std::shared_ptr<PropertyTree>& tree) {
    if (!tree) throw BidResponseFormatException("The response is empty.");
    id = TextOf(*tree, "id");
    cur = TextOf(*tree, "cur");
    const auto seats = RequiredList(*tree, "seatbid", "The response");
    // Starts a fresh list, so reading into the same object again replaces the earlier seats
    // instead of adding to them.
    seatbid.emplace();
    for (const auto& [index, seatTree] : *seats->PropertyTrees()) {
        auto seat = std::make_shared<SeatBid>();
        seat->seat = TextOf(*seatTree, "seat");
        seat->group = TextOf(*seatTree, "group");
        const auto bids = RequiredList(*seatTree, "bid", "A seat bid");
        seat->bid.emplace();
        for (const auto& [bidIndex, bidTree] : *bids->PropertyTrees()) seat->bid->push_back(ReadBid(*bidTree));
        seatbid->push_back(std::move(seat));
    }
}

// Absent parts are written as null rather than left out: with id "a" and nothing else set, the
// text is {"id":"a","cur":null,"seatbid":null}.
std::shared_ptr<PropertyTree> BidResponse::Serialize() {
    const std::string seats = seatbid ? Json::SerializeToString(*seatbid) : "null";
    return Json::GetPropertyTreeFromJson("{\"id\":" + JsonText(id) + ",\"cur\":" + JsonText(cur) +
                                         ",\"seatbid\":" + seats + "}");
}

}  // namespace Vantorin::Advertisements::OpenRtb::Responses
