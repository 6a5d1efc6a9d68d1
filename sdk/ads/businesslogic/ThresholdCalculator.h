#pragma once

#include "sdk/ads/businesslogic/BusinessLogicConfigNode.h"
#include "sdk/ads/businesslogic/LifetimeRevenue.h"

#include <functional>
#include <memory>

namespace Vantorin::BusinessLogic {

// Tells which of one sink's revenue thresholds the lifetime revenue has newly passed. It starts at the
// thresholds already passed (earlier runs reported them) and reads its list in stored order, so the
// list is expected ascending. Main thread.
class ThresholdCalculator {
public:
    using ThresholdReached = std::function<void(float threshold)>;

    ThresholdCalculator(std::shared_ptr<const LifetimeRevenue> lifetimeRevenue,
                        std::shared_ptr<Configuration::ThresholdCalculatorConfiguration> configuration);

    // Calls thresholdReached (when given and events are on) for each threshold passed since the last
    // call, lowest first. Thresholds passed while events are off count as reported.
    void CalculateThreshold(const ThresholdReached& thresholdReached);
    // The highest threshold passed; 0 while none is.
    float ActualThreshold() const;
    bool EventsEnabled() const;
    void SetEventsEnabled(bool enabled);
    void UpdateConfiguration(std::shared_ptr<Configuration::ThresholdCalculatorConfiguration> configuration);

    int ActualThresholdIndex() const { return actualThresholdIndex; }

private:
    void CalculateActualThreshold();
    bool Passed(std::size_t index) const;

    std::shared_ptr<Configuration::ThresholdCalculatorConfiguration> configuration;
    std::shared_ptr<const LifetimeRevenue> lifetimeRevenue;
    // -1: nothing passed yet, so a first threshold above 0 is still reported.
    int actualThresholdIndex = -1;
};

}  // namespace Vantorin::BusinessLogic
