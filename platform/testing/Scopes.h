#pragma once

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/DateTime.h"

#include <string_view>

namespace Engine::Testing {

// Pins the clock behind DateTime::UtcNow/Now for the life of the scope; `now` may be moved on.
class PinnedClock {
public:
    explicit PinnedClock(DateTime utc) : now(utc) {
        previous_ = DateTime::SetClockSource([this] { return now; });
    }
    ~PinnedClock() { DateTime::SetClockSource(previous_); }
    PinnedClock(const PinnedClock&) = delete;
    PinnedClock& operator=(const PinnedClock&) = delete;

    DateTime now;

private:
    DateTime::ClockSource previous_;
};

// Sets the device culture for the life of the scope.
class CultureScope {
public:
    explicit CultureScope(std::string_view name) : previous_(CultureInfo::CurrentCulture()) {
        CultureInfo::SetCurrentCulture(CultureInfo::GetCultureInfo(name));
    }
    ~CultureScope() { CultureInfo::SetCurrentCulture(previous_); }
    CultureScope(const CultureScope&) = delete;
    CultureScope& operator=(const CultureScope&) = delete;

private:
    const CultureInfo& previous_;
};

}  // namespace Engine::Testing
