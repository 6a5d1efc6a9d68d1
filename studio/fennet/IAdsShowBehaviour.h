#pragma once

#include "studio/fennet/Configuration.h"

#include <optional>
#include <vector>

namespace Fennet::Ads {

// Decides which network of one ad type is tried next.
class IAdsShowBehaviour {
public:
    virtual ~IAdsShowBehaviour() = default;
    virtual void Initialize(std::vector<AdsNetworkInfo> networks) = 0;
    virtual void ReportNetworkSuccess(const AdsNetworkInfo& network) = 0;
    virtual void ReportNetworkFail(const AdsNetworkInfo& network) = 0;
    // None when there is nothing to hand out.
    virtual std::optional<AdsNetworkInfo> Next() = 0;
};

}  // namespace Fennet::Ads
