/*
 * Builds, negates, adds, formats and parses intervals held as one signed 64-bit tick count. Each
 * route into that count checks its range first and reports overflow by exception, or by a false
 * return in TryParse. ToString splits the magnitude into days, hours, minutes, seconds and a
 * seven-digit fraction, and TryParse reassembles the same parts. The culture supplies only the
 * decimal separator.
 */
#include "platform/runtime/TimeSpan.h"

#include "platform/runtime/Exceptions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Engine {

namespace {

// Whole milliseconds, the midpoint away from zero, as the runtime this stands in for builds intervals.
TimeSpan FromUnits(double value, double millisecondsPerUnit) {
    if (std::isnan(value)) throw ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
    // The cast below truncates toward zero, so half a unit is added in the direction of the sign:
    // 1000.6 becomes 1001.1 and then 1001, and -1.5 becomes -2.
    const double milliseconds = value * millisecondsPerUnit + (value >= 0 ? 0.5 : -0.5);
    constexpr double limit = static_cast<double>(INT64_MAX / TimeSpan::TicksPerMillisecond);
    // Tested before the cast, because converting an out-of-range double to an integer is
    // undefined. Infinities fail the test too.
    if (!(milliseconds <= limit && milliseconds >= -limit))
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(static_cast<std::int64_t>(milliseconds) * TimeSpan::TicksPerMillisecond);
}

// Pads with zeros on the left but never cuts: 5 at width 2 gives "05", 123 stays "123". Callers
// pass non-negative values, as a minus sign would be counted as a digit.
void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

[[noreturn]] void BadFormat() { throw FormatException("Input string was not in a correct format."); }

}  // namespace

TimeSpan::TimeSpan(int hours, int minutes, int seconds) {
    // Widened before multiplying, since hours * 3600 can exceed an int. Parts may have mixed
    // signs: 1 hour and -30 minutes make 1800 seconds.
    const std::int64_t totalSeconds =
        static_cast<std::int64_t>(hours) * 3600 + static_cast<std::int64_t>(minutes) * 60 + seconds;
    // The quotients are truncated toward zero, so a total that passes can be multiplied without
    // overflow.
    if (totalSeconds > INT64_MAX / TicksPerSecond || totalSeconds < INT64_MIN / TicksPerSecond)
        throw ArgumentOutOfRangeException("ticks", "TimeSpan overflowed because the duration is too long.");
    ticks_ = totalSeconds * TicksPerSecond;
}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    // Even the largest int arguments stay near 1.9e17 milliseconds, so this sum cannot wrap before
    // it is checked.
    const std::int64_t totalMilliseconds =
        ((static_cast<std::int64_t>(days) * 24 * 3600 + static_cast<std::int64_t>(hours) * 3600 +
          static_cast<std::int64_t>(minutes) * 60 + seconds) *
         1000) +
        milliseconds;
    if (totalMilliseconds > INT64_MAX / TicksPerMillisecond || totalMilliseconds < INT64_MIN / TicksPerMillisecond)
        throw ArgumentOutOfRangeException("ticks", "TimeSpan overflowed because the duration is too long.");
    ticks_ = totalMilliseconds * TicksPerMillisecond;
}

TimeSpan TimeSpan::FromMilliseconds(double value) { return FromUnits(value, 1); }
TimeSpan TimeSpan::FromSeconds(double value) { return FromUnits(value, 1000); }
TimeSpan TimeSpan::FromMinutes(double value) { return FromUnits(value, 60'000); }
TimeSpan TimeSpan::FromHours(double value) { return FromUnits(value, 3'600'000); }
TimeSpan TimeSpan::FromDays(double value) { return FromUnits(value, 86'400'000); }

TimeSpan TimeSpan::Duration() const {
    // The minimum has no positive counterpart in 64 bits, so -ticks_ would overflow.
    if (ticks_ == INT64_MIN) throw OverflowException("The duration cannot be returned for TimeSpan.MinValue.");
    return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_);
}

TimeSpan TimeSpan::Negate() const {
    if (ticks_ == INT64_MIN)
        throw OverflowException("Negating the minimum value of a twos complement number is invalid.");
    return TimeSpan(-ticks_);
}

TimeSpan operator+(TimeSpan a, TimeSpan b) {
    std::int64_t sum;
    // Signed overflow is undefined in C++, so the builtin detects it instead of a test on the
    // finished sum.
    if (__builtin_add_overflow(a.ticks_, b.ticks_, &sum))
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(sum);
}

TimeSpan operator-(TimeSpan a, TimeSpan b) {
    std::int64_t difference;
    if (__builtin_sub_overflow(a.ticks_, b.ticks_, &difference))
        throw OverflowException("TimeSpan overflowed because the duration is too long.");
    return TimeSpan(difference);
}

// An empty format, "c", "t" and "T" give the culture-independent form, "g" a short and "G" a full
// culture-aware one; anything else is read as a custom pattern. Custom patterns write the
// magnitude only, without a sign.
std::string TimeSpan::ToString(std::string_view format, const CultureInfo& culture) const {
    const bool negative = ticks_ < 0;
    // Magnitude parts without overflow for MinValue.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(ticks_) + 1 : static_cast<std::uint64_t>(ticks_);
    const auto days = static_cast<std::int64_t>(magnitude / TicksPerDay);
    const auto rest = static_cast<std::int64_t>(magnitude % TicksPerDay);
    const std::int64_t hours = rest / TicksPerHour;
    // For 2:03:04 the rest holds 123 whole minutes, and 123 % 60 leaves 3.
    const std::int64_t minutes = (rest / TicksPerMinute) % 60;
    const std::int64_t seconds = (rest / TicksPerSecond) % 60;
    const std::int64_t fraction = rest % TicksPerSecond;

    std::string out;
    if (format.empty() || format == "c" || format == "t" || format == "T") {
        if (negative) out += '-';
        if (days != 0) {
            out += std::to_string(days);
            out += '.';
        }
        AppendPadded(out, hours, 2);
        out += ':';
        AppendPadded(out, minutes, 2);
        out += ':';
        AppendPadded(out, seconds, 2);
        // The fraction is left out or written in full: half a second prints as ".5000000".
        if (fraction != 0) {
            out += '.';
            AppendPadded(out, fraction, 7);
        }
        return out;
    }
    const std::string& decimalSeparator = culture.NumberFormat().NumberDecimalSeparator;
    if (format == "g") {
        if (negative) out += '-';
        if (days != 0) {
            out += std::to_string(days);
            out += ':';
        }
        out += std::to_string(hours);
        out += ':';
        AppendPadded(out, minutes, 2);
        out += ':';
        AppendPadded(out, seconds, 2);
        if (fraction != 0) {
            std::string digits;
            // Padding comes before trimming so that leading zeros survive: 50000 becomes
            // "0050000", then "005". A non-zero fraction guarantees that the trimming stops.
            AppendPadded(digits, fraction, 7);
            while (digits.back() == '0') digits.pop_back();
            out += decimalSeparator;
            out += digits;
        }
        return out;
    }
    // Nothing is optional here: zero days and a zero fraction are written too.
    if (format == "G") {
        if (negative) out += '-';
        out += std::to_string(days);
        out += ':';
        AppendPadded(out, hours, 2);
        out += ':';
        AppendPadded(out, minutes, 2);
        out += ':';
        AppendPadded(out, seconds, 2);
        out += decimalSeparator;
        AppendPadded(out, fraction, 7);
        return out;
    }
    // Custom: every literal must be quoted or escaped.
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Counts equal neighbouring characters, which sets the width of a specifier. Quote,
        // backslash and percent cases overwrite it with the length they consume, since it also
        // advances i.
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        switch (c) {
            case 'd':
                if (run > 8) BadFormat();
                AppendPadded(out, days, static_cast<int>(run));
                break;
            case 'h':
            case 'm':
            case 's':
                if (run > 2) BadFormat();
                AppendPadded(out, c == 'h' ? hours : c == 'm' ? minutes : seconds, static_cast<int>(run));
                break;
            case 'f':
            case 'F': {
                if (run > 7) BadFormat();
                std::int64_t value = fraction;
                // Drops the digits beyond the requested precision without rounding: 1234567 with
                // "fff" becomes 123.
                for (std::size_t k = run; k < 7; ++k) value /= 10;
                std::string digits;
                AppendPadded(digits, value, static_cast<int>(run));
                // "F" may write nothing at all for a zero fraction, but a literal point before it
                // in the pattern stays.
                if (c == 'F')
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                out += digits;
                break;
            }
            case '\'':
            case '"': {
                // Everything up to the matching quote is copied verbatim. For ':' in single quotes
                // at i = 0, close is 2 and three characters are consumed.
                const std::size_t close = format.find(c, i + 1);
                if (close == std::string_view::npos) BadFormat();
                out.append(format.substr(i + 1, close - i - 1));
                run = close - i + 1;
                break;
            }
            case '\\':
                if (i + 1 >= format.size()) BadFormat();
                out += format[i + 1];
                run = 2;
                break;
            // Consumes only itself, so the next character is handled as a specifier on the next
            // pass.
            case '%':
                if (i + 1 >= format.size() || format[i + 1] == '%') BadFormat();
                run = 1;
                break;
            default: BadFormat();
        }
        i += run;
    }
    return out;
}

// Trims white space, takes an optional minus, reads up to five numbers with their separators, then
// lets the order of separators decide what each number means. The result is written only on
// success.
bool TimeSpan::TryParse(std::string_view text, TimeSpan& result, const CultureInfo& culture) {
    std::size_t pos = 0, end = text.size();
    const auto isWhite = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (pos < end && isWhite(text[pos])) ++pos;
    while (end > pos && isWhite(text[end - 1])) --end;
    const std::string_view body = text.substr(pos, end - pos);
    if (body.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (body[0] == '-') {
        negative = true;
        ++i;
    }
    // Numbers and the separators between them.
    std::int64_t numbers[5] = {};
    char separators[5] = {};
    int fractionDigits = 0;
    int count = 0;
    const std::string& decimalSeparator = culture.NumberFormat().NumberDecimalSeparator;
    while (true) {
        // Every pass must start with a digit, so an empty part, as in "1::2", or a trailing
        // separator fails.
        if (i >= body.size() || body[i] < '0' || body[i] > '9') return false;
        std::int64_t value = 0;
        int digits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            // Checked before each multiplication, which keeps the value near 1e12 at most, far
            // from overflow.
            if (value > 100'000'000'000LL) return false;
            value = value * 10 + (body[i] - '0');
            ++digits;
            ++i;
        }
        numbers[count] = value;
        // A point before the fourth or fifth number introduces a fraction, while one after the
        // first number separates days. The digit count is kept because the value alone loses
        // leading zeros: "05" is 5 with two digits.
        if (count > 0 && separators[count - 1] == '.' && count >= 3) fractionDigits = digits;
        ++count;
        if (i == body.size()) break;
        // Refuses a sixth number before it could be stored past the arrays.
        if (count == 5) return false;
        char separator;
        if (body[i] == ':') {
            separator = ':';
            ++i;
        } else if (body[i] == '.') {
            separator = '.';
            ++i;
        } else if (body.compare(i, decimalSeparator.size(), decimalSeparator) == 0) {
            // The culture's separator is recorded as a point, so the shapes below need only two
            // symbols.
            separator = '.';
            i += decimalSeparator.size();
        } else {
            return false;
        }
        separators[count - 1] = separator;
    }
    std::int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    // "1.02:03:04.5" gives the shape ".::.", hence 1 day, 2 hours, 3 minutes, 4 seconds and
    // fraction 5.
    const std::string shape(separators, separators + (count - 1));
    // A lone number counts days: "5" is five days.
    if (shape.empty()) {
        days = numbers[0];
    } else if (shape == ":") {
        hours = numbers[0], minutes = numbers[1];
    } else if (shape == "::") {
        hours = numbers[0], minutes = numbers[1], seconds = numbers[2];
    } else if (shape == ".:") {
        days = numbers[0], hours = numbers[1], minutes = numbers[2];
    } else if (shape == ".::") {
        days = numbers[0], hours = numbers[1], minutes = numbers[2], seconds = numbers[3];
    } else if (shape == "::.") {
        hours = numbers[0], minutes = numbers[1], seconds = numbers[2], fraction = numbers[3];
    } else if (shape == ".::.") {
        days = numbers[0], hours = numbers[1], minutes = numbers[2], seconds = numbers[3], fraction = numbers[4];
    } else if (shape == ":::") {
        // Days followed by a colon are what the "g" and "G" formats write.
        days = numbers[0], hours = numbers[1], minutes = numbers[2], seconds = numbers[3];
    } else if (shape == ":::.") {
        days = numbers[0], hours = numbers[1], minutes = numbers[2], seconds = numbers[3], fraction = numbers[4];
    } else {
        return false;
    }
    if (hours > 23 || minutes > 59 || seconds > 59 || fractionDigits > 7 || days > 10675199) return false;
    // Scales the fraction to seven digits: "5" becomes 5000000, "05" becomes 500000.
    for (int k = fractionDigits; k < 7; ++k) fraction *= 10;
    // Summed in 128 bits because the largest accepted day count plus a late hour can pass the
    // 64-bit limit, which is tested next.
    const __int128 ticks = static_cast<__int128>(days) * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                           seconds * TicksPerSecond + fraction;
    if (ticks > INT64_MAX) return false;
    // The magnitude is at most INT64_MAX here, so negating it cannot overflow.
    result = TimeSpan(negative ? -static_cast<std::int64_t>(ticks) : static_cast<std::int64_t>(ticks));
    return true;
}

TimeSpan TimeSpan::Parse(std::string_view text, const CultureInfo& culture) {
    TimeSpan result;
    // Malformed text and out-of-range values end in the same exception, as TryParse does not tell
    // them apart.
    if (!TryParse(text, result, culture))
        throw FormatException("String '" + std::string(text) + "' was not recognized as a valid TimeSpan.");
    return result;
}

}  // namespace Engine
