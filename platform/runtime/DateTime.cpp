/*
 * Implements a date and time value as a count of 100-nanosecond ticks since 0001-01-01 plus a
 * kind: UTC, local or unspecified. Calendar fields are not stored; they are worked out from the
 * ticks on request, and calendar input is turned into ticks on construction. Arithmetic goes
 * through range-checked helpers that throw, while conversions between UTC and local time clamp at
 * the ends of the range. The current time and the local offset come from the system unless
 * overridden through process-wide state guarded by one mutex. Formatting and parsing of text are
 * handed to DateTimeFormat.
 */
#include "platform/runtime/DateTime.h"

#include "platform/runtime/DateTimeFormat.h"
#include "platform/runtime/Exceptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

namespace Engine {

namespace {

// Entry m is the number of days before month m + 1, so days[month] - days[month - 1] is the length
// of a 1-based month. The thirteenth entry makes this work for December too.
constexpr int DaysToMonth365[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int DaysToMonth366[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr std::int64_t DaysPer400Years = 146097;
constexpr std::int64_t DaysPer100Years = 36524;
constexpr std::int64_t DaysPer4Years = 1461;
// The binary form keeps the kind in the top two bits and the ticks in the low 62. FromBinary
// relies on the same layout, so changing it breaks values already stored.
constexpr std::uint64_t KindUtcBit = std::uint64_t{1} << 62;
constexpr std::uint64_t KindLocalBit = std::uint64_t{1} << 63;
constexpr std::uint64_t TicksMask = KindUtcBit - 1;
constexpr std::int64_t TicksCeiling = std::int64_t{1} << 62;
// These bounds are the first second of year 1 and the last second of year 9999, counted from 1970.
constexpr std::int64_t UnixMinSeconds = -62'135'596'800;
constexpr std::int64_t UnixMaxSeconds = 253'402'300'799;

[[noreturn]] void OutOfRange(const char* parameter, const char* message) {
    throw ArgumentOutOfRangeException(parameter, message);
}

std::int64_t DateToTicks(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        OutOfRange("year", "Year, Month, and Day parameters describe an un-representable DateTime.");
    // The year and month are checked first because IsLeapYear throws its own error for a bad year,
    // and the month indexes the table.
    const int* days = DateTime::IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
    if (day < 1 || day > days[month] - days[month - 1])
        OutOfRange("day", "Year, Month, and Day parameters describe an un-representable DateTime.");
    // Counts the days before the given date, with 0001-01-01 as day 0. For 2000-03-01, y is 1999,
    // giving 729635 + 499 - 19 + 4 = 730119 days of whole years, then 60 for January and February:
    // 730179.
    const std::int64_t y = year - 1;
    const std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * TimeSpan::TicksPerDay;
}

std::int64_t TimeToTicks(int hour, int minute, int second) {
    // Second 60 is rejected, so leap seconds cannot be represented.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        OutOfRange("hour", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    return (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TimeSpan::TicksPerSecond;
}

std::int64_t MillisecondTicks(int millisecond) {
    if (millisecond < 0 || millisecond > 999) OutOfRange("millisecond", "Millisecond must be between 0 and 999.");
    return millisecond * TimeSpan::TicksPerMillisecond;
}

struct DateParts {
    int year, month, day, dayOfYear;
};

// Reverses DateToTicks by peeling off 400-, 100-, 4- and 1-year blocks, leaving n as the
// zero-based day of the year. Expects ticks that are not negative.
DateParts GetDateParts(std::int64_t ticks) {
    std::int64_t n = ticks / TimeSpan::TicksPerDay;
    const std::int64_t y400 = n / DaysPer400Years;
    n -= y400 * DaysPer400Years;
    std::int64_t y100 = n / DaysPer100Years;
    // The last day of a 400-year block is day 146096, and 146096 / 36524 is 4. It still belongs to
    // the fourth century, as with 2000-12-31.
    if (y100 == 4) y100 = 3;
    n -= y100 * DaysPer100Years;
    const std::int64_t y4 = n / DaysPer4Years;
    n -= y4 * DaysPer4Years;
    std::int64_t y1 = n / 365;
    // The same correction for the last day of a four-year block: day 1460 / 365 is 4, but the day
    // is December 31 of the leap year.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    DateParts parts{};
    parts.year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    parts.dayOfYear = static_cast<int>(n) + 1;
    // The fourth year of a block is leap unless it ends a century that is not the fourth. 1900 has
    // y4 = 24 and y100 = 2, so it is not leap; 2000 has y100 = 3, so it is.
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int* days = leap ? DaysToMonth366 : DaysToMonth365;
    // No month is longer than 31 days, so n / 32 + 1 can start too low but not too high, and the
    // loop only moves forward. In a common year n = 59 starts at month 2, moves to 3 and yields
    // March 1.
    int m = static_cast<int>(n >> 5) + 1;
    while (n >= days[m]) ++m;
    parts.month = m;
    parts.day = static_cast<int>(n) - days[m - 1] + 1;
    return parts;
}

// The mutex guards both fields. The source is held by shared pointer so that a reader can go on
// calling it after it has been replaced.
struct ClockState {
    std::mutex mutex;
    std::shared_ptr<const DateTime::ClockSource> source;
    std::optional<TimeSpan> fixedOffset;
};

ClockState& Clock() {
    // A function-local static is built on first use, so the clock also works during the static
    // initialization of other code.
    static ClockState state;
    return state;
}

DateTime SystemUtcNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since).count();
    return DateTime(DateTime::UnixEpochTicks + ticks, DateTimeKind::Utc);
}

// The system zone's offset at a UTC instant given in Unix seconds.
TimeSpan SystemOffsetAt(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // When the system cannot convert the instant, the local zone is treated as UTC.
    if (localtime_r(&t, &local) == nullptr) return TimeSpan();
    // tm_gmtoff is in seconds east of UTC and includes daylight saving time.
    return TimeSpan(static_cast<std::int64_t>(local.tm_gmtoff) * TimeSpan::TicksPerSecond);
}

// Rounds toward negative infinity, where plain division truncates toward zero. One tick before
// 1970 must fall in second -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Offset at the instant whose UTC ticks are given (possibly slightly out of the date range).
TimeSpan OffsetAtUtcTicks(std::int64_t utcTicks) {
    std::optional<TimeSpan> fixed;
    {
        // The override is copied under the lock, and the lock is released before the system zone
        // is consulted.
        std::lock_guard lock(Clock().mutex);
        fixed = Clock().fixedOffset;
    }
    if (fixed) return *fixed;
    return SystemOffsetAt(FloorDiv(utcTicks - DateTime::UnixEpochTicks, TimeSpan::TicksPerSecond));
}

// Offset that applies to a local wall time: the offset o with local - o mapping back to local.
TimeSpan OffsetAtLocalTicks(std::int64_t localTicks) {
    // The first lookup reads the wall time as if it were UTC; the second uses that guess to get
    // closer to the real instant. If a zone goes from -5 h to -4 h at 07:00 UTC, local 03:30 first
    // gives -5 h, then 08:30 UTC gives the right -4 h.
    const TimeSpan guess = OffsetAtUtcTicks(localTicks);
    const TimeSpan second = OffsetAtUtcTicks(localTicks - guess.Ticks());
    return second;
}

DateTime CheckedTicks(std::int64_t ticks, DateTimeKind kind, const char* parameter) {
    if (ticks < 0 || ticks > DateTime::MaxTicks)
        OutOfRange(parameter, "The added or subtracted value results in an un-representable DateTime.");
    return DateTime(ticks, kind);
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
    if (ticks < 0 || ticks > MaxTicks)
        OutOfRange("ticks", "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.");
    // An enum can hold a value cast from any integer, so the kind is checked as well.
    if (kind != DateTimeKind::Unspecified && kind != DateTimeKind::Utc && kind != DateTimeKind::Local)
        throw ArgumentException("Invalid DateTimeKind value.");
}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind) : DateTime(DateToTicks(year, month, day), kind) {}

// The time part is validated to be less than one day, so adding it cannot move the value to
// another date.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second), kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : DateTime(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) + MillisecondTicks(millisecond),
               kind) {}

DateTime DateTime::UtcNow() {
    std::shared_ptr<const ClockSource> source;
    {
        std::lock_guard lock(Clock().mutex);
        // Only the pointer is copied under the lock. The source runs after the lock is released,
        // so it may use the clock functions itself without deadlocking.
        source = Clock().source;
    }
    if (!source) return SystemUtcNow();
    const DateTime now = (*source)();
    // A local result is converted to UTC; an unspecified one is taken to be UTC already and merely
    // relabelled.
    return now.Kind() == DateTimeKind::Local ? now.ToUniversalTime() : SpecifyKind(now, DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

DateTime DateTime::Today() { return Now().Date(); }

// Returns the previous source so that a caller can put it back; an empty result means the system
// clock was in use. Passing an empty source restores the system clock.
DateTime::ClockSource DateTime::SetClockSource(ClockSource source) {
    std::shared_ptr<const ClockSource> next;
    if (source) next = std::make_shared<const ClockSource>(std::move(source));
    std::lock_guard lock(Clock().mutex);
    std::shared_ptr<const ClockSource> previous = std::exchange(Clock().source, std::move(next));
    return previous ? *previous : ClockSource();
}

// An empty offset returns to the system zone. Existing values keep their ticks; only later
// conversions see the change.
void DateTime::SetLocalTimeZoneOffset(std::optional<TimeSpan> offset) {
    std::lock_guard lock(Clock().mutex);
    Clock().fixedOffset = offset;
}

TimeSpan DateTime::GetLocalUtcOffset(const DateTime& time) {
    // An unspecified value is read as local wall time here.
    return time.kind_ == DateTimeKind::Utc ? OffsetAtUtcTicks(time.ticks_) : OffsetAtLocalTicks(time.ticks_);
}

// Each getter repeats the whole calendar breakdown; code that needs several parts can call
// GetDateParts once, as AddMonths does.
int DateTime::Year() const { return GetDateParts(ticks_).year; }
int DateTime::Month() const { return GetDateParts(ticks_).month; }
int DateTime::Day() const { return GetDateParts(ticks_).day; }
int DateTime::DayOfYear() const { return GetDateParts(ticks_).dayOfYear; }

bool DateTime::IsLeapYear(int year) {
    if (year < 1 || year > 9999) OutOfRange("year", "Year must be between 1 and 9999.");
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    // The month is checked here because it indexes the table; the year is checked inside
    // IsLeapYear.
    if (month < 1 || month > 12) OutOfRange("month", "Month must be between one and twelve.");
    const int* days = IsLeapYear(year) ? DaysToMonth366 : DaysToMonth365;
    return days[month] - days[month - 1];
}

DateTime DateTime::Add(TimeSpan value) const { return AddTicks(value.Ticks()); }

DateTime DateTime::Subtract(TimeSpan value) const {
    // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
    if (value.Ticks() == INT64_MIN)
        OutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
    return AddTicks(-value.Ticks());
}

DateTime DateTime::AddTicks(std::int64_t value) const {
    std::int64_t sum;
    // Overflow is caught before the range check, since a wrapped sum could look like a valid tick
    // count.
    if (__builtin_add_overflow(ticks_, value, &sum))
        OutOfRange("value", "The added or subtracted value results in an un-representable DateTime.");
    return CheckedTicks(sum, kind_, "value");
}

// Rounds to the nearest whole tick, so AddSeconds(1.5) adds 15,000,000 ticks.
DateTime DateTime::AddUnits(double value, std::int64_t ticksPerUnit) const {
    const double ticks = std::round(value * static_cast<double>(ticksPerUnit));
    // The comparison is negated so that NaN fails it too. Converting NaN or a too large double to
    // an integer would be undefined.
    if (!(std::fabs(ticks) <= static_cast<double>(MaxTicks))) OutOfRange("value", "Value to add was out of range.");
    return AddTicks(static_cast<std::int64_t>(ticks));
}

DateTime DateTime::AddMilliseconds(double value) const { return AddUnits(value, TimeSpan::TicksPerMillisecond); }
DateTime DateTime::AddSeconds(double value) const { return AddUnits(value, TimeSpan::TicksPerSecond); }
DateTime DateTime::AddMinutes(double value) const { return AddUnits(value, TimeSpan::TicksPerMinute); }
DateTime DateTime::AddHours(double value) const { return AddUnits(value, TimeSpan::TicksPerHour); }
DateTime DateTime::AddDays(double value) const { return AddUnits(value, TimeSpan::TicksPerDay); }

DateTime DateTime::AddMonths(int months) const {
    if (months < -120000 || months > 120000) OutOfRange("months", "Months value must be between +/-120000.");
    const DateParts parts = GetDateParts(ticks_);
    int year = parts.year;
    // i is the target month counted from January of the current year as 0. It is negative when the
    // result falls in an earlier year.
    const int i = parts.month - 1 + months;
    int month;
    if (i >= 0) {
        month = i % 12 + 1;
        year += i / 12;
    } else {
        // Integer division truncates toward zero, so negative values need their own formula. March
        // 2024 minus 15 months gives i = -13, hence month 12 and year 2024 - 2: December 2022.
        month = 12 + (i + 1) % 12;
        year += (i - 11) / 12;
    }
    if (year < 1 || year > 9999)
        OutOfRange("months", "The added or subtracted value results in an un-representable DateTime.");
    // The day is cut to the length of the target month: January 31 plus one month is February 29
    // in 2024 and February 28 in 2023. The time of day is kept.
    const int day = std::min(parts.day, DaysInMonth(year, month));
    return DateTime(DateToTicks(year, month, day) + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // This limit matches the 120000 months that AddMonths accepts and keeps the multiplication
    // from overflowing.
    if (years < -10000 || years > 10000)
        OutOfRange("years", "The added or subtracted value results in an un-representable DateTime.");
    return AddMonths(years * 12);
}

// Treats an unspecified value as local, whereas ToLocalTime treats it as UTC. Calling both on such
// a value therefore shifts it in opposite directions.
DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    const std::int64_t utc = ticks_ - OffsetAtLocalTicks(ticks_).Ticks();
    // Results outside the range are clamped, not rejected, so a value near either end may not
    // survive a round trip.
    if (utc < 0) return DateTime(0, DateTimeKind::Utc);
    if (utc > MaxTicks) return DateTime(MaxTicks, DateTimeKind::Utc);
    return DateTime(utc, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    const std::int64_t local = ticks_ + OffsetAtUtcTicks(ticks_).Ticks();
    if (local < 0) return DateTime(0, DateTimeKind::Local);
    if (local > MaxTicks) return DateTime(MaxTicks, DateTimeKind::Local);
    return DateTime(local, DateTimeKind::Local);
}

std::int64_t DateTime::ToBinary() const {
    switch (kind_) {
        case DateTimeKind::Utc: return static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks_) | KindUtcBit);
        case DateTimeKind::Unspecified: return ticks_;
        case DateTimeKind::Local: {
            // Local values are stored as their UTC instant, so reading them under another offset
            // gives the same instant with a different wall time.
            std::int64_t stored = ticks_ - OffsetAtLocalTicks(ticks_).Ticks();
            // A UTC value just before year 1 wraps into the top of the 62-bit range.
            if (stored < 0) stored += TicksCeiling;
            return static_cast<std::int64_t>(static_cast<std::uint64_t>(stored) | KindLocalBit);
        }
    }
    return ticks_;
}

DateTime DateTime::FromBinary(std::int64_t data) {
    const auto bits = static_cast<std::uint64_t>(data);
    if ((bits & KindLocalBit) != 0) {
        std::int64_t ticks = static_cast<std::int64_t>(bits & TicksMask);
        // Undoes the wrap made by ToBinary: ticks in the last day of the 62-bit range stand for an
        // instant just before year 1.
        if (ticks > TicksCeiling - TimeSpan::TicksPerDay) ticks -= TicksCeiling;
        std::int64_t local = ticks + OffsetAtUtcTicks(ticks).Ticks();
        if (local < 0 || local > MaxTicks)
            throw ArgumentException("The binary data must result in a DateTime value within the range.");
        return DateTime(local, DateTimeKind::Local);
    }
    const auto ticks = static_cast<std::int64_t>(bits & TicksMask);
    if (ticks > MaxTicks) throw ArgumentException("The binary data must result in a DateTime value within the range.");
    return DateTime(ticks, (bits & KindUtcBit) != 0 ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}

std::int64_t DateTime::ToUnixTimeSeconds() const {
    // Each term is divided before subtracting. Ticks are not negative, so this rounds down: half a
    // second before 1970 gives -1, where dividing the difference would give 0.
    return ToUniversalTime().ticks_ / TimeSpan::TicksPerSecond - UnixEpochTicks / TimeSpan::TicksPerSecond;
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const {
    return ToUniversalTime().ticks_ / TimeSpan::TicksPerMillisecond - UnixEpochTicks / TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::FromUnixTimeSeconds(std::int64_t seconds) {
    // Checking the range first also keeps the multiplication below from overflowing.
    if (seconds < UnixMinSeconds || seconds > UnixMaxSeconds)
        OutOfRange("seconds", "Valid values are between -62135596800 and 253402300799, inclusive.");
    return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeMilliseconds(std::int64_t milliseconds) {
    // The extra 999 admits the milliseconds within the last valid second.
    if (milliseconds < UnixMinSeconds * 1000 || milliseconds > UnixMaxSeconds * 1000 + 999)
        OutOfRange("milliseconds", "Valid values are between -62135596800000 and 253402300799999, inclusive.");
    return DateTime(UnixEpochTicks + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

std::string DateTime::ToString(std::string_view format, const CultureInfo& culture) const {
    return DateTimeFormat::Format(*this, format, culture);
}

bool DateTime::TryParse(std::string_view text, DateTime& result, const CultureInfo& culture, DateTimeStyles styles) {
    return DateTimeFormat::TryParse(text, culture, styles, result);
}

// Shares its parser with TryParse and differs only in turning failure into an exception that
// quotes the input.
DateTime DateTime::Parse(std::string_view text, const CultureInfo& culture, DateTimeStyles styles) {
    DateTime result;
    if (!DateTimeFormat::TryParse(text, culture, styles, result))
        throw FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    return result;
}

bool DateTime::TryParseExact(std::string_view text, std::string_view format, DateTime& result,
                             const CultureInfo& culture, DateTimeStyles styles) {
    return DateTimeFormat::TryParseExact(text, format, culture, styles, result);
}

DateTime DateTime::ParseExact(std::string_view text, std::string_view format, const CultureInfo& culture,
                              DateTimeStyles styles) {
    DateTime result;
    if (!DateTimeFormat::TryParseExact(text, format, culture, styles, result))
        throw FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    return result;
}

}  // namespace Engine
