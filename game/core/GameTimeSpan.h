#pragma once

#include "platform/runtime/TimeSpan.h"

#include <string>
#include <string_view>

namespace Tollmere {

// Weekday; the day number mod 7.
enum class DayType { Monday = 0, Tuesday = 1, Wednesday = 2, Thursday = 3, Friday = 4, Saturday = 5, Sunday = 6 };
enum class DayStateType { Day = 0, Night = 1 };
enum class TimeOfDayType { Morning = 0, Noon = 1, Afternoon = 2, Night = 3 };

std::string ToString(DayType value);
std::string ToString(DayStateType value);
std::string ToString(TimeOfDayType value);

// A named moment of the day span, as a fraction of it.
struct TimeOfDayData {
    Tollmere::TimeOfDayType TimeOfDayType = Tollmere::TimeOfDayType::Morning;
    float NormalizedStartTime = 0;
};

// A moment of game time: a day number and the seconds of that day.
struct GameTimeSpan {
    int Day = 0;
    float DayTime = 0;

    constexpr GameTimeSpan() = default;
    constexpr GameTimeSpan(int day, float dayTime) : Day(day), DayTime(dayTime) {}
    // Whole days of the span, the rest in seconds.
    explicit GameTimeSpan(const Engine::TimeSpan& timeSpan);

    static constexpr GameTimeSpan Zero() { return {0, 0}; }

    Engine::TimeSpan AsTimeSpan() const;
    // Game moments have no localized text.
    std::string ToLocalizedString() const { return {}; }

    friend bool operator>(const GameTimeSpan& a, const GameTimeSpan& b) {
        return a.Day != b.Day ? a.Day > b.Day : a.DayTime > b.DayTime;
    }
    friend bool operator<(const GameTimeSpan& a, const GameTimeSpan& b) {
        return a.Day != b.Day ? a.Day < b.Day : a.DayTime < b.DayTime;
    }
    friend bool operator==(const GameTimeSpan& a, const GameTimeSpan& b) = default;
};

struct TimeSpanExtension {
    static GameTimeSpan ToGameTimeSpan(const Engine::TimeSpan& timeSpan) { return GameTimeSpan(timeSpan); }
};

}  // namespace Tollmere
