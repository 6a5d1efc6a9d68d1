#pragma once

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/RegionInfo.h"

namespace Vantorin {

// The device's culture and region as the platform reports them at start-up.
class SystemLocaleProvider {
public:
    // The invariant culture until the start-up step runs.
    static const ::Engine::CultureInfo& CultureInfo();
    static void SetCultureInfo(const ::Engine::CultureInfo& culture);
    // The runtime's current region until the start-up step runs.
    static const ::Engine::RegionInfo& RegionInfo();
    static void SetRegionInfo(const ::Engine::RegionInfo& region);

    // Reads the device locale through the platform's "java.util.Locale"; runs once before the first
    // scene. Region and culture fall back separately when the runtime rejects what the device says.
    static void Initialize();

    // Tests only: back to the start values.
    static void ResetForTests();
};

}  // namespace Vantorin
