#pragma once

#include "sdk/crosspromo/CrossPromoContracts.h"

#include <cstdint>
#include <string>

namespace Vantorin::CrossPromo::WaterfallSource {

// A store-attribution signature request; its JSON names differ from the field names.
struct SignRequest {
    std::string promotedAppId;
    std::string sourceAppId;
    std::string adUnit;
    std::string apiVersion = "2.1";
    std::uint16_t fidelityType = 0;

    std::string ToString() const;
};

// The signature the service answers with; nothing here asks for one, so it is always empty.
struct SignResponse : IAdSignature {
    std::string promotedAppId;
    std::string sourceAppId;
    std::string nonce;
    std::string signature;
    std::uint16_t campaignId = 0;
    std::int64_t timestamp = 0;
    std::string adNetworkSourceIdentifier;

    std::string Signature() const override { return signature; }
    std::string Nonce() const override { return nonce; }
    std::int64_t Timestamp() const override { return timestamp; }
    std::uint16_t CampaignId() const override { return campaignId; }
    std::string PromotedAppId() const override { return promotedAppId; }
    std::string PromotingAppId() const override { return sourceAppId; }

    std::string ToString() const;
};

// Event records of the queue service; nothing in the game builds or sends them.
struct PayloadBase {
    virtual ~PayloadBase() = default;
    std::string idfa;
    std::string idfv;
    std::string appId;
};

struct EventPayload : PayloadBase {
    std::string eventType;
    std::string adUnitType;
    std::string promotedAppName;
    std::string promotedAppId;
    std::string promotedAppType;
    std::string clickTrackingUrl;
    std::string assetUrl;
};

}  // namespace Vantorin::CrossPromo::WaterfallSource
