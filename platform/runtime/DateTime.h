#pragma once

#include "platform/runtime/CultureInfo.h"
#include "platform/runtime/TimeSpan.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

enum class DateTimeStyles : unsigned {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowInnerWhite = 4,
    AllowWhiteSpaces = 7,
    NoCurrentDateDefault = 8,
    AdjustToUniversal = 16,
    AssumeLocal = 32,
    AssumeUniversal = 64,
    RoundtripKind = 128,
};
constexpr DateTimeStyles operator|(DateTimeStyles a, DateTimeStyles b) {
    return static_cast<DateTimeStyles>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(DateTimeStyles styles, DateTimeStyles flag) {
    return (static_cast<unsigned>(styles) & static_cast<unsigned>(flag)) != 0;
}

// A date and time of day in ticks of 100 ns since 0001-01-01 00:00 (proleptic Gregorian calendar), with a
// kind. Arithmetic and comparisons look at the ticks only, never at the kind. The local time zone is the
// system's unless a fixed offset is set (SetLocalTimeZoneOffset), and "now" comes from a replaceable
// clock source, so tests can pin both.
class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;
    // ArgumentOutOfRangeException for ticks outside [0, MaxTicks] and for invalid dates and times.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }

    // The current time from the clock source: UtcNow has kind Utc, Now is its local time (kind Local),
    // Today is Now's date.
    static DateTime UtcNow();
    static DateTime Now();
    static DateTime Today();
    // The source answers the current UTC time. An empty function restores the system clock. Returns the
    // previous source (empty when it was the system clock). Callable from any thread.
    using ClockSource = std::function<DateTime()>;
    static ClockSource SetClockSource(ClockSource source);
    // A fixed offset from UTC for local time (no daylight saving), or nullopt for the system's zone rules.
    static void SetLocalTimeZoneOffset(std::optional<TimeSpan> offset);
    // The local zone's offset from UTC: for a Utc time at that instant, otherwise for that local wall time.
    static TimeSpan GetLocalUtcOffset(const DateTime& time);

    std::int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
    Engine::DayOfWeek DayOfWeek() const {
        return static_cast<Engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
    }
    int DayOfYear() const;
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    // All throw ArgumentOutOfRangeException when the result leaves the range. Fractions are rounded to
    // the nearest tick.
    DateTime Add(TimeSpan value) const;
    DateTime AddTicks(std::int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is clipped to the length of the target month (Jan 31 + 1 month = Feb 28 or 29).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;
    TimeSpan Subtract(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
    DateTime Subtract(TimeSpan value) const;

    // Utc stays; Local and Unspecified are read as local time.
    DateTime ToUniversalTime() const;
    // Local stays; Utc and Unspecified are read as UTC.
    DateTime ToLocalTime() const;
    static DateTime SpecifyKind(const DateTime& value, DateTimeKind kind) { return DateTime(value.ticks_, kind); }

    // 64-bit form: bits 0-61 ticks, bits 62-63 the kind. Utc is ticks | 1 << 62, Unspecified the bare
    // ticks; Local stores the UTC ticks with bit 63 set and is brought back to the local zone when read.
    std::int64_t ToBinary() const;
    // ArgumentException for data that is not a valid 64-bit form.
    static DateTime FromBinary(std::int64_t data);

    // Seconds and milliseconds since 1970-01-01T00:00:00Z, of this time taken to UTC (Unspecified counts
    // as local, as in ToUniversalTime). Negative before 1970, rounded towards the past.
    std::int64_t ToUnixTimeSeconds() const;
    std::int64_t ToUnixTimeMilliseconds() const;
    // Kind Utc; ArgumentOutOfRangeException outside years 1-9999.
    static DateTime FromUnixTimeSeconds(std::int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(std::int64_t milliseconds);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    // Standard formats: "d", "D", "f", "F", "g", "G" (default), "t", "T" from the culture's patterns;
    // "o"/"O" (round trip, yyyy-MM-ddTHH:mm:ss.fffffffK), "s" (yyyy-MM-ddTHH:mm:ss), "u", "U", "r"/"R",
    // always invariant. Custom patterns: yyyy yy MM M MMM MMMM dd d ddd dddd HH H hh h mm m ss s f..fffffff
    // F..FFFFFFF tt t z zz zzz K g, ':' the culture's time separator, '/' its date separator, 'quoted' and
    // \escaped literals, %c for a one-letter pattern. FormatException for a bad pattern.
    std::string ToString(std::string_view format = {},
                         const CultureInfo& culture = CultureInfo::InvariantCulture()) const;

    // General reading: ISO 8601 forms (with "T" or a blank, optional fraction and zone "Z"/"+hh:mm"), the
    // culture's date and time patterns, RFC 1123 ("..., dd MMM yyyy HH:mm:ss GMT"), and a time alone (on
    // today's date). A text with a zone becomes local time (kind Local) unless the styles say otherwise.
    static bool TryParse(std::string_view text, DateTime& result,
                         const CultureInfo& culture = CultureInfo::InvariantCulture(),
                         DateTimeStyles styles = DateTimeStyles::None);
    static DateTime Parse(std::string_view text, const CultureInfo& culture = CultureInfo::InvariantCulture(),
                          DateTimeStyles styles = DateTimeStyles::None);
    static bool TryParseExact(std::string_view text, std::string_view format, DateTime& result,
                              const CultureInfo& culture = CultureInfo::InvariantCulture(),
                              DateTimeStyles styles = DateTimeStyles::None);
    static DateTime ParseExact(std::string_view text, std::string_view format,
                               const CultureInfo& culture = CultureInfo::InvariantCulture(),
                               DateTimeStyles styles = DateTimeStyles::None);

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.ticks_ == b.ticks_; }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) { return a.ticks_ <=> b.ticks_; }
    friend DateTime operator+(const DateTime& a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(const DateTime& a, TimeSpan b) { return a.Subtract(b); }
    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return a.Subtract(b); }
    DateTime& operator+=(TimeSpan value) { return *this = Add(value); }
    DateTime& operator-=(TimeSpan value) { return *this = Subtract(value); }

private:
    DateTime AddUnits(double value, std::int64_t ticksPerUnit) const;

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Engine
