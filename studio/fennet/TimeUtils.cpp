/*
 * Derives a Unix timestamp from the platform clock.
 */
#include "studio/fennet/TimeUtils.h"

#include "platform/runtime/DateTime.h"
#include "platform/runtime/TimeSpan.h"

namespace Fennet::Utils {

std::int64_t TimeUtils::NowSeconds() {
    // Converted to UTC first, otherwise the local zone's offset would end up in the result.
    const Engine::TimeSpan sinceEpoch = Engine::DateTime::Now().ToUniversalTime() - Engine::DateTime::UnixEpoch();
    return sinceEpoch.Ticks() / Engine::TimeSpan::TicksPerSecond;
}

}  // namespace Fennet::Utils
