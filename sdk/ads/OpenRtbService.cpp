/*
 * Runs auctions per ad unit and shows what they win. The service makes clients through the type
 * registry and maps each ad unit to one of them; a client posts the request to its first real
 * partner, reads the answer, keeps it and reports to the callback. Display calls then hand the
 * kept answer's winning bid to the web display as JSON. An ad unit must be registered before its
 * auction starts, and an auction must be filled before there is anything to display.
 */
#include "sdk/ads/OpenRtbService.h"

#include "platform/net/EngineWebRequest.h"
#include "platform/runtime/Guid.h"
#include "platform/runtime/Number.h"
#include "sdk/ads/OpenRtbRequests.h"
#include "sdk/foundation/config/Config.h"
#include "sdk/foundation/core/Core.h"
#include "sdk/foundation/json/Json.h"
#include "sdk/foundation/json/JsonParser.h"
#include "sdk/foundation/logging/Log.h"
#include "sdk/foundation/core/ReflectionUtility.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Vantorin::Advertisements::OpenRtb {

namespace {

using Responses::Bid;
using Responses::BidResponse;
using Type = const ::Engine::TypeInfo*;

constexpr const char* Tag = OpenRtbService::LogTag;

// Empty text counts as blank too, which TryDeserializeBidResponse relies on.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// May be null for a type the registry does not know; CreateImplementations checks for that.
template <class T>
Type TypeOf() {
    return ::Engine::TypeRegistry::Instance().Of(typeid(T));
}

// Every registered class implementing the contract, made by its parameterless constructor.
template <class T>
std::vector<std::shared_ptr<T>> CreateImplementations() {
    std::vector<std::shared_ptr<T>> made;
    const Type contract = TypeOf<T>();
    if (!contract) return made;
    for (const Type type : Utility::ReflectionUtility::GetInheritingTypes(contract)) {
        if (!type->CanCreateInstance()) continue;
        const auto instance = type->CreateInstance();
        // The static cast checks nothing itself, so the instance first goes through CastTo with
        // the contract. A null instance or a null cast skips the type, so the result holds no null
        // entries.
        if (auto cast = instance ? std::static_pointer_cast<T>(type->CastTo(instance, contract)) : nullptr)
            made.push_back(std::move(cast));
    }
    return made;
}

// Highest priority first. The stable sort keeps clients of equal priority in the order they were
// found, so the front one does not change through sorting alone.
void SortByPriority(std::vector<std::shared_ptr<IBiddingClient>>& clients) {
    std::stable_sort(clients.begin(), clients.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
}

// Never null: without a configuration or node the caller gets a fresh default node, so its fields
// can be read without a check.
std::shared_ptr<OpenRtbConfigNode> CurrentNode() {
    const auto config = Core::Config();
    auto node = config ? config->GetConfigNode<OpenRtbConfigNode>(OpenRtbConfigNode::ConfigKey) : nullptr;
    return node ? node : std::make_shared<OpenRtbConfigNode>();
}

}  // namespace

// ---- client: auctions ----

void BaseBiddingClient::RegisterPartner(std::shared_ptr<Partner> partner) {
    // The display is looked up already at registration, so a missing implementation is logged
    // before the first ad is due.
    EnsureWebDisplay();
    if (!partners) partners.emplace();
    partners->push_back(std::move(partner));
}

// Keeps the first implementation found and reuses it from then on. After a failure webDisplay
// stays null and the next call searches again, so callers must test it afterwards.
void BaseBiddingClient::EnsureWebDisplay() {
    if (webDisplay) return;
    auto displays = CreateImplementations<IWebDisplay>();
    if (displays.empty()) {
        Log::ErrorFormat("{0} :: No IWebDisplay implementation found.", Tag);
        return;
    }
    webDisplay = std::move(displays.front());
}

void BaseBiddingClient::StartBidding(std::shared_ptr<BidRequest> bid, BiddingCallback newCallback) {
    callback = std::move(newCallback);
    lastRequest_ = bid;
    // A registration of "no partner" (an id the configuration lacks) counts as none.
    std::shared_ptr<Partner> partner;
    if (partners)
        for (const auto& candidate : *partners)
            if (candidate) {
                partner = candidate;
                break;
            }
    if (!partner) {
        Log::ErrorFormat("{0} :: No partners registered.", Tag);
        return;
    }
    const std::string body = bid ? Json::SerializeToString(*bid) : "null";
    // The node is needed only to choose between the two addresses; the text itself belongs to the
    // partner, which the local pointer keeps alive to the end of this method.
    const std::string& address = CurrentNode()->useStaging ? partner->stagingEndpoint : partner->endpoint;
    if (address.empty()) {
        Log::ErrorFormat("{0} :: Invalid endpoint registered for partner {1}.", Tag, partner->id);
        return;
    }
    Log::InfoFormat("{0} :: Sending bid request to {1}.", Tag, address);
    Log::Info(body);
    auto request = std::make_shared<::Engine::Net::EngineWebRequest>(address, "POST");
    request->SetRequestHeader("Content-Type", "application/json");
    request->SetRequestHeader("x-openrtb-version", "2.5");
    request->SetUploadData(std::vector<std::uint8_t>(body.begin(), body.end()));
    // The list holds weak references for the destructor's use. Finished requests are dropped here,
    // so it does not grow with every auction.
    std::erase_if(sentRequests_, [](const auto& sent) { return sent.expired(); });
    sentRequests_.push_back(request);
    // Counted only once both checks above have passed, and taken back by HandleResponse; a return
    // before this point must not touch the counter.
    ++requestsInFlight_;
    // The coroutine owns the request but holds the client weakly, so a running transfer does not
    // keep the client alive. The client itself must be owned by a shared_ptr, or the weak
    // reference is empty and the answer is dropped.
    Send(weak_from_this(), std::move(request)).Forget();
}

// Can run in the middle of a transfer because Send holds no strong reference. Lock fails for
// requests that have already ended, so only those still alive are aborted.
BaseBiddingClient::~BaseBiddingClient() {
    for (const auto& sent : sentRequests_)
        if (const auto request = sent.lock()) request->Abort();
}

::Engine::Task<> BaseBiddingClient::Send(std::weak_ptr<BaseBiddingClient> owner,
                                         std::shared_ptr<::Engine::Net::EngineWebRequest> request) {
    // Everything up to the lock below works on locals, as the client may be destroyed while the
    // transfer is awaited.
    std::int64_t status = 0;
    bool succeeded = false;
    std::string text, failure;
    try {
        (void)co_await request->SendWebRequest();
        status = request->responseCode();
        succeeded = request->result() == ::Engine::Net::WebRequestResult::Success;
        text = request->downloadedText();
        if (!succeeded) failure = request->error();
    } catch (const std::exception& error) {
        failure = error.what();
        // Needed because the exception may come after the flag was set, for example while the text
        // is read.
        succeeded = false;
    }
    // The strong reference keeps the client alive through HandleResponse, even if the callback
    // releases the last other owner.
    const auto self = owner.lock();
    // An aborted auction of a client that is gone has nobody to tell.
    if (!self) co_return;
    if (!succeeded) Log::WarningFormat("{0} :: Bid request failed: {1}", Tag, failure);
    self->HandleResponse(status, succeeded, text);
}

void BaseBiddingClient::HandleResponse(std::int64_t status, bool transferSucceeded, const std::string& body) {
    // Lowered before any exit, so each path balances StartBidding and the callback already sees
    // the new count.
    --requestsInFlight_;
    Log::InfoFormat("{0} :: Got status {1}.", Tag, status);
    if (!transferSucceeded) return NoFill();
    // Tested before the body is read: an answer without content would otherwise be logged as an
    // invalid response instead of as no bid.
    if (status == 204) {
        Log::WarningFormat("{0} :: No bid.", Tag);
        return NoFill();
    }
    auto read = TryDeserializeBidResponse(body);
    if (!read.response) {
        Log::WarningFormat("{0} :: Invalid bid response. {1}", Tag, read.error);
        return NoFill();
    }
    // Not null here, because TryDeserializeBidResponse returns a response only if it has a winning
    // bid. It is taken before the response is moved away on the next line.
    const auto winner = TryGetWinningBid(read.response);
    // Stored before the callback runs, so the callback may display the ad at once.
    lastResponse_ = std::move(read.response);
    // Calls a copy, since the callback may start another auction, which replaces the member while
    // the old function is still running.
    if (auto answer = callback)
        answer(BiddingResult{true, winner->price, FillPrice(winner->nurl, winner->price),
                             FillPrice(winner->burl, winner->price)});
}

// Reports the default result: not filled, price 0 and both addresses unset. The callback is copied
// for the same reason as in HandleResponse.
void BaseBiddingClient::NoFill() {
    if (auto answer = callback) answer(BiddingResult{});
}

// ---- client: reading answers ----

BaseBiddingClient::ReadResponse BaseBiddingClient::TryDeserializeBidResponse(const std::string& responseJson) {
    if (IsBlank(responseJson)) return {nullptr, "Response body is empty."};
    // Finds a position for certain, as blank bodies have already been turned away.
    const auto start = responseJson.find_first_not_of(" \t\r\n\f\v");
    const std::string trimmed = responseJson.substr(start);
    if (trimmed.front() != '{') {
        // The preview is cut to PreviewLength and its line breaks become spaces, so an error page
        // sent in place of JSON stays one short log entry.
        std::string preview = trimmed.size() > PreviewLength ? trimmed.substr(0, PreviewLength) : trimmed;
        std::replace(preview.begin(), preview.end(), '\n', ' ');
        std::replace(preview.begin(), preview.end(), '\r', ' ');
        return {nullptr, "Response body is not a JSON object. Preview: " + preview};
    }
    // A cut answer must not pass as a shorter one.
    const auto tree = JsonParser::ParseCompleteObject(trimmed);
    if (!tree) return {nullptr, "InvalidJsonFormatException: The response is not one complete JSON object."};
    std::shared_ptr<BidResponse> response;
    try {
        // The format exception must be caught before std::exception, its base; in the other order
        // its own message prefix would never be used.
        response = Json::DeserializeFromPropertyTree<BidResponse>(tree);
    } catch (const Responses::BidResponseFormatException& error) {
        return {nullptr, std::string("BidResponseFormatException: ") + error.what()};
    } catch (const std::exception& error) {
        return {nullptr, std::string("Exception: ") + error.what()};
    }
    // An answer can be well formed and still hold no bids, for instance with an empty seat list;
    // it is refused here so that later code need not check.
    if (!TryGetWinningBid(response)) return {nullptr, "Response does not contain a winning bid."};
    return {response, {}};
}

// The order of the answer decides, not the price: with an empty first seat and a second one
// holding bids at 1.0 and 2.0, the bid at 1.0 wins. Every caller uses this one rule, so the
// reported and the displayed bid are the same for a given response.
std::shared_ptr<Bid> BaseBiddingClient::TryGetWinningBid(const std::shared_ptr<BidResponse>& response) {
    if (!response || !response->seatbid) return nullptr;
    for (const auto& seat : *response->seatbid)
        if (seat && seat->bid && !seat->bid->empty()) return seat->bid->front();
    return nullptr;
}

// Writes the bid as it was received; prices filled in by FillPrice go into a copy and do not show
// up here.
std::optional<std::string> BaseBiddingClient::BidJson(const std::shared_ptr<Bid>& bid) {
    if (!bid) return std::nullopt;
    return Json::SerializeToString(*bid);
}

std::optional<std::string> BaseBiddingClient::FillPrice(const std::optional<std::string>& url, float price) {
    if (!url) return std::nullopt;
    const std::string priceText = ::Engine::Number::ToString(price);
    std::string filled = *url;
    const std::string macro = PriceMacro;
    // Replaces every occurrence and resumes behind the inserted text: with the macro at index 10
    // and a price text of three characters, the search goes on at 13. The inserted text is thus
    // not searched again.
    for (std::size_t at = filled.find(macro); at != std::string::npos; at = filled.find(macro, at + priceText.size()))
        filled.replace(at, macro.size(), priceText);
    return filled;
}

// ---- client: display ----

void BaseBiddingClient::DisplayAd() {
    if (!lastResponse_) {
        Log::WarningFormat("{0} :: No fill.", Tag);
        return;
    }
    EnsureWebDisplay();
    if (webDisplay) webDisplay->OpenWebView(ADPlayerFilename, BidJson(TryGetWinningBid(lastResponse_)), false);
}

void BaseBiddingClient::DisplayBanner(std::int32_t widthDp, std::int32_t heightDp) {
    if (!lastResponse_) {
        Log::WarningFormat("{0} :: No fill.", Tag);
        return;
    }
    EnsureWebDisplay();
    if (!webDisplay) return;
    // Remembered apart from lastResponse_, so that RedisplayBanner can show the same bid again
    // after a newer auction has replaced the response. Set only once a display is known to exist.
    displayedBannerBid_ = TryGetWinningBid(lastResponse_);
    webDisplay->ShowBanner(BannerPlayerFilename, BidJson(displayedBannerBid_), widthDp, heightDp, false);
}

// Shows the remembered bid, for example at a new size, without moving on to a newer answer. With
// nothing remembered it acts as a first display.
void BaseBiddingClient::RedisplayBanner(std::int32_t widthDp, std::int32_t heightDp) {
    if (!displayedBannerBid_) return DisplayBanner(widthDp, heightDp);
    EnsureWebDisplay();
    if (webDisplay)
        webDisplay->ShowBanner(BannerPlayerFilename, BidJson(displayedBannerBid_), widthDp, heightDp, false);
}

// Keeps the remembered bid, so a hidden banner can come back through RedisplayBanner. No display
// is looked up, because without one there is nothing to hide.
void BaseBiddingClient::HideBanner() {
    if (webDisplay) webDisplay->HideBanner();
}

// Forgets the bid as well, so the next RedisplayBanner starts from the latest response.
void BaseBiddingClient::DestroyBanner() {
    displayedBannerBid_ = nullptr;
    if (webDisplay) webDisplay->DestroyBanner();
}

// ---- service ----

std::vector<std::shared_ptr<IBiddingClient>> OpenRtbService::CreateClients() {
    return CreateImplementations<IBiddingClient>();
}

void OpenRtbService::Initialize() {
    if (!clients) clients.emplace();
    const auto node = ConfigNode();
    for (auto& client : CreateClients()) {
        // Each client receives the configured partners in their order, which matters because an
        // auction uses the first one that is not null.
        for (const auto& partner : node->partners) client->RegisterPartner(partner);
        clients->push_back(std::move(client));
    }
    SortByPriority(*clients);
    isInitialized_ = true;
}

// Releases the service's hold on the clients. One that nobody else owns is destroyed here, and its
// destructor aborts requests still under way.
void OpenRtbService::Deinitialize() {
    clientsByAdUnit.clear();
    clients.reset();
    isInitialized_ = false;
}

std::shared_ptr<OpenRtbConfigNode> OpenRtbService::ConfigNode() const { return CurrentNode(); }

// Creates a client for this ad unit alone and keeps the one of highest priority; the others are
// released on return. An earlier client of the same ad unit is replaced, together with its stored
// answer. With no client class available the map is left unchanged.
void OpenRtbService::RegisterClient(const std::string& adUnit, const std::string& partnerId) {
    std::vector<std::shared_ptr<IBiddingClient>> made = CreateClients();
    SortByPriority(made);
    if (made.empty()) return;
    clientsByAdUnit[adUnit] = made.front();
    // Registered even when missing, so the display is prepared and the auction reports the gap.
    made.front()->RegisterPartner(FindPartner(partnerId));
}

// Ids must match exactly, including case, and the first match wins. Null means that the
// configuration has no such partner.
std::shared_ptr<Partner> OpenRtbService::FindPartner(const std::string& partnerId) const {
    const auto node = ConfigNode();
    for (const auto& partner : node->partners)
        if (partner && partner->id == partnerId) return partner;
    return nullptr;
}

// Logs an unknown ad unit and returns null, so the calls below turn into no-ops instead of
// failing.
std::shared_ptr<IBiddingClient> OpenRtbService::ClientOrLog(const std::string& adUnit) const {
    std::shared_ptr<IBiddingClient> client;
    if (!TryGetClient(adUnit, client)) Log::ErrorFormat("{0} :: No client registered for ad unit {1}.", Tag, adUnit);
    return client;
}

// Always assigns the output, null when nothing is found, so a value from an earlier use cannot
// remain in it.
bool OpenRtbService::TryGetClient(const std::string& adUnit, std::shared_ptr<IBiddingClient>& client) const {
    const auto found = clientsByAdUnit.find(adUnit);
    client = found == clientsByAdUnit.end() ? nullptr : found->second;
    return client != nullptr;
}

// For callers that need a client: an unknown ad unit throws here, whereas ClientOrLog only logs
// it.
std::shared_ptr<IBiddingClient> OpenRtbService::GetClient(const std::string& adUnit) const {
    std::shared_ptr<IBiddingClient> client;
    if (!TryGetClient(adUnit, client)) throw std::out_of_range("No bidding client for ad unit " + adUnit);
    return client;
}

void OpenRtbService::StartAuction(const std::string& adUnit, std::shared_ptr<BidRequest> bid,
                                  BiddingCallback callback) {
    if (const auto client = ClientOrLog(adUnit)) client->StartBidding(std::move(bid), std::move(callback));
}

void OpenRtbService::DisplayAd(const std::string& adUnit) {
    if (const auto client = ClientOrLog(adUnit)) client->DisplayAd();
}

void OpenRtbService::DisplayBanner(const std::string& adUnit, std::int32_t widthDp, std::int32_t heightDp) {
    if (const auto client = ClientOrLog(adUnit)) client->DisplayBanner(widthDp, heightDp);
}

void OpenRtbService::RedisplayBanner(const std::string& adUnit, std::int32_t widthDp, std::int32_t heightDp) {
    if (const auto client = ClientOrLog(adUnit)) client->RedisplayBanner(widthDp, heightDp);
}

void OpenRtbService::HideBanner(const std::string& adUnit) {
    if (const auto client = ClientOrLog(adUnit)) client->HideBanner();
}

void OpenRtbService::DestroyBanner(const std::string& adUnit) {
    if (const auto client = ClientOrLog(adUnit)) client->DestroyBanner();
}

// Uses the silent lookup, so asking about an unregistered ad unit is simply false and can be
// repeated without filling the log.
bool OpenRtbService::IsAdReady(const std::string& adUnit) const {
    std::shared_ptr<IBiddingClient> client;
    return TryGetClient(adUnit, client) && client->IsAdReady();
}

// ---- test auction ----

void OpenRtbService::StartTestAuction(BiddingCallback callback) {
    const auto client = BestClient();
    if (!client) return;
    auto device = DeviceInfo::GatherDeviceData("00000000-0000-0000-0000-000000000000", false);
    device->w = 1080;
    device->h = 2400;
    device->devicetype = 4;
    auto request = FullscreenBidRequestFactory::Create(
        ::Engine::Guid::NewGuid().ToString(), "00000000-0000-0000-0000-000000000000", false, "bidding_rewarded", 0.0f,
        DefaultBidCurrency, 1, "rewarded", true);
    // The factory has gathered a device record of its own; the one with the fixed size replaces
    // it, so this must follow Create. The video's size still comes from the options and the
    // screen.
    request->device = std::move(device);
    client->StartBidding(std::move(request), std::move(callback));
}

// The answer lives in the client that ran the auction, so BestClient must give the same client
// here as in StartTestAuction.
void OpenRtbService::DisplayTestAd() {
    if (const auto client = BestClient()) client->DisplayAd();
}

}  // namespace Vantorin::Advertisements::OpenRtb
