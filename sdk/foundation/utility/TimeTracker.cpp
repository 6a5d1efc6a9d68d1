/*
 * Measures the time since construction in whole milliseconds; the integer division of ticks drops
 * any fraction.
 */
#include "sdk/foundation/utility/TimeTracker.h"

#include "platform/runtime/TimeSpan.h"

namespace Vantorin::Utility {

std::int32_t TimeTracker::Millis() const {
    const auto elapsed = ::Engine::DateTime::Now() - startTime;
    return static_cast<std::int32_t>(elapsed.Ticks() / ::Engine::TimeSpan::TicksPerMillisecond);
}

}  // namespace Vantorin::Utility
