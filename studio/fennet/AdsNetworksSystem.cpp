/*
 * Groups the configured networks by ad type and asks a group's show policy which network comes
 * next. The constructor builds the groups, hands their networks to the policies and fills the
 * lists the getters return; after that the groups stay fixed and just the policies change state.
 * Picks and reports first look up their group. An unknown type is logged and answered with an
 * empty result, not an exception.
 */
#include "studio/fennet/AdsNetworksSystem.h"

#include "studio/fennet/AdsShowBehaviours.h"
#include "studio/fennet/Logger.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Fennet::Ads {
namespace {
using Utils::Logger;

// Null when no name matches; with duplicate names the first entry wins. The pointer goes into the
// given vector and lasts only while that vector is unchanged.
const AdsNetworkInfo* FindNetwork(const std::vector<AdsNetworkInfo>& networks, std::string_view name) {
    for (const AdsNetworkInfo& network : networks)
        if (network.NetworkName == name) return &network;
    return nullptr;
}

void LogUnknownType(std::string_view adTypeName) {
    Logger::Error("couldn't find ad type by name: " + std::string(adTypeName));
}
}  // namespace

// Const although the policy may change, as the group holds it by pointer. A name outside this
// group is ignored without a log.
void AdsNetworksGroup::ReportNetworkSuccess(std::string_view networkName) const {
    if (const AdsNetworkInfo* network = FindNetwork(*Networks, networkName))
        _showBehaviour->ReportNetworkSuccess(*network);
}

void AdsNetworksGroup::ReportNetworkFail(std::string_view networkName) const {
    if (const AdsNetworkInfo* network = FindNetwork(*Networks, networkName))
        _showBehaviour->ReportNetworkFail(*network);
}

AdsNetworksSystem::AdsNetworksSystem(std::vector<AdsNetworkInfo> networks) {
    // Indexes by id keep the build linear: a server list of tens of thousands of networks is read on the
    // main thread.
    std::unordered_map<std::int32_t, std::size_t> groupOfType;
    for (const AdsNetworkInfo& network : networks) {
        // The size is taken before the group is added, so it is the new group's index: type ids 7,
        // 3, 7 give groups 0 and 1, and the third network joins group 0. An index also survives a
        // reallocation of _groups, unlike a pointer.
        const auto [found, added] = groupOfType.try_emplace(network.TypeId, _groups.size());
        if (added) {
            AdsNetworksGroup& created = _groups.emplace_back();
            created.TypeId = network.TypeId;
            created.TypeName = network.TypeName;
            created._showBehaviour = AdsShowBehaviourFactory::Create();
        }
        _groups[found->second].Networks->push_back(network);
    }
    for (AdsNetworksGroup& group : _groups) {
        // Done in a second pass, since Initialize takes the list by value and would miss networks
        // added later.
        group._showBehaviour->Initialize(*group.Networks);
        for (const AdsNetworkInfo& network : *group.Networks)
            group.CachedNetworks->push_back({network.Id, network.NetworkName});
        _supportedAdsTypes.push_back({group.TypeId, group.TypeName});
    }
    _allNetworks = std::move(networks);
    // An id that appears under several ad types is listed once, where it first occurs.
    std::unordered_set<std::int32_t> listed;
    for (const AdsNetworkInfo& network : _allNetworks)
        if (listed.insert(network.Id).second) _supportedAdsNetworks.push_back({network.Id, network.NetworkName});
}

// Groups are split by id, so two may carry the same name; the first one then answers.
const AdsNetworksGroup* AdsNetworksSystem::FindByName(std::string_view adTypeName) const {
    for (const AdsNetworksGroup& group : _groups)
        if (group.TypeName == adTypeName) return &group;
    return nullptr;
}

std::vector<SupportedAdsNetwork> AdsNetworksSystem::GetSupportedAdsNetworksForType(std::string_view adTypeName) const {
    if (const AdsNetworksGroup* group = FindByName(adTypeName)) return *group->CachedNetworks;
    LogUnknownType(adTypeName);
    return {};
}

SupportedAdsNetwork AdsNetworksSystem::NextAdNetworkForType(std::int32_t adTypeId) {
    for (const AdsNetworksGroup& group : _groups) {
        if (group.TypeId != adTypeId) continue;
        if (const auto picked = group._showBehaviour->Next()) return {picked->Id, picked->NetworkName};
        // Type ids are unique among the groups, so no later one can match.
        break;
    }
    Logger::Error("couldn't find ad type by id.");
    return {};
}

SupportedAdsNetwork AdsNetworksSystem::NextAdNetworkForType(std::string_view adTypeName) {
    if (const AdsNetworksGroup* group = FindByName(adTypeName)) return NextAdNetworkForType(group->TypeId);
    LogUnknownType(adTypeName);
    return {};
}

void AdsNetworksSystem::ReportAdNetworkSuccess(std::string_view adTypeName, std::string_view networkName) {
    if (const AdsNetworksGroup* group = FindByName(adTypeName))
        group->ReportNetworkSuccess(networkName);
    else
        LogUnknownType(adTypeName);
}

void AdsNetworksSystem::ReportAdNetworkFail(std::string_view adTypeName, std::string_view networkName) {
    if (const AdsNetworksGroup* group = FindByName(adTypeName))
        group->ReportNetworkFail(networkName);
    else
        LogUnknownType(adTypeName);
}

}  // namespace Fennet::Ads
