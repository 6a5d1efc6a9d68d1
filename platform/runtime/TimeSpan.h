/*
 * Models a duration as one signed 64-bit tick count, so ordering, equality and conversion from
 * ticks are plain integer operations on that single field. The component accessors split the count
 * by division and remainder, while the Total accessors express the whole span as a fractional
 * number of one unit. The compound operators go through the binary ones, so both forms share one
 * overflow rule.
 */
#pragma once

#include "platform/runtime/CultureInfo.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

// A signed duration in ticks of 100 ns.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    // Built up from TicksPerSecond in 64-bit arithmetic, which matters because a day is
    // 864,000,000,000 ticks, far beyond a 32-bit int.
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    // Explicit, so a bare integer never turns into a duration without the caller naming the type.
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    // Throws ArgumentOutOfRangeException when the total does not fit.
    TimeSpan(int hours, int minutes, int seconds);
    // The argument count decides what the first number means: (1, 2, 3) is 1 h 2 min 3 s, but (1,
    // 2, 3, 4) is 1 day 2 h 3 min 4 s.
    TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }
    // Its magnitude is one tick larger than that of MaxValue, so it has no positive counterpart.
    static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }
    static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
    // Rounded to whole milliseconds, midpoints away from zero (FromMilliseconds(0.5) is 1 ms);
    // OverflowException beyond the range, ArgumentException for NaN.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    constexpr std::int64_t Ticks() const { return ticks_; }
    // Truncates toward zero; even MaxValue gives only 10,675,199 days, so the cast to int cannot
    // overflow.
    int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
    // Division and remainder keep the sign, so a span of -90 minutes has Hours -1 and Minutes -30.
    int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
    int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
    int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
    int Milliseconds() const { return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000); }
    // For 36 hours this is 1.5, where Days is 1 and Hours is 12. A double holds 53 significant
    // bits, so very long spans can lose single ticks here.
    double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    TimeSpan Duration() const;  // OverflowException for MinValue
    TimeSpan Negate() const;

    // "c" (default) [-][d.]hh:mm:ss[.fffffff]; "g" [-][d:]h:mm:ss[.FFFFFFF]; "G" [-]d:hh:mm:ss.fffffff;
    // custom: d..dddddddd, h/hh, m/mm, s/ss, f..fffffff, F..FFFFFFF, 'quoted' and \escaped literals.
    std::string ToString(std::string_view format = {},
                         const CultureInfo& culture = CultureInfo::InvariantCulture()) const;

    // [ws][-]{ d | [d.]h:m[:s[.fffffff]] | d:h:m:s[.fffffff] }[ws]; hours 0-23, minutes and seconds 0-59.
    static bool TryParse(std::string_view text, TimeSpan& result,
                         const CultureInfo& culture = CultureInfo::InvariantCulture());
    static TimeSpan Parse(std::string_view text, const CultureInfo& culture = CultureInfo::InvariantCulture());

    friend TimeSpan operator+(TimeSpan a, TimeSpan b);  // OverflowException on overflow
    friend TimeSpan operator-(TimeSpan a, TimeSpan b);
    TimeSpan operator-() const { return Negate(); }
    // When the addition throws, the assignment is not reached and this span keeps its old value.
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    friend constexpr bool operator==(TimeSpan a, TimeSpan b) = default;
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;

private:
    std::int64_t ticks_ = 0;
};

}  // namespace Engine
