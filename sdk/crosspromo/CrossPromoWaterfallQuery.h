#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantorin::CrossPromo::WaterfallSource {

// The screen size in pixels, as the queue service reads it.
struct CrossPromoScreenResolution {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The body of one queue request, written compactly with its members in this order.
struct CrossPromoWaterfallQuery {
    static constexpr const char* ZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

    std::string productId;
    std::string queueName;
    std::string idfa;  // the zero id without consent or a known id
    std::string idfv;  // never filled on this platform
    std::string gaid;  // same as idfa
    std::string userCountry;
    std::string userRegion;  // same as userCountry
    CrossPromoScreenResolution resolution;
    std::string osType;
    std::string osVersion;
    std::int32_t deviceMemory = 0;
    std::string userAgent;
    std::vector<std::string> supportedClickTargets;
    std::vector<std::string> adUnits;
    std::string deviceModel;
};

}  // namespace Vantorin::CrossPromo::WaterfallSource
