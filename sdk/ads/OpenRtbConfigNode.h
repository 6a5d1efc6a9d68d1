#pragma once

#include "sdk/ads/OpenRtbRecords.h"
#include "sdk/foundation/config/ConfigNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorin::Advertisements::OpenRtb {

// One bidding proxy the auctions can go to.
struct Partner {
    std::string id;
    std::string name;
    std::string endpoint;
    std::string stagingEndpoint;
};

// The bidders' configuration, section "OpenRtbConfigNode": the partners, the staging switch and the
// request options.
class OpenRtbConfigNode : public ::Vantorin::ConfigNode {
public:
    static constexpr const char* ConfigKey = "OpenRtbConfigNode";
    static constexpr const char* DefaultPartnerId = "brightfin";
    static constexpr const char* DefaultPartnerName = "Brightfin";
    // The bidding proxy's host; the shipped configuration carries the real one.
    static constexpr const char* DefaultProxyHost = "https://bidding.tollmere.example";
    static constexpr const char* ProxyPath = "/api/runtime/open-rtb-proxy";
    static constexpr const char* StagingProxyPath = "/api/runtime/open-rtb-proxy-test";

    bool useStaging = false;
    std::vector<std::shared_ptr<Partner>> partners{DefaultPartner()};
    std::shared_ptr<ImpressionOptions> options = std::make_shared<ImpressionOptions>();

    std::string Key() const override { return ConfigKey; }

    static std::shared_ptr<Partner> DefaultPartner();
    // The authoring tools' clean-up: a non-empty list gains the default partner when it lacks it, and
    // that partner gains the default staging address when its own is empty.
    void Normalize();
};

}  // namespace Vantorin::Advertisements::OpenRtb
