/*
 * Declares the system that picks the next network for an ad type, with the records it hands out. A
 * caller asks for a pick by type id or name and reports the outcome by name, which the policy may
 * use for its next pick. The lists are filled in the constructor and stay as they are afterwards.
 */
#pragma once

#include "studio/fennet/Configuration.h"
#include "studio/fennet/IAdsShowBehaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Fennet::Ads {

struct SupportedAdsType {
    std::int32_t TypeId = 0;
    std::string TypeName;
};

// The empty pick is (-1, "").
struct SupportedAdsNetwork {
    std::int32_t NetworkId = -1;
    std::string NetworkName;

    friend bool operator==(const SupportedAdsNetwork&, const SupportedAdsNetwork&) = default;
};

// The networks of one ad type with their own show policy. Copies share the lists and the policy.
struct AdsNetworksGroup {
    std::int32_t TypeId = 0;
    std::string TypeName;
    std::shared_ptr<std::vector<AdsNetworkInfo>> Networks = std::make_shared<std::vector<AdsNetworkInfo>>();
    // Null until the AdsNetworksSystem constructor sets it.
    std::shared_ptr<IAdsShowBehaviour> _showBehaviour;
    // Id and name of the entries in Networks, in the same order.
    std::shared_ptr<std::vector<SupportedAdsNetwork>> CachedNetworks =
        std::make_shared<std::vector<SupportedAdsNetwork>>();

    void ReportNetworkSuccess(std::string_view networkName) const;
    void ReportNetworkFail(std::string_view networkName) const;
};

// The configured networks grouped by ad type, each group picking its next network by its policy.
class AdsNetworksSystem {
public:
    explicit AdsNetworksSystem(std::vector<AdsNetworkInfo> networks);

    const std::vector<SupportedAdsType>& SupportedAdsTypes() const { return _supportedAdsTypes; }
    const std::vector<SupportedAdsNetwork>& SupportedAdsNetworks() const { return _supportedAdsNetworks; }
    std::vector<SupportedAdsNetwork> GetSupportedAdsNetworksForType(std::string_view adTypeName) const;
    // Not const, since a pick can move the policy on; asking twice may give two networks.
    SupportedAdsNetwork NextAdNetworkForType(std::int32_t adTypeId);
    SupportedAdsNetwork NextAdNetworkForType(std::string_view adTypeName);
    void ReportAdNetworkSuccess(std::string_view adTypeName, std::string_view networkName);
    void ReportAdNetworkFail(std::string_view adTypeName, std::string_view networkName);

private:
    // Null when no group has the name; otherwise a pointer into _groups.
    const AdsNetworksGroup* FindByName(std::string_view adTypeName) const;

    std::vector<AdsNetworksGroup> _groups;
    std::vector<AdsNetworkInfo> _allNetworks;
    std::vector<SupportedAdsType> _supportedAdsTypes;
    // One entry per network id, though _allNetworks may hold an id under several types.
    std::vector<SupportedAdsNetwork> _supportedAdsNetworks;
};

}  // namespace Fennet::Ads
