/*
 * Moves an index along a list of revenue thresholds as the lifetime revenue grows. The constructor
 * and UpdateConfiguration move the index silently, while CalculateThreshold goes on from it and
 * reports the steps. The revenue object is shared and only read here, so its owner must increase
 * it before calling CalculateThreshold.
 */
#include "sdk/ads/businesslogic/ThresholdCalculator.h"

#include <utility>

namespace Vantorin::BusinessLogic {

ThresholdCalculator::ThresholdCalculator(std::shared_ptr<const LifetimeRevenue> lifetimeRevenue,
                                         std::shared_ptr<Configuration::ThresholdCalculatorConfiguration> configuration)
    : configuration(configuration ? std::move(configuration)
                                  : std::make_shared<Configuration::ThresholdCalculatorConfiguration>()),
      lifetimeRevenue(std::move(lifetimeRevenue)) {
    // The parameters hide the members of the same name and have been moved from, so the work is
    // left to a method, which sees the members.
    CalculateActualThreshold();
}

// The float threshold widened: the float 0.1 is a little above 0.1, so a revenue of exactly 0.1 has
// not passed it.
bool ThresholdCalculator::Passed(std::size_t index) const {
    return lifetimeRevenue->Revenue() >= static_cast<double>(configuration->thresholds[index]);
}

void ThresholdCalculator::CalculateActualThreshold() {
    const auto& thresholds = configuration->thresholds;
    // Stops at the first threshold not reached: with 1, 5, 10 and a revenue of 6 the index ends at
    // 1.
    for (std::size_t index = 0; index < thresholds.size() && Passed(index); ++index)
        actualThresholdIndex = static_cast<int>(index);
}

void ThresholdCalculator::CalculateThreshold(const ThresholdReached& thresholdReached) {
    const auto& thresholds = configuration->thresholds;
    for (auto index = static_cast<std::size_t>(actualThresholdIndex + 1); index < thresholds.size(); ++index) {
        if (!Passed(index)) break;
        // Stored before the callback, so a nested call made from it starts after this threshold.
        actualThresholdIndex = static_cast<int>(index);
        if (thresholdReached && configuration->eventsEnabled) thresholdReached(thresholds[index]);
    }
}

float ThresholdCalculator::ActualThreshold() const {
    const auto& thresholds = configuration->thresholds;
    // A replaced, shorter list can leave the index past its end.
    if (actualThresholdIndex < 0 || static_cast<std::size_t>(actualThresholdIndex) >= thresholds.size()) return 0.0f;
    return thresholds[static_cast<std::size_t>(actualThresholdIndex)];
}

bool ThresholdCalculator::EventsEnabled() const { return configuration->eventsEnabled; }
// Writes into the shared configuration object, so its other holders see the change too.
void ThresholdCalculator::SetEventsEnabled(bool enabled) { configuration->eventsEnabled = enabled; }

void ThresholdCalculator::UpdateConfiguration(
    std::shared_ptr<Configuration::ThresholdCalculatorConfiguration> replacement) {
    if (replacement) configuration = std::move(replacement);
    CalculateActualThreshold();
}

}  // namespace Vantorin::BusinessLogic
