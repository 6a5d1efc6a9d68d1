/*
 * Builds the default bidding partner and completes a partner list with it. Each DefaultPartner
 * call makes a new object, so configurations never share one that Normalize might edit.
 */
#include "sdk/ads/OpenRtbConfigNode.h"

#include <algorithm>

namespace Vantorin::Advertisements::OpenRtb {

std::shared_ptr<Partner> OpenRtbConfigNode::DefaultPartner() {
    const std::string host = DefaultProxyHost;
    return std::make_shared<Partner>(
        Partner{DefaultPartnerId, DefaultPartnerName, host + ProxyPath, host + StagingProxyPath});
}

void OpenRtbConfigNode::Normalize() {
    if (partners.empty()) return;
    const auto found =
        std::find_if(partners.begin(), partners.end(), [](const auto& p) { return p && p->id == DefaultPartnerId; });
    // Matching is by id alone, and null entries are skipped. A partner found keeps its own name
    // and endpoint.
    if (found == partners.end()) {
        partners.push_back(DefaultPartner());
        return;
    }
    if ((*found)->stagingEndpoint.empty()) (*found)->stagingEndpoint = DefaultPartner()->stagingEndpoint;
}

}  // namespace Vantorin::Advertisements::OpenRtb
