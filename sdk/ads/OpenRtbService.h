#pragma once

#include "sdk/ads/OpenRtbConfigNode.h"
#include "sdk/ads/OpenRtbRecords.h"
#include "platform/core/Task.h"
#include "sdk/contracts/CoreServiceContracts.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {
class EngineWebRequest;
}

namespace Vantorin::Advertisements::OpenRtb {

using BiddingCallback = std::function<void(const BiddingResult&)>;

// Renders a winning bid: `fileName` names an HTML container among the app's assets, `bid` is the bid
// as JSON. Main thread.
class IWebDisplay {
public:
    virtual ~IWebDisplay() = default;
    virtual void OpenWebView(const std::string& fileName, const std::optional<std::string>& bid, bool debug) = 0;
    virtual void ShowBanner(const std::string& fileName, const std::optional<std::string>& bid, std::int32_t widthDp,
                            std::int32_t heightDp, bool debug) = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
};

// Runs auctions against its partners and hands the winner to a web display.
class IBiddingClient {
public:
    virtual ~IBiddingClient() = default;
    virtual std::int32_t Priority() const = 0;
    virtual std::shared_ptr<Responses::BidResponse> LastResponse() const = 0;
    virtual std::shared_ptr<BidRequest> LastRequest() const = 0;
    virtual void RegisterPartner(std::shared_ptr<Partner> partner) = 0;
    virtual void StartBidding(std::shared_ptr<BidRequest> bid, BiddingCallback callback) = 0;
    virtual void DisplayAd() = 0;
    virtual void DisplayBanner(std::int32_t widthDp, std::int32_t heightDp) = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual bool IsAdReady() const = 0;
    // Shows again the banner bid last handed to the display, which a later fill does not replace; the
    // newest fill when none was handed over yet.
    virtual void RedisplayBanner(std::int32_t widthDp, std::int32_t heightDp) = 0;
};

// Posts OpenRTB 2.5 requests to the first registered partner's bidding proxy and keeps the last
// request and the last filled response. One auction at a time: a second StartBidding before the first
// answer sends both answers to the second callback. Main thread; destroying the client aborts the
// requests it still waits for, and their answers are dropped.
class BaseBiddingClient : public IBiddingClient, public std::enable_shared_from_this<BaseBiddingClient> {
public:
    static constexpr const char* ADPlayerFilename = "adcontainer.html";
    static constexpr const char* BannerPlayerFilename = "bannercontainer.html";
    static constexpr const char* PriceMacro = "${AUCTION_PRICE}";
    static constexpr std::size_t PreviewLength = 120;

    BaseBiddingClient() = default;
    explicit BaseBiddingClient(std::shared_ptr<IWebDisplay> webDisplay) : webDisplay(std::move(webDisplay)) {}
    ~BaseBiddingClient() override;
    BaseBiddingClient(const BaseBiddingClient&) = delete;
    BaseBiddingClient& operator=(const BaseBiddingClient&) = delete;

    std::int32_t Priority() const override { return 101; }
    std::shared_ptr<Responses::BidResponse> LastResponse() const override { return lastResponse_; }
    std::shared_ptr<BidRequest> LastRequest() const override { return lastRequest_; }
    void RegisterPartner(std::shared_ptr<Partner> partner) override;
    void StartBidding(std::shared_ptr<BidRequest> bid, BiddingCallback callback) override;
    void DisplayAd() override;
    void DisplayBanner(std::int32_t widthDp, std::int32_t heightDp) override;
    void HideBanner() override;
    void DestroyBanner() override;
    bool IsAdReady() const override { return lastResponse_ != nullptr; }
    void RedisplayBanner(std::int32_t widthDp, std::int32_t heightDp) override;

    const std::shared_ptr<IWebDisplay>& WebDisplay() const { return webDisplay; }
    // A request was sent and its answer has not been handled yet.
    bool IsBidding() const { return requestsInFlight_ > 0; }

    // The response read from a body, or the reason it cannot be used.
    struct ReadResponse {
        std::shared_ptr<Responses::BidResponse> response;
        std::string error;
    };
    static ReadResponse TryDeserializeBidResponse(const std::string& responseJson);
    // The first bid of the first seat bid that has any.
    static std::shared_ptr<Responses::Bid> TryGetWinningBid(const std::shared_ptr<Responses::BidResponse>& response);
    // The bid as one flat JSON object; null without a bid.
    static std::optional<std::string> BidJson(const std::shared_ptr<Responses::Bid>& bid);
    // Every price macro of the URL replaced by the price in the invariant culture.
    static std::optional<std::string> FillPrice(const std::optional<std::string>& url, float price);

private:
    void EnsureWebDisplay();
    void HandleResponse(std::int64_t status, bool transferSucceeded, const std::string& body);
    void NoFill();
    static ::Engine::Task<> Send(std::weak_ptr<BaseBiddingClient> owner,
                                 std::shared_ptr<::Engine::Net::EngineWebRequest> request);

    std::shared_ptr<Responses::BidResponse> lastResponse_;
    std::shared_ptr<BidRequest> lastRequest_;
    std::optional<std::vector<std::shared_ptr<Partner>>> partners;
    BiddingCallback callback;
    std::shared_ptr<IWebDisplay> webDisplay;
    // The banner bid on the display.
    std::shared_ptr<Responses::Bid> displayedBannerBid_;
    int requestsInFlight_ = 0;
    // Held by their sends; kept here only to abort them.
    std::vector<std::weak_ptr<::Engine::Net::EngineWebRequest>> sentRequests_;
};

// The core service through which the bidding providers run their auctions: one client per ad unit.
// Main thread.
class OpenRtbService : public virtual ICoreService {
public:
    static constexpr const char* LogTag = "OpenRtbService";

    bool IsInitialized() const override { return isInitialized_; }
    void Initialize() override;
    // Releases the clients, which aborts the auctions still waiting.
    void Deinitialize() override;

    std::shared_ptr<OpenRtbConfigNode> ConfigNode() const;
    void RegisterClient(const std::string& adUnit, const std::string& partnerId);
    void StartAuction(const std::string& adUnit, std::shared_ptr<BidRequest> bid, BiddingCallback callback);
    void DisplayAd(const std::string& adUnit);
    void DisplayBanner(const std::string& adUnit, std::int32_t widthDp, std::int32_t heightDp);
    void RedisplayBanner(const std::string& adUnit, std::int32_t widthDp, std::int32_t heightDp);
    void HideBanner(const std::string& adUnit);
    void DestroyBanner(const std::string& adUnit);
    bool IsAdReady(const std::string& adUnit) const;
    bool TryGetClient(const std::string& adUnit, std::shared_ptr<IBiddingClient>& client) const;
    // std::out_of_range for a unit without a client.
    std::shared_ptr<IBiddingClient> GetClient(const std::string& adUnit) const;
    std::shared_ptr<IBiddingClient> BestClient() const {
        return clients && !clients->empty() ? clients->front() : nullptr;
    }
    std::shared_ptr<Partner> FindPartner(const std::string& partnerId) const;
    void StartTestAuction(BiddingCallback callback);
    void DisplayTestAd();

private:
    // The unit's client, or null after the error line.
    std::shared_ptr<IBiddingClient> ClientOrLog(const std::string& adUnit) const;
    static std::vector<std::shared_ptr<IBiddingClient>> CreateClients();

    bool isInitialized_ = false;
    std::optional<std::vector<std::shared_ptr<IBiddingClient>>> clients;
    std::map<std::string, std::shared_ptr<IBiddingClient>> clientsByAdUnit;
};

}  // namespace Vantorin::Advertisements::OpenRtb
