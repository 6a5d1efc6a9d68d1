#pragma once

#include <cstdint>
#include <string>

namespace Vantorin::CrossPromo {

// The pattern selector's parameters for one unit, delivered with a queue; the field names are the
// queue service's JSON keys. A plain record, shared by reference once parsed.
struct SelectorData {
    static constexpr const char* InitialDefaultPattern = "mmmm";

    std::string adUnit;  // wire name of the unit; empty when the answer named none
    std::string defaultPattern = InitialDefaultPattern;
    bool ecpmOn = false;
    float ecpmThreshold = 0.0f;
    std::int32_t timeoutMs = 0;
    bool persistData = true;
    bool useOpenRtbInNoFill = true;
    float openRtbBidFloor = 0.0f;

    // A short form for log lines: only what differs from a new record, and the time-out.
    std::string ToString() const;
};

}  // namespace Vantorin::CrossPromo
