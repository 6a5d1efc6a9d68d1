/*
 * Turns DateTime values into text and text into DateTime values, both driven by the same pattern
 * letters. Formatting expands a one-letter standard format into a full pattern, then walks it run
 * by run and appends to a string. Parsing walks the pattern against the text with a Reader, which
 * collects raw fields in a Parsed; Resolve then fills in missing date parts, checks ranges and
 * applies zone and styles. Exact parsing tries one pattern, general parsing an ordered list until
 * one succeeds. The output result is assigned only on success, and a Reader serves a single match
 * because its position is not reset.
 */
#include "platform/runtime/DateTimeFormat.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextInfo.h"

#include <array>
#include <vector>

namespace Engine {

namespace {

// Separators are quoted so that they stay as written; a bare ':' would be replaced by the
// culture's time separator. With 'f' instead of 'F', reading demands the point and all seven
// fraction digits.
constexpr std::string_view RoundTripPattern = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
constexpr std::string_view SortablePattern = "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
constexpr std::string_view UniversalSortablePattern = "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
constexpr std::string_view Rfc1123Pattern = "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
// Last year of the hundred-year window for two-digit years: 49 is read as 2049 and 50 as 1950.
constexpr int TwoDigitYearMax = 2049;

// Format lets this exception reach its caller, while the exact parser catches it and answers
// false.
[[noreturn]] void BadPattern() { throw FormatException("Input string was not in a correct format."); }

// The width is a minimum: 7 at width 2 gives "07", but 2024 at width 2 is written whole, so
// callers reduce the value first when they want fewer digits.
void AppendPadded(std::string& out, std::int64_t value, int width) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// Counts equal characters from i on, itself included; i must be inside s. The count selects the
// form of a field, such as "M" against "MMMM".
std::size_t RunLength(std::string_view s, std::size_t i) {
    std::size_t n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) ++n;
    return n;
}

// Reads a quoted literal starting at the quote; backslash escapes the next character. Returns the
// characters consumed.
std::size_t ReadQuoted(std::string_view format, std::size_t i, std::string& literal) {
    const char quote = format[i];
    std::size_t j = i + 1;
    while (j < format.size() && format[j] != quote) {
        // A backslash that is the last character has nothing to escape and is taken as itself; the
        // missing closing quote is then reported below.
        if (format[j] == '\\' && j + 1 < format.size()) ++j;
        literal += format[j++];
    }
    if (j >= format.size()) BadPattern();
    // The count includes both quotes, so adding it to i lands just behind the literal.
    return j - i + 1;
}

// Writes a UTC offset with its sign; zero gets '+'. An offset of minus 5 h 30 min with two digits
// and minutes gives "-05:30": the hours are 5, and 330 minutes % 60 leaves 30.
void AppendOffset(std::string& out, TimeSpan offset, int digits, bool minutes) {
    std::int64_t ticks = offset.Ticks();
    out += ticks < 0 ? '-' : '+';
    // The sign is already written, so the divisions below work on the magnitude and yield no
    // negative parts.
    if (ticks < 0) ticks = -ticks;
    const std::int64_t hours = ticks / TimeSpan::TicksPerHour;
    AppendPadded(out, hours, digits);
    if (minutes) {
        out += ':';
        AppendPadded(out, (ticks / TimeSpan::TicksPerMinute) % 60, 2);
    }
}

// A month name takes its genitive form when a day number ("d" or "dd", not a day name) stands before
// or after it in the pattern.
bool UsesGenitiveMonth(std::string_view format, std::size_t index, std::size_t length) {
    // Walks left to the nearest 'd'; i then stands just behind it, or at 0 when there is none.
    std::size_t i = index;
    while (i > 0 && format[i - 1] != 'd') --i;
    if (i > 0) {
        std::size_t run = 0;
        while (i > 0 && format[i - 1] == 'd') {
            --i;
            ++run;
        }
        // Three or more letters mean a day name, which does not decide the matter, so the search
        // goes on to the right. "d MMMM" is genitive, "dddd, MMMM" and "MMMM yyyy" are not.
        if (run <= 2) return true;
    }
    i = index + length;
    while (i < format.size() && format[i] != 'd') ++i;
    if (i < format.size()) {
        std::size_t run = 0;
        while (i < format.size() && format[i] == 'd') {
            ++i;
            ++run;
        }
        if (run <= 2) return true;
    }
    return false;
}

// Appends one field per run of equal letters. Each case must leave in run the number of pattern
// characters it used, since the loop advances by it: one-character symbols reset it to 1, and
// literals set their own length.
std::string FormatCustom(const DateTime& value, std::string_view format, const DateTimeFormatInfo& info) {
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::size_t run = RunLength(format, i);
        switch (c) {
            case 'g': out += "A.D."; break;
            case 'h': {
                // Twelve-hour clock: 0 and 12 both leave remainder 0 and are shown as 12, while 15
                // becomes 3.
                const int hour = value.Hour() % 12;
                AppendPadded(out, hour == 0 ? 12 : hour, run >= 2 ? 2 : 1);
                break;
            }
            case 'H': AppendPadded(out, value.Hour(), run >= 2 ? 2 : 1); break;
            case 'm': AppendPadded(out, value.Minute(), run >= 2 ? 2 : 1); break;
            case 's': AppendPadded(out, value.Second(), run >= 2 ? 2 : 1); break;
            case 'f':
            case 'F': {
                if (run > 7) BadPattern();
                std::int64_t fraction = value.Ticks() % TimeSpan::TicksPerSecond;
                // A second holds 10,000,000 ticks, so the fraction has seven digits. Dropping the
                // last 7 - run digits truncates rather than rounds: 1239999 with "fff" becomes
                // 123.
                for (std::size_t k = run; k < 7; ++k) fraction /= 10;
                std::string digits;
                // Padding keeps leading zeros that the number has lost: 0012345 ticks with "fff"
                // divides down to 1 and is written "001".
                AppendPadded(digits, fraction, static_cast<int>(run));
                // 'F' drops trailing zeros, so half a second with "FFF" is "5" where "fff" gives
                // "500".
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    // An empty fraction takes its decimal point with it.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                break;
            }
            case 't': {
                const std::string& designator = value.Hour() < 12 ? info.AMDesignator : info.PMDesignator;
                if (run == 1) {
                    if (!designator.empty()) out += designator[0];
                } else {
                    out += designator;
                }
                break;
            }
            // One or two letters give the day number, three the short day name, more the full one.
            // The name arrays are indexed by DayOfWeek, so they must start with Sunday.
            case 'd':
                if (run <= 2)
                    AppendPadded(out, value.Day(), static_cast<int>(run));
                else if (run == 3)
                    out += info.AbbreviatedDayNames[static_cast<std::size_t>(value.DayOfWeek())];
                else
                    out += info.DayNames[static_cast<std::size_t>(value.DayOfWeek())];
                break;
            // Months count from 1 and the name arrays from 0, hence the - 1. Only the full name
            // has a genitive form to choose.
            case 'M':
                if (run <= 2)
                    AppendPadded(out, value.Month(), static_cast<int>(run));
                else if (run == 3)
                    out += info.AbbreviatedMonthNames[static_cast<std::size_t>(value.Month() - 1)];
                else
                    out += (UsesGenitiveMonth(format, i, run)
                                ? info.MonthGenitiveNames
                                : info.MonthNames)[static_cast<std::size_t>(value.Month() - 1)];
                break;
            // Up to two letters show the year within its century, so 2005 is "5" or "05"; three or
            // more show the whole year padded to the run length.
            case 'y':
                if (run <= 2)
                    AppendPadded(out, value.Year() % 100, static_cast<int>(run));
                else
                    AppendPadded(out, value.Year(), static_cast<int>(run));
                break;
            // Utc has offset zero; Local and Unspecified both take the local zone's offset for
            // that wall time. Compare 'K', which writes nothing for Unspecified.
            case 'z': {
                const TimeSpan offset =
                    value.Kind() == DateTimeKind::Utc ? TimeSpan() : DateTime::GetLocalUtcOffset(value);
                if (run == 1)
                    AppendOffset(out, offset, 1, false);
                else if (run == 2)
                    AppendOffset(out, offset, 2, false);
                else
                    AppendOffset(out, offset, 2, true);
                break;
            }
            // The written mark preserves the kind: "Z" for Utc, an offset for Local, nothing for
            // Unspecified. ZoneMark reads all three forms back.
            case 'K':
                run = 1;
                if (value.Kind() == DateTimeKind::Utc)
                    out += 'Z';
                else if (value.Kind() == DateTimeKind::Local)
                    AppendOffset(out, DateTime::GetLocalUtcOffset(value), 2, true);
                break;
            case ':':
                run = 1;
                out += info.TimeSeparator;
                break;
            case '/':
                run = 1;
                out += info.DateSeparator;
                break;
            case '\'':
            case '"': run = ReadQuoted(format, i, out); break;
            case '%':
                // "%d" is the custom one-letter pattern d, not the standard format d.
                if (i + 1 >= format.size() || format[i + 1] == '%') BadPattern();
                run = 1;
                break;
            case '\\':
                if (i + 1 >= format.size()) BadPattern();
                // The escaped character is copied as it is, even when it would otherwise be a
                // pattern letter.
                out += format[i + 1];
                run = 2;
                break;
            default:
                run = 1;
                out += c;
                break;
        }
        i += run;
    }
    return out;
}

// Expands a one-letter standard format; empty when the text is a custom pattern. `invariant` tells that
// the expansion is read with the invariant culture whatever culture was asked for.
std::string ExpandStandard(std::string_view format, const DateTimeFormatInfo& info, bool& invariant,
                           bool& toUniversal) {
    invariant = false;
    toUniversal = false;
    // Length alone decides: one character is a standard format, anything longer is custom. A
    // single custom letter therefore needs the '%' prefix, as in "%d".
    if (format.size() != 1) return {};
    switch (format[0]) {
        case 'd': return info.ShortDatePattern;
        case 'D': return info.LongDatePattern;
        case 'f': return info.LongDatePattern + " " + info.ShortTimePattern;
        case 'F': return info.LongDatePattern + " " + info.LongTimePattern;
        case 'g': return info.ShortDatePattern + " " + info.ShortTimePattern;
        case 'G': return info.ShortDatePattern + " " + info.LongTimePattern;
        case 't': return info.ShortTimePattern;
        case 'T': return info.LongTimePattern;
        // The one format that asks for conversion to UTC. The "u" and "r" forms print a literal
        // zone mark but leave the value's clock time unchanged.
        case 'U': toUniversal = true; return info.LongDatePattern + " " + info.LongTimePattern;
        case 'm':
        case 'M': return info.MonthDayPattern;
        case 'y':
        case 'Y': return info.YearMonthPattern;
        case 'o':
        case 'O': invariant = true; return std::string(RoundTripPattern);
        case 's': invariant = true; return std::string(SortablePattern);
        case 'u': invariant = true; return std::string(UniversalSortablePattern);
        case 'r':
        case 'R': invariant = true; return std::string(Rfc1123Pattern);
        // An unknown single letter is an error and is not treated as a custom pattern.
        default: BadPattern();
    }
}

// ---- parsing ----

struct Parsed {
    int year = -1, month = -1, day = -1;
    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    int designator = -1;  // 0 AM, 1 PM
    int dayOfWeek = -1;
    bool hasZone = false;
    bool zoneIsUtc = false;
    // Local minus UTC, positive east of Greenwich, so UTC is the wall time minus this value.
    std::int64_t offsetTicks = 0;
};

// Accepts the blank and the control characters from tab to carriage return, which include line
// feeds.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Matches one text against one pattern, moving pos_ forward as characters are consumed. It keeps a
// view of the text and a reference to the culture data, so both must outlive it.
class Reader {
public:
    Reader(std::string_view text, const DateTimeFormatInfo& info, DateTimeStyles styles)
        : text_(text), info_(info), styles_(styles) {}

    // Returns false at the first mismatch, leaving parsed partly filled and the position moved, so
    // another attempt needs a new Reader and a new Parsed. An unclosed quote in the pattern throws
    // instead of returning false.
    bool Match(std::string_view pattern, Parsed& parsed) {
        std::size_t i = 0;
        if (HasFlag(styles_, DateTimeStyles::AllowLeadingWhite)) SkipWhite();
        while (i < pattern.size()) {
            const char c = pattern[i];
            std::size_t run = RunLength(pattern, i);
            const int n = static_cast<int>(run);
            switch (c) {
                case 'y': {
                    int year;
                    if (run <= 2) {
                        if (!Digits(n == 1 ? 1 : 2, 2, year)) return false;
                        // With the limit 2049, years 0 to 49 get 2000 added and 50 to 99 get 1900.
                        year += (year <= TwoDigitYearMax % 100) ? (TwoDigitYearMax / 100) * 100
                                                                : (TwoDigitYearMax / 100 - 1) * 100;
                    } else if (!Digits(n, std::max(n, 4), year)) {
                        return false;
                    }
                    parsed.year = year;
                    break;
                }
                case 'M':
                    if (run <= 2) {
                        // The run length is the minimum and two the maximum: "M" reads "3" and
                        // "03", "MM" only "03".
                        if (!Digits(n, 2, parsed.month)) return false;
                    } else if (run == 3 ? !Name(info_.AbbreviatedMonthNames, parsed.month)
                                        : !Name(info_.MonthNames, parsed.month, &info_.MonthGenitiveNames)) {
                        return false;
                    } else {
                        // Name answers an index from 0, months count from 1.
                        ++parsed.month;
                    }
                    break;
                case 'd':
                    if (run <= 2) {
                        // A day number goes to day, a day name to dayOfWeek; the name cannot
                        // supply a date and serves as a check in Resolve.
                        if (!Digits(n, 2, parsed.day)) return false;
                    } else if (!Name(run == 3 ? info_.AbbreviatedDayNames : info_.DayNames, parsed.dayOfWeek)) {
                        return false;
                    }
                    break;
                case 'h':
                case 'H':
                    // Both letters read the same digits. Whether the hour is on a twelve-hour
                    // clock is settled in Resolve by the AM or PM designator, not by the letter.
                    if (!Digits(std::min(n, 2), 2, parsed.hour)) return false;
                    break;
                case 'm':
                    if (!Digits(std::min(n, 2), 2, parsed.minute)) return false;
                    break;
                case 's':
                    if (!Digits(std::min(n, 2), 2, parsed.second)) return false;
                    break;
                case 'f':
                case 'F': {
                    if (run > 7) return false;
                    std::int64_t value = 0;
                    int count = 0;
                    while (count < n && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
                        value = value * 10 + (text_[pos_++] - '0');
                        ++count;
                    }
                    // 'f' needs exactly as many digits as letters; 'F' takes fewer, or none.
                    if (c == 'f' && count != n) return false;
                    // Scales to ticks as if zeros followed: "25" becomes 2500000, a quarter of a
                    // second.
                    for (int k = count; k < 7; ++k) value *= 10;
                    parsed.fraction = value;
                    break;
                }
                case 't':
                    if (!Designator(run == 1, parsed.designator)) return false;
                    break;
                case 'z':
                    if (!Offset(run >= 3, parsed)) return false;
                    break;
                case 'K':
                    run = 1;
                    if (!ZoneMark(parsed)) return false;
                    break;
                case 'g':
                    if (!Literal("A.D.") && !Literal("AD")) return false;
                    break;
                case ':':
                    run = 1;
                    // Besides the culture's own separator a plain ':' is accepted, so patterns
                    // with ':' also read ISO times under cultures that write times differently.
                    if (!Literal(info_.TimeSeparator) && !Literal(":")) return false;
                    break;
                case '/':
                    run = 1;
                    if (!Literal(info_.DateSeparator) && !Literal("/")) return false;
                    break;
                case '\'':
                case '"': {
                    std::string literal;
                    run = ReadQuoted(pattern, i, literal);
                    if (!Literal(literal)) return false;
                    break;
                }
                case '\\':
                    if (i + 1 >= pattern.size() || !Literal(pattern.substr(i + 1, 1))) return false;
                    run = 2;
                    break;
                case '%': run = 1; break;
                case '.':
                    run = 1;
                    if (!Literal(".")) {
                        // A fraction written with F may be absent together with its point.
                        if (i + 1 < pattern.size() && pattern[i + 1] == 'F') {
                            // Skips the point and the whole F run. With "s.FFFFFFFK" and the text
                            // "05Z", matching continues at K.
                            run += RunLength(pattern, i + 1);
                        } else {
                            return false;
                        }
                    }
                    break;
                default:
                    run = 1;
                    if (IsWhite(c)) {
                        if (HasFlag(styles_, DateTimeStyles::AllowInnerWhite)) {
                            // A blank in the pattern then matches any amount of white space,
                            // including none. That is why "H:m:s K" also reads a text that ends
                            // after the seconds.
                            SkipWhite();
                        } else if (!Literal(pattern.substr(i, 1))) {
                            return false;
                        }
                    } else if (!Literal(pattern.substr(i, 1))) {
                        return false;
                    }
                    break;
            }
            i += run;
        }
        if (HasFlag(styles_, DateTimeStyles::AllowTrailingWhite)) SkipWhite();
        // The whole text must be used up. General parsing relies on this: "H:m" rejects "3:05 PM"
        // because " PM" is left over, and "h:m tt" gets its turn.
        return pos_ == text_.size();
    }

private:
    void SkipWhite() {
        while (pos_ < text_.size() && IsWhite(text_[pos_])) ++pos_;
    }

    // Reads up to maximum digits greedily and succeeds with at least minimum. The position stays
    // moved on failure, so callers must give up and not try an alternative.
    bool Digits(int minimum, int maximum, int& value) {
        int count = 0;
        value = 0;
        while (count < maximum && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_++] - '0');
            ++count;
        }
        return count >= minimum;
    }

    // Moves the position only on a match, so callers can chain alternatives with "||" or "&&". An
    // empty literal counts as no match.
    bool Literal(std::string_view literal) {
        if (literal.empty() || text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }

    bool LiteralIgnoreCase(std::string_view literal) {
        if (literal.empty() || pos_ + literal.size() > text_.size()) return false;
        if (!TextInfo::EqualsIgnoreCaseInvariant(text_.substr(pos_, literal.size()), literal)) return false;
        pos_ += literal.size();
        return true;
    }

    // `alternative` is a second spelling of the same names (a month's genitive form), or none.
    template <std::size_t N>
    bool Name(const std::array<std::string, N>& names, int& index,
              const std::array<std::string, N>* alternative = nullptr) {
        // Longest first, so "June" is not read as "Jun" nor "марта" as "март".
        int best = -1;
        std::size_t bestLength = 0;
        for (const auto* list : {&names, alternative}) {
            if (list == nullptr) continue;
            for (std::size_t k = 0; k < N; ++k) {
                const std::string& name = (*list)[k];
                // The strict comparison passes over empty names and keeps the first of equally
                // long ones. Both lists share one index, so a genitive spelling yields the same
                // month as the nominative.
                if (name.size() > bestLength && pos_ + name.size() <= text_.size() &&
                    TextInfo::EqualsIgnoreCaseInvariant(text_.substr(pos_, name.size()), name)) {
                    best = static_cast<int>(k);
                    bestLength = name.size();
                }
            }
        }
        if (best < 0) return false;
        pos_ += bestLength;
        index = best;
        return true;
    }

    // A culture whose designators are empty matches nothing here, so a pattern with 't' then
    // fails.
    bool Designator(bool firstLetterOnly, int& designator) {
        const std::string& am = info_.AMDesignator;
        const std::string& pm = info_.PMDesignator;
        if (firstLetterOnly) {
            if (!am.empty() && LiteralIgnoreCase(am.substr(0, 1))) return designator = 0, true;
            if (!pm.empty() && LiteralIgnoreCase(pm.substr(0, 1))) return designator = 1, true;
            return false;
        }
        if (LiteralIgnoreCase(am)) return designator = 0, true;
        if (LiteralIgnoreCase(pm)) return designator = 1, true;
        return false;
    }

    bool Offset(bool withMinutes, Parsed& parsed) {
        if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return false;
        const bool negative = text_[pos_++] == '-';
        int hours = 0, minutes = 0;
        if (!Digits(1, 2, hours)) return false;
        // "zzz" and K need minutes, with or without the colon: "+05:30" and "+0530". For "z" and
        // "zz" minutes are read only when a colon follows the hours.
        if (withMinutes || (pos_ < text_.size() && text_[pos_] == ':')) {
            if (pos_ < text_.size() && text_[pos_] == ':') ++pos_;
            if (!Digits(2, 2, minutes)) return false;
        }
        if (hours > 14 || minutes > 59) return false;
        parsed.hasZone = true;
        // Stays false even for "+00:00", so RoundtripKind keeps Utc for a "Z" but turns a numeric
        // offset into local time.
        parsed.zoneIsUtc = false;
        // "-05:30" gives -(5 h + 30 min), which is -198,000,000,000 ticks.
        parsed.offsetTicks =
            (hours * TimeSpan::TicksPerHour + minutes * TimeSpan::TicksPerMinute) * (negative ? -1 : 1);
        return true;
    }

    bool ZoneMark(Parsed& parsed) {
        if (LiteralIgnoreCase("Z") || LiteralIgnoreCase("GMT") || LiteralIgnoreCase("UTC")) {
            parsed.hasZone = true;
            parsed.zoneIsUtc = true;
            parsed.offsetTicks = 0;
            return true;
        }
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) return Offset(true, parsed);
        return true;  // no zone is a valid K
    }

    std::string_view text_;
    const DateTimeFormatInfo& info_;
    DateTimeStyles styles_;
    std::size_t pos_ = 0;
};

// Builds the final value from the collected fields, working on its own copy. The order matters:
// missing date parts first, then AM/PM, then range checks, then the zone.
bool Resolve(Parsed parsed, DateTimeStyles styles, DateTime& result) {
    if (parsed.year == -1 || parsed.month == -1 || parsed.day == -1) {
        const bool noDefault = HasFlag(styles, DateTimeStyles::NoCurrentDateDefault);
        // With neither month nor day, a text without a year takes today's date, or 0001-01-01
        // under NoCurrentDateDefault, and a year alone means its January 1.
        if (parsed.month == -1 && parsed.day == -1) {
            if (parsed.year == -1) {
                if (noDefault) {
                    parsed.year = parsed.month = parsed.day = 1;
                } else {
                    const DateTime today = DateTime::Now();
                    parsed.year = today.Year();
                    parsed.month = today.Month();
                    parsed.day = today.Day();
                }
            } else {
                parsed.month = parsed.day = 1;
            }
        } else {
            // Month and day without a year fall in the current year. A missing month or day
            // becomes 1, so "March 2024" is March 1.
            if (parsed.year == -1) parsed.year = noDefault ? 1 : DateTime::Now().Year();
            if (parsed.month == -1) parsed.month = 1;
            if (parsed.day == -1) parsed.day = 1;
        }
    }
    if (parsed.designator != -1) {
        // With a designator the hour must be at most 12. Then 12 AM becomes 0, 12 PM stays 12 and
        // 3 PM becomes 15.
        if (parsed.hour > 12) return false;
        if (parsed.designator == 0 && parsed.hour == 12) parsed.hour = 0;
        if (parsed.designator == 1 && parsed.hour < 12) parsed.hour += 12;
    }
    // Bad fields are refused here with false, before the DateTime constructor would throw for
    // them. Year and month are tested ahead of DaysInMonth, which depends on both.
    if (parsed.year < 1 || parsed.year > 9999 || parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
        parsed.day > DateTime::DaysInMonth(parsed.year, parsed.month) || parsed.hour > 23 || parsed.minute > 59 ||
        parsed.second > 59)
        return false;
    // The fraction is below one second, so adding it cannot pass MaxTicks even at 9999-12-31
    // 23:59:59. The kind is Unspecified until the zone is settled.
    const DateTime wall =
        DateTime(DateTime(parsed.year, parsed.month, parsed.day, parsed.hour, parsed.minute, parsed.second).Ticks() +
                 parsed.fraction);
    // A day name that contradicts the date fails the parse. It is compared with the date as
    // written, before any zone shift could move it to another day.
    if (parsed.dayOfWeek != -1 && static_cast<int>(wall.DayOfWeek()) != parsed.dayOfWeek) return false;

    // A zone in the text wins over the assumption. offsetTicks is still 0 here, so the wall time
    // is taken as UTC unchanged.
    if (!parsed.hasZone && HasFlag(styles, DateTimeStyles::AssumeUniversal)) {
        parsed.hasZone = true;
        parsed.zoneIsUtc = true;
    }
    if (parsed.hasZone) {
        // 12:00 at +02:00 is 10:00 UTC. Near year 1 or 9999 the shift can leave the range, which
        // the next check turns into a failed parse.
        const std::int64_t utcTicks = wall.Ticks() - parsed.offsetTicks;
        if (utcTicks < 0 || utcTicks > DateTime::MaxTicks) return false;
        const DateTime utc(utcTicks, DateTimeKind::Utc);
        if (HasFlag(styles, DateTimeStyles::AdjustToUniversal) ||
            (HasFlag(styles, DateTimeStyles::RoundtripKind) && parsed.zoneIsUtc))
            result = utc;
        else
            result = utc.ToLocalTime();
        return true;
    }
    // Reached only without a zone and without AssumeUniversal, which therefore takes precedence
    // over AssumeLocal.
    if (HasFlag(styles, DateTimeStyles::AssumeLocal)) {
        const DateTime local = DateTime::SpecifyKind(wall, DateTimeKind::Local);
        result = HasFlag(styles, DateTimeStyles::AdjustToUniversal) ? local.ToUniversalTime() : local;
        return true;
    }
    // No zone and no assumption: the time stays Unspecified, even when AdjustToUniversal is set.
    result = wall;
    return true;
}

// Starts each attempt with fresh fields and position, so a failed pattern leaves nothing behind
// for the next one.
bool ParseWithPattern(std::string_view text, std::string_view pattern, const DateTimeFormatInfo& info,
                      DateTimeStyles styles, DateTime& result) {
    Parsed parsed;
    Reader reader(text, info, styles);
    if (!reader.Match(pattern, parsed)) return false;
    return Resolve(parsed, styles, result);
}

// Numeric fields of one letter accept one or two digits: "dd.MM.yyyy" also reads "5.3.2024".
std::string Lenient(std::string_view pattern) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            std::string literal;
            const std::size_t run = ReadQuoted(pattern, i, literal);
            // The literal is copied with its quotes and escapes, since the result is read as a
            // pattern again; the unescaped text is not used.
            out.append(pattern.substr(i, run));
            i += run;
            continue;
        }
        const std::size_t run = RunLength(pattern, i);
        // Halves the two-letter numeric fields, turning "dd.MM.yyyy" into "d.M.yyyy". Longer runs
        // are names, and "yy" or "tt" would change meaning, so these stay.
        if (run == 2 && (c == 'd' || c == 'M' || c == 'H' || c == 'h' || c == 'm' || c == 's'))
            out += c;
        else
            out.append(pattern.substr(i, run));
        i += run;
    }
    return out;
}

}  // namespace

// An empty format means "G". A malformed pattern throws FormatException.
std::string DateTimeFormat::Format(const DateTime& value, std::string_view format, const CultureInfo& culture) {
    const DateTimeFormatInfo& info = culture.DateTimeFormat();
    if (format.empty()) format = "G";
    bool invariant = false, toUniversal = false;
    const std::string expanded = ExpandStandard(format, info, invariant, toUniversal);
    if (expanded.empty()) return FormatCustom(value, format, info);
    const DateTime shown = toUniversal ? value.ToUniversalTime() : value;
    // Invariant forms ignore the requested culture, so "o" or "r" gives the same names and
    // separators everywhere.
    return FormatCustom(shown, expanded, invariant ? DateTimeFormatInfo::InvariantInfo() : info);
}

// White space must match the pattern exactly unless the styles allow more. An empty or malformed
// format gives false, not an exception.
bool DateTimeFormat::TryParseExact(std::string_view text, std::string_view format, const CultureInfo& culture,
                                   DateTimeStyles styles, DateTime& result) {
    if (format.empty()) return false;
    const DateTimeFormatInfo& info = culture.DateTimeFormat();
    bool invariant = false, toUniversal = false;
    std::string expanded;
    try {
        expanded = ExpandStandard(format, info, invariant, toUniversal);
    } catch (const FormatException&) {
        return false;
    }
    if (expanded.empty()) expanded = std::string(format);
    // These forms name UTC by their literal "Z" or "GMT".
    if (format == "r" || format == "R" || format == "u") styles = styles | DateTimeStyles::AssumeUniversal;
    try {
        return ParseWithPattern(text, expanded, invariant ? DateTimeFormatInfo::InvariantInfo() : info, styles, result);
    } catch (const std::exception&) {
        return false;
    }
}

bool DateTimeFormat::TryParse(std::string_view text, const CultureInfo& culture, DateTimeStyles styles,
                              DateTime& result) {
    const DateTimeFormatInfo& info = culture.DateTimeFormat();
    const DateTimeFormatInfo& invariantInfo = DateTimeFormatInfo::InvariantInfo();
    // White space is always tolerated here, whatever the caller passed; the caller's other flags
    // are kept.
    styles = styles | DateTimeStyles::AllowWhiteSpaces;

    // Order decides, since the first success wins: the fixed year-first and RFC 1123 forms come
    // before the culture's patterns. Month and day names are still matched in the requested
    // culture, and K takes the "GMT" of RFC 1123.
    std::vector<std::string> patterns = {
        "yyyy-M-d'T'H:m:s.FFFFFFFK",
        "yyyy-M-d'T'H:mK",
        "yyyy-M-d H:m:s.FFFFFFFK",
        "yyyy-M-d H:mK",
        "yyyy-M-d",
        "yyyy/M/d H:m:s.FFFFFFF",
        "yyyy/M/d H:m",
        "yyyy/M/d",
        "ddd, d MMM yyyy H:m:s K",
        "d MMM yyyy H:m:s K",
        "d MMM yyyy",
    };
    // The culture's date order goes first, so it settles an ambiguous text such as "03/04/2024";
    // the invariant order gets a chance only when that fails.
    const std::string dates[] = {info.ShortDatePattern, invariantInfo.ShortDatePattern};
    const std::string times[] = {
        info.LongTimePattern, info.ShortTimePattern, "H:m:s.FFFFFFF", "H:m", "h:m:s tt", "h:m tt"};
    for (const std::string& date : dates) {
        for (const std::string& time : times) patterns.push_back(Lenient(date) + " " + Lenient(time));
        patterns.push_back(Lenient(date));
    }
    // Times alone come last and take today's date in Resolve, or 0001-01-01 under
    // NoCurrentDateDefault.
    for (const std::string& time : times) patterns.push_back(Lenient(time));

    try {
        // A pattern that matches but gives impossible fields, such as month 25, also returns
        // false, so a later pattern with another field order can still succeed.
        for (const std::string& pattern : patterns)
            if (ParseWithPattern(text, pattern, info, styles, result)) return true;
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

}  // namespace Engine
